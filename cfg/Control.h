#pragma once
// One control of a window section (or, in a language file, one value line).

#include <string>

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const CRect&) const = default;
};

// A plain value record; every field is read and set directly.
struct CControl {
    std::string m_szCaption;  // the control's name: the key of its declaration line, as read
    std::string m_szValue;    // the caption the caption mode chose, or a language file's value line
    std::string m_szSection;  // its section's name, brackets included
    int m_iValueLenght = 0;   // the number of its "_w" line
    std::string m_szType;     // the value of its declaration line, as read
    int m_iIndex = 0;         // position within its section
    CRect m_rcRect;           // left = _x, top = _y, right = left + _w, bottom = top + _h
    int m_bHasRect = 0;       // 1 when all four position lines were given
    int m_iCtrlLineNum = 0;   // 1-based line of its declaration (or value) line

    void CopyFrom(const CControl& other) { *this = other; }
    bool operator==(const CControl&) const = default;
};
