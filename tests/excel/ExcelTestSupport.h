#pragma once
// Helpers shared by the workbook engine's tests: a scratch folder per test and small
// packages built byte by byte, so that no binary fixture is needed.

#include "support/Corpus.h"

#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tqtest {

// A fresh folder for one test, removed afterwards.
class CScratchFolder {
  public:
    CScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path =
            std::filesystem::temp_directory_path() / ("tq_excel_" + std::string(info->test_suite_name()) +
                                                      "_" + info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CScratchFolder() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path))
            names.push_back(e.path().filename().string());
        return names;
    }

  private:
    std::filesystem::path m_path;
};

// Writes a zip with the given entries (name, content), in order; bStore keeps them uncompressed.
inline bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                     bool bStore = false) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_discard(z);
            return false;
        }
        if (bStore) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0;
}

// Every entry of a zip: name -> uncompressed content.
inline std::map<std::string, std::string> ReadZip(const std::string& path) {
    std::map<std::string, std::string> out;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, data.data(), data.size());
            zip_fclose(f);
        }
        out[st.name] = data;
    }
    zip_close(z);
    return out;
}

inline const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "</Types>";
inline const char* kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
inline const char* kWorkbookOneSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
inline const char* kWorkbookRelsOneSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

// A one-sheet package whose sheet holds the given sheetData content.
inline bool WriteOneSheetPackage(const std::string& path, const std::string& sheetData,
                                 const std::string& extraSheetXml = "") {
    std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" +
        sheetData + "</sheetData>" + extraSheetXml + "</worksheet>";
    return WriteZip(path, {{"[Content_Types].xml", kContentTypes},
                           {"_rels/.rels", kRootRels},
                           {"xl/workbook.xml", kWorkbookOneSheet},
                           {"xl/_rels/workbook.xml.rels", kWorkbookRelsOneSheet},
                           {"xl/worksheets/sheet1.xml", sheet}});
}

inline const char* kWorkbookTwoSheets =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
    "</sheets></workbook>";
inline const char* kRelsTwoSheetsWithStrings =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet2.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>";

// A package of two sheets, "One" and "Two", and a shared-string table: the first sheet is
// scanned while the table is still being read, the second after it.
inline bool WriteTwoSheetPackage(const std::string& path, const std::string& sharedStrings,
                                 const std::string& sheet1, const std::string& sheet2) {
    return WriteZip(path, {{"[Content_Types].xml", kContentTypes},
                           {"_rels/.rels", kRootRels},
                           {"xl/workbook.xml", kWorkbookTwoSheets},
                           {"xl/_rels/workbook.xml.rels", kRelsTwoSheetsWithStrings},
                           {"xl/sharedStrings.xml", sharedStrings},
                           {"xl/worksheets/sheet1.xml", sheet1},
                           {"xl/worksheets/sheet2.xml", sheet2}});
}

// Runs Debian's Python (which sees python3-openpyxl) on a script; output and exit status.
inline std::pair<int, std::string> RunPython(const std::string& script, const std::string& folder) {
    std::string scriptPath = folder + "/script.py";
    std::string outPath = folder + "/script.out";
    {
        FILE* f = std::fopen(scriptPath.c_str(), "w");
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    int status = std::system(("/usr/bin/python3 " + scriptPath + " > " + outPath + " 2>&1").c_str());
    std::string out;
    if (FILE* f = std::fopen(outPath.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return {status, out};
}

// Whether Debian's Python has a module (python3-openpyxl, python3-xlrd).
inline bool HavePythonModule(const std::string& module) {
    return std::system(("/usr/bin/python3 -c 'import " + module + "' > /dev/null 2>&1").c_str()) == 0;
}
inline bool HaveOpenpyxl() {
    return HavePythonModule("openpyxl");
}
inline bool HaveXlrd() {
    return HavePythonModule("xlrd");
}

// Whether LibreOffice is on this machine (scripts/install-deps installs it).
inline bool HaveLibreOffice() {
    return std::system("command -v soffice > /dev/null 2>&1") == 0;
}
// LibreOffice converts a file with a filter ("xlsx", "csv", "xls:\"MS Excel 97\"") into
// szOutFolder; its profile lives there too, so that runs share nothing. True when it worked.
inline bool ConvertWithLibreOffice(const std::string& szPath, const std::string& szFilter,
                                   const std::string& szOutFolder) {
    const std::string command = "HOME='" + szOutFolder + "' soffice --headless --convert-to " + szFilter +
                                " --outdir '" + szOutFolder + "' '" + szPath + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace tqtest
