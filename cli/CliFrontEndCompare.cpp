// The command line's answers to the compare dialog.

#include <charconv>
#include <ostream>

#include "app/CompareDialogRequest.h"
#include "cli/CliFrontEnd.h"
#include "platform/UserFolders.h"

namespace {

// "3" (from 1) or a worksheet's name; -1 for neither.
int FindSheet(const std::vector<CCompareSheetChoice>& lstSheets, const std::string& szAnswer) {
    int iNumber = 0;
    const char* end = szAnswer.data() + szAnswer.size();
    if (auto [ptr, error] = std::from_chars(szAnswer.data(), end, iNumber);
        error == std::errc() && ptr == end)
        return iNumber >= 1 && iNumber <= static_cast<int>(lstSheets.size()) ? iNumber - 1 : -1;
    for (std::size_t i = 0; i < lstSheets.size(); ++i)
        if (lstSheets[i].szName == szAnswer) return static_cast<int>(i);
    return -1;
}

// "RRGGBB", with or without a leading "#"; -1 for anything else.
int ParseColour(std::string_view szText) {
    if (szText.starts_with('#')) szText.remove_prefix(1);
    int iColour = 0;
    if (szText.size() != 6) return -1;
    auto [ptr, error] = std::from_chars(szText.data(), szText.data() + szText.size(), iColour, 16);
    return error == std::errc() && ptr == szText.data() + szText.size() ? iColour : -1;
}

}  // namespace

bool CCliFrontEnd::AskWorkbookCompare(CCompareDialogRequest& request) {
    if (m_bCompareDialogAnswered) return false;
    m_bCompareDialogAnswered = true;
    CCompareDialogAnswer& answer = request.answer;
    for (int i = 0; i < 2; ++i) {
        CCompareDialogSide side = request.openWorkbook(i);
        if (side.szPath.empty()) return false;
        const std::string szNumber = std::to_string(i + 1);
        if (const std::string* sheet = TextAnswerOf("--sheet" + szNumber)) {
            side.iSheet = FindSheet(side.lstSheets, *sheet);
            if (side.iSheet < 0) {
                m_err << "tolvaquist: --sheet" << szNumber << " " << *sheet << " names no worksheet of "
                      << side.szPath << " (" << side.lstSheets.size() << " worksheets)\n";
                m_bCouldNotRun = true;
                return false;
            }
            side.szFrom = side.lstSheets[side.iSheet].szFrom;
            side.szTo = side.lstSheets[side.iSheet].szTo;
        }
        // "A1:D10"; one cell alone is a range of one cell. The command judges the cells.
        if (const std::string* range = TextAnswerOf("--range" + szNumber)) {
            const std::size_t nColon = range->find(':');
            side.szFrom = range->substr(0, nColon);
            side.szTo = nColon == std::string::npos ? *range : range->substr(nColon + 1);
        }
        answer.sides[i] = std::move(side);
    }
    if (const std::string* by = TextAnswerOf("--by")) {
        if (*by != "rows" && *by != "columns") {
            m_err << "tolvaquist: --by must be rows or columns\n";
            m_bCouldNotRun = true;
            return false;
        }
        answer.bByColumns = *by == "columns";
    }
    if (const std::string* colour = TextAnswerOf("--color")) {
        answer.iMarkColour = ParseColour(*colour);
        if (answer.iMarkColour < 0) {
            m_err << "tolvaquist: --color " << *colour << " is not a colour RRGGBB\n";
            m_bCouldNotRun = true;
            return false;
        }
    }
    answer.szSavePath = request.chooseSavePath();
    if (answer.szSavePath.empty()) return false;
    answer.bOpenAfter = TextAnswerOf("--open") != nullptr;
    return true;
}

void CCliFrontEnd::OpenFolder(const std::string& szPath) {
    CCollectingFrontEnd::OpenFolder(szPath);
    if (TextAnswerOf("--open")) OpenInFileBrowser(szPath);
}
