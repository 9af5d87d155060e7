/*
 * Builds the parts of a finding: FormatDetail makes the GBK text, and MakeFinding joins it with
 * the code, item, line and window and takes the file name from the context.
 */
#include "checks/Finding.h"

#include <cstdarg>
#include <cstdio>

#include "checks/CheckContext.h"
#include "platform/ProgramText.h"

std::string FormatDetail(const char* szUtf8Format, ...) {
    const std::string& szFormat = GbkText(szUtf8Format);
    va_list args;
    va_start(args, szUtf8Format);
    va_list measuring;
    // The measuring pass uses up its argument list, so the second pass needs its own.
    va_copy(measuring, args);
    const int iLength = std::vsnprintf(nullptr, 0, szFormat.c_str(), measuring);
    va_end(measuring);
    std::string szText;
    if (iLength > 0) {
        szText.resize(static_cast<std::size_t>(iLength));
        // The extra byte is the terminator, written over the string's own; a format that fails or
        // gives nothing leaves the text empty.
        std::vsnprintf(szText.data(), szText.size() + 1, szFormat.c_str(), args);
    }
    va_end(args);
    return szText;
}

CCheckResult MakeFinding(const CCheckContext& context, int iCode, int iCheckItem, int iLine,
                         const std::string& szWindow, std::string szDetail, int bWarning) {
    CCheckResult result;
    result.m_iCode = iCode;
    result.m_iCheckItem = iCheckItem;
    result.m_iLine = iLine;
    result.m_szWindow = szWindow;
    result.m_szFile = context.GetFileName();
    result.m_szDetail = std::move(szDetail);
    result.m_bWarning = bWarning;
    return result;
}
