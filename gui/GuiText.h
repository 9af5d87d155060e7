#pragma once
// The core speaks GBK, the screen speaks Unicode: every text crosses here, at the last step.

#include <QString>
#include <string>
#include <string_view>

// A GBK text of the core (message, item name, remark) for the screen.
QString FromGbk(std::string_view szGbk);
// A text typed by the user, as the core keeps it.
std::string ToGbk(const QString& text);

// Paths are native (UTF-8).
QString FromPath(const std::string& szPath);
std::string ToPath(const QString& path);

// One of the program's own texts, written in the source as UTF-8.
inline QString Ui(const char* szUtf8) {
    return QString::fromUtf8(szUtf8);
}
