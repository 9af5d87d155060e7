#include "excel/xls/biff/BiffFormula.h"

#include "excel/xls/biff/BiffFunctions.h"
#include "excel/xls/biff/BiffTokens.h"
#include "excel/CellAddress.h"
#include "platform/CodePage.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// ---- reading

class CTokenReader {
  public:
    // The reading methods do not check bounds themselves: a caller first makes sure the bytes are
    // there, with Has or through TokenSize.
    explicit CTokenReader(std::string_view sz) : m_sz(sz) {}
    bool AtEnd() const { return m_iPos >= m_sz.size(); }
    std::size_t Position() const { return m_iPos; }
    // The subtraction is unsigned, so it holds only while m_iPos has not passed the end; a
    // position beyond it would wrap to a huge count and answer true.
    bool Has(std::size_t n) const { return m_sz.size() - m_iPos >= n; }
    std::uint8_t U8() { return static_cast<std::uint8_t>(m_sz[m_iPos++]); }
    std::uint16_t U16() {
        std::uint16_t v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(m_sz[m_iPos]) |
                                                     static_cast<std::uint8_t>(m_sz[m_iPos + 1]) << 8);
        m_iPos += 2;
        return v;
    }
    double F64() {
        double d = 0;
        std::memcpy(&d, m_sz.data() + m_iPos, sizeof d);  // little-endian, as the file
        m_iPos += 8;
        return d;
    }
    // Gives a view into the caller's buffer, not a copy, so the result lives no longer than the
    // token data.
    std::string_view Bytes(std::size_t n) {
        std::string_view v = m_sz.substr(m_iPos, n);
        m_iPos += n;
        return v;
    }
    void Skip(std::size_t n) { m_iPos += n; }

  private:
    std::string_view m_sz;
    std::size_t m_iPos = 0;
};

// The size of the token at the reader's position, its first byte included; 0 for a token
// this engine does not know or one cut short.
std::size_t TokenSize(std::string_view szTokens, std::size_t iPos) {
    // iPos must lie inside szTokens, since this byte is read before any length is known.
    const std::uint8_t iPtg = static_cast<std::uint8_t>(szTokens[iPos]);
    const std::size_t iLeft = szTokens.size() - iPos;
    std::size_t n = 0;
    switch (BaseOf(iPtg)) {
        case kPtgExp:
        case kPtgTbl:
            n = 5;
            break;
        case kPtgStr:
            if (iLeft < 3) return 0;
            // The count is in characters, and bit 0 of the flag byte says whether each takes two
            // bytes: 3 wide characters give 3 + 3 * 2 = 9 bytes.
            n = 3 + static_cast<std::uint8_t>(szTokens[iPos + 1]) *
                        ((static_cast<std::uint8_t>(szTokens[iPos + 2]) & 0x01) ? 2u : 1u);
            break;
        case kPtgAttr:
            if (iLeft < 4) return 0;
            n = 4;
            // A CHOOSE attribute is followed by a jump table of one more 2-byte entry than its
            // data word says: a word of 2 gives 4 + 2 * (1 + 2) = 10 bytes.
            if (static_cast<std::uint8_t>(szTokens[iPos + 1]) & kAttrChoose)
                n += std::size_t{2} * (1 + (static_cast<std::uint8_t>(szTokens[iPos + 2]) |
                                            static_cast<std::uint8_t>(szTokens[iPos + 3]) << 8));
            break;
        case kPtgErr:
        case kPtgBool:
            n = 2;
            break;
        case kPtgInt:
            n = 3;
            break;
        case kPtgNum:
            n = 9;
            break;
        case kPtgArray:
            n = 8;
            break;
        case kPtgFunc:
            n = 3;
            break;
        case kPtgFuncVar:
            n = 4;
            break;
        case kPtgName:
        case kPtgRef:
        case kPtgRefErr:
        case kPtgRefN:
            n = 5;
            break;
        case kPtgArea:
        case kPtgAreaErr:
        case kPtgAreaN:
            n = 9;
            break;
        case kPtgMemArea:
        case kPtgMemErr:
        case kPtgMemNoMem:
            n = 7;
            break;
        case kPtgMemFunc:
            n = 3;
            break;
        case kPtgNameX:
        case kPtgRef3d:
        case kPtgRefErr3d:
            n = 7;
            break;
        case kPtgArea3d:
        case kPtgAreaErr3d:
            n = 11;
            break;
        default:
            // Operators and the missing argument are a single byte. Anything else that gets here
            // leaves n at 0, which the callers take as a failure.
            if (iPtg >= kPtgAdd && iPtg <= kPtgMissArg) n = 1;
            break;
    }
    return n <= iLeft ? n : 0;
}

// Narrow characters are code points up to U+00FF, so 0xE9 becomes the two UTF-8 bytes of "é". Wide
// ones are low byte first and are gathered completely before the conversion, so that the two
// halves of a surrogate pair reach it together.
std::string TextOfBiffString(std::string_view szChars, bool bWide) {
    std::string sz;
    if (!bWide) {
        for (char c : szChars) AppendUtf8(sz, static_cast<unsigned char>(c));  // Latin-1
        return sz;
    }
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < szChars.size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(szChars[i]) |
                                             static_cast<std::uint8_t>(szChars[i + 1]) << 8));
    return Utf16ToUtf8(wide);
}

std::string QuotedText(std::string_view sz) {
    std::string out = "\"";
    for (char c : sz) {
        // A quote inside a string constant is written twice: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// A number as a formula shows it: the shortest text that reads back as the same number,
// with the spreadsheet's exponent form ("1E+20").
std::string NumberText(double d) {
    char buf[32];
    // Fifteen digits keep 0.1 as "0.1". The sum 0.1 + 0.2 does not read back from "0.3" at 15 or
    // 16 digits and ends as "0.30000000000000004"; 17 digits are enough for any finite double.
    for (int iDigits = 15; iDigits <= 17; ++iDigits) {
        std::snprintf(buf, sizeof buf, "%.*G", iDigits, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

// One end of a reference: 0-based row and column, and which parts are relative.
struct CRefPart {
    int iRow = 0;
    int iCol = 0;
    bool bRowRelative = false;
    bool bColRelative = false;
};

// A row and column word as stored, with the column word's relative flags. In the N forms
// (shared formulas) relative parts are offsets from the formula's cell, wrapping at the edge of
// the sheet as the file format says.
CRefPart ReadRefPart(std::uint16_t iRowWord, std::uint16_t iColWord, bool bOffsets, int iBaseRow,
                     int iBaseCol) {
    // Both flags sit in the column word, the row's flag too, so a row word cannot be interpreted
    // without its column word.
    CRefPart part;
    part.bRowRelative = iColWord & kRowRelative;
    part.bColRelative = iColWord & kColRelative;
    part.iRow = iRowWord;
    part.iCol = iColWord & kColMask;
    // The row word is a signed offset here: 0xFFFF means -1, which from row 0 gives kBiffRows - 1,
    // the last row. Adding kBiffRows before the remainder matters because % keeps the sign of a
    // negative operand.
    if (bOffsets && part.bRowRelative)
        part.iRow = (iBaseRow + static_cast<std::int16_t>(iRowWord) + kBiffRows) % kBiffRows;
    // A column offset is the low byte alone, taken as signed: 0xFF from column 0 wraps to
    // kBiffColumns - 1. An absolute part keeps its stored value even in the N forms.
    if (bOffsets && part.bColRelative)
        part.iCol = (iBaseCol + static_cast<std::int8_t>(iColWord & 0xFF) + kBiffColumns) % kBiffColumns;
    return part;
}

// Stored rows and columns count from 0 and shown ones from 1: row 4 relative with column 2
// absolute reads "$C5".
std::string RowText(const CRefPart& p) {
    return (p.bRowRelative ? "" : "$") + std::to_string(p.iRow + 1);
}
std::string ColText(const CRefPart& p) {
    return (p.bColRelative ? "" : "$") + ColumnNameOf(p.iCol + 1);
}
std::string CellText(const CRefPart& p) {
    return ColText(p) + RowText(p);
}

// Whole columns and whole rows are shown as the spreadsheet shows them ("A:B", "3:5").
std::string AreaText(const CRefPart& first, const CRefPart& last) {
    // The column test comes first, so a range covering the entire sheet is written as columns. The
    // "$" marks of the dimension left out are lost from the text.
    if (first.iRow == 0 && last.iRow == kBiffRows - 1) return ColText(first) + ":" + ColText(last);
    if (first.iCol == 0 && last.iCol == kBiffColumns - 1) return RowText(first) + ":" + RowText(last);
    return CellText(first) + ":" + CellText(last);
}

// The text of a constant array ({1,2;"a",TRUE}), read from the data after the tokens.
std::optional<std::string> ReadArrayConstant(CTokenReader& extra) {
    // Leaves the reader just after this array, where the next constant array begins. An empty
    // reader fails here, which is how a formula without its extra data gives nullopt.
    if (!extra.Has(3)) return std::nullopt;
    // Both counts are stored less one: a column byte of 1 and a row word of 0 stand for one row of
    // two values. Values follow row by row, and large counts cannot run past the data because Has
    // is asked before each value is read.
    const int iCols = extra.U8() + 1;
    const int iRows = extra.U16() + 1;
    std::string sz = "{";
    for (int r = 0; r < iRows; ++r) {
        if (r > 0) sz += ';';
        for (int c = 0; c < iCols; ++c) {
            if (c > 0) sz += ',';
            if (!extra.Has(1)) return std::nullopt;
            const std::uint8_t iType = extra.U8();
            if (iType == 0x02) {  // text: count, flags, characters
                if (!extra.Has(3)) return std::nullopt;
                const std::size_t iChars = extra.U16();
                const bool bWide = extra.U8() & 0x01;
                const std::size_t iBytes = iChars * (bWide ? 2 : 1);
                if (!extra.Has(iBytes)) return std::nullopt;
                sz += QuotedText(TextOfBiffString(extra.Bytes(iBytes), bWide));
                continue;
            }
            // Values other than text take 8 bytes after the type byte, however few of them are
            // used, so every branch below has to consume exactly 8.
            if (!extra.Has(8)) return std::nullopt;
            if (iType == 0x00) {
                // An empty value adds no text, leaving its separators side by side, as in {1,,3}.
                extra.Skip(8);
            } else if (iType == 0x01) {
                sz += NumberText(extra.F64());
            } else if (iType == 0x04) {
                sz += extra.U8() ? "TRUE" : "FALSE";
                extra.Skip(7);
            } else if (iType == 0x10) {
                std::optional<std::string_view> error = BiffErrorText(extra.U8());
                if (!error) return std::nullopt;
                sz += *error;
                extra.Skip(7);
            } else {
                return std::nullopt;
            }
        }
    }
    return sz + "}";
}

// ---- decompiling

// The token array is a postfix program: operands push their text, operators and functions
// pop theirs. The text needs no parentheses of its own: the file keeps the ones typed as
// ptgParen tokens.
class CDecompiler {
  public:
    // The names are held by reference and must outlive this object. With a budget in names, the
    // work adds up over all formulas that share it; otherwise the limits come from m_ownBudget and
    // start afresh here.
    CDecompiler(std::string_view szTokens, std::string_view szExtra, int iRow, int iCol,
                const CBiffFormulaNames& names)
        : m_szTokens(szTokens),
          m_tokens(szTokens),
          m_extra(szExtra),
          m_iRow(iRow),
          m_iCol(iCol),
          m_names(names),
          m_pBudget(names.pBudget ? names.pBudget : &m_ownBudget) {}

    std::optional<std::string> Run() {
        // A failed step ends the formula for good, so the step methods need not restore the stack
        // or the reader before returning false. A formula given up for its length is counted once.
        while (!m_tokens.AtEnd())
            if (!Step()) {
                if (m_bTooLong) ++m_pBudget->iTooLong;
                return std::nullopt;
            }
        // An empty token array leaves nothing on the stack, and operands that no operator joined
        // leave several entries; neither is a formula.
        if (m_lstStack.size() != 1) return std::nullopt;
        return std::move(m_lstStack.back());
    }

  private:
    bool Pop(std::string& sz) {
        if (m_lstStack.empty()) return false;
        sz = std::move(m_lstStack.back());
        m_lstStack.pop_back();
        return true;
    }
    // Every text pushed is counted, so that a formula built up step by step (a long chain of
    // parentheses) costs no more than its work allows, however few its tokens.
    bool Push(std::string sz) {
        // With the default limit of 65536 bytes the work limit is 32 times that, 2097152. "A1"
        // inside ever more parentheses pushes 2, 4, 6, ... bytes and stops at the 1447th pair,
        // though its text is then only 2896 bytes long.
        m_iWork += sz.size();
        if (sz.size() > m_pBudget->iMaxTextBytes || m_iWork > m_pBudget->iMaxTextBytes * kWorkPerText) {
            m_bTooLong = true;
            return false;
        }
        // Running out of the shared work is recorded by Spend in bExhausted and does not count as
        // a formula that was too long.
        if (!m_pBudget->Spend(sz.size())) return false;
        m_lstStack.push_back(std::move(sz));
        return true;
    }
    std::optional<std::string> SheetPrefix(std::uint16_t iExternSheet) const {
        if (iExternSheet >= m_names.lstExternSheets.size()) return std::nullopt;
        return m_names.lstExternSheets[iExternSheet] + "!";
    }
    // The arguments are the top iArgs entries, the first one deepest, so walking upwards writes
    // them in order: with "1", "A1", "B2" on the stack and two arguments, SUM gives "SUM(A1,B2)"
    // and leaves "1" below it.
    bool Call(std::string_view szName, std::size_t iArgs) {
        if (iArgs > m_lstStack.size()) return false;
        std::string sz = std::string(szName) + "(";
        for (std::size_t i = m_lstStack.size() - iArgs; i < m_lstStack.size(); ++i) {
            if (i > m_lstStack.size() - iArgs) sz += ',';
            sz += m_lstStack[i];
        }
        m_lstStack.resize(m_lstStack.size() - iArgs);
        return Push(sz + ")");
    }
    // A defined name by its NAME record (from 1), with its sheet when it is local to another one.
    std::optional<std::string> DefinedName(std::size_t iName) const {
        // Name numbers start at 1, so 0 is refused before the subtraction below could wrap.
        if (iName == 0 || iName > m_names.lstDefinedNames.size()) return std::nullopt;
        std::string sz = m_names.lstDefinedNames[iName - 1];
        // The sheet list may be shorter than the name list; a name beyond its end is shown without
        // a sheet.
        if (iName <= m_names.lstDefinedNameSheets.size()) {
            const std::string& sheet = m_names.lstDefinedNameSheets[iName - 1];
            if (!sheet.empty() && sheet != m_names.szFormulaSheet) sz = sheet + "!" + sz;
        }
        return sz;
    }
    bool Step();
    bool StepNameX();
    bool StepMemArea();
    bool StepAttr();
    bool StepReference(std::uint8_t iBase);
    bool StepFunction(std::uint8_t iBase);

    // The same bytes as m_tokens reads, kept whole because TokenSize works from an array and a
    // position.
    std::string_view m_szTokens;
    CTokenReader m_tokens;
    // Moves on independently of m_tokens, when a constant array or a ptgMemArea token is met.
    CTokenReader m_extra;
    int m_iRow;
    int m_iCol;
    const CBiffFormulaNames& m_names;
    // One formula may build up to this many times its longest text: a real formula nested as
    // deep as the spreadsheet allows (64 levels) builds far less.
    static constexpr std::uint64_t kWorkPerText = 32;
    CBiffFormulaBudget m_ownBudget;
    CBiffFormulaBudget* m_pBudget;
    std::uint64_t m_iWork = 0;
    bool m_bTooLong = false;
    // Texts of the operands not yet used, the latest at the back.
    std::vector<std::string> m_lstStack;
};

bool CDecompiler::Step() {
    // This check covers the complete token, so the reads from m_tokens below need none. In return
    // each branch must consume exactly the size TokenSize gives, or the next step would start in
    // the middle of a token.
    if (TokenSize(m_szTokens, m_tokens.Position()) == 0) return false;
    const std::uint8_t iPtg = m_tokens.U8();
    const std::uint8_t iBase = BaseOf(iPtg);
    for (const CBiffOperator& op : kBinaryOperators) {
        if (op.iPtg != iPtg) continue;
        std::string szLeft, szRight;
        // The right operand was pushed last and comes off first; swapping the two would turn A1-B2
        // into B2-A1.
        if (!Pop(szRight) || !Pop(szLeft)) return false;
        return Push(szLeft + std::string(op.szText) + szRight);
    }
    std::string sz;
    switch (iBase) {
        case kPtgUplus:
        case kPtgUminus:
            if (!Pop(sz)) return false;
            return Push((iPtg == kPtgUplus ? "+" : "-") + sz);
        case kPtgPercent:
            if (!Pop(sz)) return false;
            return Push(sz + "%");
        case kPtgParen:
            if (!Pop(sz)) return false;
            return Push("(" + sz + ")");
        case kPtgMissArg:
            // The empty text still counts as an operand, so Call writes its comma: IF with "A1",
            // "" and "2" gives "IF(A1,,2)".
            return Push("");
        case kPtgStr: {
            const std::size_t iChars = m_tokens.U8();
            const bool bWide = m_tokens.U8() & 0x01;
            return Push(QuotedText(TextOfBiffString(m_tokens.Bytes(iChars * (bWide ? 2 : 1)), bWide)));
        }
        case kPtgErr: {
            std::optional<std::string_view> error = BiffErrorText(m_tokens.U8());
            return error && Push(std::string(*error));
        }
        case kPtgBool:
            return Push(m_tokens.U8() ? "TRUE" : "FALSE");
        case kPtgInt:
            return Push(std::to_string(m_tokens.U16()));
        case kPtgNum:
            return Push(NumberText(m_tokens.F64()));
        case kPtgAttr:
            return StepAttr();
        case kPtgArray: {
            // The token itself only marks the place of the array; its values come from m_extra.
            m_tokens.Skip(7);
            std::optional<std::string> array = ReadArrayConstant(m_extra);
            return array && Push(std::move(*array));
        }
        case kPtgFunc:
        case kPtgFuncVar:
            return StepFunction(iBase);
        case kPtgName: {
            const std::uint16_t iName = m_tokens.U16();
            // The index fills two of the four bytes after the token byte; the rest has no part in
            // the text.
            m_tokens.Skip(2);
            std::optional<std::string> name = DefinedName(iName);
            return name && Push(std::move(*name));
        }
        case kPtgNameX:
            return StepNameX();
        case kPtgMemArea:
            return StepMemArea();
        case kPtgMemErr:
        case kPtgMemNoMem:
            // Nothing is pushed, as these tokens add no text of their own, and unlike ptgMemArea
            // they take nothing from m_extra.
            m_tokens.Skip(6);
            return true;
        case kPtgMemFunc:
            m_tokens.Skip(2);
            return true;
        case kPtgRef:
        case kPtgArea:
        case kPtgRefErr:
        case kPtgAreaErr:
        case kPtgRefN:
        case kPtgAreaN:
        case kPtgRef3d:
        case kPtgArea3d:
        case kPtgRefErr3d:
        case kPtgAreaErr3d:
            return StepReference(iBase);
        default:
            return false;  // ptgExp, ptgTbl (expanded by the caller), ...
    }
}

bool CDecompiler::StepMemArea() {
    // The reference it stands for follows as ordinary tokens; its cached extent
    // sits in the data after the tokens, before any later constant array.
    m_tokens.Skip(6);
    if (m_extra.AtEnd()) return true;  // the caller kept the tokens only
    if (!m_extra.Has(2)) return false;
    // The count is followed by 8 bytes for each entry: 2 entries take 2 + 16 = 18 bytes. Without
    // stepping over them, a later constant array would be read from the wrong place.
    const std::size_t iRefs = m_extra.U16();
    if (!m_extra.Has(iRefs * 8)) return false;
    m_extra.Skip(iRefs * 8);
    return true;
}

bool CDecompiler::StepNameX() {
    // The name is reached in two hops: the EXTERNSHEET entry gives the SUPBOOK, and the SUPBOOK
    // decides which list iName counts in. An entry without a SUPBOOK holds -1 and is refused.
    const std::uint16_t iExternSheet = m_tokens.U16();
    const std::uint16_t iName = m_tokens.U16();
    m_tokens.Skip(2);
    if (iExternSheet >= m_names.lstExternSheetBooks.size()) return false;
    const int iBook = m_names.lstExternSheetBooks[iExternSheet];
    if (iBook < 0 || static_cast<std::size_t>(iBook) >= m_names.lstSupBooks.size()) return false;
    const CBiffFormulaNames::CSupBook& book = m_names.lstSupBooks[static_cast<std::size_t>(iBook)];
    // For this workbook iName is a NAME record number, as in ptgName; for an add-in it counts in
    // the SUPBOOK's own list.
    if (book.bSelf) {
        std::optional<std::string> name = DefinedName(iName);
        return name && Push(std::move(*name));
    }
    // Names of other workbooks are not shown: the caller keeps the tokens.
    if (!book.bAddIn || iName == 0 || iName > book.lstNames.size() || book.lstNames[iName - 1u].empty())
        return false;
    return Push(book.lstNames[iName - 1u]);
}

bool CDecompiler::StepAttr() {
    const std::uint8_t iBits = m_tokens.U8();
    const std::uint16_t iData = m_tokens.U16();
    // Tested first because this is the one attribute with data beyond its four bytes. A word of 2
    // skips 2 * 3 = 6 bytes, matching the 10 that TokenSize counts.
    if (iBits & kAttrChoose) {
        m_tokens.Skip(std::size_t{2} * (iData + 1u));  // the jump table
        return true;
    }
    // A SUM with one argument can be stored as this attribute instead of a function token, so its
    // operand is taken from the stack here.
    if (iBits & kAttrSum) {
        std::string sz;
        if (!Pop(sz)) return false;
        return Push("SUM(" + sz + ")");
    }
    // Spaces and line breaks typed around operands, volatility, and the jumps of IF: none
    // changes the text.
    return (iBits & (kAttrSemiVolatile | kAttrIf | kAttrGoto | kAttrSpace | kAttrBaxcel)) != 0;
}

bool CDecompiler::StepFunction(std::uint8_t iBase) {
    std::size_t iArgs = 0;
    std::uint16_t iIndex = 0;
    if (iBase == kPtgFuncVar) {
        // This form carries its own argument count in the low seven bits; the high bit is masked
        // off.
        iArgs = m_tokens.U8() & 0x7F;
        const std::uint16_t iWord = m_tokens.U16();
        if (iWord & 0x8000) return false;  // a macro-sheet command
        iIndex = iWord & 0x7FFF;
        if (iIndex == kFuncVarUserDefined) {
            // The function is named by the first operand: a name the file defines for it.
            if (iArgs == 0 || iArgs > m_lstStack.size()) return false;
            // The name lies deepest among the operands and is included in iArgs: "_xlfn.IFERROR",
            // "A1", "0" with a count of 3 becomes "IFERROR(A1,0)".
            std::string& name = m_lstStack[m_lstStack.size() - iArgs];
            // The operand must be a bare name: a bracket, a quote or "!" shows that it is a call,
            // a string or a sheet reference instead.
            if (name.empty() || name.find_first_of("(\"!'") != std::string::npos) return false;
            std::string text = FormulaNameOfBiffNamedFunction(name);
            // Removing the name leaves its iArgs - 1 arguments on top, where Call expects them.
            // The text is made beforehand because name refers to the entry erased here.
            m_lstStack.erase(m_lstStack.end() - static_cast<std::ptrdiff_t>(iArgs));
            return Call(text, iArgs - 1);
        }
    } else {
        iIndex = m_tokens.U16();
    }
    const CBiffFunction* pFunction = FindBiffFunction(iIndex);
    if (!pFunction) return false;
    // The fixed form stores no argument count, so it comes from the function table.
    if (iBase == kPtgFunc) iArgs = static_cast<std::size_t>(pFunction->iMinArgs);
    return Call(pFunction->szName, iArgs);
}

bool CDecompiler::StepReference(std::uint8_t iBase) {
    std::string szPrefix;
    // The 3-D forms put their sheet word before the rows and columns, so it has to be read first;
    // what follows then has the same layout as in the plain forms.
    if (iBase == kPtgRef3d || iBase == kPtgArea3d || iBase == kPtgRefErr3d || iBase == kPtgAreaErr3d) {
        std::optional<std::string> prefix = SheetPrefix(m_tokens.U16());
        if (!prefix) return false;
        szPrefix = std::move(*prefix);
    }
    const bool bOffsets = iBase == kPtgRefN || iBase == kPtgAreaN;
    switch (iBase) {
        case kPtgRefErr:
        case kPtgRefErr3d:
            // The stored address of a deleted reference is stepped over, 4 bytes for a cell and 8
            // for an area, and the sheet part, if present, is kept.
            m_tokens.Skip(4);
            return Push(szPrefix + "#REF!");
        case kPtgAreaErr:
        case kPtgAreaErr3d:
            m_tokens.Skip(8);
            return Push(szPrefix + "#REF!");
        case kPtgRef:
        case kPtgRefN:
        case kPtgRef3d: {
            // The words are read into variables first because C++ does not fix the order in which
            // function arguments are evaluated.
            const std::uint16_t iRowWord = m_tokens.U16();
            const std::uint16_t iColWord = m_tokens.U16();
            return Push(szPrefix + CellText(ReadRefPart(iRowWord, iColWord, bOffsets, m_iRow, m_iCol)));
        }
        default: {
            // Both rows come before both columns, so the ends of the area have to be paired up
            // again below.
            const std::uint16_t iFirstRow = m_tokens.U16();
            const std::uint16_t iLastRow = m_tokens.U16();
            const std::uint16_t iFirstCol = m_tokens.U16();
            const std::uint16_t iLastCol = m_tokens.U16();
            return Push(szPrefix + AreaText(ReadRefPart(iFirstRow, iFirstCol, bOffsets, m_iRow, m_iCol),
                                            ReadRefPart(iLastRow, iLastCol, bOffsets, m_iRow, m_iCol)));
        }
    }
}

}  // namespace

std::optional<std::string> DecompileBiffFormula(std::string_view szTokens, int iRow, int iCol,
                                                const CBiffFormulaNames& names) {
    // With no extra data a constant array gives nullopt, while ptgMemArea is still accepted.
    return DecompileBiffFormula(szTokens, {}, iRow, iCol, names);
}

std::optional<std::string> DecompileBiffFormula(std::string_view szTokens, std::string_view szExtra, int iRow,
                                                int iCol, const CBiffFormulaNames& names) {
    return CDecompiler(szTokens, szExtra, iRow, iCol, names).Run();
}

std::size_t BiffTokenSize(std::string_view szTokens, std::size_t iPos) {
    return TokenSize(szTokens, iPos);
}

// The result is cleared first, so szSharedTokens must not be a view of szTokens. After false,
// szTokens holds the part converted so far and is not to be used.
bool ExpandSharedBiffFormula(std::string_view szSharedTokens, int iRow, int iCol, std::string& szTokens) {
    szTokens.clear();
    std::size_t iPos = 0;
    while (iPos < szSharedTokens.size()) {
        const std::size_t iSize = TokenSize(szSharedTokens, iPos);
        if (iSize == 0) return false;
        const std::uint8_t iPtg = static_cast<std::uint8_t>(szSharedTokens[iPos]);
        const std::uint8_t iBase = BaseOf(iPtg);
        // Tokens without offsets are copied byte for byte. The converted ones keep their size too,
        // 5 or 9 bytes, so distances stored inside the array still fit.
        if (iBase != kPtgRefN && iBase != kPtgAreaN) {
            szTokens.append(szSharedTokens.substr(iPos, iSize));
            iPos += iSize;
            continue;
        }
        // The same token in its absolute form (0x2C -> 0x24, 0x2D -> 0x25), class kept.
        szTokens += static_cast<char>(iPtg - (kPtgRefN - kPtgRef));
        CTokenReader token(szSharedTokens.substr(iPos + 1, iSize - 1));
        const int iParts = iBase == kPtgRefN ? 1 : 2;
        // A cell fills two words and an area four; the column of part i is always iParts words
        // after its row.
        std::array<std::uint16_t, 4> words{};
        for (int i = 0; i < 2 * iParts; ++i) words[static_cast<std::size_t>(i)] = token.U16();
        // A reference stores its rows first (row, col / row, row, col, col).
        for (int i = 0; i < iParts; ++i) {
            const std::uint16_t iRowWord = words[static_cast<std::size_t>(i)];
            const std::uint16_t iColWord =
                words[static_cast<std::size_t>(i) + static_cast<std::size_t>(iParts)];
            // For the cell at row 5, column 2, a row word of 0xFFFF and a column byte of 0xFF,
            // both relative, give row 4 and column 1, which is B5 seen from C6. The relative flags
            // are put back below, so the text shows no "$".
            CRefPart part = ReadRefPart(iRowWord, iColWord, true, iRow, iCol);
            words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(part.iRow);
            words[static_cast<std::size_t>(i) + static_cast<std::size_t>(iParts)] =
                static_cast<std::uint16_t>(part.iCol | (iColWord & (kRowRelative | kColRelative)));
        }
        for (int i = 0; i < 2 * iParts; ++i) AppendBiff16(szTokens, words[static_cast<std::size_t>(i)]);
        iPos += iSize;
    }
    return true;
}

// Works in place and leaves the array's length unchanged. A false result may come after some names
// have been renumbered, so the tokens are then a mixture of old and new.
bool RenumberBiffNames(std::string& szTokens, const std::function<int(int iOld)>& fnNew,
                       const std::function<bool(int iExternSheet)>& bSelfExternSheet) {
    std::size_t iPos = 0;
    while (iPos < szTokens.size()) {
        const std::size_t iSize = TokenSize(szTokens, iPos);
        if (iSize == 0) return false;
        const std::uint8_t iBase = BaseOf(static_cast<std::uint8_t>(szTokens[iPos]));
        std::size_t iAt = std::string::npos;
        // The index follows the token byte directly in ptgName, but comes after the sheet word in
        // ptgNameX, hence offsets 1 and 3.
        if (iBase == kPtgName) iAt = iPos + 1;
        if (iBase == kPtgNameX) {
            const int iSheet = static_cast<std::uint8_t>(szTokens[iPos + 1]) |
                               static_cast<std::uint8_t>(szTokens[iPos + 2]) << 8;
            // Names of other books count in their own lists and keep their number. Without a
            // bSelfExternSheet function no ptgNameX token is changed.
            if (bSelfExternSheet && bSelfExternSheet(iSheet)) iAt = iPos + 3;
        }
        if (iAt != std::string::npos) {
            const int iOld =
                static_cast<std::uint8_t>(szTokens[iAt]) | static_cast<std::uint8_t>(szTokens[iAt + 1]) << 8;
            const int iNew = fnNew(iOld);
            // The index has to fit its 16-bit field, and 0 stands for no name.
            if (iNew <= 0 || iNew > 0xFFFF) return false;
            // Low byte first: 300, or 0x012C, is written as 2C 01.
            szTokens[iAt] = static_cast<char>(iNew & 0xFF);
            szTokens[iAt + 1] = static_cast<char>(iNew >> 8);
        }
        iPos += iSize;
    }
    return true;
}
