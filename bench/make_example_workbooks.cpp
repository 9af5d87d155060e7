// Writes the example translation workbooks translations.xlsx and translations.xls (same
// content) into the examples folder, from its main file and language files:
//   make_example_workbooks [EXAMPLES_FOLDER]   (default examples)

#include <cstdio>
#include <string>

#include "ExampleWorkbook.h"
#include "excel/Workbook.h"

int main(int argc, char** argv) {
    const std::string szFolder = argc > 1 ? argv[1] : "examples";
    CWorkbook book;
    std::string szError;
    if (!FillExampleWorkbook(szFolder, book, szError)) {
        std::fprintf(stderr, "make_example_workbooks: %s\n", szError.c_str());
        return 1;
    }
    for (const char* szName : {"translations.xlsx", "translations.xls"}) {
        const std::string szPath = szFolder + "/" + szName;
        const CExcelResult result = book.SaveAs(szPath);
        if (!result) {
            std::fprintf(stderr, "make_example_workbooks: %s: %s\n", szPath.c_str(),
                         result.szMessage.c_str());
            return 1;
        }
        std::printf("%s\n", szPath.c_str());
    }
    return 0;
}
