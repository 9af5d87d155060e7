#pragma once
// Small translation workbooks and a main configuration file for the workbook commands' tests.

#include <string>
#include <variant>
#include <vector>

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "support/TempFolder.h"

// A cell given as UTF-8 text, or "#N/A" for the error value.
inline CCellValue FixtureCell(const std::string& szText) {
    return szText == "#N/A" ? CCellValue::Error("#N/A") : CCellValue::Text(szText);
}

// Writes rows (row 1 the header) to worksheet 1 of a new workbook; gives its path.
inline std::string WriteWorkbook(const CTempFolder& folder, const std::string& szName,
                                 const std::vector<std::vector<std::string>>& rows) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                sheet.SetValue(static_cast<int>(r) + 1, static_cast<int>(c) + 1, FixtureCell(rows[r][c]));
    const std::string szPath = folder.PathOf(szName);
    EXPECT_TRUE(book.SaveAs(szPath));
    return szPath;
}

// The texts of worksheet 1's rows (error values as their code), columns 1..iColumns.
inline std::vector<std::vector<std::string>> ReadWorkbook(const std::string& szPath, int iColumns) {
    CWorkbook book;
    EXPECT_TRUE(book.Open(szPath));
    std::vector<std::vector<std::string>> rows;
    const CWorksheet& sheet = *book.GetWorksheet(1);
    for (int r = 1; r <= sheet.GetLastRow(); ++r) {
        rows.emplace_back();
        for (int c = 1; c <= iColumns; ++c) rows.back().push_back(sheet.GetText(r, c));
    }
    return rows;
}

inline const std::vector<std::string> kFixtureHeader = {"key",
                                                        "中文（简体中文）GB2312-0",
                                                        "English（英文）ISO8859-1",
                                                        "Русский（俄语）ISO8859-5",
                                                        "Deutsch（德语）ISO8859-1",
                                                        "版本"};

// A main file: a text-matched control, a time and a one-letter caption matched by key, a
// string no workbook has, a letter-case variant, and a window the base workbook lacks.
inline const char* const kFixtureMainFile =
    "[systemfont]\n"
    "font=16\n"
    "[preview]\n"
    "controlnumber=4\n"
    "pv_ok=button\npv_ok_cap0=OK\npv_ok_cap1=确定\n"
    "pv_time=static\npv_time_cap0=12:00\npv_time_cap1=时间\n"
    "pv_x=button\npv_x_cap0=X\npv_x_cap1=关\n"
    "pv_new=static\npv_new_cap0=Brand new\npv_new_cap1=全新\n"
    "[menu]\n"
    "controlnumber=1\n"
    "mn_ok=button\nmn_ok_cap0=ok\nmn_ok_cap1=确定\n"
    "[setup]\n"
    "controlnumber=1\n"
    "st_c=button\nst_c_cap0=C\nst_c_cap1=丙\n";
