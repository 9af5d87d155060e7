#pragma once
// File filters arrive in the "Description|pattern|Description|pattern||" form the commands use;
// the file dialog wants "Description (pattern pattern)" entries.

#include <QStringList>
#include <string_view>

// One entry per description/pattern pair; ";" between patterns becomes a blank.
QStringList FileDialogFilters(std::string_view szFilter);
