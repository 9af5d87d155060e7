/*
 * Converts between byte strings and QString; GBK texts go through UTF-8 in both directions, paths
 * convert directly.
 */
#include "gui/GuiText.h"

#include "platform/CodePage.h"

QString FromGbk(std::string_view szGbk) {
    return QString::fromStdString(GbkToUtf8(szGbk));
}

std::string ToGbk(const QString& text) {
    return Utf8ToGbk(text.toStdString());
}

QString FromPath(const std::string& szPath) {
    return QString::fromStdString(szPath);
}

std::string ToPath(const QString& path) {
    return path.toStdString();
}
