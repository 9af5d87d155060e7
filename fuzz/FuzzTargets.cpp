#include "fuzz/FuzzTargets.h"

#include "cfg/CfgFile.h"
#include "excel/numfmt/NumberFormat.h"
#include "excel/Workbook.h"
#include "platform/Profile.h"
#include "tools/ReverseRtl.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Cells read per sheet at most: a tiny file may claim a sheet of a million rows, and reading
// all of it would only measure the loop, not the reader.
constexpr int kMaxRowsRead = 500;
constexpr int kMaxColumnsRead = 64;

// A file of this process in the temporary folder, for the entry points that take a path.
class CScratchFile {
  public:
    explicit CScratchFile(std::string_view szSuffix) {
        m_szPath = (std::filesystem::temp_directory_path() /
                    ("tq_fuzz_" + std::to_string(::getpid()) + std::string(szSuffix)))
                       .string();
    }
    ~CScratchFile() {
        std::error_code ec;
        std::filesystem::remove(m_szPath, ec);
    }
    const std::string& Write(std::string_view data) const {
        std::ofstream(m_szPath, std::ios::binary | std::ios::trunc).write(data.data(), data.size());
        return m_szPath;
    }
    const std::string& GetPath() const { return m_szPath; }

  private:
    std::string m_szPath;
};

std::string_view FirstLine(std::string_view data) {
    return data.substr(0, data.find_first_of("\r\n"));
}

// The name between the first "[" and the "]" after it; "" when there is none.
std::string FirstSectionName(std::string_view data) {
    std::size_t iOpen = data.find('[');
    if (iOpen == std::string_view::npos) return "";
    std::size_t iClose = data.find_first_of("]\r\n", iOpen + 1);
    if (iClose == std::string_view::npos) return "";
    return std::string(data.substr(iOpen + 1, iClose - iOpen - 1));
}

// The text before "=" on the first line that has one; "" when none has.
std::string FirstKeyName(std::string_view data) {
    std::size_t iEquals = data.find('=');
    if (iEquals == std::string_view::npos) return "";
    std::size_t iStart = data.find_last_of("\r\n", iEquals);
    iStart = iStart == std::string_view::npos ? 0 : iStart + 1;
    return std::string(data.substr(iStart, iEquals - iStart));
}

void ReadAllCells(const CWorkbook& book) {
    for (int n = 1; n <= book.GetWorksheetCount(); ++n) {
        const CWorksheet* pSheet = book.GetWorksheet(n);
        int iLastRow = std::min(pSheet->GetLastRow(), kMaxRowsRead);
        int iLastCol = std::min(pSheet->GetLastColumn(), kMaxColumnsRead);
        std::vector<std::string> lstTexts;
        for (int iRow = 1; iRow <= iLastRow; ++iRow) {
            pSheet->GetRowTexts(iRow, 1, iLastCol, lstTexts);
            for (int iCol = 1; iCol <= iLastCol; ++iCol) (void)pSheet->GetFormula(iRow, iCol);
        }
    }
}

}  // namespace

void FuzzCfgLoad(std::string_view data, int iCaptionMode) {
    CScratchFile file(".cfg");
    CCfgFile cfg(file.Write(data), iCaptionMode);
    if (!cfg.IsLoaded()) return;
    CSection section;
    for (int i = 0; i < cfg.GetSectionCount(); ++i) cfg.CopySection(i, section);
}

void FuzzProfile(std::string_view data) {
    CScratchFile file(".ini");
    const std::string& szPath = file.Write(data);
    std::string szSection = FirstSectionName(data);
    std::string szKey = FirstKeyName(data);
    (void)ReadProfileString(szSection, szKey, "default", szPath);
    (void)ReadProfileInt(szSection, szKey, -1, szPath);
    (void)ReadProfileString("missing", szKey, "", szPath);
    std::vector<CProfileEdit> lstEdits = {
        {szSection, szKey, "value"},
        {szSection, "added", std::string(FirstLine(data))},
        {"new section", szKey, ""},
    };
    std::string szEdited = ApplyProfileEdits(data, lstEdits);
    (void)ReadProfileString(szSection, szKey, "", file.Write(szEdited));
    (void)WriteProfileString(szSection, "written", "1", szPath);
}

void FuzzRightToLeft(std::string_view data) {
    std::vector<int> lstBracketLines;
    (void)ReverseRtlText(data, &lstBracketLines);
    std::string_view line = FirstLine(data);
    (void)ReverseRtlLine(line.substr(0, kReverseLinePiece - 2));
    (void)ProposeReversedFileName(line);
}

void FuzzXlsxReader(std::string_view data) {
    CScratchFile file(".xlsx");
    CWorkbook book;
    if (!book.Open(file.Write(data))) return;
    ReadAllCells(book);
    CScratchFile copyXlsx("_copy.xlsx");
    CScratchFile copyXls("_copy.xls");
    (void)book.SaveAs(copyXlsx.GetPath());
    (void)book.SaveAs(copyXls.GetPath());
}

void FuzzXlsReader(std::string_view data) {
    CScratchFile file(".xls");
    CWorkbook book;
    if (!book.Open(file.Write(data))) return;
    ReadAllCells(book);
}

void FuzzNumberFormat(std::string_view data) {
    std::size_t iBreak = data.find('\n');
    std::string szCode(data.substr(0, iBreak));
    std::string szRest(iBreak == std::string_view::npos ? std::string_view() : data.substr(iBreak + 1));
    double dValue = std::strtod(szRest.c_str(), nullptr);
    bool b1904 = !szRest.empty() && (szRest.back() & 1);
    for (double d : {dValue, 0.0, -1.5, 45292.75, 1e15}) (void)FormatNumber(d, szCode, b1904);
    (void)FormatText(szRest, szCode);
    (void)IsDateFormat(szCode);
}

bool RunFuzzTarget(std::string_view szTarget, std::string_view data) {
    if (szTarget == "cfg") {
        FuzzCfgLoad(data, kCaptionChinese);
        FuzzCfgLoad(data, kCaptionEnglish);
    } else if (szTarget == "profile") {
        FuzzProfile(data);
    } else if (szTarget == "rtl") {
        FuzzRightToLeft(data);
    } else if (szTarget == "xlsx") {
        FuzzXlsxReader(data);
    } else if (szTarget == "xls") {
        FuzzXlsReader(data);
    } else if (szTarget == "numfmt") {
        FuzzNumberFormat(data);
    } else {
        return false;
    }
    return true;
}
