#pragma once
// The configuration file an import into a workbook reads: a file of the main window's current
// pair, or one the user chose, loaded for this import alone (the current pair is not changed).

#include <memory>
#include <string>

#include "cfg/CfgFile.h"
#include "platform/CodePage.h"

struct CImportSource {
    const CCfgFile* pFile = nullptr;  // set once known (a file of its own: once loaded)
    int iCodePage = kCodePageGbk;     // of its texts: a language file's own code page
    std::string szOwnPath;            // the file to load for this import; "" for the current pair's
    int iOwnCaptionMode = kCaptionEnglish;
    std::unique_ptr<CCfgFile> pOwnFile;
};
