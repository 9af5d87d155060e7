/*
 * Imitates a spreadsheet lookup on GBK text. A sheet is read into a CLookupColumn, either by
 * joined text or by key, with letter case folded as rows are added; Find then folds the wanted key
 * the same way and returns a row number, which LookupResult turns into a cell value or #N/A. Rows
 * must be added from top to bottom, since Find relies on ascending order. Folding and wildcard
 * matching step by whole GBK characters, so the trail byte of a pair is not taken for an ASCII
 * letter.
 */
#include "workbook/LookupMatching.h"

#include <algorithm>

#include "excel/Worksheet.h"
#include "platform/CodePage.h"
#include "workbook/CellText.h"

namespace {

// Applied to bytes in CleanLookupText and IsAmbiguousValue, but to characters in Find: 200
// double-byte characters are 400 bytes, yet still an accepted key there.
constexpr std::size_t kLookupTextMax = 255;

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// The length of the character at i: 2 for a GBK double-byte character, else 1.
std::size_t CharLength(std::string_view s, std::size_t i) {
    // A lead byte at the very end counts as one, so steps of this length never run past the text.
    return IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) ++n;
    return n;
}

bool HasWildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::string CleanLookupText(std::string_view szText) {
    std::size_t b = 0;
    while (b < szText.size() && IsWhiteSpace(szText[b])) ++b;
    std::string out;
    out.reserve(szText.size() - b);
    for (std::size_t i = b; i < szText.size(); ++i)
        if (szText[i] != '"' && szText[i] != '\'' && szText[i] != '~') out += szText[i];
    // The limit applies after quotes and tildes are gone, and trailing blanks are trimmed after
    // the cut because the cut can leave new ones at the end.
    if (out.size() > kLookupTextMax) {
        // Cut at the last character that ends within the limit: half a GBK character would
        // turn into a replacement character in the cell.
        std::size_t nKeep = 0;
        for (std::size_t i = 0; i < out.size() && i + CharLength(out, i) <= kLookupTextMax;
             i += CharLength(out, i))
            nKeep = i + CharLength(out, i);
        out.resize(nKeep);
    }
    while (!out.empty() && IsWhiteSpace(out.back())) out.pop_back();
    return out;
}

// Length is in bytes: "A" is ambiguous, while a single Chinese character (two bytes) and an empty
// text are not.
bool IsAmbiguousValue(std::string_view szText) {
    return szText.size() == 1 || szText.find_first_of(":~/") != std::string_view::npos ||
           (!szText.empty() && szText.front() == '[') || szText.size() > kLookupTextMax;
}

std::vector<CBracketRow> ReadBracketRows(const CWorksheet& sheet, const CSheetLayout& layout) {
    std::vector<CBracketRow> lstRows;
    if (layout.m_iEnglishCol < 1) return lstRows;
    for (int r = 1; r <= layout.m_iRowNum; ++r) {
        std::string szText = CellTextGbk(sheet, r, layout.m_iEnglishCol);
        if (!szText.empty() && szText.front() == '[' && szText.back() == ']')
            lstRows.push_back({std::move(szText), r});
    }
    return lstRows;
}

int FindBracketRow(const std::vector<CBracketRow>& lstRows, std::string_view szText) {
    for (const CBracketRow& row : lstRows)
        if (row.szText == szText) return row.iRow;
    return 0;
}

std::string FoldLetterCase(std::string_view szGbk) {
    std::string out(szGbk);
    for (std::size_t i = 0; i < out.size(); i += CharLength(out, i)) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (CharLength(out, i) == 1) {
            if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
            continue;
        }
        // Only the trail byte changes for double-byte letters, so lengths and character borders
        // stay: full-width A, A3 C1, becomes A3 E1. Cyrillic needs 0x30 because its 33 capitals
        // fill A1 to C1 and the small letters start at D1.
        const unsigned char t = static_cast<unsigned char>(out[i + 1]);
        if ((c == 0xA3 && t >= 0xC1 && t <= 0xDA)      // Ａ..Ｚ
            || (c == 0xA6 && t >= 0xA1 && t <= 0xB8))  // Α..Ω
            out[i + 1] = static_cast<char>(t + 0x20);
        else if (c == 0xA7 && t >= 0xA1 && t <= 0xC1)
            out[i + 1] = static_cast<char>(t + 0x30);  // А..Я
    }
    return out;
}

bool MatchesWildcards(std::string_view szText, std::string_view szPattern) {
    // Greedy matching with one backtrack point, a character at a time.
    std::size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < szText.size()) {
        if (p < szPattern.size() && szPattern[p] == '*') {
            // Only the newest star is retried. For "abcb" against "a*b" the first b matches too
            // early; with text left over, p returns to just after the star and starT moves on
            // until the last b ends both.
            starP = ++p;
            starT = t;
        } else if (p < szPattern.size() && szPattern[p] == '?') {
            ++p;
            t += CharLength(szText, t);
        } else if (p < szPattern.size() &&
                   szText.compare(t, CharLength(szText, t), szPattern.substr(p, CharLength(szPattern, p))) ==
                       0) {
            p += CharLength(szPattern, p);
            t += CharLength(szText, t);
        } else if (starP != std::string_view::npos) {
            p = starP;
            starT += CharLength(szText, starT);
            t = starT;
        } else {
            return false;
        }
    }
    while (p < szPattern.size() && szPattern[p] == '*') ++p;
    return p == szPattern.size();
}

void CLookupColumn::Add(int iRow, std::string_view szKey) {
    std::string szFolded = FoldLetterCase(szKey);
    // Rows have to arrive in ascending order, because Find runs a binary search on this list; rows
    // with the same key share one list.
    m_index[szFolded].push_back(iRow);
    m_lstEntries.push_back({iRow, std::move(szFolded), true});
}

void CLookupColumn::AddNonText(int iRow) {
    // Kept out of the index and flagged, so that even the key "*", which matches an empty text,
    // passes over this row.
    m_lstEntries.push_back({iRow, {}, false});
}

int CLookupColumn::Find(std::string_view szKey, int iFromRow) const {
    if (szKey.empty() || CharCount(szKey) > kLookupTextMax) return 0;
    const std::string szFolded = FoldLetterCase(szKey);
    if (!HasWildcards(szFolded)) {
        auto found = m_index.find(szFolded);
        if (found == m_index.end()) return 0;
        // With rows 3 and 9 under one key, iFromRow 5 gives 9 and iFromRow 10 gives 0.
        auto row = std::lower_bound(found->second.begin(), found->second.end(), iFromRow);
        return row == found->second.end() ? 0 : *row;
    }
    for (const CEntry& entry : m_lstEntries)
        if (entry.iRow >= iFromRow && entry.bText && MatchesWildcards(entry.szFolded, szFolded))
            return entry.iRow;
    return 0;
}

CLookupColumn ReadJoinedColumn(const CWorksheet& sheet, const CSheetLayout& layout) {
    CLookupColumn column;
    for (int r = 2; r <= layout.m_iRowNum; ++r) {
        const CCellValue chinese = ValueAsText(sheet.GetValue(r, layout.m_iChineseCol));
        const CCellValue english = ValueAsText(sheet.GetValue(r, layout.m_iEnglishCol));
        const std::string szJoined = chinese.eKind == ECellKind::Error   ? chinese.szText
                                     : english.eKind == ECellKind::Error ? english.szText
                                                                         : chinese.szText + english.szText;
        // Cleaning comes after joining, so a long Chinese text can push the English part beyond
        // the 255-byte limit; a key to be found here must be joined and cleaned in the same order.
        column.Add(r, CleanLookupText(Utf8ToGbk(szJoined)));
    }
    return column;
}

CLookupColumn ReadKeyColumn(const CWorksheet& sheet, const CSheetLayout& layout, bool bCleaned) {
    CLookupColumn column;
    for (int r = 1; r <= layout.m_iRowNum; ++r) {
        if (bCleaned) {
            column.Add(r, CleanLookupText(CellTextGbk(sheet, r, layout.m_iKeyCol)));
            continue;
        }
        const CCellValue value = sheet.GetValue(r, layout.m_iKeyCol);
        if (value.eKind == ECellKind::Text)
            column.Add(r, Utf8ToGbk(value.szText));
        else
            column.AddNonText(r);
    }
    return column;
}

CCellValue LookupResult(const CWorksheet& sheet, int iRow, int iColumn) {
    if (iRow == 0) return CCellValue::Error("#N/A");
    return ValueAsText(sheet.GetValue(iRow, iColumn));
}
