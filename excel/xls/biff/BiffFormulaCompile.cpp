/*
 * Turns the text of a formula into the token bytes a .xls file stores, or gives nullopt when part
 * of it is not understood. The text is split into tokens, a recursive descent parser builds a tree
 * of CNode from them, and a second walk writes the tree with operands first and operator last. The
 * parser methods share one position in the token list and never move it back, so a failure
 * anywhere ends the whole compile. Sheets, defined names and functions called by name are resolved
 * through the caller's callbacks.
 */
#include "excel/xls/biff/BiffFormula.h"

#include "excel/xls/biff/BiffFunctions.h"
#include "excel/xls/biff/BiffTokens.h"
#include "excel/model/FormulaReferences.h"
#include "platform/CodePage.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// These two bits tell the three variants of a token apart; the low five bits (0x1F) say which
// token it is. A base of 0x04 becomes 0x24 as a reference, 0x44 as a value and 0x64 as an array.
constexpr std::uint8_t kClassReference = 0x20;
constexpr std::uint8_t kClassValue = 0x40;
constexpr std::uint8_t kClassArray = 0x60;

std::uint8_t ClassBits(EOperandClass e) {
    switch (e) {
        case EOperandClass::Reference:
            return kClassReference;
        case EOperandClass::Array:
            return kClassArray;
        // Whatever is neither Reference nor Array gets the value bits, so a token that needs a
        // class is not written without one.
        default:
            return kClassValue;
    }
}

// Four bytes in all: the token, the kind of attribute and a 16-bit operand. EmitCall counts on
// that size (kJumpSize) when it works out the jumps of an IF.
std::string AttrToken(std::uint8_t iBits, int iData) {
    std::string sz = {static_cast<char>(kPtgAttr), static_cast<char>(iBits)};
    AppendBiff16(sz, iData);
    return sz;
}

// A parsed formula before it becomes tokens: the class of each operand is known only once
// its place is (SUM(A1) hands a reference, A1+1 a value), so the tree is built first.
struct CNode {
    // Paren is a node of its own although the tree already shows the grouping, because the file
    // stores parentheses as a token. Missing is an argument left empty, as the second one in
    // IF(A1,,2).
    enum class EKind { Operand, Reference, Binary, Unary, Paren, Call, Missing };
    EKind eKind = EKind::Operand;
    std::string szBytes;    // Operand, Reference: the token (a reference's class is set later)
    std::uint8_t iPtg = 0;  // Binary, Unary: the operator
    const CBiffFunction* pFunction = nullptr;  // Call: nullptr for a function called by name
    std::string szFunctionName;                // the tName or tNameX token naming that function
    // Kept in source order: Emit writes child 0 before child 1, and EmitCall takes the condition
    // and the branches of an IF from positions 0, 1 and 2.
    std::vector<CNode> lstChildren;            // operands, the function's arguments
};

// The spreadsheet's own limits on a formula; beyond them the text did not come from it.
constexpr std::size_t kMaxFormulaLength = 8192;
// Parentheses and calls count together, so 200 nested calls with 56 parentheses inside them are
// refused.
constexpr int kMaxNesting = 255;

CNode MakeOperator(CNode::EKind eKind, std::uint8_t iPtg, std::vector<CNode> lstChildren);

// Serves one formula: position, depth and volatile mark are not reset, so Run is meant to be
// called once. The parse methods are layered from the loosest binding to the tightest:
// ParseBinary, ParsePercent, ParseUnary, ParseIntersection, ParseRange, ParsePrimary. Each reads
// its operands through the next.
class CCompiler {
  public:
    CCompiler(std::string_view szFormula, const std::function<int(std::string_view)>& fnExternSheetIndex,
              const CBiffCompileOptions& context)
        : m_lstTokens(TokenizeFormula(szFormula)),
          m_fnExternSheetIndex(fnExternSheetIndex),
          m_context(context) {}

    std::optional<std::string> Run() {
        CNode root;
        // With no tokens but blanks this fails, as ParsePrimary finds nothing to read.
        if (!ParseBinary(0, root)) return std::nullopt;
        // A name may stand for several areas at once (print titles: columns and rows).
        while (m_context.bNameFormula && PeekKind(EFormulaToken::Comma)) {
            ++m_iNext;
            CNode right;
            if (!ParseBinary(0, right)) return std::nullopt;
            root = MakeOperator(CNode::EKind::Binary, kPtgUnion, {std::move(root), std::move(right)});
        }
        SkipSpaces();
        // Tokens left over mean the text is not one whole expression. In a cell formula A1,B1
        // stops at the comma and is refused, not cut down to A1.
        if (m_iNext != m_lstTokens.size()) return std::nullopt;
        std::string szTokens;
        // A name has to go on standing for its area, so its root is written as a reference;
        // elsewhere the formula is asked for a value.
        const EOperandClass eRoot = m_context.bNameFormula ? EOperandClass::Reference : EOperandClass::Value;
        if (!Emit(root, eRoot, szTokens)) return std::nullopt;
        // A formula calling NOW(), OFFSET() and the like is marked so that it is computed again
        // on every change.
        if (m_bVolatile) szTokens = AttrToken(kAttrSemiVolatile, 0) + szTokens;
        return szTokens;
    }

  private:
    void SkipSpaces() {
        while (m_iNext < m_lstTokens.size() && m_lstTokens[m_iNext].eKind == EFormulaToken::Space) ++m_iNext;
    }
    // Skipping the blanks moves m_iNext for good, even if the caller then takes nothing. When a
    // token is returned, m_iNext is its index, so callers can take it with a plain ++m_iNext.
    const CFormulaToken* Peek() {
        SkipSpaces();
        return m_iNext < m_lstTokens.size() ? &m_lstTokens[m_iNext] : nullptr;
    }
    bool PeekOperator(std::string_view szOp) {
        const CFormulaToken* t = Peek();
        return t && t->eKind == EFormulaToken::Operator && t->szText == szOp;
    }
    bool PeekKind(EFormulaToken eKind) {
        const CFormulaToken* t = Peek();
        return t && t->eKind == eKind;
    }
    // A blank between two operands that are references is their intersection.
    bool AtIntersection() const {
        // Looks at the list directly, since a Peek here would swallow the very blank that is the
        // operator.
        if (m_iNext >= m_lstTokens.size() || m_lstTokens[m_iNext].eKind != EFormulaToken::Space) return false;
        std::size_t i = m_iNext + 1;
        if (i >= m_lstTokens.size()) return false;
        // What follows must be able to give a reference. In "A1 +B1" an operator follows the
        // blank, which is then mere spacing.
        const EFormulaToken e = m_lstTokens[i].eKind;
        return e == EFormulaToken::Reference || e == EFormulaToken::Name || e == EFormulaToken::Function ||
               e == EFormulaToken::Open;
    }

    bool ParseBinary(int iLevel, CNode& out);
    bool ParsePercent(CNode& out);
    bool ParseUnary(CNode& out);
    bool ParseIntersection(CNode& out);
    bool ParseRange(CNode& out);
    bool ParsePrimary(CNode& out);
    bool ParseParenthesis(CNode& out);
    bool ParseCall(const CFormulaToken& name, CNode& out);
    bool ParseReference(const CFormulaToken& token, CNode& out);
    bool ParseOperand(const CFormulaToken& token, CNode& out);

    bool Emit(const CNode& node, EOperandClass eClass, std::string& out);
    bool EmitCall(const CNode& node, EOperandClass eClass, std::string& out);

    bool ParseName(const CFormulaToken& token, CNode& out);

    // Filled by the constructor and not changed afterwards, so the token pointers and references
    // handed between the parse methods stay valid.
    std::vector<CFormulaToken> m_lstTokens;
    std::size_t m_iNext = 0;
    int m_iDepth = 0;
    // Held by reference, as m_context is. Both must outlive the compiler, which holds for the
    // temporary made in CompileBiffFormula.
    const std::function<int(std::string_view)>& m_fnExternSheetIndex;
    const CBiffCompileOptions& m_context;
    // Set by ParseCall and never cleared: one volatile call at any depth marks the whole formula.
    // Run reads it once parsing is done. The jumps of an IF are relative, so the four bytes put in
    // front do not upset them.
    bool m_bVolatile = false;
};

// MakeOperator is used before its definition by Run.

CNode MakeOperator(CNode::EKind eKind, std::uint8_t iPtg, std::vector<CNode> lstChildren) {
    // The children come by value, so callers can write out = MakeOperator(..., {std::move(out),
    // ...}): the old tree is already inside the new node when out is overwritten.
    CNode node;
    node.eKind = eKind;
    node.iPtg = iPtg;
    node.lstChildren = std::move(lstChildren);
    return node;
}

// Level 0 binds loosest. Each level reads its operands from the next tighter one and folds its own
// operators to the left, so 1-2-3 becomes (1-2)-3 and not 1-(2-3).
bool CCompiler::ParseBinary(int iLevel, CNode& out) {
    // The reference operators are parsed below the unary ones, where they bind.
    if (iLevel == kReferenceOperatorLevel) return ParsePercent(out);
    if (!ParseBinary(iLevel + 1, out)) return false;
    for (;;) {
        const CBiffOperator* pOp = nullptr;
        for (const CBiffOperator& op : kBinaryOperators)
            if (op.iLevel == iLevel && PeekOperator(op.szText)) pOp = &op;
        // Not an operator of this level. It stays unread for a looser level, or for the caller
        // that expects a comma or a closing parenthesis.
        if (!pOp) return true;
        ++m_iNext;
        CNode right;
        // The right side is read one level tighter so that it stops before another operator of
        // this level, which the loop then picks up.
        if (!ParseBinary(iLevel + 1, right)) return false;
        out = MakeOperator(CNode::EKind::Binary, pOp->iPtg, {std::move(out), std::move(right)});
    }
}

// The sign is read before the percent, so -5% is (-5)% and is written as 5, minus, percent. The
// loop also accepts 5%%.
bool CCompiler::ParsePercent(CNode& out) {
    if (!ParseUnary(out)) return false;
    while (PeekOperator("%")) {
        ++m_iNext;
        out = MakeOperator(CNode::EKind::Unary, kPtgPercent, {std::move(out)});
    }
    return true;
}

// A sign is not folded into its number: -5 becomes the number 5 and a minus token. The method
// calls itself for runs of signs, so --A1 is written as A1, minus, minus.
bool CCompiler::ParseUnary(CNode& out) {
    if (PeekOperator("-") || PeekOperator("+")) {
        // PeekOperator has already skipped the blanks, so m_iNext is on the sign itself.
        const std::uint8_t iPtg = m_lstTokens[m_iNext++].szText == "-" ? kPtgUminus : kPtgUplus;
        CNode operand;
        if (!ParseUnary(operand)) return false;
        out = MakeOperator(CNode::EKind::Unary, iPtg, {std::move(operand)});
        return true;
    }
    return ParseIntersection(out);
}

bool CCompiler::ParseIntersection(CNode& out) {
    if (!ParseRange(out)) return false;
    // The blank is still unread at this point because ParseRange and the methods under it stop
    // right after their last token.
    while (AtIntersection()) {
        SkipSpaces();
        CNode right;
        if (!ParseRange(right)) return false;
        out = MakeOperator(CNode::EKind::Binary, kPtgIsect, {std::move(out), std::move(right)});
    }
    return true;
}

bool CCompiler::ParseRange(CNode& out) {
    if (!ParsePrimary(out)) return false;
    // Tested without PeekOperator, which would skip blanks and so hide an intersection from
    // ParseIntersection. The colon must therefore follow its left operand directly.
    while (m_iNext < m_lstTokens.size() && m_lstTokens[m_iNext].eKind == EFormulaToken::Operator &&
           m_lstTokens[m_iNext].szText == ":") {
        ++m_iNext;
        CNode right;
        if (!ParsePrimary(right)) return false;
        out = MakeOperator(CNode::EKind::Binary, kPtgRange, {std::move(out), std::move(right)});
    }
    return true;
}

bool CCompiler::ParsePrimary(CNode& out) {
    const CFormulaToken* pToken = Peek();
    if (!pToken) return false;
    // The token is taken before its kind is looked at, so the methods below get it as an argument
    // and find m_iNext just past it.
    ++m_iNext;
    // Deeper nesting than the spreadsheet allows is refused before it can exhaust the stack.
    if (pToken->eKind == EFormulaToken::Open || pToken->eKind == EFormulaToken::Function) {
        // Returning here leaves the depth raised, which no longer matters because the refusal ends
        // the whole compile.
        if (++m_iDepth > kMaxNesting) return false;
        const bool bParsed =
            pToken->eKind == EFormulaToken::Open ? ParseParenthesis(out) : ParseCall(*pToken, out);
        --m_iDepth;
        return bParsed;
    }
    // Every other kind goes to ParseOperand, whose default branch refuses a stray comma, operator
    // or closing parenthesis.
    return pToken->eKind == EFormulaToken::Reference ? ParseReference(*pToken, out)
                                                     : ParseOperand(*pToken, out);
}

bool CCompiler::ParseParenthesis(CNode& out) {
    // Inside parentheses a comma joins references into one (their union).
    CNode inner;
    // The comma is handled here and not in ParseBinary because ParseCall uses it to part
    // arguments: SUM(A1,B1) has two, while SUM((A1,B1)) has one, a union.
    if (!ParseBinary(0, inner)) return false;
    while (PeekKind(EFormulaToken::Comma)) {
        ++m_iNext;
        CNode right;
        if (!ParseBinary(0, right)) return false;
        inner = MakeOperator(CNode::EKind::Binary, kPtgUnion, {std::move(inner), std::move(right)});
    }
    if (!PeekKind(EFormulaToken::Close)) return false;
    ++m_iNext;
    // Emit hands the class of a parenthesis on to its content, so SUM((A1)) still passes a
    // reference.
    out = MakeOperator(CNode::EKind::Paren, kPtgParen, {std::move(inner)});
    return true;
}

bool CCompiler::ParseOperand(const CFormulaToken& token, CNode& out) {
    // Constants have no class, so their bytes are final here. ParseName is the exception and turns
    // the node into a Reference.
    out.eKind = CNode::EKind::Operand;
    std::string& sz = out.szBytes;
    switch (token.eKind) {
        case EFormulaToken::Number: {
            double d = 0;
            auto [ptr, ec] =
                std::from_chars(token.szText.data(), token.szText.data() + token.szText.size(), d);
            // The whole text must be used up. A number with something behind it, or one too large
            // for a double, is refused and not shortened.
            if (ec != std::errc() || ptr != token.szText.data() + token.szText.size()) return false;
            // Whole numbers from 0 to 65535 fit the 3-byte integer token; 65536 and 1.5 take the
            // 9-byte floating-point one. The text 5.0 counts as whole and is stored as 5.
            if (d >= 0 && d <= 65535 && d == std::floor(d)) {
                sz += static_cast<char>(kPtgInt);
                AppendBiff16(sz, static_cast<int>(d));
            } else {
                sz += static_cast<char>(kPtgNum);
                char buf[8];
                std::memcpy(buf, &d, sizeof buf);
                sz.append(buf, sizeof buf);
            }
            return true;
        }
        case EFormulaToken::Text: {
            std::string szText;
            // Leaves out the outer quotes and turns a doubled quote into one. For "a""b" the loop
            // adds a, adds the quote at index 2, skips the one at index 3 and adds b.
            for (std::size_t i = 1; i + 1 < token.szText.size(); ++i) {
                szText += token.szText[i];
                if (token.szText[i] == '"') ++i;
            }
            const std::u16string wide = Utf8ToUtf16(szText);
            // The length is stored in one byte and counts UTF-16 units, so a character made of a
            // surrogate pair uses up two of the 255.
            if (wide.size() > 255) return false;
            // A single character above 0xFF makes the whole string two bytes per unit, low byte
            // first. Otherwise one byte is enough: AB is written as the token, 2, 0, A, B.
            bool bWide = false;
            for (char16_t c : wide) bWide = bWide || c > 0xFF;
            sz += static_cast<char>(kPtgStr);
            sz += static_cast<char>(wide.size());
            sz += static_cast<char>(bWide ? 1 : 0);
            for (char16_t c : wide) {
                sz += static_cast<char>(c & 0xFF);
                if (bWide) sz += static_cast<char>(c >> 8);
            }
            return true;
        }
        case EFormulaToken::Boolean:
            sz += static_cast<char>(kPtgBool);
            // TRUE and FALSE already differ in their first letter, so it alone decides, in either
            // case.
            sz += static_cast<char>(std::toupper(static_cast<unsigned char>(token.szText[0])) == 'T' ? 1 : 0);
            return true;
        case EFormulaToken::Error:
            // The error token holds only a code and has no room for a sheet.
            if (!token.szSheet.empty()) return false;
            for (const CBiffErrorCode& e : kBiffErrorCodes) {
                // The comparison below uses one index for both texts, so their lengths must agree.
                // Only the formula's letters are raised, so the table has to hold capitals.
                if (e.szText.size() != token.szText.size()) continue;
                bool bSame = true;
                for (std::size_t i = 0; i < e.szText.size(); ++i)
                    bSame = bSame && std::toupper(static_cast<unsigned char>(token.szText[i])) == e.szText[i];
                if (!bSame) continue;
                sz += static_cast<char>(kPtgErr);
                sz += static_cast<char>(e.iCode);
                return true;
            }
            return false;
        case EFormulaToken::Name:
            return ParseName(token, out);
        default:
            return false;  // constant arrays, anything not understood
    }
}

bool CCompiler::ParseName(const CFormulaToken& token, CNode& out) {
    if (!m_context.fnDefinedName) return false;
    // "Data!Rate": a name local to that sheet; the sheet part may be quoted.
    std::string_view text = token.szText, sheet;
    // The last exclamation mark divides the two parts, so one inside a quoted sheet name stays
    // with the sheet.
    if (const std::size_t iBang = text.rfind('!'); iBang != std::string_view::npos) {
        sheet = text.substr(0, iBang);
        text = text.substr(iBang + 1);
    }
    if (text.empty() || text.find('[') != std::string_view::npos) return false;  // table references
    const int iName = m_context.fnDefinedName(text, sheet.empty() ? std::string() : SheetNameOfPrefix(sheet));
    // Name numbers start at 1 and have to fit 16 bits; zero or less is taken as no such name.
    if (iName <= 0 || iName > 0xFFFF) return false;
    out.eKind = CNode::EKind::Reference;  // its class is set by its place, as a reference's
    out.szBytes = static_cast<char>(kPtgName);
    AppendBiff16(out.szBytes, iName);
    // Two zero bytes complete the token, five bytes in all.
    AppendBiff16(out.szBytes, 0);
    return true;
}

bool CCompiler::ParseReference(const CFormulaToken& token, CNode& out) {
    out.eKind = CNode::EKind::Reference;
    CReferencePart first = token.first, last = token.last;
    if (token.eShape == EReferenceShape::Columns) {
        // A:C gives no rows, so it is stretched over the full height of the sheet. The added rows
        // are absolute so that they do not shift when the formula is copied.
        first.iRow = 1, last.iRow = kBiffRows;
        first.bRowAbsolute = last.bRowAbsolute = true;
    }
    if (token.eShape == EReferenceShape::Rows) {
        first.iCol = 1, last.iCol = kBiffColumns;
        first.bColAbsolute = last.bColAbsolute = true;
    }
    // An area is stored from its top-left to its bottom-right cell, as the spreadsheet keeps it.
    if (first.iRow > last.iRow) {
        // The absolute flag belongs to its coordinate and moves with it: $B5:A$2 becomes A$2:$B5.
        std::swap(first.iRow, last.iRow);
        std::swap(first.bRowAbsolute, last.bRowAbsolute);
    }
    if (first.iCol > last.iCol) {
        std::swap(first.iCol, last.iCol);
        std::swap(first.bColAbsolute, last.bColAbsolute);
    }
    if (last.iRow > kBiffRows || last.iCol > kBiffColumns) return false;  // beyond a .xls sheet
    const bool bCell = token.eShape == EReferenceShape::Cell;
    std::string& sz = out.szBytes;
    sz += static_cast<char>(token.szSheet.empty() ? (bCell ? kPtgRef : kPtgArea)
                                                  : (bCell ? kPtgRef3d : kPtgArea3d));
    if (!token.szSheet.empty()) {
        if (!m_fnExternSheetIndex) return false;
        const int iSheet = m_fnExternSheetIndex(SheetNameOfPrefix(token.szSheet));
        // The sheet index is stored as 16 bits between the token and the rows; a negative result
        // is taken as no such sheet.
        if (iSheet < 0 || iSheet > 0xFFFF) return false;
        AppendBiff16(sz, iSheet);
    }
    // The column word also carries the relative flags, the row's included. The file counts from 0
    // and the token from 1, so B3 is row 2, column 1 with both flags set, and $B$3 the same with
    // neither.
    auto colWord = [](const CReferencePart& p) {
        return (p.iCol - 1) | (p.bRowAbsolute ? 0 : kRowRelative) | (p.bColAbsolute ? 0 : kColRelative);
    };
    // An area is not stored cell by cell: both rows come first, then both column words.
    AppendBiff16(sz, first.iRow - 1);
    if (!bCell) AppendBiff16(sz, last.iRow - 1);
    AppendBiff16(sz, colWord(first));
    if (!bCell) AppendBiff16(sz, colWord(last));
    return true;
}

bool CCompiler::ParseCall(const CFormulaToken& name, CNode& out) {
    out.eKind = CNode::EKind::Call;
    out.pFunction = FindBiffFunction(name.szText);
    if (!out.pFunction) {
        // A function the table lacks, called by the name the workbook defines for it.
        std::optional<CBiffNamedFunction> named = BiffNamedFunctionOf(name.szText);
        if (!named || !m_context.fnNamedFunction) return false;
        out.szFunctionName = m_context.fnNamedFunction(*named);
        // Five bytes are a tName token and seven a tNameX. Any other size, an empty string
        // included, is refused.
        if (out.szFunctionName.size() != 5 && out.szFunctionName.size() != 7) return false;
    }
    if (!PeekKind(EFormulaToken::Open)) return false;
    ++m_iNext;
    // Tested ahead of the loop, or PI() would be read as having one missing argument and break its
    // limit of 0.
    if (PeekKind(EFormulaToken::Close)) {
        ++m_iNext;
    } else {
        for (;;) {
            CNode arg;
            // The argument ends where it starts. IF(A1,,2) has a missing second argument and
            // IF(A1,1,) a missing third, so both count three. The comma or parenthesis is left for
            // the check below.
            if (PeekKind(EFormulaToken::Comma) || PeekKind(EFormulaToken::Close))
                arg.eKind = CNode::EKind::Missing;
            else if (!ParseBinary(0, arg))
                return false;
            out.lstChildren.push_back(std::move(arg));
            const CFormulaToken* pToken = Peek();
            if (!pToken) return false;
            ++m_iNext;
            if (pToken->eKind == EFormulaToken::Close) break;
            if (pToken->eKind != EFormulaToken::Comma) return false;
        }
    }
    const int iArgs = static_cast<int>(out.lstChildren.size());
    if (!out.pFunction) return iArgs < 127;  // with the name, the count fits in 7 bits
    // EmitCall relies on this check when it reads the first two arguments of an IF without looking
    // at their number.
    if (iArgs < out.pFunction->iMinArgs || iArgs > out.pFunction->iMaxArgs) return false;
    m_bVolatile = m_bVolatile || out.pFunction->bVolatile;
    return true;
}

// Appends to out with operands before their operator, so A1+B1*2 comes out as A1, B1, 2, times,
// plus. eClass is what the place of the node asks for and is worked out anew on the way down.
bool CCompiler::Emit(const CNode& node, EOperandClass eClass, std::string& out) {
    // In an array context (SUMPRODUCT's arguments) operators work element by element, so
    // their operands are arrays too; elsewhere they are single values.
    const EOperandClass eOperands = eClass == EOperandClass::Array || m_context.bArrayFormula
                                        ? EOperandClass::Array
                                        : EOperandClass::Value;
    switch (node.eKind) {
        case CNode::EKind::Operand:
            out += node.szBytes;
            return true;
        case CNode::EKind::Missing:
            out += static_cast<char>(kPtgMissArg);
            return true;
        case CNode::EKind::Reference:
            // The low five bits keep the kind of token and the class of this place replaces the
            // one it was built with; the remaining bytes follow unchanged.
            out += static_cast<char>((static_cast<std::uint8_t>(node.szBytes[0]) & 0x1F) | ClassBits(eClass));
            out.append(node.szBytes, 1);
            return true;
        case CNode::EKind::Binary: {
            // These operators join areas, so their operands stay references whatever the place
            // asks for. As values they would be cut to single cells before being joined.
            const bool bReferences =
                node.iPtg == kPtgIsect || node.iPtg == kPtgUnion || node.iPtg == kPtgRange;
            const EOperandClass e = bReferences ? EOperandClass::Reference : eOperands;
            if (!Emit(node.lstChildren[0], e, out) || !Emit(node.lstChildren[1], e, out)) return false;
            out += static_cast<char>(node.iPtg);
            return true;
        }
        case CNode::EKind::Unary:
            if (!Emit(node.lstChildren[0], eOperands, out)) return false;
            out += static_cast<char>(node.iPtg);
            return true;
        case CNode::EKind::Paren:
            if (!Emit(node.lstChildren[0], eClass, out)) return false;
            out += static_cast<char>(kPtgParen);
            return true;
        case CNode::EKind::Call:
            return EmitCall(node, eClass, out);
    }
    return false;
}

bool CCompiler::EmitCall(const CNode& node, EOperandClass eClass, std::string& out) {
    if (!node.pFunction) {
        // The name first, as a reference; the arguments as the spreadsheet hands them to an
        // add-in (references as references); then the call, its count including the name.
        const EOperandClass eCall =
            eClass == EOperandClass::Array ? EOperandClass::Array : EOperandClass::Value;
        out +=
            static_cast<char>((static_cast<std::uint8_t>(node.szFunctionName[0]) & 0x1F) | kClassReference);
        out.append(node.szFunctionName, 1);
        for (const CNode& arg : node.lstChildren)
            if (!Emit(arg, eClass == EOperandClass::Array ? EOperandClass::Array : EOperandClass::Reference,
                      out))
                return false;
        out += static_cast<char>((kPtgFuncVar & 0x1F) | ClassBits(eCall));
        out += static_cast<char>(node.lstChildren.size() + 1);
        AppendBiff16(out, kFuncVarUserDefined);
        return true;
    }
    const CBiffFunction& f = *node.pFunction;
    // A function giving a reference gives what its place asks for; others give a value (or
    // an array where arrays are asked for).
    const EOperandClass eCall = f.eReturns == EOperandClass::Reference ? eClass
                                : eClass == EOperandClass::Array       ? EOperandClass::Array
                                                                       : EOperandClass::Value;
    // Each argument is compiled into its own string because the jumps of an IF need the sizes
    // before anything is written.
    std::vector<std::string> lstArgs;
    for (std::size_t i = 0; i < node.lstChildren.size(); ++i) {
        // IF and CHOOSE hand eCall on to their branches, so in SUM(IF(A1,B1:B3)) the range stays a
        // reference.
        EOperandClass eArg = f.ArgClass(static_cast<int>(i), eCall);
        // In SUMPRODUCT(ABS(A1:A3)) ABS has to give an array, so its value argument is raised to
        // an array and A1:A3 reaches it whole. Reference arguments are left as they are.
        if (eClass == EOperandClass::Array && eArg == EOperandClass::Value) eArg = EOperandClass::Array;
        std::string sz;
        if (!Emit(node.lstChildren[i], eArg, sz)) return false;
        lstArgs.push_back(std::move(sz));
    }
    std::string szCall;
    const std::uint8_t iClass = ClassBits(eCall);
    // With a fixed count the function number is enough and the call takes 3 bytes; otherwise a
    // count byte goes before the number and makes it 4.
    if (f.HasFixedArgCount()) {
        szCall += static_cast<char>((kPtgFunc & 0x1F) | iClass);
    } else {
        szCall += static_cast<char>((kPtgFuncVar & 0x1F) | iClass);
        szCall += static_cast<char>(lstArgs.size());
    }
    AppendBiff16(szCall, f.iIndex);
    if (f.szName == "IF") {
        // The spreadsheet evaluates only the branch taken: the condition is followed by a jump
        // over the true branch, and each branch by a jump past the call. Offsets count bytes
        // from the end of the jump token (the "goto" ones one less).
        constexpr int kJumpSize = 4;
        // In IF(A1,1,2) each number takes 3 bytes and the call 4. The first jump is 3 + 4 = 7 and
        // lands on the false branch. The jump after the true branch is 3 + 4 + 4 - 1 = 10 and the
        // last is 4 - 1 = 3; both end just past the call.
        const int iCallSize = static_cast<int>(szCall.size());
        out += lstArgs[0];
        out += AttrToken(kAttrIf, static_cast<int>(lstArgs[1].size()) + kJumpSize);
        out += lstArgs[1];
        // With no false branch, the first jump lands on the call itself.
        if (lstArgs.size() == 3) {
            out += AttrToken(kAttrGoto, static_cast<int>(lstArgs[2].size()) + kJumpSize + iCallSize - 1);
            out += lstArgs[2];
        }
        out += AttrToken(kAttrGoto, iCallSize - 1);
    } else {
        for (const std::string& sz : lstArgs) out += sz;
    }
    out += szCall;
    return true;
}

}  // namespace

std::optional<std::string> CompileBiffFormula(
    std::string_view szFormula, const std::function<int(std::string_view szSheet)>& fnExternSheetIndex,
    const CBiffCompileOptions& options) {
    // Checked before the compiler is built, since its constructor splits the whole text at once.
    // The length is in bytes, and exactly 8192 still passes.
    if (szFormula.size() > kMaxFormulaLength) return std::nullopt;
    return CCompiler(szFormula, fnExternSheetIndex, options).Run();
}
