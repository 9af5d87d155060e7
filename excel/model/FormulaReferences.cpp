/*
 * Splits a formula into tokens and rewrites its relative references for a move by some rows and
 * columns. The tokenizer goes left to right; each parse function takes a start position and
 * returns the end of what it read, many of them npos when the text does not fit. The tokens cover
 * every character of the formula, so joining their texts gives it back unchanged. Shifting relies
 * on this: it replaces the reference tokens and copies the others.
 */
#include "excel/model/FormulaReferences.h"

#include "excel/CellAddress.h"
#include "excel/CellValue.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Characters of names, function names and unquoted sheet names (letters beyond ASCII too).
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where a reference may end: "A1B" is a name, "LOG10(" a function, "A1!" a sheet.
bool EndsWord(std::string_view sz, std::size_t i) {
    return i >= sz.size() ||
           (!IsNameChar(sz[i]) && sz[i] != '(' && sz[i] != '!' && sz[i] != '[' && sz[i] != '$');
}

// Reads an optional "$" and one to three letters. A fourth letter means a word, not a column, so
// "INDEX" fails here. The part may be half filled when npos is returned.
std::size_t ParseColumn(std::string_view sz, std::size_t i, CReferencePart& part) {
    part.bColAbsolute = i < sz.size() && sz[i] == '$';
    if (part.bColAbsolute) ++i;
    std::size_t start = i;
    while (i < sz.size() && IsLetter(sz[i]) && i - start < 3) ++i;
    if (i == start || (i < sz.size() && IsLetter(sz[i]))) return npos;
    part.iCol = ColumnIndexOf(sz.substr(start, i - start));
    return part.iCol > 0 ? i : npos;
}

std::size_t ParseRow(std::string_view sz, std::size_t i, CReferencePart& part) {
    part.bRowAbsolute = i < sz.size() && sz[i] == '$';
    if (part.bRowAbsolute) ++i;
    std::size_t start = i;
    // Eight digits are more than any row needs and keep the number small. A ninth digit is left
    // unread, and the callers then see that the word goes on.
    long long iRow = 0;
    while (i < sz.size() && IsDigit(sz[i]) && i - start < 8) iRow = iRow * 10 + (sz[i++] - '0');
    if (i == start || iRow < 1 || iRow > kMaxSheetRows) return npos;
    part.iRow = static_cast<int>(iRow);
    return i;
}

std::size_t ParseCell(std::string_view sz, std::size_t i, CReferencePart& part) {
    i = ParseColumn(sz, i, part);
    return i == npos ? npos : ParseRow(sz, i, part);
}

// The two-ended shapes of a reference, and how each end is read.
struct CShapeReading {
    EReferenceShape eShape;
    std::size_t (*fnParseEnd)(std::string_view, std::size_t, CReferencePart&);
};
// A colon pair has to have the same kind of end on both sides: "A1:B2" fits the first shape, "A:C"
// the second, "1:3" the third.
constexpr CShapeReading kShapeReadings[] = {
    {EReferenceShape::Area, ParseCell},
    {EReferenceShape::Columns, ParseColumn},
    {EReferenceShape::Rows, ParseRow},
};

// The reference that starts at i (after any sheet prefix): its end, or npos.
std::size_t ParseReferenceBody(std::string_view sz, std::size_t i, CFormulaToken& token) {
    for (const CShapeReading& shape : kShapeReadings) {
        // Fresh parts for each shape, since a failed attempt may have left a "$" flag or a column
        // behind.
        CReferencePart first, last;
        const std::size_t end = shape.fnParseEnd(sz, i, first);
        if (end == npos) continue;
        if (end < sz.size() && sz[end] == ':') {
            const std::size_t rangeEnd = shape.fnParseEnd(sz, end + 1, last);
            if (rangeEnd != npos && EndsWord(sz, rangeEnd)) {
                token.eShape = shape.eShape;
                token.first = first;
                token.last = last;
                return rangeEnd;
            }
        }
        // One cell; a lone column or row is no reference.
        if (shape.eShape == EReferenceShape::Area && EndsWord(sz, end)) {
            token.eShape = EReferenceShape::Cell;
            token.first = token.last = first;
            return end;
        }
    }
    return npos;
}

// The sheet prefix that starts at i ('My sheet', Sheet2, Sheet1:Sheet3, [1]Sheet1): the
// position of its "!", or npos.
std::size_t ParseSheetPrefix(std::string_view sz, std::size_t i) {
    if (i < sz.size() && sz[i] == '\'') {
        for (++i; i < sz.size(); ++i) {
            if (sz[i] != '\'') continue;
            // A doubled quote stands for one quote inside the name, so 'It''s'!A1 does not end at
            // the first pair.
            if (i + 1 < sz.size() && sz[i + 1] == '\'') {
                ++i;
                continue;
            }
            return i + 1 < sz.size() && sz[i + 1] == '!' ? i + 1 : npos;
        }
        return npos;
    }
    if (i < sz.size() && sz[i] == '[') {
        std::size_t close = sz.find(']', i);
        if (close == npos) return npos;
        i = close + 1;
    }
    std::size_t start = i;
    while (i < sz.size() && IsNameChar(sz[i])) ++i;
    if (i == start) return npos;
    // A second name after the colon makes a span of sheets. Without a "!" after it this is no
    // prefix, and "A1:B2" is left to the reference parser.
    if (i < sz.size() && sz[i] == ':') {
        std::size_t second = ++i;
        while (i < sz.size() && IsNameChar(sz[i])) ++i;
        if (i == second) return npos;
    }
    return i < sz.size() && sz[i] == '!' ? i : npos;
}

// An error literal at i (#N/A, #DIV/0!): its end, or npos.
std::size_t ParseError(std::string_view sz, std::size_t i) {
    std::size_t end = i + 1;
    while (end < sz.size() && (IsLetter(sz[end]) || IsDigit(sz[end]) || sz[end] == '/' || sz[end] == '_'))
        ++end;
    if (end < sz.size() && (sz[end] == '!' || sz[end] == '?')) ++end;
    // The scan only marks out a candidate; the table of known codes decides, letter case aside.
    return ErrorIndexOf(sz.substr(i, end - i)) >= 0 ? end : npos;
}

std::size_t ParseNumber(std::string_view sz, std::size_t i) {
    while (i < sz.size() && IsDigit(sz[i])) ++i;
    if (i < sz.size() && sz[i] == '.')
        for (++i; i < sz.size() && IsDigit(sz[i]);) ++i;
    if (i < sz.size() && (sz[i] == 'E' || sz[i] == 'e')) {
        // The exponent is taken only when a digit follows, so in "2E" the number is "2" and the
        // "E" is read as a word of its own.
        std::size_t j = i + 1;
        if (j < sz.size() && (sz[j] == '+' || sz[j] == '-')) ++j;
        if (j < sz.size() && IsDigit(sz[j])) {
            while (j < sz.size() && IsDigit(sz[j])) ++j;
            i = j;
        }
    }
    return i;
}

// A bracketed part of a table reference (Table1[[#This Row],[Name]]), nested brackets included.
std::size_t SkipBrackets(std::string_view sz, std::size_t i) {
    int iDepth = 0;
    for (; i < sz.size(); ++i) {
        if (sz[i] == '[') ++iDepth;
        if (sz[i] == ']' && --iDepth == 0) return i + 1;
    }
    // Brackets that never close take the rest of the formula into the token.
    return sz.size();
}

// A word: a reference (with or without a sheet prefix), a function's name, a boolean or a name.
std::size_t ParseWord(std::string_view sz, std::size_t i, CFormulaToken& token) {
    // The prefix is tried first because a sheet may be named like a cell: in "A1!B2" the sheet is
    // A1 and the cell B2.
    const std::size_t iBang = ParseSheetPrefix(sz, i);
    if (iBang != npos) {
        token.szSheet = sz.substr(i, iBang - i);
        std::size_t end = ParseReferenceBody(sz, iBang + 1, token);
        if (end != npos) {
            token.eKind = EFormulaToken::Reference;
            return end;
        }
        // A lost reference keeps its sheet: "Sheet1!#REF!" is a single error token.
        if (iBang + 1 < sz.size() && sz[iBang + 1] == '#' && (end = ParseError(sz, iBang + 1)) != npos) {
            token.eKind = EFormulaToken::Error;
            return end;
        }
        // The sheet is cleared because a name token carries its prefix in its text only, as in
        // "Sheet1!Rate".
        token.szSheet = {};
        end = iBang + 1;  // a name of that sheet, or something not understood
        while (end < sz.size() && IsNameChar(sz[end])) ++end;
        token.eKind = end > iBang + 1 ? EFormulaToken::Name : EFormulaToken::Other;
        return end;
    }
    std::size_t end = ParseReferenceBody(sz, i, token);
    if (end != npos) {
        token.eKind = EFormulaToken::Reference;
        return end;
    }
    // A quote or "$" that starts nothing known is passed over alone, and reading resumes at the
    // next character.
    if (sz[i] == '\'' || sz[i] == '$') {
        token.eKind = EFormulaToken::Other;
        return i + 1;
    }
    // Comes after the reference test, so that "1:3" is read as rows, and before the name scan,
    // which would accept digits too.
    if (IsDigit(sz[i]) || sz[i] == '.') {
        token.eKind = EFormulaToken::Number;
        return ParseNumber(sz, i);
    }
    end = i;
    while (end < sz.size() && IsNameChar(sz[end])) ++end;
    if (end < sz.size() && sz[end] == '[') {
        token.eKind = EFormulaToken::Name;
        return SkipBrackets(sz, end);
    }
    // The parenthesis stays outside the token and becomes an Open token next. "LOG10(" arrives
    // here because EndsWord refuses a reference followed by "(".
    if (end < sz.size() && sz[end] == '(' && end > i) {
        token.eKind = EFormulaToken::Function;
        return end;
    }
    // Takes one character that nothing else accepts, so the tokenizer still moves forward.
    if (end == i) {
        token.eKind = EFormulaToken::Other;
        return i + 1;
    }
    std::string_view word = sz.substr(i, end - i);
    // TRUE and FALSE in any letter case, as a typed entry takes them.
    token.eKind =
        ValueOfTypedText(word).eKind == ECellKind::Boolean ? EFormulaToken::Boolean : EFormulaToken::Name;
    return end;
}

// Reads the token at i, which must lie inside the text, and returns its end. The end is past i in
// every branch; TokenizeFormula would loop forever otherwise.
std::size_t ParseToken(std::string_view sz, std::size_t i, CFormulaToken& token) {
    const char c = sz[i];
    if (IsSpace(c)) {
        token.eKind = EFormulaToken::Space;
        while (i < sz.size() && IsSpace(sz[i])) ++i;
        return i;
    }
    if (c == '"') {
        token.eKind = EFormulaToken::Text;
        // Quoted text is one token, with doubled quotes skipped as a pair, so an "A1" inside it is
        // never shifted.
        for (++i; i < sz.size(); ++i) {
            if (sz[i] != '"') continue;
            if (i + 1 < sz.size() && sz[i + 1] == '"') {
                ++i;
                continue;
            }
            return i + 1;
        }
        token.eKind = EFormulaToken::Other;  // no closing quote
        return sz.size();
    }
    if (c == '#') {
        std::size_t end = ParseError(sz, i);
        token.eKind = end != npos ? EFormulaToken::Error : EFormulaToken::Other;
        return end != npos ? end : i + 1;
    }
    struct CSingle {
        char c;
        EFormulaToken eKind;
    };
    static constexpr CSingle kSingles[] = {
        {'(', EFormulaToken::Open},      {')', EFormulaToken::Close},      {',', EFormulaToken::Comma},
        {'{', EFormulaToken::ArrayOpen}, {'}', EFormulaToken::ArrayClose}, {';', EFormulaToken::ArrayRow},
    };
    for (const CSingle& s : kSingles) {
        if (s.c != c) continue;
        token.eKind = s.eKind;
        return i + 1;
    }
    if (c == '<' || c == '>') {
        token.eKind = EFormulaToken::Operator;
        bool bTwo = i + 1 < sz.size() && (sz[i + 1] == '=' || (c == '<' && sz[i + 1] == '>'));
        return i + (bTwo ? 2 : 1);
    }
    // A colon gets here only when no reference or sheet prefix has taken it in.
    if (std::string_view("+-*/^&=%:").find(c) != npos) {
        token.eKind = EFormulaToken::Operator;
        return i + 1;
    }
    return ParseWord(sz, i, token);
}

// The text of one end of a reference, or only its column or row.
std::string ColumnText(const CReferencePart& p) {
    return (p.bColAbsolute ? "$" : "") + ColumnNameOf(p.iCol);
}
std::string RowText(const CReferencePart& p) {
    return (p.bRowAbsolute ? "$" : "") + std::to_string(p.iRow);
}

// Moves the relative parts of one end; false when it leaves the sheet.
bool ShiftPart(CReferencePart& part, bool bRows, bool bCols, int iRowOffset, int iColOffset) {
    // Changes the part even when the result is out of range, so the caller passes copies.
    if (bRows && !part.bRowAbsolute) part.iRow += iRowOffset;
    if (bCols && !part.bColAbsolute) part.iCol += iColOffset;
    return (!bRows || (part.iRow >= 1 && part.iRow <= kMaxSheetRows)) &&
           (!bCols || (part.iCol >= 1 && part.iCol <= kMaxSheetColumns));
}

std::string ShiftedReference(const CFormulaToken& token, int iRowOffset, int iColOffset) {
    const bool bRows = token.eShape != EReferenceShape::Columns;
    const bool bCols = token.eShape != EReferenceShape::Rows;
    // Both offsets are weighed against the "$" marks first. A reference that does not move keeps
    // its text as written, so "a1" stays in lower case; a moved one is rebuilt with capital
    // letters.
    const bool bMoves =
        (bRows && iRowOffset != 0 && (!token.first.bRowAbsolute || !token.last.bRowAbsolute)) ||
        (bCols && iColOffset != 0 && (!token.first.bColAbsolute || !token.last.bColAbsolute));
    if (!bMoves) return std::string(token.szText);
    CReferencePart first = token.first, last = token.last;
    std::string sz = token.szSheet.empty() ? "" : std::string(token.szSheet) + "!";
    // One end outside the sheet spoils the whole reference: "Data!A1:B3" moved up one row would
    // begin in row 0 and becomes "Data!#REF!".
    if (!ShiftPart(first, bRows, bCols, iRowOffset, iColOffset) ||
        !ShiftPart(last, bRows, bCols, iRowOffset, iColOffset))
        return sz + "#REF!";
    switch (token.eShape) {
        case EReferenceShape::Cell:
            return sz + ColumnText(first) + RowText(first);
        case EReferenceShape::Area:
            // Each end moved on its own, so "$A$1:A1" two rows down becomes "$A$1:A3".
            return sz + ColumnText(first) + RowText(first) + ":" + ColumnText(last) + RowText(last);
        case EReferenceShape::Columns:
            return sz + ColumnText(first) + ":" + ColumnText(last);
        case EReferenceShape::Rows:
            return sz + RowText(first) + ":" + RowText(last);
    }
    return std::string(token.szText);
}

}  // namespace

std::vector<CFormulaToken> TokenizeFormula(std::string_view szFormula) {
    std::vector<CFormulaToken> lst;
    for (std::size_t i = 0; i < szFormula.size();) {
        CFormulaToken token;
        std::size_t end = ParseToken(szFormula, i, token);
        token.szText = szFormula.substr(i, end - i);
        lst.push_back(token);
        i = end;
    }
    return lst;
}

// Gives the plain name from a prefix without its "!": 'It''s' becomes It's. Without quotes at both
// ends the text is returned as it is, including a "[1]" or a span of sheets.
std::string SheetNameOfPrefix(std::string_view szSheet) {
    if (szSheet.size() < 2 || szSheet.front() != '\'' || szSheet.back() != '\'') return std::string(szSheet);
    std::string sz;
    for (std::size_t i = 1; i + 1 < szSheet.size(); ++i) {
        sz += szSheet[i];
        // Skips the second quote of a pair after the first was copied.
        if (szSheet[i] == '\'' && szSheet[i + 1] == '\'') ++i;
    }
    return sz;
}

// With offsets of 2 rows and 3 columns, "$A1+B$2" becomes "$A3+E$2": a part marked "$" stays, and
// the other parts move.
std::string ShiftFormulaReferences(std::string_view szFormula, int iRowOffset, int iColOffset) {
    std::string sz;
    sz.reserve(szFormula.size());
    for (const CFormulaToken& token : TokenizeFormula(szFormula)) {
        if (token.eKind == EFormulaToken::Reference)
            sz += ShiftedReference(token, iRowOffset, iColOffset);
        else
            sz += token.szText;
    }
    return sz;
}
