#pragma once
// Configuration files written from UTF-8 text, and the findings of a check in a form a test
// can compare and print (texts in UTF-8).

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checks/CheckContext.h"
#include "platform/CodePage.h"
#include "support/TempFolder.h"

struct CFinding {
    int iCode;
    int iLine;
    std::string szWindow;  // UTF-8
    std::string szDetail;  // UTF-8
    int bWarning = 0;

    bool operator==(const CFinding&) const = default;
    friend void PrintTo(const CFinding& f, std::ostream* out) {
        *out << "{" << f.iCode << ", " << f.iLine << ", \"" << f.szWindow << "\", \"" << f.szDetail << "\", "
             << f.bWarning << "}";
    }
};

// The findings of one item in store order; every one must carry the file under check.
inline std::vector<CFinding> FindingsOf(const CCheckContext& context, int iItem) {
    std::vector<CFinding> findings;
    for (const CCheckResult& result : context.GetResults(iItem)) {
        EXPECT_EQ(result.m_szFile, context.GetFileName());
        EXPECT_EQ(result.m_iCheckItem, iItem);
        findings.push_back({result.m_iCode, result.m_iLine, GbkToUtf8(result.m_szWindow),
                            GbkToUtf8(result.m_szDetail), result.m_bWarning});
    }
    return findings;
}

// Writes a configuration file as the device's tools do: GBK, CR LF line ends.
inline std::string WriteCfg(const CTempFolder& folder, std::string_view name, std::string_view utf8) {
    return folder.Write(name, WithCrLf(Utf8ToGbk(utf8)));
}
