#pragma once
// One finding of a check.

#include <string>

struct CCheckResult {
    int m_iCode = -1;        // error code (see ErrorCodes.h)
    int m_iCheckItem = -1;   // the check item that produced it (see CheckItems.h)
    int m_iLine = -1;        // 1-based line the finding points at; -1 when none
    std::string m_szWindow;  // window (section) name, brackets included; GBK
    std::string m_szFile;    // file name of the file under check; GBK
    std::string m_szDetail;  // the check's own description; GBK
    int m_bWarning = 0;      // 1 for a warning, 0 for an error

    bool operator==(const CCheckResult&) const = default;
};
