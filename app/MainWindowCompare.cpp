// "比较差异": the compare dialog, in which the user opens two workbooks, chooses a worksheet and a
// range in each and compares them into a difference workbook, as often as he likes, until he
// closes it.

#include <filesystem>
#include <system_error>

#include "app/CompareDialogRequest.h"
#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "platform/AsciiCase.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/UserFolders.h"
#include "workbook/ColumnNames.h"
#include "workbook/CompareWorkbooks.h"
#include "workbook/WorkbookOutcome.h"

namespace {

constexpr const char* kCompareItem = "比较差异";

// The save path at start: "differ.xlsx" in the documents folder, where the spreadsheet
// program saves a relative name.
std::string StartSavePath() {
    const std::string szDocuments = DocumentsFolder();
    // The home folder stands in when the documents folder does not exist.
    return JoinPath(FolderExists(szDocuments) ? szDocuments : HomeFolder(), "differ.xlsx");
}

// The range of a group; false when either cell does not parse.
bool ParseSideRange(const CCompareDialogSide& side, CRangeRef& range) {
    // When the first cell does not parse, the second is not tried, so the range may be only partly
    // filled; use it only after a true result.
    return ParseRangeCell(side.szFrom, range.iFirstRow, range.iFirstCol) &&
           ParseRangeCell(side.szTo, range.iLastRow, range.iLastCol);
}

// Compares the files themselves and not the text of the paths, so two spellings or a link to one
// file count as the same. An error gives false instead of an exception, which suits a difference
// file that does not exist yet.
bool IsSameFile(const std::string& szPath, const std::string& szOther) {
    std::error_code error;
    return std::filesystem::equivalent(szPath, szOther, error);
}

// The folder part is dropped first, so a dot in a folder name does not count. "a.XLS" is true,
// while "a.xlsx" is false because the whole extension is compared.
bool IsXlsPath(const std::string& szPath) {
    const std::string szName = FileNameOf(szPath);
    const std::size_t nDot = szName.rfind('.');
    if (nDot == std::string::npos) return false;
    return EqualsIgnoringAsciiCase(std::string_view(szName).substr(nDot), ".xls");
}

}  // namespace

// One request serves every round of the loop: the answer the user gave and the outcome text of the
// last comparison go back into the dialog when it is shown again. The rows are cleared once,
// before the loop, so later comparisons add to the list.
void CMainWindow::OnExcelCompare() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    CCompareDialogRequest request;
    request.answer.szSavePath = StartSavePath();
    request.openWorkbook = [this](int iSide) { return OpenCompareWorkbook(iSide); };
    request.chooseSavePath = [this] {
        return AskWorkbookFile("请选择需要保存的文件!", "--out", "Differ", true, kWorkbookFilterXlsFirst);
    };
    while (m_frontEnd.AskWorkbookCompare(request)) request.szOutcome = CompareChosenWorkbooks(request.answer);
}

// Gives a side with an empty path when the user cancels or the workbook cannot be read.
// CompareChosenWorkbooks takes that empty path as "no file chosen".
CCompareDialogSide CMainWindow::OpenCompareWorkbook(int iSide) {
    CCompareDialogSide side;
    const std::string szPath = AskWorkbookFile("请选择需要比较的文件!", iSide == 0 ? "A" : "B", "*.xls",
                                               false, kWorkbookFilterXlsFirst);
    if (szPath.empty()) return side;
    std::vector<CCompareSheet> lstSheets;
    const CWorkbookOutcome outcome = RunWorkbookWork(
        "正在读取EXCEL文件，请稍后……",
        [&](CProgressState& progress) { return ReadCompareSheets(szPath, lstSheets, progress); });
    if (outcome.status != EWorkbookStatus::Done || lstSheets.empty()) {
        // A cancelled read is the user's own decision and gets no message.
        if (outcome.status != EWorkbookStatus::Cancelled)
            m_frontEnd.ShowMessage(outcome.szMessage, "", EMessageIcon::Exclamation, EMessageButtons::Ok);
        return side;
    }
    side.szPath = szPath;
    // Each sheet is offered with its whole range, from A1 to its last cell, so the dialog can
    // change sheets without reading the workbook again.
    for (const CCompareSheet& sheet : lstSheets)
        side.lstSheets.push_back({sheet.szName, "A1", CellName(sheet.iLastCol, sheet.iLastRow)});
    // The first sheet is preset with its range; front() is valid because an empty list has
    // returned above.
    side.iSheet = 0;
    side.szFrom = side.lstSheets.front().szFrom;
    side.szTo = side.lstSheets.front().szTo;
    return side;
}

// The returned text becomes the outcome shown in the dialog. A refused request returns an empty
// text, which also replaces the outcome of an earlier comparison. The tests come before any
// comparing, so a refusal writes no difference file.
std::string CMainWindow::CompareChosenWorkbooks(const CCompareDialogAnswer& answer) {
    const CCompareDialogSide& first = answer.sides[0];
    const CCompareDialogSide& second = answer.sides[1];
    if (first.szPath.empty() || second.szPath.empty()) {
        Message("请选择需要比较的文件!", "", EMessageIcon::Exclamation);
        return {};
    }
    CCompareRequest request;
    const bool bParsed =
        ParseSideRange(first, request.first.range) && ParseSideRange(second, request.second.range);
    const CCompareBlock block = CompareBlockOf(request.first.range, request.second.range);
    // The block counts only when both ranges parsed, and it needs at least one row and one column.
    if (!bParsed || block.iRows < 1 || block.iColumns < 1) {
        Message("请正确选择比较区域!", "", EMessageIcon::Exclamation);
        return {};
    }
    request.eBy = answer.bByColumns ? ECompareBy::Columns : ECompareBy::Rows;
    request.szDiffPath = answer.szSavePath;
    if (request.szDiffPath.empty()) {
        Message("请选择需要保存的文件!", "", EMessageIcon::Exclamation);
        return {};
    }
    // An .xls sheet holds 65,536 rows and 256 columns, an .xlsx sheet 1,048,576 rows and 16,384
    // columns. A block too big for the first may fit the second, hence the two messages.
    const bool bXls = IsXlsPath(request.szDiffPath);
    if (!FitsDifferenceSheet(block, request.eBy, bXls)) {
        Message(bXls ? "比较区域太大，.xls文件容纳不下，请保存为.xlsx文件!"
                     : "比较区域太大，差异文件的工作表容纳不下!",
                "", EMessageIcon::Exclamation);
        return {};
    }
    // The compared workbooks are only read: the difference file must not replace one of them.
    if (IsSameFile(request.szDiffPath, first.szPath) || IsSameFile(request.szDiffPath, second.szPath)) {
        Message("差异文件不能为待比较的文件，请重新选择保存路径!", "", EMessageIcon::Exclamation);
        return {};
    }
    request.first.szPath = first.szPath;
    request.second.szPath = second.szPath;
    // The dialog counts sheets from 0, the request from 1: 0 becomes 1 and 2 becomes 3. A negative
    // index, meaning no selection, takes the first sheet.
    request.first.iSheetIndex = first.iSheet < 0 ? 1 : first.iSheet + 1;
    request.second.iSheetIndex = second.iSheet < 0 ? 1 : second.iSheet + 1;
    request.iMarkColour = answer.iMarkColour;

    // Filled by the comparison through a reference and read only after it has ended as Done.
    int iDifferences = 0;
    const CWorkbookOutcome outcome = RunWorkbookWork("正在比较，请稍后……", [&](CProgressState& progress) {
        return CompareWorkbooks(request, progress, iDifferences);
    });
    const std::string szPath = Utf8ToGbk(request.szDiffPath);
    // Only Done goes on below the switch. Cancelling leaves a row but no message box; any other
    // status gives both.
    switch (outcome.status) {
        case EWorkbookStatus::Done:
            break;
        case EWorkbookStatus::Cancelled:
            AddWorkbookOutcomeRows(kCompareItem, outcome, request.szDiffPath);
            return GbkText("比较已取消，未写入差异文件");
        default:
            m_frontEnd.ShowMessage(outcome.szMessage, "", EMessageIcon::Exclamation, EMessageButtons::Ok);
            AddWorkbookOutcomeRows(kCompareItem, outcome, request.szDiffPath);
            return outcome.szMessage;
    }
    // A count of 0 gives "没有差异" and the correct image; 12 gives "12处差异" and the warning image,
    // since differences are a finding and not a failed comparison.
    const std::string szCount =
        iDifferences == 0 ? GbkText("没有差异") : std::to_string(iDifferences) + GbkText("处差异");
    AddRow(MakeResultRow(iDifferences == 0 ? kImageCorrect : kImageWarning, GbkText(kCompareItem),
                         iDifferences == 0 ? "完成" : "差异", szCount + GbkText("，差异文件:") + szPath));
    if (answer.bOpenAfter) m_frontEnd.OpenFolder(request.szDiffPath);
    return GbkText("比较完成：") + szCount + GbkText("，已保存到") + szPath;
}
