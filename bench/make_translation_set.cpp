// Writes the large inputs of the workbook-command benchmarks into a folder:
//   make_translation_set OUT_FOLDER [xlsx|xls|both]   (default both)
// 1024x768.cfg (about 5,000 controls), base, target and source translation workbooks
// (about 20,000 rows, ten languages) as base.xlsx / base.xls and so on, and large.xlsx /
// large.xls, 50,000 rows for the translation checks.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TranslationSet.h"
#include "excel/Workbook.h"

namespace {

constexpr int kLargeRows = 50000;  // the translation checks' workbook

bool WriteWorkbook(const std::filesystem::path& path, const CSheetRows& rows) {
    CWorkbook book;
    FillTranslationSheet(book, rows);
    const CExcelResult result = book.SaveAs(path.string());
    if (!result) {
        std::fprintf(stderr, "make_translation_set: %s: %s\n", path.c_str(), result.szMessage.c_str());
        return false;
    }
    std::printf("%s: %zu rows, %ju bytes\n", path.c_str(), rows.size(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string szFormats = argc > 2 ? argv[2] : "both";
    if (argc < 2 || (szFormats != "xlsx" && szFormats != "xls" && szFormats != "both")) {
        std::fprintf(stderr, "usage: make_translation_set OUT_FOLDER [xlsx|xls|both]\n");
        return 2;
    }
    std::vector<std::string> lstExtensions;
    if (szFormats != "xls") lstExtensions.push_back(".xlsx");
    if (szFormats != "xlsx") lstExtensions.push_back(".xls");

    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const CTranslationSet set = GenerateTranslationSet();
    const std::filesystem::path mainPath = folder / "1024x768.cfg";
    std::ofstream(mainPath, std::ios::binary) << set.szMainFile;
    std::printf("%s: %d controls, %zu bytes\n", mainPath.c_str(), set.iMainControls, set.szMainFile.size());
    for (const std::string& szExtension : lstExtensions)
        if (!WriteWorkbook(folder / ("base" + szExtension), set.base) ||
            !WriteWorkbook(folder / ("target" + szExtension), set.target) ||
            !WriteWorkbook(folder / ("source" + szExtension), set.source) ||
            !WriteWorkbook(folder / ("large" + szExtension), GenerateLargeTranslationRows(kLargeRows)))
            return 1;
    return 0;
}
