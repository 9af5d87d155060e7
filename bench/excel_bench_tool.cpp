// Helper for the side-by-side comparison script (excel_vs_openpyxl.py):
//   excel_bench_tool generate OUT.xlsx [ROWS]     a translation workbook (default 50000 rows)
//   excel_bench_tool read FILE                    every cell's displayed text of sheet 1
//   excel_bench_tool change FILE OUT              open, change the English column, save as OUT

#include "workbook_generator.h"

#include "excel/Workbook.h"
#include "platform/ProcessMemory.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Exit codes are 0 for success, 1 for a failed workbook operation and 2 for wrong usage. A known
// mode with too few arguments matches no branch and ends at the usage text.
int main(int argc, char** argv) {
    // Stands before any work, so that a restart has nothing to repeat.
    RestartWithLargeMemoryPages(argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc >= 3) {
        int rows = argc > 3 ? std::atoi(argv[3]) : 50000;
        CExcelResult r = GenerateTranslationWorkbook(argv[2], rows);
        if (!r) std::fprintf(stderr, "%s\n", r.szMessage.c_str());
        return r ? 0 : 1;
    }
    if (mode == "read" && argc >= 3) {
        CWorkbook book;
        CExcelResult r = book.Open(argv[2]);
        if (!r) {
            std::fprintf(stderr, "%s\n", r.szMessage.c_str());
            return 1;
        }
        const CWorksheet& sheet = *book.GetWorksheet(1);
        CRangeRef used = sheet.GetUsedRange();
        std::size_t cells = 0, bytes = 0;
        // One vector serves all rows, so its storage can be reused instead of being allocated for
        // each row.
        std::vector<std::string> texts;
        for (int row = 1; row <= used.iLastRow; ++row) {
            sheet.GetRowTexts(row, 1, used.iLastCol, texts);
            for (const std::string& text : texts) bytes += text.size();
            cells += texts.size();
        }
        std::printf("%zu cells, %zu bytes of text\n", cells, bytes);
        return 0;
    }
    if (mode == "change" && argc >= 4) {
        CWorkbook book;
        CExcelResult r = book.Open(argv[2]);
        if (r) {
            CWorksheet& sheet = *book.GetWorksheet(1);
            // Row 1 is the header and stays. Column 3 is English in the generated workbook, after
            // the key and Chinese. Each row gets a text of its own, such as "changed 7" in row 7,
            // so no two new cells can share a string.
            for (int row = 2; row <= sheet.GetLastRow(); ++row)
                sheet.SetValue(row, 3, CCellValue::Text("changed " + std::to_string(row)));
            // Reuses r, so the check below reports a failed open or a failed save alike.
            r = book.SaveAs(argv[3]);
        }
        if (!r) std::fprintf(stderr, "%s\n", r.szMessage.c_str());
        return r ? 0 : 1;
    }
    std::fprintf(stderr, "usage: excel_bench_tool generate OUT [ROWS] | read FILE | change FILE OUT\n");
    return 2;
}
