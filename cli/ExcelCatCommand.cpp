// tolvaquist excel-cat FILE [--sheet N] [--format tsv|json]: the displayed text of every cell of
// one worksheet, from A1 to the last used row and column.

#include <ostream>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/JsonText.h"
#include "cli/WorkbookWarnings.h"
#include "excel/Workbook.h"

namespace {

// One cell per field, one row per line: the characters that would break that are escaped.
void AppendTsvField(std::string& line, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\\':
                line += "\\\\";
                break;
            default:
                line += c;
                break;
        }
    }
}

}  // namespace

int RunExcelCatCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--sheet", true}})) return kExitFailed;
    if (args.Positionals().size() != 1) return context.Fail("give exactly one workbook");
    const std::string& szFormat = context.invocation.szFormat;
    if (!szFormat.empty() && szFormat != "tsv" && szFormat != "json")
        return context.Fail("--format must be tsv or json");
    const std::string szSheet = args.Value("--sheet").value_or("1");
    if (szSheet.empty() || szSheet.size() > 6 || szSheet.find_first_not_of("0123456789") != std::string::npos)
        return context.Fail("--sheet must be a worksheet number counted from 1");

    CWorkbook book;
    CExcelResult opened = book.Open(args.Positionals()[0]);
    if (!opened) return context.Fail(opened.szMessage);
    const int iSheet = std::stoi(szSheet);
    const CWorksheet* sheet = book.GetWorksheet(iSheet);
    if (!sheet)
        return context.Fail("the workbook has no worksheet " + szSheet + " (it has " +
                            std::to_string(book.GetWorksheetCount()) + ")");

    const int iLastRow = sheet->GetLastRow();
    const int iLastCol = sheet->GetLastColumn();
    std::string line;
    std::vector<std::string> texts;
    if (szFormat == "json") {
        context.out << "{\"name\": " << JsonString(sheet->GetName()) << ", \"rows\": [";
        for (int r = 1; r <= iLastRow; ++r) {
            line = r > 1 ? ",\n  [" : "\n  [";
            sheet->GetRowTexts(r, 1, iLastCol, texts);
            for (std::size_t c = 0; c < texts.size(); ++c) {
                if (c > 0) line += ", ";
                line += JsonString(texts[c]);
            }
            line += ']';
            context.out << line;
        }
        context.out << (iLastRow > 0 ? "\n]}\n" : "]}\n");
        return ReportWorkbookWarnings(context, book);
    }
    for (int r = 1; r <= iLastRow; ++r) {
        line.clear();
        sheet->GetRowTexts(r, 1, iLastCol, texts);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (c > 0) line += '\t';
            AppendTsvField(line, texts[c]);
        }
        line += '\n';
        context.out << line;
    }
    return ReportWorkbookWarnings(context, book);
}
