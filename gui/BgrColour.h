#pragma once
// Colours are stored as 0x00BBGGRR (red in the low byte), the form the settings file keeps.

#include <QColor>

inline QColor ColourOfBgr(int iBgr) {
    return QColor(iBgr & 0xFF, (iBgr >> 8) & 0xFF, (iBgr >> 16) & 0xFF);
}
inline int BgrOfColour(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}
