// A workbook that uses what translators' workbooks use besides cells (comments, data validation,
// conditional formats, defined names, functions newer than .xls, a hidden sheet) goes through
// .xls and back, and independent readers find all of it: openpyxl in the .xlsx, xlrd in the
// .xls, LibreOffice reading our .xls and writing one we read.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using tqtest::CScratchFolder;
using tqtest::RunPython;

// Writes the workbook with openpyxl, so that it is a file written by another program.
const char* kMakeWorkbook = R"py(
import sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for r, v in enumerate([1, 2, 3], start=1):
    ws.cell(row=r, column=1, value=v)
ws["B1"] = '=IFERROR(A1/0,"none")'
ws["B2"] = "=SUM(MyRange)"
ws["B3"] = '=SUMIFS(A1:A3,A1:A3,">1")'
ws["A1"].comment = Comment("check this", "Li")
dv = DataValidation(type="list", formula1='"a,b,c"', allow_blank=True)
dv.add("C1:C5")
ws.add_data_validation(dv)
red = PatternFill(start_color="FFFF0000", end_color="FFFF0000", fill_type="solid")
ws.conditional_formatting.add("A1:A3", CellIsRule(operator="greaterThan", formula=["1"], fill=red))
wb.defined_names.append(DefinedName("MyRange", attr_text="Data!$A$1:$A$3"))
hidden = wb.create_sheet("Hidden")
hidden["A1"] = "secret"
hidden.sheet_state = "hidden"
wb.save(sys.argv[1])
)py";

// What openpyxl finds in an .xlsx, one fact a line; spellings that differ between writers
// (quotes around sheet names, a comment's author line) are evened out.
const char* kReadXlsx = R"py(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Data"]
for ref in ("B1", "B2", "B3"):
    print(ref, str(ws[ref].value).replace("_xlfn.", ""))
# LibreOffice adds an empty name for each newer function of a .xls it read; built-in names vary.
print("names", sorted((n.name, (n.attr_text or "").replace("'", "")) for n in wb.defined_names.definedName
                      if not n.name.startswith(("_xlnm", "_xlfn"))))
c = ws["A1"].comment
print("comment", c.text.strip().split("\n")[-1] if c else None)
print("validation", [(d.type, d.formula1, str(d.sqref)) for d in ws.data_validations.dataValidation])
print("cf", [(str(cf.sqref), [(r.type, r.operator, r.formula) for r in cf.rules]) for cf in ws.conditional_formatting])
print("hidden", wb["Hidden"].sheet_state)
)py";

const char* kExpectedFacts =
    "B1 =IFERROR(A1/0,\"none\")\n"
    "B2 =SUM(MyRange)\n"
    "B3 =SUMIFS(A1:A3,A1:A3,\">1\")\n"
    "names [('MyRange', 'Data!$A$1:$A$3')]\n"
    "comment check this\n"
    "validation [('list', '\"a,b,c\"', 'C1:C5')]\n"
    "cf [('A1:A3', [('cellIs', 'greaterThan', ['1'])])]\n"
    "hidden hidden\n";

// What xlrd finds in a .xls.
const char* kReadXls = R"py(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print("names", sorted(n.name for n in book.name_obj_list if not n.builtin and not n.name.startswith("_xlfn")))
data = book.sheet_by_name("Data")
print("comment", data.cell_note_map[(0, 0)].text.strip().split("\n")[-1] if (0, 0) in data.cell_note_map else None)
print("hidden", book.sheet_by_name("Hidden").visibility)
)py";

class ConversionRoundTripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tqtest::HaveOpenpyxl())
            GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    }
    // Runs a script with the file as its argument.
    std::string RunOn(const char* szScript, const std::string& szPath) {
        std::string script = std::string("import sys\nsys.argv = ['x', r'''") + szPath + "''']\n" + szScript;
        auto [status, out] = RunPython(script, m_folder.File(""));
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // LibreOffice converts szPath into szFormat; the converted file's path.
    std::string ConvertWithLibreOffice(const std::string& szPath, const std::string& szFormat) {
        EXPECT_TRUE(tqtest::ConvertWithLibreOffice(szPath, szFormat, m_folder.File("lo")));
        std::string name = szPath.substr(szPath.rfind('/') + 1);
        return m_folder.File("lo/" + name.substr(0, name.rfind('.')) + "." + szFormat);
    }
    static void Convert(const std::string& szFrom, const std::string& szTo) {
        CWorkbook book;
        CExcelResult r = book.Open(szFrom);
        ASSERT_TRUE(r) << r.szMessage;
        r = book.SaveAs(szTo);
        ASSERT_TRUE(r) << r.szMessage;
        for (const CExcelWarning& warning : book.GetWarnings())
            ADD_FAILURE() << szFrom << " -> " << szTo << ": " << warning.szMessage;
    }
    CScratchFolder m_folder;
};

TEST_F(ConversionRoundTripTest, XlsxThroughXlsKeepsEverything) {
    const std::string source = m_folder.File("source.xlsx");
    ASSERT_EQ(RunOn(kMakeWorkbook, source), "");
    ASSERT_EQ(RunOn(kReadXlsx, source), kExpectedFacts);  // the readers' view of the original

    Convert(source, m_folder.File("middle.xls"));
    if (tqtest::HaveXlrd()) {
        EXPECT_EQ(RunOn(kReadXls, m_folder.File("middle.xls")),
                  "names ['MyRange']\ncomment check this\nhidden 1\n");
    }
    Convert(m_folder.File("middle.xls"), m_folder.File("back.xlsx"));
    EXPECT_EQ(RunOn(kReadXlsx, m_folder.File("back.xlsx")), kExpectedFacts);
}

TEST_F(ConversionRoundTripTest, LibreOfficeReadsOurXlsAndWeReadItsXls) {
    if (!tqtest::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; this check runs where it is";
    const std::string source = m_folder.File("source.xlsx");
    ASSERT_EQ(RunOn(kMakeWorkbook, source), "");

    // Ours, read by LibreOffice.
    Convert(source, m_folder.File("ours.xls"));
    EXPECT_EQ(RunOn(kReadXlsx, ConvertWithLibreOffice(m_folder.File("ours.xls"), "xlsx")), kExpectedFacts);

    // LibreOffice's, read by us.
    const std::string theirs = ConvertWithLibreOffice(source, "xls");
    Convert(theirs, m_folder.File("theirs.xlsx"));
    EXPECT_EQ(RunOn(kReadXlsx, m_folder.File("theirs.xlsx")), kExpectedFacts);
}

}  // namespace
