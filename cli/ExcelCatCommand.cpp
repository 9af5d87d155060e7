// tolvaquist excel-cat FILE [--sheet N] [--format tsv|json]: the displayed text of every cell of
// one worksheet, from A1 to the last used row and column.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/BlockWriter.h"
#include "cli/CliCommand.h"
#include "cli/JsonText.h"
#include "cli/TsvText.h"
#include "cli/WorkbookWarnings.h"
#include "excel/Workbook.h"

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
    std::vector<std::string> texts;
    {
        CBlockWriter writer(context.out);
        std::string& out = writer.Buffer();
        if (szFormat == "json") {
            out += "{\"name\": " + JsonString(sheet->GetName()) + ", \"rows\": [";
            for (int r = 1; r <= iLastRow; ++r) {
                out += r > 1 ? ",\n  [" : "\n  [";
                sheet->GetRowTexts(r, 1, iLastCol, texts);
                for (std::size_t c = 0; c < texts.size(); ++c) {
                    if (c > 0) out += ", ";
                    out += JsonString(texts[c]);
                }
                out += ']';
                writer.Written();
            }
            out += iLastRow > 0 ? "\n]}\n" : "]}\n";
        } else {
            for (int r = 1; r <= iLastRow; ++r) {
                sheet->GetRowTexts(r, 1, iLastCol, texts);
                for (std::size_t c = 0; c < texts.size(); ++c) {
                    if (c > 0) out += '\t';
                    AppendTsvField(out, texts[c]);
                }
                out += '\n';
                writer.Written();
            }
        }
    }
    return ReportWorkbookWarnings(context, book);
}
