#pragma once
// What a workbook call did: success, or a message in the user's words saying why not.
// Converts to bool so that `if (!book.Open(path))` reads naturally.

#include <string>
#include <utility>

struct CExcelResult {
    bool bOk = true;
    std::string szMessage;

    explicit operator bool() const { return bOk; }

    static CExcelResult Success() { return {}; }
    static CExcelResult Failure(std::string szWhy) { return {false, std::move(szWhy)}; }
};
