#include "cli/CliCommand.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/CheckItems.h"
#include "cli/CheckCommands.h"

int RunInfoCommand(const CCliContext& context);
int RunCheckCommand(const CCliContext& context);
int RunSingleCheckCommand(const CCliContext& context);
int RunVgaCvbsCommand(const CCliContext& context);
int RunPictureUsageCommand(const CCliContext& context);
int RunMergeCommand(const CCliContext& context);
int RunSplitCommand(const CCliContext& context);
int RunExportKeysCommand(const CCliContext& context);
int RunExportValuesCommand(const CCliContext& context);
int RunImportValuesCommand(const CCliContext& context);
int RunAddControlCommand(const CCliContext& context);
int RunDeleteControlCommand(const CCliContext& context);
int RunReverseCommand(const CCliContext& context);
int RunTreeCommand(const CCliContext& context);
int RunExcelCatCommand(const CCliContext& context);
int RunExcelConvertCommand(const CCliContext& context);
int RunExcelGenerateCommand(const CCliContext& context);
int RunExcelUpdateCommand(const CCliContext& context);
int RunExcelFilterCommand(const CCliContext& context);
int RunExcelMergeCommand(const CCliContext& context);
int RunExcelNormalizeCommand(const CCliContext& context);
int RunExcelExportCommand(const CCliContext& context);
int RunExcelSplitCommand(const CCliContext& context);
int RunExcelExportKeysCommand(const CCliContext& context);
int RunExcelImportKeysCommand(const CCliContext& context);
int RunExcelImportValuesCommand(const CCliContext& context);
int RunExcelExportAllCommand(const CCliContext& context);
int RunExcelCompareCommand(const CCliContext& context);
int RunExcelCheckCommand(const CCliContext& context);
int RunExcelConflictsCommand(const CCliContext& context);
int RunExcelMissingCommand(const CCliContext& context);

namespace {

// The commands before the check items' own ones.
const CCliCommand kLeadingCommands[] = {
    {"info", "FILE [--caption-mode 0|1] [--code-page N] [--format text|json]",
     "load a configuration file and print its windows, controls and pictures (a language file's values in the "
     "code page its first line names, or N)",
     RunInfoCommand},
};

// The commands after them.
const CCliCommand kTrailingCommands[] = {
    {"vga-cvbs", "FILE [--partner FILE]",
     "compare a VGA/CVBS main file with its partner (windows, counts, captions)", RunVgaCvbsCommand},
    {"picture-usage", "FILE [--resources DIR] [--partner FILE]",
     "list resource pictures no line uses and pictures the configuration names but the folder lacks",
     RunPictureUsageCommand},
    {"merge", "FILE [--partner FILE]", "merge 1024x768.cfg and 720x576.cfg into gui.cfg beside FILE",
     RunMergeCommand},
    {"split", "FILE [--out DIR] [--force] [--cvbs-header FILE] [--vga-header FILE]",
     "split a merged file into 1024x768.cfg and 720x576.cfg (default: beside FILE); --force replaces existing "
     "files (kept as ...BAK.cfg); the output the merged header does not describe takes its header from the file "
     "of its name beside FILE, else from --cvbs-header / --vga-header",
     RunSplitCommand},
    {"export-keys", "FILE --out FILE [--reference MAIN]",
     "write every window name and control name to a key file", RunExportKeysCommand},
    {"export-values", "FILE --out FILE --english|--chinese [--reference MAIN]",
     "write every window name and each control's English or Chinese caption to a value file",
     RunExportValuesCommand},
    {"import-values", "FILE --from FILE --english|--chinese",
     "write the values of a value file into FILE as its controls' English or Chinese captions",
     RunImportValuesCommand},
    {"add-control",
     "FILE --window W [--after C] --name N --type T [--english E] [--chinese C] [--x X --y Y --w W --h H]",
     "insert a control after control C of window W and rewrite FILE (the area defaults to C's)",
     RunAddControlCommand},
    {"delete-control", "FILE --window W --control C", "delete control C of window W and rewrite FILE",
     RunDeleteControlCommand},
    {"reverse", "IN --out FILE",
     "turn a raw file of right-to-left values into a language file in visual order", RunReverseCommand},
    {"tree", "FILE [--reference MAIN] [--code-page N]",
     "print the structure of a configuration file as an indented tree (a language file's values in the code page "
     "its first line names, or N)",
     RunTreeCommand},
    {"excel-cat", "FILE [--sheet N] [--format tsv|json]",
     "print the displayed text of every cell of a worksheet", RunExcelCatCommand},
    {"excel-convert", "IN OUT", "open a workbook and save it in the format of OUT's extension",
     RunExcelConvertCommand},
    {"excel-generate", "--cfg MAIN.cfg --base BASE.xlsx --out NEW.xlsx",
     "write a translation workbook for a main configuration file, other languages matched from a base workbook",
     RunExcelGenerateCommand},
    {"excel-update", "--target T.xlsx --source S.xlsx --language N|NAME|all",
     "carry translations of one language (or all) from the source workbook into the target, saved in place",
     RunExcelUpdateCommand},
    {"excel-filter", "WB --out NEW",
     "write WB's table to NEW without the rows whose English text (column \"englishcolumn\") repeats an earlier "
     "row's; texts compare letter case aside",
     RunExcelFilterCommand},
    {"excel-merge", "A B --out NEW",
     "stack the tables of A and B (the wider first; a tie: A) into NEW, then drop repeated English texts as "
     "excel-filter does; the header row is kept when it looks like one",
     RunExcelMergeCommand},
    {"excel-normalize", "WB [--save]",
     "give the table its standard look: columns 20 wide, section cells light blue, others the release colour; saved "
     "in place when \"autosaved\" is 1, else only with --save",
     RunExcelNormalizeCommand},
    {"excel-export", "WB --language N|NAME|all --out FILE|DIR",
     "write one language column as a language file (FILE, LF line ends), or every column between key and version as "
     "DIR/gui_valueN.cfg (CR LF): the native name, then one line per row, in the language's code page, Hebrew "
     "reversed; a character the code page cannot hold is written as ? and listed as a warning row",
     RunExcelExportCommand},
    {"excel-split", "WB --language N|NAME|all --out FILE|DIR",
     "write a workbook for translators per language: English, Chinese and an empty column for the rows whose cell "
     "in that language is an error value (#N/A), each English text once; all languages go to DIR/N_Language.xlsx",
     RunExcelSplitCommand},
    {"excel-export-keys", "WB --out FILE",
     "write the key column of a workbook (header row included) to a key file, one GBK line per row",
     RunExcelExportKeysCommand},
    {"excel-import-keys", "WB --cfg MAIN [--save]",
     "write the window and control names of a main configuration file into the workbook's key column; "
     "--save writes the workbook, else nothing is written",
     RunExcelImportKeysCommand},
    {"excel-import-values", "WB --cfg FILE [--english|--chinese] --language N|NAME [--save]",
     "write the values of a configuration file into one language column (a main file's English or Chinese "
     "captions); --save writes the workbook, else nothing is written",
     RunExcelImportValuesCommand},
    {"excel-export-all", "WB --out DIR",
     "write every language column as DIR/gui_valueN.cfg (N = column - 2) in its language's code page",
     RunExcelExportAllCommand},
    {"excel-compare",
     "A B [--sheet1 N] [--sheet2 N] [--range1 A1:D10] [--range2 B1:F5] [--by rows|columns] [--color RRGGBB] --out "
     "DIFF [--open]",
     "lay the two ranges side by side in DIFF, pair by pair (rows, or columns), and colour both cells of every pair "
     "whose displayed texts differ; a worksheet is numbered from 1 or named, a range defaults to its table",
     RunExcelCompareCommand},
    {"excel-check", "WB --language N|NAME|all [--save]",
     "check each translation of a language (all: every one but Chinese and English) against the English text of its "
     "row: untranslated (empty or #N/A), characters the language's code page lacks, %-format specifiers, control "
     "characters; texts trimmed, compared exactly; with \"allowmodify\" the cells found get \"losscolor\" (an "
     "untranslated one #N/A), saved in place when \"autosaved\" is 1, else only with --save",
     RunExcelCheckCommand},
    {"excel-conflicts", "WB --language N|NAME [--save]",
     "report each pair of rows with equal English (column \"englishcolumn\") and different translations, or equal "
     "translations and different English; texts trimmed, compared exactly, letter case counting; an empty or "
     "#N/A translation is shared with no other row (excel-missing lists those). Rows below the "
     "header are first sorted by column C (letter case counting, lower case first, Chinese in pinyin order, "
     "row 1 stays) with their old numbers in a new last column; row numbers are the sorted ones. With "
     "\"allowmodify\" the later cell of a pair gets \"conflictcolor\" and the sorted, numbered table is saved in "
     "place when \"autosaved\" is 1, else only with --save",
     RunExcelConflictsCommand},
    {"excel-missing", "WB --language N|NAME [--save]",
     "report each row below the header with an English text (column \"englishcolumn\") and no translation (empty "
     "once trimmed, or #N/A); with \"allowmodify\" the cell gets \"losscolor\" and #N/A, saved in place when "
     "\"autosaved\" is 1, else only with --save",
     RunExcelMissingCommand},
};

std::vector<CCliCommand> BuildCommandTable() {
    static const std::string szCheckUsage =
        "FILE... [--items " + CheckItemWordList() + "|all] [--reference MAIN] [--format table|json|tsv]";
    std::vector<CCliCommand> table(std::begin(kLeadingCommands), std::end(kLeadingCommands));
    table.push_back({"check", szCheckUsage,
                     "check one file, or several as a batch (a language file needs --reference)",
                     RunCheckCommand});
    // One command per check item that has one, in the check menu's order, which is that of their
    // command ids.
    std::vector<const CCheckItemInfo*> lstChecks;
    for (const CCheckItemInfo& info : CheckItems())
        if (info.szCommand) lstChecks.push_back(&info);
    std::sort(lstChecks.begin(), lstChecks.end(),
              [](const CCheckItemInfo* a, const CCheckItemInfo* b) { return a->iCommandId < b->iCommandId; });
    for (const CCheckItemInfo* info : lstChecks)
        table.push_back({info->szCommand, info->bAppliesToLanguageFiles ? "FILE [--reference MAIN]" : "FILE",
                         info->szCommandSummary, RunSingleCheckCommand});
    table.insert(table.end(), std::begin(kTrailingCommands), std::end(kTrailingCommands));
    return table;
}

}  // namespace

std::span<const CCliCommand> CliCommands() {
    static const std::vector<CCliCommand> table = BuildCommandTable();
    return table;
}

const CCliCommand* FindCliCommand(std::string_view szName) {
    for (const CCliCommand& command : CliCommands())
        if (command.szName == szName) return &command;
    return nullptr;
}
