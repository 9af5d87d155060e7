// Formula references: moving them when formulas are copied, and the .xls token form.

#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffFunctions.h"
#include "excel/model/FormulaReferences.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// ---- token arrays built by hand

std::string Bytes(std::initializer_list<int> lst) {
    std::string sz;
    // The mask lets callers pass wider values. U16 hands over v unmasked and relies on this line
    // to keep its low eight bits.
    for (int b : lst) sz += static_cast<char>(b & 0xFF);
    return sz;
}
std::string Hex(std::string_view sz) {
    std::string out;
    // The digits are read in pairs, so a lone last digit is dropped. std::stoi throws on a pair
    // that does not start with a hex digit.
    for (std::size_t i = 0; i + 1 < sz.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(sz.substr(i, 2)), nullptr, 16));
    return out;
}
std::string U16(int v) {
    // Low byte first: function number 336 is 0x0150 and becomes the bytes 50 01.
    return Bytes({v, v >> 8});
}
// Rows and columns 0-based; relative parts as the flags of the column word.
std::string ColWord(int iCol, bool bRowRel, bool bColRel) {
    // Bit 15 marks the row as relative and bit 14 the column, even though both bits sit in the
    // column's word. Column 26 with both relative gives 0xC01A, stored as 1A C0, the same bytes
    // that stand for AA in the corpus tokens below.
    return U16(iCol | (bRowRel ? 0x8000 : 0) | (bColRel ? 0x4000 : 0));
}
std::string Ref(int iPtg, int iRow, int iCol, bool bRowRel = true, bool bColRel = true) {
    // Five bytes: token, row word, column word. Ref3d cuts off the first byte and puts its own
    // token and a sheet number there, so the token must stay a single leading byte.
    return Bytes({iPtg}) + U16(iRow) + ColWord(iCol, bRowRel, bColRel);
}
std::string Area(int iPtg, int r1, int c1, int r2, int c2, bool bRel = true) {
    // Both rows come before both columns, nine bytes in all. One flag sets all four parts; cases
    // that mix fixed and relative parts build their bytes by hand with ColWord.
    return Bytes({iPtg}) + U16(r1) + U16(r2) + ColWord(c1, bRel, bRel) + ColWord(c2, bRel, bRel);
}
std::string Int(int v) {
    return Bytes({0x1E}) + U16(v);
}
std::string Num(double d) {
    std::string sz(9, '\0');
    sz[0] = 0x1F;
    // The double fills bytes 1 to 8 in the machine's own byte order, directly behind the token
    // byte.
    std::memcpy(sz.data() + 1, &d, 8);
    return sz;
}
std::string Str(std::string_view sz) {
    // The length takes one byte, so a text holds at most 255 characters. The 0 after it says one
    // byte per character; a 1 there, as in one case below, means two bytes each, low byte first.
    return Bytes({0x17, static_cast<int>(sz.size()), 0}) + std::string(sz);
}
std::string Func(int iPtg, int iIndex) {
    // No argument count is stored here, so a reader has to know it from the function number.
    // FuncVar stores the count in front of the number.
    return Bytes({iPtg}) + U16(iIndex);
}
std::string FuncVar(int iPtg, int iArgs, int iIndex) {
    return Bytes({iPtg, iArgs}) + U16(iIndex);
}
std::string Attr(int iBits, int iData) {
    // Always four bytes. The data word is a jump distance for the bits 0x02 and 0x08, and the
    // distances in the IF cases count on this size.
    return Bytes({0x19, iBits}) + U16(iData);
}

const CBiffFormulaNames& Names() {
    // Static, because the function returns a reference that must outlive the call. Tokens count
    // the sheets in the first list from 0 but the names in the second from 1: name number 1 is
    // Rate and 2 is Total. Sheet names are held as they appear in a formula, quotes included, and
    // the "!" is added when the text is made.
    static const CBiffFormulaNames names{{"Sheet2", "'My sheet'", "#REF"}, {"Rate", "Total"}};
    return names;
}

std::string Ref3d(int iSheet, int iRow, int iCol) {
    // The sheet number goes between the token and the row, so the token 0 given to Ref is only a
    // placeholder that substr(1) removes.
    return Bytes({0x3A}) + U16(iSheet) + Ref(0, iRow, iCol).substr(1);
}
std::string Area3d(int iSheet, int r1, int c1, int r2, int c2) {
    // Passing false makes all four parts fixed, which is why the expected text reads $A$1:$B$2.
    return Bytes({0x3B}) + U16(iSheet) + Area(0, r1, c1, r2, c2, false).substr(1);
}

struct CDecompileCase {
    const char* szWhat;
    std::string szTokens;
    const char* szText;
    // The cell matters for the tokens that hold offsets, such as 0x4C and 0x4D; plain references
    // store the position itself.
    int iRow = 0;  // the formula's cell, 0-based
    int iCol = 0;
};

// Tokens are in postfix order: operands first, then their operator. 1 2 3 followed by 0x05 and
// 0x03 multiplies 2 by 3 before adding 1. Parentheses in the text come from the 0x15 token, so
// (1+2)*3 needs it stored after the addition.
TEST(BiffFormulaTest, DecompilesTokenArrays) {
    // In the shared-formula case the cell is E5, row 4 and column 4. Row 0xFFFF + 4 wraps to 3 and
    // column 0xFF + 4 wraps to 3, giving D4, while the part without relative flags stays $J$8.
    // Rows 0 to 65535 read as whole columns, and columns 0 to 255 as whole rows. The attribute
    // with bit 0x10 stands for SUM with one argument, without a function token. The CHOOSE table
    // holds one word more than its count, and both words must be skipped to reach the next token.
    const CDecompileCase cases[] = {
        {"precedence kept by the stored parentheses", Int(1) + Int(2) + Int(3) + Bytes({0x05, 0x03}),
         "1+2*3"},
        {"parenthesis token", Int(1) + Int(2) + Bytes({0x03, 0x15}) + Int(3) + Bytes({0x05}), "(1+2)*3"},
        {"relative and absolute parts, all three classes",
         Ref(0x44, 1, 2) + Ref(0x24, 1, 2, false, false) + Bytes({0x03}) + Ref(0x64, 9, 0, false, true) +
             Bytes({0x03}) + Ref(0x44, 9, 0, true, false) + Bytes({0x03}),
         "C2+$C$2+A$10+$A10"},
        {"unary minus and plus, percent",
         Ref(0x44, 0, 0) + Bytes({0x13, 0x14}) + Int(5) + Bytes({0x12, 0x03}), "-A1%++5"},
        {"area, whole columns, whole rows",
         Area(0x25, 0, 0, 2, 1) + Area(0x25, 0, 2, 65535, 3, false) + Area(0x65, 2, 0, 4, 255) +
             FuncVar(0x42, 3, 4),
         "SUM(A1:B3,$C:$D,3:5)"},
        {"intersection, union and range operators",
         Area(0x25, 0, 0, 2, 1) + Area(0x25, 1, 1, 5, 1) + Bytes({0x0F}) + Ref(0x24, 9, 9) +
             Bytes({0x10, 0x15}) + Ref(0x24, 0, 0) + Ref(0x24, 1, 1) + Bytes({0x11, 0x03}),
         "(A1:B3 B2:B6,J10)+A1:B2"},
        {"shared-formula offsets, wrapping at the sheet's edge",
         Ref(0x4C, 0xFFFF, 0x3FFF) + Ref(0x2C, 2, 1) + Bytes({0x03}) + Ref(0x6C, 7, 9, false, false) +
             Bytes({0x03}) + Bytes({0x4D}) + U16(0) + U16(1) + ColWord(0xFF, true, true) +
             ColWord(0, true, true) + Bytes({0x03}),
         "D4+F7+$J$8+D5:E6", 4, 4},
        {"other sheets",
         Ref3d(0, 0, 0) + Area3d(1, 0, 0, 1, 1) + Bytes({0x03}) + Ref3d(2, 3, 3) + Bytes({0x03}),
         "Sheet2!A1+'My sheet'!$A$1:$B$2+#REF!D4"},
        {"deleted references",
         Bytes({0x2A, 0, 0, 0, 0, 0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x3C, 1, 0, 0, 0, 0, 0, 0x03}),
         "#REF!+#REF!+'My sheet'!#REF!"},
        {"texts, with quotes and beyond Latin-1",
         Str("say \"hi\"") + Bytes({0x17, 2, 1, 0xE9, 0x00, 0xAC, 0x20}) + Bytes({0x08}) + Str("") +
             Bytes({0x08}),
         "\"say \"\"hi\"\"\"&\"\xC3\xA9\xE2\x82\xAC\"&\"\""},
        {"numbers, booleans, errors",
         Num(0.5) + Num(1e20) + Bytes({0x03}) + Num(-1.25e-7) +
             Bytes({0x03, 0x1D, 1, 0x08, 0x1D, 0, 0x08, 0x1C, 0x2A, 0x08, 0x1C, 0x07, 0x08}),
         "0.5+1E+20+-1.25E-07&TRUE&FALSE&#N/A&#DIV/0!"},
        {"fixed and variable functions",
         Ref(0x44, 1, 1) + Ref(0x44, 1, 2) + FuncVar(0x42, 2, 336) + Str("") + Bytes({0x08}) +
             Ref(0x44, 0, 0) + Func(0x41, 32) + Bytes({0x03}),
         "CONCATENATE(B2,C2)&\"\"+LEN(A1)"},
        {"functions without arguments", Func(0x41, 74) + FuncVar(0x42, 0, 4) + Bytes({0x03}), "NOW()+SUM()"},
        {"IF with its jumps, a missing argument",
         Ref(0x44, 0, 0) + Attr(0x02, 7) + Bytes({0x16}) + Attr(0x08, 10) + Int(2) + Attr(0x08, 3) +
             FuncVar(0x42, 3, 1),
         "IF(A1,,2)"},
        {"attributes that do not change the text",
         Attr(0x01, 0) + Attr(0x40, 0x0100) + Area(0x25, 0, 0, 2, 0) + Attr(0x10, 0) + Attr(0x41, 0x0200),
         "SUM(A1:A3)"},
        {"CHOOSE with its jump table",
         Int(2) + Bytes({0x19, 0x04, 1, 0}) + U16(4) + U16(7) + Int(10) + Attr(0x08, 3) + Int(20) +
             Attr(0x08, 0) + FuncVar(0x42, 3, 100),
         "CHOOSE(2,10,20)"},
        {"defined names", Bytes({0x23, 2, 0, 0, 0, 0x43, 1, 0, 0, 0, 0x05}), "Total*Rate"},
        // As stored in the corpus files xls_formula.xls and xls_formula_columns_beyond_z.xls.
        {"xls_formula.xls A3", Hex("1e02005a0000000000c005"), "2*Sheet2!A1"},
        {"xls_formula_columns_beyond_z.xls A1", Hex("25000002001ac01ac019100000"), "SUM(AA1:AA3)"},
        {"xls_formula_columns_beyond_z.xls A2", Hex("4400001ac04400001bc003"), "AA1+AB1"},
    };
    for (const CDecompileCase& c : cases) {
        std::optional<std::string> text = DecompileBiffFormula(c.szTokens, c.iRow, c.iCol, Names());
        // ASSERT rather than EXPECT, since the next line dereferences the result. A failure here
        // ends the test, so later cases do not run.
        ASSERT_TRUE(text.has_value()) << c.szWhat;
        EXPECT_EQ(*text, c.szText) << c.szWhat;
    }
}

TEST(BiffFormulaTest, DecompilesEveryBinaryOperator) {
    // Different operands on each side also check their order: the value pushed first has to appear
    // on the left.
    const std::pair<int, const char*> ops[] = {{0x03, "+"}, {0x04, "-"},  {0x05, "*"}, {0x06, "/"},
                                               {0x07, "^"}, {0x08, "&"},  {0x09, "<"}, {0x0A, "<="},
                                               {0x0B, "="}, {0x0C, ">="}, {0x0D, ">"}, {0x0E, "<>"}};
    for (const auto& [iPtg, szOp] : ops)
        EXPECT_EQ(DecompileBiffFormula(Int(1) + Int(2) + Bytes({iPtg}), 0, 0, Names()),
                  std::string("1") + szOp + "2");
}

TEST(BiffFormulaTest, DecompilesConstantArraysFromTheDataAfterTheTokens) {
    // The token and its seven filler bytes only mark where the array goes. Its size and values are
    // in the separate data, which the overload with five arguments takes.
    const std::string tokens = Bytes({0x60, 0, 0, 0, 0, 0, 0, 0}) + FuncVar(0x42, 1, 4);
    // Both sizes are stored less one, columns in a byte and rows in a word. The values follow row
    // by row, so the first two form the row before the semicolon.
    std::string extra = Bytes({1}) + U16(1);  // 2 columns, 2 rows
    // Each value opens with a type byte. The number's own token byte is cut off, because the array
    // uses 0x01 in its place.
    extra += Bytes({0x01}) + Num(1.5).substr(1);
    // Texts in an array have a two-byte length, unlike the one-byte length in Str, then the flag
    // for one byte per character.
    extra += Bytes({0x02}) + U16(2) + Bytes({0}) + "ab";
    // Booleans and errors are padded to eight bytes after the type byte, the same size as a
    // number. With shorter padding the next value would be read from the wrong place.
    extra += Bytes({0x04, 1, 0, 0, 0, 0, 0, 0, 0});
    extra += Bytes({0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(DecompileBiffFormula(tokens, extra, 0, 0, Names()), "SUM({1.5,\"ab\";TRUE,#N/A})");
    // Without the data the array cannot be shown.
    EXPECT_EQ(DecompileBiffFormula(tokens, 0, 0, Names()), std::nullopt);
}

TEST(BiffFormulaTest, RefusesWhatItCannotShow) {
    // Each case must give no text at all rather than part of one. A fixed function missing from
    // the table has no known argument count, so its operands cannot be taken off the stack.
    // Exactly one value must be left at the end: 1 2 without an operator leaves two, and an empty
    // formula none. The corpus tokens 42 00 a3 80 name function 0x80A3, with the same high bit as
    // the macro command.
    const std::pair<const char*, std::string> cases[] = {
        {"part of a shared or array formula", Bytes({0x01, 0, 0, 0, 0})},
        {"data table", Bytes({0x02, 0, 0, 0, 0})},
        {"add-in function", Bytes({0x39}) + U16(0) + U16(1) + U16(0) + Int(1) + FuncVar(0x42, 2, 255)},
        {"function number not in the table", Int(1) + Func(0x41, 4000)},
        {"macro command", FuncVar(0x42, 0, 0x8000 | 4)},
        {"token cut short", Ref(0x44, 0, 0).substr(0, 3)},
        {"unknown token", Bytes({0x18, 0x01, 0, 0})},
        {"operator without operands", Int(1) + Bytes({0x03})},
        {"two values left over", Int(1) + Int(2)},
        {"empty formula", ""},
        {"sheet not in the list", Ref3d(7, 0, 0)},
        {"name not in the list", Bytes({0x23, 9, 0, 0, 0})},
        {"unknown error code", Bytes({0x1C, 0x99})},
        {"issue_646_unsupported_formula_function.xls", Hex("4200a380")},
    };
    for (const auto& [szWhat, tokens] : cases)
        EXPECT_EQ(DecompileBiffFormula(tokens, 0, 0, Names()), std::nullopt) << szWhat;
}

TEST(BiffFormulaTest, ExpandsSharedFormulaForEachCell) {
    // B1+$C$1+C$1:$D1 shared from row 1; each cell's tokens name its own row.
    const std::string shared = Ref(0x4C, 0, 0xFF) + Ref(0x4C, 0, 2, false, false) + Bytes({0x03}) +
                               Bytes({0x2D}) + U16(0) + U16(0) + ColWord(0, false, true) +
                               ColWord(3, true, false) + Bytes({0x03}) + Str("x") + Bytes({0x08});
    std::string tokens;
    // The cell is row 4, column 2. The first reference has row offset 0 and column offset 0xFF, so
    // the column is 255 + 2 = 257, which wraps to 1, and the result is B5.
    ASSERT_TRUE(ExpandSharedBiffFormula(shared, 4, 2, tokens));  // C5
    // The token changes to its plain form in the same class, 0x4C to 0x44 and 0x2D to 0x25. In the
    // area, each corner moves just its relative part: C$1 gets its column from the cell and $D5
    // its row. Texts and operators pass through byte for byte.
    const std::string expected = Ref(0x44, 4, 1) + Ref(0x44, 0, 2, false, false) + Bytes({0x03}) +
                                 Bytes({0x25}) + U16(0) + U16(4) + ColWord(2, false, true) +
                                 ColWord(3, true, false) + Bytes({0x03}) + Str("x") + Bytes({0x08});
    EXPECT_EQ(tokens, expected);
    EXPECT_EQ(DecompileBiffFormula(tokens, 4, 2, Names()), "B5+$C$1+C$1:$D5&\"x\"");
    // The first and last rows and the last column are included to exercise the wrapping. The same
    // string receives every result, so the call must replace its content, not append to it.
    for (int iRow : {0, 9, 65535})
        for (int iCol : {1, 7, 255}) {
            ASSERT_TRUE(ExpandSharedBiffFormula(shared, iRow, iCol, tokens));
            // The expanded tokens are read at cell 0, 0 on purpose: they hold positions, so the
            // cell no longer matters. The shared tokens still need the real one.
            EXPECT_EQ(DecompileBiffFormula(tokens, 0, 0, Names()),
                      DecompileBiffFormula(shared, iRow, iCol, Names()));
        }
    // Four of the reference's five bytes: a token cut short is reported by the return value.
    EXPECT_FALSE(ExpandSharedBiffFormula(Ref(0x4C, 0, 0).substr(0, 4), 0, 0, tokens));
}

}  // namespace

namespace {

// Receives the name without quotes, while Names() holds it with them. The numbers must match the
// order of the sheets there, or formulas would read back with another sheet. A negative result
// means there is no such sheet, and the formula is refused.
int SheetIndex(std::string_view szSheet) {
    if (szSheet == "Sheet2") return 0;
    if (szSheet == "My sheet") return 1;
    return -1;
}

TEST(BiffFormulaTest, CompiledFormulasReadBackAsWritten) {
    const char* formulas[] = {
        "1+2*3",
        "(1+2)*3",
        "-2^2",
        "2^-A1%",
        "A1&\"x\"\"y\"&\"\xE4\xB8\xAD\xE6\x96\x87\"",
        "C2+$C$2+A$10+$A10",
        "SUM(A1:B3,$C:$D,3:5)",
        "SUM((A1:B3 B2:B6,J10))+A1:B2",
        "Sheet2!A1+'My sheet'!$A$1:$B$2",
        "CONCATENATE(B2,C2)&\"\"",
        "IF(A1>0,\"yes\",IF(A1<0,\"no\"))",
        "IF(A1,,2)",
        "VLOOKUP(A2,Sheet2!$A$1:$C$100,3,FALSE)",
        "INDEX(A1:C3,MATCH(\"k\",A1:A3,0),2)",
        "SUMPRODUCT((A1:A9=\"x\")*B1:B9)",
        "NOW()-TODAY()+PI()",
        "TEXT(0.5,\"0%\")&LEFT(A1)&MID(A1,2,3)",
        "A1<>B1=TRUE",
        "1E+20+0.001+65536+-1.5E-07",
        "#N/A",
        "ISERROR(#DIV/0!)",
        "OFFSET(A1,1,1):B9",
        "IV65536",
    };
    for (const char* szFormula : formulas) {
        std::optional<std::string> tokens = CompileBiffFormula(szFormula, SheetIndex);
        ASSERT_TRUE(tokens.has_value()) << szFormula;
        EXPECT_EQ(DecompileBiffFormula(*tokens, 0, 0, Names()), szFormula);
    }
}

TEST(BiffFormulaTest, CompilesSpacingAndLetterCaseToTheSpreadsheetsForm) {
    // The corners of an area are put in order separately for rows and columns, and each $ goes
    // with its own part. In $B2:A$1, the columns sort to A and $B and the rows to $1 and 2, giving
    // A$1:$B2.
    const std::pair<const char*, const char*> cases[] = {
        {" sum( a1:b2 ) + 1", "SUM(A1:B2)+1"},
        {"B2:A1", "A1:B2"},
        {"$B2:A$1", "A$1:$B2"},
        {"true", "TRUE"},
        {"#n/a", "#N/A"},
    };
    for (const auto& [szFormula, szRead] : cases) {
        std::optional<std::string> tokens = CompileBiffFormula(szFormula, SheetIndex);
        ASSERT_TRUE(tokens.has_value()) << szFormula;
        EXPECT_EQ(DecompileBiffFormula(*tokens, 0, 0, Names()), szRead);
    }
}

// The class is part of the token byte: 0x24 and 0x25 pass a reference, 0x44 a value, and 0x65 an
// array. Reading a formula back as text gives the same result for each class, so these tests
// compare the bytes themselves.
TEST(BiffFormulaTest, RangesGoToFunctionsAsReferencesAndToOperatorsAsValues) {
    // =A1: the cell's value.
    EXPECT_EQ(CompileBiffFormula("A1", SheetIndex), Ref(0x44, 0, 0));
    // VLOOKUP's table and SUM's ranges are handed over whole; the looked-up value is one value.
    EXPECT_EQ(CompileBiffFormula("VLOOKUP(A1,B1:C9,2)", SheetIndex),
              Ref(0x44, 0, 0) + Area(0x25, 0, 1, 8, 2) + Int(2) + FuncVar(0x42, 3, 102));
    EXPECT_EQ(CompileBiffFormula("SUM(A1:A3,B1)+LEN(C1)", SheetIndex),
              Area(0x25, 0, 0, 2, 0) + Ref(0x24, 0, 1) + FuncVar(0x42, 2, 4) + Ref(0x44, 0, 2) +
                  Func(0x41, 32) + Bytes({0x03}));
    // The operator decides here, not the function around it: A1 is an operand of +, so it is a
    // value (0x44), though SUM would take A1 alone as a reference.
    EXPECT_EQ(CompileBiffFormula("SUM(A1+1)", SheetIndex),
              Ref(0x44, 0, 0) + Int(1) + Bytes({0x03}) + FuncVar(0x42, 1, 4));
    // SUMPRODUCT works element by element: its ranges, and the operators on them, are arrays.
    EXPECT_EQ(CompileBiffFormula("SUMPRODUCT(A1:A2*B1:B2)", SheetIndex),
              Area(0x65, 0, 0, 1, 0) + Area(0x65, 0, 1, 1, 1) + Bytes({0x05}) + FuncVar(0x42, 1, 228));
    // INDEX gives a reference, taken as a value at the top of a cell formula.
    EXPECT_EQ(CompileBiffFormula("INDEX(A1:B2,1)", SheetIndex),
              Area(0x25, 0, 0, 1, 1) + Int(1) + FuncVar(0x42, 2, 29));
    // Whole columns keep their rows fixed, so that copying the formula keeps them whole.
    EXPECT_EQ(CompileBiffFormula("SUM($A:B)", SheetIndex), Bytes({0x25}) + U16(0) + U16(0xFFFF) +
                                                               ColWord(0, false, false) +
                                                               ColWord(1, false, true) + FuncVar(0x42, 1, 4));
    // 0x5A is the value-class form of the 0x3A token in Ref3d. B3 is row 2, column 1, and the
    // sheet number 1 comes from SheetIndex.
    EXPECT_EQ(CompileBiffFormula("'My sheet'!B3", SheetIndex),
              Bytes({0x5A}) + U16(1) + Ref(0, 2, 1).substr(1));
}

TEST(BiffFormulaTest, CompilesIfWithItsJumpsAndMarksVolatileFormulas) {
    // The 0x02 jump counts from the end of its attribute to the other branch: 3 bytes for the 1
    // and 4 for the next attribute make 7. The 0x08 jumps go to the end of the function token,
    // less one: 3 + 4 + 4 - 1 = 10 after the first branch, and 4 - 1 = 3 after the second.
    EXPECT_EQ(CompileBiffFormula("IF(A1,1,22)", SheetIndex), Ref(0x44, 0, 0) + Attr(0x02, 7) + Int(1) +
                                                                 Attr(0x08, 10) + Int(22) + Attr(0x08, 3) +
                                                                 FuncVar(0x42, 3, 1));
    // Without a third argument, the first jump lands on the function token itself: 5 bytes for B1
    // and 4 for the attribute make 9.
    EXPECT_EQ(CompileBiffFormula("IF(A1,B1)", SheetIndex),
              Ref(0x44, 0, 0) + Attr(0x02, 9) + Ref(0x44, 0, 1) + Attr(0x08, 3) + FuncVar(0x42, 2, 1));
    // The volatile mark stands in front of the whole formula, not beside NOW, which comes after
    // the 1.
    EXPECT_EQ(CompileBiffFormula("1+NOW()", SheetIndex),
              Attr(0x01, 0) + Int(1) + Func(0x41, 74) + Bytes({0x03}));
}

TEST(BiffFormulaTest, RefusesWhatItCannotWrite) {
    // A text of 256 characters is one too long for the length byte of its token.
    const std::string formulas[] = {
        "A65537",  // beyond the rows of a .xls sheet
        "IW1",     // beyond its columns
        "SUM(A:XFD)",
        "Other!A1",       // no such sheet
        "MyName*2",       // defined names are not written
        "IFERROR(A1,0)",  // an add-in function in a .xls file
        "FOO(1)",
        "LEN(A1,2)",  // too many arguments
        "MID(A1)",    // too few
        "SUM(A1",
        "1+",
        "A1 B",
        "{1,2}",  // constant arrays need data after the tokens
        "\"" + std::string(256, 'x') + "\"",
        "#SPILL!",
        "",
    };
    for (const std::string& szFormula : formulas)
        EXPECT_EQ(CompileBiffFormula(szFormula, SheetIndex), std::nullopt) << szFormula;
    // Hostile nesting is refused, not followed down.
    EXPECT_EQ(CompileBiffFormula(std::string(300, '(') + "1" + std::string(300, ')'), SheetIndex),
              std::nullopt);
    // Repeated signs nest as parentheses do, so they need the same limit; following 100000 levels
    // by recursion could use up the stack.
    EXPECT_EQ(CompileBiffFormula(std::string(100000, '-') + "1", SheetIndex), std::nullopt);
    // Ordinary nesting must still compile: the limit lies somewhere from 20 levels up to below
    // 300.
    EXPECT_EQ(CompileBiffFormula(std::string(20, '(') + "1" + std::string(20, ')'), SheetIndex).has_value(),
              true);
    // With an empty lookup there is no way to number the sheet, so the formula is refused.
    EXPECT_EQ(CompileBiffFormula("Sheet2!A1", {}), std::nullopt);
}

}  // namespace

namespace {

struct CShiftCase {
    const char* szFormula;
    // Rows count downwards and columns to the right; negative numbers move up or left.
    int iRows, iCols;
    const char* szShifted;
};

TEST(FormulaReferencesTest, MovesRelativePartsOnly) {
    // Whole columns ignore the row distance and whole rows the column distance: by 2 rows and 1
    // column, A:C becomes B:D and 3:5 becomes 5:7. Spacing is kept, but a moved reference is
    // written in capitals. The limits here are those of an .xlsx sheet, so XFD1048576 is still a
    // cell.
    const CShiftCase cases[] = {
        {"A1", 1, 0, "A2"},
        {"A1+$A1+A$1+$A$1", 2, 3, "D3+$A3+D$1+$A$1"},
        {"SUM(A1:B2)*C3", 1, 1, "SUM(B2:C3)*D4"},
        {"SUM($A$1:B2)", 5, 0, "SUM($A$1:B7)"},
        {"SUM(A:C)+COUNT(3:5)", 2, 1, "SUM(B:D)+COUNT(5:7)"},
        {"SUM($A:C,$3:5)", 2, 1, "SUM($A:D,$3:7)"},
        {"Sheet2!A1+'My sheet'!A1:B2", 1, 0, "Sheet2!A2+'My sheet'!A2:B3"},
        {"'It''s'!B2&Sheet1:Sheet3!C3", 0, -1, "'It''s'!A2&Sheet1:Sheet3!B3"},
        {"CONCATENATE(B2,C2)&\"\"", 1, 0, "CONCATENATE(B3,C3)&\"\""},
        {"z9 + xfd1048575", 1, 0, "Z10 + XFD1048576"},
        {"  A1  &  \"x\"  ", 1, 0, "  A2  &  \"x\"  "},
    };
    for (const CShiftCase& c : cases)
        EXPECT_EQ(ShiftFormulaReferences(c.szFormula, c.iRows, c.iCols), c.szShifted) << c.szFormula;
}

TEST(FormulaReferencesTest, LeavesWhatOnlyLooksLikeAReference) {
    // LOG10 would be a real cell, column LOG and row 10, if no parenthesis followed it. XFE is one
    // column past XFD, and 1048577 one row past the last.
    const char* formulas[] = {
        "\"A1\"&\"say \"\"B2\"\"\"&\"R1C1\"",  // texts
        "LOG10(100)+ATAN2(1,2)+DAYS360(1,2)",  // function names
        "TRUE+FALSE",
        "#REF!+#N/A+#DIV/0!",
        "Rate*Total_2+A1B+R1C1",  // defined names and what only names can be
        "Table1[Col1]+Table1[[#This Row],[A1]]",
        "1.5E+10+3",
        "XFE1+A1048577",  // past the sheet's edge: names
    };
    // Both distances are non-zero, so a name wrongly taken for a relative reference would change
    // the text.
    for (const char* szFormula : formulas) EXPECT_EQ(ShiftFormulaReferences(szFormula, 3, 2), szFormula);
}

TEST(FormulaReferencesTest, AReferenceMovedOffTheSheetBecomesRefError) {
    // One corner off the sheet turns the whole area into a single #REF!, while a sheet name in
    // front is kept. A:A survives a move of five rows up because it has no row part to move.
    const CShiftCase cases[] = {
        {"A1+B2", -1, 0, "#REF!+B1"},
        {"SUM(A1:B5)", 0, -1, "SUM(#REF!)"},
        {"Sheet2!A1*2", 0, -1, "Sheet2!#REF!*2"},
        {"XFD1", 0, 1, "#REF!"},
        {"A1048576", 1, 0, "#REF!"},
        {"$A$1+A:A", -5, 0, "$A$1+A:A"},
        {"1:1", -1, 0, "#REF!"},
    };
    for (const CShiftCase& c : cases)
        EXPECT_EQ(ShiftFormulaReferences(c.szFormula, c.iRows, c.iCols), c.szShifted) << c.szFormula;
}

TEST(FormulaReferencesTest, TokensGiveTheFormulaBack) {
    const std::string szFormula =
        "IF('My sheet'!$A$1:B2>=1,{1,2;3,4},\"x\"\"\") & Table1[[#All],[A]] + Name % @";
    std::string szJoined;
    // Spaces, and characters such as @ that belong to no reference, must come out as token text
    // too. Otherwise, rebuilding a formula from its tokens would lose them.
    for (const CFormulaToken& token : TokenizeFormula(szFormula)) szJoined += token.szText;
    EXPECT_EQ(szJoined, szFormula);
    // The outer quotes go and a doubled quote inside becomes one; a name without quotes comes back
    // unchanged.
    EXPECT_EQ(SheetNameOfPrefix("'It''s'"), "It's");
    EXPECT_EQ(SheetNameOfPrefix("Sheet2"), "Sheet2");
}

}  // namespace

namespace {

// ---- copying formulas on a sheet

std::vector<std::string> Formulas(const CWorksheet& sheet, const CRangeRef& range) {
    // Results are listed row by row. Rows and columns on a worksheet count from 1, unlike those in
    // the token helpers, so D2 is 2, 4.
    std::vector<std::string> lst;
    for (int r = range.iFirstRow; r <= range.iLastRow; ++r)
        for (int c = range.iFirstCol; c <= range.iLastCol; ++c) lst.push_back(sheet.GetFormula(r, c));
    return lst;
}

TEST(FormulaCopyTest, FillDownMovesTheReferencesOfEachRow) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetFormula(2, 4, "=CONCATENATE(B2,C2)&\"\"");
    sheet.SetFormula(2, 5, "=$A$1+A$1+$A2");
    // The target range includes the source cells, so only rows 3 and 4 are filled.
    ASSERT_TRUE(sheet.AutoFill(ParseRange("D2:E2"), ParseRange("D2:E4"), EAutoFillType::Copy));
    EXPECT_EQ(Formulas(sheet, ParseRange("D3:E4")),
              (std::vector<std::string>{"=CONCATENATE(B3,C3)&\"\"", "=$A$1+A$1+$A3",
                                        "=CONCATENATE(B4,C4)&\"\"", "=$A$1+A$1+$A4"}));
    EXPECT_EQ(sheet.GetValue(3, 4), CCellValue::Empty());  // not computed here
}

TEST(FormulaCopyTest, SeriesFillRepeatsFormulasInEveryDirection) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetFormula(2, 2, "=A2*2");
    sheet.SetValue(2, 3, CCellValue::Number(1));
    ASSERT_TRUE(sheet.AutoFill(ParseRange("B2"), ParseRange("A2:B2"), EAutoFillType::Series));
    EXPECT_EQ(sheet.GetFormula(2, 1), "=#REF!*2");  // column A has no column left of it
    // Filling upwards moves by a negative distance: from row 2 to row 1, A2 becomes A1.
    ASSERT_TRUE(sheet.AutoFill(ParseRange("B2:C2"), ParseRange("B1:C2"), EAutoFillType::Series));
    EXPECT_EQ(sheet.GetFormula(1, 2), "=A1*2");
    // C2 held the number 1 until now; the fill replaces it with a formula.
    ASSERT_TRUE(sheet.AutoFill(ParseRange("B2"), ParseRange("B2:D2"), EAutoFillType::Series));
    EXPECT_EQ(Formulas(sheet, ParseRange("C2:D2")), (std::vector<std::string>{"=B2*2", "=C2*2"}));
}

TEST(FormulaCopyTest, CopyMovesReferencesByTheDistanceCopied) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetFormula(2, 2, "=SUM(A1:A2)+$A$1+Sheet1!A2&\"A2\"");
    sheet.SetFormula(3, 2, "=B2");
    // B2 to C5 is three rows down and one column right, so A1:A2 becomes B4:B5. The "A2" in quotes
    // is text and stays.
    ASSERT_TRUE(sheet.CopyTo(ParseRange("B2:B3"), sheet, 5, 3));
    EXPECT_EQ(Formulas(sheet, ParseRange("C5:C6")),
              (std::vector<std::string>{"=SUM(B4:B5)+$A$1+Sheet1!B5&\"A2\"", "=C5"}));
    // B3 to B1 is two rows up, which would put B2 in row 0.
    ASSERT_TRUE(sheet.CopyTo(ParseRange("B3"), sheet, 1, 2));
    EXPECT_EQ(sheet.GetFormula(1, 2), "=#REF!");
    // Copying values only leaves formulas out, as before.
    ASSERT_TRUE(sheet.PasteValues(ParseRange("B3"), sheet, 7, 7));
    EXPECT_EQ(sheet.GetFormula(7, 7), "");
}

// An .xlsx group: B1 holds "A1*2" for B1:B3, B2 and B3 hold no text of their own.
TEST(FormulaCopyTest, CopiedMembersOfASharedFormulaGetTheirOwnText) {
    tqtest::CScratchFolder folder;
    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFile("shared_formula_simple.xlsx")));
    CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_EQ(sheet.GetFormula(3, 2), "=A3*2");  // a member shows the group's text as it reads there
    // B2 has no text of its own, so the move must start from what it reads there, A2*2. Three rows
    // down and two columns right make it C5*2; starting from the group's stored A1*2 would give
    // C4*2.
    ASSERT_TRUE(sheet.CopyTo(ParseRange("B2:B3"), sheet, 5, 4));
    ASSERT_TRUE(sheet.CopyTo(ParseRange("B1"), sheet, 1, 3));
    ASSERT_TRUE(sheet.AutoFill(ParseRange("B3"), ParseRange("B3:B5"), EAutoFillType::Copy));
    // The order is that of the lambda below: D5, D6, C1, then B4 and B5 from the fill.
    const std::vector<std::string> expected = {"=C5*2", "=C6*2", "=B1*2", "=A4*2", "=A5*2"};
    auto copies = [](const CWorksheet& s) {
        return std::vector<std::string>{s.GetFormula(5, 4), s.GetFormula(6, 4), s.GetFormula(1, 3),
                                        s.GetFormula(4, 2), s.GetFormula(5, 2)};
    };
    EXPECT_EQ(copies(sheet), expected);
    EXPECT_EQ(sheet.GetText(5, 4), "4");  // the copied cell's last value stays until computed
    // Outside the group they are plain formulas: they stay so in the file.
    ASSERT_TRUE(book.SaveAs(folder.File("copied.xlsx")));
    CWorkbook reread;
    ASSERT_TRUE(reread.Open(folder.File("copied.xlsx")));
    EXPECT_EQ(copies(*reread.GetWorksheet(1)), expected);
    EXPECT_EQ(reread.GetWorksheet(1)->GetFormula(1, 2), "=A1*2");  // the group itself is untouched
}

TEST(FormulaCopyTest, SharedGroupAcrossColumnsKeepsItsFixedRows) {
    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFile("issue_567_absolute_shared.xlsx")));
    CWorksheet& sheet = *book.GetWorksheet(1);
    // C2 reads C$1 within the group. Three columns to the right it becomes F$1, and the four rows
    // down leave the fixed row alone.
    ASSERT_TRUE(sheet.CopyTo(ParseRange("C2:D3"), sheet, 6, 6));  // "B$1" anchored at B1
    EXPECT_EQ(Formulas(sheet, ParseRange("F6:G7")),
              (std::vector<std::string>{"=F$1", "=G$1", "=F$1", "=G$1"}));
}

}  // namespace

namespace {

TEST(BiffFunctionsTest, EachFunctionIsFoundByItsNumberAndItsName) {
    for (int i = 0; i < 512; ++i) {
        const CBiffFunction* f = FindBiffFunction(i);
        // Numbers without a function are skipped, so gaps in the table are allowed.
        if (!f) continue;
        EXPECT_EQ(f->iIndex, i);
        // Pointers are compared, so a second entry with the same name would fail for whichever of
        // the two the name search does not return.
        EXPECT_EQ(FindBiffFunction(f->szName), f) << f->szName;  // no name twice
        EXPECT_LE(f->iMinArgs, f->iMaxArgs) << f->szName;
    }
    // The name search ignores letter case. 102 is also the number the VLOOKUP test above expects
    // in the compiled tokens.
    EXPECT_EQ(FindBiffFunction("vlookup"), FindBiffFunction(102));
    EXPECT_EQ(FindBiffFunction("IFERROR"), nullptr);  // an add-in in a .xls file
}

}  // namespace
