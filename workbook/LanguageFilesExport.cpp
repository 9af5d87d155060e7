/*
 * Composes the bytes of one file per language column in memory, then writes them in a second pass.
 * The header cell decides both the first line and, through the language tables, the code page;
 * each row below adds its text and one line end, and the notes use the row number as the line
 * number. The shared result gathers warnings, notes and written paths, and stop returns it as it
 * stands. A cancel is heeded only until the writing pass begins.
 */
#include "workbook/LanguageFilesExport.h"

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "platform/WriteError.h"
#include "tools/ReverseRtl.h"
#include "workbook/CellText.h"
#include "workbook/LanguageTables.h"
#include "workbook/SheetLayout.h"

namespace {

struct CComposedFile {
    std::string szFileName;
    std::string szBytes;
};

// The text before the first "（" of a header, from its UTF-8 form: the native name is in the
// language's own script, which GBK may not hold.
std::string NativeNameUtf8(const std::string& szHeader) {
    const std::size_t nOpen = szHeader.find("（");
    return nOpen == std::string::npos ? std::string() : szHeader.substr(0, nOpen);
}

}  // namespace

CLanguageFilesOutcome ExportLanguageFiles(const CLanguageFilesRequest& request, CProgressState& progress) {
    CLanguageFilesOutcome result;
    auto stop = [&](EWorkbookStatus status, std::string szMessage) {
        result.outcome.status = status;
        result.outcome.szMessage = std::move(szMessage);
        return result;
    };
    CWorkbook ownBook;
    if (!request.pBook) {
        if (CExcelResult opened = ownBook.Open(request.szWorkbookPath); !opened)
            return stop(EWorkbookStatus::Failed, GbkText("无法打开EXCEL文件:") + Utf8ToGbk(opened.szMessage));
        result.outcome.NoteWarnings(ownBook, request.szWorkbookPath);
    }
    // ownBook stays unopened when the caller passes a workbook, and no warnings are noted for that
    // one here.
    const CWorkbook& book = request.pBook ? *request.pBook : ownBook;
    const CWorksheet* pSheet = book.GetWorksheet(request.iSheetIndex);
    if (!pSheet) return stop(EWorkbookStatus::Stopped, GbkText("EXCEL文件中没有设置的默认工作表"));

    const int iLastRow = FindLastDataRow(*pSheet);
    const int iColumns = static_cast<int>(ReadHeaderRow(*pSheet).size());
    const bool bOne = request.iColumn > 0;
    // With header columns A to E iColumns is 5, so columns 2 to 4 become gui_value0.cfg to
    // gui_value2.cfg; with fewer than three header columns the range is empty and no file is
    // composed.
    const int iFirst = bOne ? request.iColumn : 2, iLast = bOne ? request.iColumn : iColumns - 1;
    const char* szLineEnd = bOne ? "\n" : "\r\n";
    const long long llCells = static_cast<long long>(iLast - iFirst + 1) * iLastRow;
    std::vector<CComposedFile> lstFiles;
    for (int c = iFirst; c <= iLast; ++c) {
        if (progress.IsCancelRequested()) return stop(EWorkbookStatus::Cancelled, {});
        CComposedFile file{
            bOne ? FileNameOf(request.szFilePath) : "gui_value" + std::to_string(c - 2) + ".cfg", {}};
        const std::string szHeader = pSheet->GetText(1, c);
        const int iCodePage = CodePageOfLanguage(LanguageName(Utf8ToGbk(szHeader)));
        auto addLine = [&](int iRow, const std::string& szText) {
            CEncoded encoded = Utf8ToCodePage(iCodePage, szText);
            if (encoded.bDefaultCharUsed)
                result.lstNotes.push_back(
                    {CLanguageFileNote::Unrepresentable, file.szFileName, iRow, iCodePage});
            file.szBytes += encoded.szBytes;
            file.szBytes += szLineEnd;
        };
        addLine(1, NativeNameUtf8(szHeader));
        for (int r = 2; r <= iLastRow; ++r) {
            // With 3 columns and 10 rows llCells is 30; row 5 of the second column gives (10 + 5)
            // * 100 / 30 = 50.
            if (llCells > 0)
                progress.SetPercentage(static_cast<int>(((c - iFirst) * iLastRow + r) * 100LL / llCells));
            addLine(r, pSheet->GetText(r, c));
        }
        // The reversal works on the finished bytes of all lines, already in the column's code
        // page; the line numbers it reports serve as worksheet rows in the notes.
        if (IsRightToLeftCodePage(iCodePage)) {
            std::vector<int> lstBracketLines;
            file.szBytes = ReverseRtlText(file.szBytes, &lstBracketLines);
            for (int iLine : lstBracketLines)
                result.lstNotes.push_back(
                    {CLanguageFileNote::ReadAsWindowName, file.szFileName, iLine, iCodePage});
        }
        lstFiles.push_back(std::move(file));
    }
    if (progress.IsCancelRequested()) return stop(EWorkbookStatus::Cancelled, {});

    std::string szFirstFailure;
    for (const CComposedFile& file : lstFiles) {
        const std::string szPath = bOne ? request.szFilePath : JoinPath(request.szFolder, file.szFileName);
        if (WriteFileAtomically(szPath, file.szBytes)) {
            result.lstWritten.push_back(szPath);
            continue;
        }
        // Only the first failure's text is kept for the message; each failure also becomes a note,
        // and the loop goes on so that one bad path does not hold back the remaining files.
        if (szFirstFailure.empty())
            szFirstFailure = GbkText("无法写入文件") + file.szFileName + LastWriteErrorRemark();
        result.lstNotes.push_back({CLanguageFileNote::NotWritten, file.szFileName, 0, 0, LastWriteError()});
    }
    progress.SetPercentage(100);
    // Nothing written is a failure, told once: not a finished export with a failed file.
    if (result.lstWritten.empty() && !szFirstFailure.empty()) {
        std::erase_if(result.lstNotes, [](const CLanguageFileNote& note) {
            return note.eKind == CLanguageFileNote::NotWritten;
        });
        return stop(EWorkbookStatus::Failed, szFirstFailure);
    }
    // Reached also when there was no column to export: nothing was written, but nothing failed
    // either.
    return result;
}
