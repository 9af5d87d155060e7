#pragma once
// A small main configuration file for the editing tools' tests (key/value transfer, add and
// delete control, structure tree): a positioned, a hint and an "item" control without a
// Chinese caption, a declared count that differs from the actual one, and an empty window.

#include <string>

#include "platform/CodePage.h"
#include "support/TempFolder.h"

// The file's text with "\n" line ends, UTF-8.
inline const char* const kEditFixtureText =
    "// header\n"
    "[systemfont]\n"
    "font=16\n"
    "[preview]\n"
    "controlnumber=5\n"
    "pv_title=static\n"
    "pv_title_cap0=Title\n"
    "pv_title_cap1=标题\n"
    "pv_title_x=0\n"
    "pv_title_y=8\n"
    "pv_title_w=100\n"
    "pv_title_h=20\n"
    "\n"
    "pv_hint=hint\n"
    "pv_hint_cap0=Press OK\n"
    "pv_hint_cap1=按确定\n"
    "\n"
    "pv_list=item\n"
    "pv_list_cap0=List\n"
    "pv_list_w=50\n"
    "\n"
    "bmpnumber=1\n"
    "pv_bg_bmp=/home/app/menu/bg.png\n"
    "[empty]\n"
    "controlnumber=0\n"
    "bmpnumber=0\n";

// GBK with CR LF, as configuration files are on disk.
inline std::string EditFixtureBytes(const char* szUtf8 = kEditFixtureText) {
    return Utf8ToGbk(WithCrLf(szUtf8));
}

// Writes the file into the folder under a main file's name; gives its path.
inline std::string WriteEditFixture(const CTempFolder& folder, const char* szName = "1024x768.cfg") {
    return folder.Write(szName, EditFixtureBytes());
}
