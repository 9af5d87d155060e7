#pragma once
// The skin chosen under "换肤" takes effect at start: a Qt style sheet is applied to the whole
// program; any other file (or none) leaves the program unskinned, without a message.

#include <QString>
#include <string>

class QApplication;

// The style sheet held by the file; empty when it is not one (missing, binary, not text).
QString ReadSkinStyleSheet(const std::string& szPath);

// True when the skin was applied.
bool ApplySkin(QApplication& app, const std::string& szPath);
