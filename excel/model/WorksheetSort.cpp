/*
 * Sorts the rows of a range and removes duplicate rows, moving the cells through a CRegion. Both
 * methods settle whether the first row is a header, work out each row's new place, write it into
 * the items' iRowOffset and hand them to Place. Once Extract has removed the cells they live only
 * in the region, so nothing may return between Extract and Place. Only cells inside the range
 * move; row attributes stay where they are. Members of shared or array formulas come back as plain
 * values, because Extract lifts them so.
 */
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/model/WorksheetRegion.h"
#include "platform/AsciiCase.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Letter case aside first; with bMatchCase a tie goes to the lower-case text, as the
// spreadsheet sorts "a" before "A".
int CompareTexts(std::string_view a, std::string_view b, bool bMatchCase) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char fa = FoldAsciiLetter(a[i]), fb = FoldAsciiLetter(b[i]);
        // Compared as unsigned, because where char is signed the bytes from 0x80 up would sort
        // before ASCII.
        if (fa != fb) return static_cast<unsigned char>(fa) < static_cast<unsigned char>(fb) ? -1 : 1;
    }
    // A text that is the beginning of the other comes first: "ab" before "abc".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    if (!bMatchCase) return 0;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return (a[i] >= 'a' && a[i] <= 'z') ? -1 : 1;
    return 0;
}

// The key a text sorts by. Chinese characters sort in the order of their GBK codes, which for
// the common characters is the order of their pinyin, as the spreadsheet sorts Chinese text;
// a character GBK lacks sorts after them by its code point. Every byte of a non-ASCII
// character's key is 0x80 or above, so CompareTexts never takes it for a letter.
std::string SortKeyOf(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string key;
    // A key grows by at most half, when a two-byte character becomes three bytes, so twice the
    // size is enough.
    key.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps a character that is cut off at the end from reading past the text.
        len = std::min(len, text.size() - i);
        std::string_view ch = text.substr(i, len);
        i += len;
        if (len == 1) {
            key += ch;
            continue;
        }
        std::string gbk = Utf8ToGbk(ch);
        if (gbk.size() == 2 && static_cast<unsigned char>(gbk[0]) >= 0x81) {
            const unsigned char trail = static_cast<unsigned char>(gbk[1]);
            key += gbk[0];
            // A GBK trail byte can be an ASCII letter, so it is split into its upper seven bits
            // and its last bit, each raised to 0x80 or above. The order survives: trail 0x41 gives
            // 0xA0 0x81, and 0x42 gives 0xA1 0x80.
            key += static_cast<char>(0x80 + (trail >> 1));
            key += static_cast<char>(0x80 + (trail & 1));
        } else {
            // 0xFF lies above every GBK lead byte, and UTF-8 bytes compare in code point order.
            key += static_cast<char>(0xFF);
            key += ch;
        }
    }
    return key;
}

// Sets the order between kinds for an ascending sort: numbers, texts, booleans, errors. A
// descending sort turns it round.
int KindRank(ECellKind e) {
    switch (e) {
        case ECellKind::Number:
            return 0;
        case ECellKind::Text:
            return 1;
        case ECellKind::Boolean:
            return 2;
        case ECellKind::Error:
            return 3;
        case ECellKind::Empty:
            break;
    }
    return 4;
}

}  // namespace

namespace {

// Whether the first row of a block looks like a header: all texts above a row that is not.
template <class ValueAt>
bool GuessHeader(const CRangeRef& block, ValueAt valueAt) {
    if (block.RowCount() < 2) return false;
    bool bAllText = true, bSecondDiffers = false;
    for (int c = block.iFirstCol; c <= block.iLastCol; ++c) {
        CCellValue first = valueAt(block.iFirstRow, c), second = valueAt(block.iFirstRow + 1, c);
        if (first.eKind != ECellKind::Text) bAllText = false;
        // One such column is enough, and an empty cell counts. Name and Age above Ann and 30 make
        // a header; above Ann and Bob they do not.
        if (second.eKind != ECellKind::Text) bSecondDiffers = true;
    }
    return bAllText && bSecondDiffers;
}

}  // namespace

CExcelResult CWorksheet::Sort(const CRangeRef& input, int iKeyCol, bool bAscending, bool bMatchCase,
                              EHeaderRow eHeader) {
    CRangeRef block = input;
    block.iLastRow = std::min(block.iLastRow, kMaxSheetRows);
    block.iLastCol = std::min(block.iLastCol, kMaxSheetColumns);
    if (block.IsEmpty()) return CExcelResult::Failure("The range to sort is not valid.");
    if (iKeyCol < block.iFirstCol || iKeyCol > block.iLastCol)
        return CExcelResult::Failure("The sort key must be a column of the range to sort.");
    bool bHeader =
        eHeader == EHeaderRow::Yes ||
        (eHeader == EHeaderRow::Guess && GuessHeader(block, [&](int r, int c) { return GetValue(r, c); }));
    CRangeRef data = block;
    if (bHeader) ++data.iFirstRow;
    // A header with no rows under it leaves nothing to sort, and the sheet is not touched.
    if (data.IsEmpty()) return CExcelResult::Success();

    CRegion region = Extract(data, true);
    const int iRows = data.RowCount();
    // Items by row, then the key cell of each row.
    std::vector<std::size_t> lstRowStart(static_cast<std::size_t>(iRows) + 1, 0);
    // Counting one place up lets the running sums become start positions: rows with 2, 0 and 3
    // items give 0, 2, 0, 3 and then 0, 2, 2, 5, so the third row owns items 2 to 4.
    for (const CRegion::CItem& item : region.lstItems)
        ++lstRowStart[static_cast<std::size_t>(item.iRowOffset) + 1];
    for (std::size_t i = 1; i < lstRowStart.size(); ++i) lstRowStart[i] += lstRowStart[i - 1];
    // These point into region.lstItems, which must not change while they are in use. A row whose
    // key cell is empty or not stored keeps nullptr.
    std::vector<const CRegion::CItem*> lstKey(static_cast<std::size_t>(iRows), nullptr);
    for (const CRegion::CItem& item : region.lstItems)
        if (item.iColOffset == iKeyCol - data.iFirstCol && item.cell.eKind != ECellKind::Empty)
            lstKey[static_cast<std::size_t>(item.iRowOffset)] = &item;

    auto textOf = [&](const CRegion::CItem& item) -> std::string_view {
        // A formula cell's iRef numbers a formula record, not a string, so its text has to come
        // from the cached result.
        return item.cell.bFormula ? std::string_view(item.formula.szCachedText)
                                  : Strings().Text(item.cell.iRef);
    };
    // Text keys are turned into sort keys once, not at every comparison.
    std::vector<std::string> lstTextKey(static_cast<std::size_t>(iRows));
    for (std::size_t i = 0; i < lstKey.size(); ++i)
        if (lstKey[i] && lstKey[i]->cell.eKind == ECellKind::Text)
            lstTextKey[i] = SortKeyOf(textOf(*lstKey[i]));
    auto numberOf = [](const CRegion::CItem& item) {
        return item.cell.bFormula ? item.formula.dCachedNumber : item.cell.dNumber;
    };
    std::vector<int> lstOrder(static_cast<std::size_t>(iRows));
    for (int i = 0; i < iRows; ++i) lstOrder[static_cast<std::size_t>(i)] = i;
    // Orders row numbers, not cells. Being stable, it leaves rows with equal keys in their old
    // order, ascending or descending.
    std::stable_sort(lstOrder.begin(), lstOrder.end(), [&](int a, int b) {
        const CRegion::CItem* ka = lstKey[static_cast<std::size_t>(a)];
        const CRegion::CItem* kb = lstKey[static_cast<std::size_t>(b)];
        // Empty keys stay last in both directions.
        if (!ka || !kb) return ka && !kb;
        int ra = KindRank(ka->cell.eKind), rb = KindRank(kb->cell.eKind);
        int cmp = ra < rb ? -1 : ra > rb ? 1 : 0;
        if (cmp == 0) {
            switch (ka->cell.eKind) {
                case ECellKind::Text:
                    cmp = CompareTexts(lstTextKey[static_cast<std::size_t>(a)],
                                       lstTextKey[static_cast<std::size_t>(b)], bMatchCase);
                    break;
                case ECellKind::Number:
                case ECellKind::Boolean:
                    cmp = numberOf(*ka) < numberOf(*kb) ? -1 : numberOf(*ka) > numberOf(*kb) ? 1 : 0;
                    break;
                // Errors tie with one another whatever their code.
                default:
                    break;
            }
        }
        // Descending tests cmp > 0 instead of negating the ascending answer, which would put two
        // equal rows each before the other and break the sort's ordering rule.
        return bAscending ? cmp < 0 : cmp > 0;
    });

    CRegion sorted;
    sorted.iRows = region.iRows;
    sorted.iCols = region.iCols;
    sorted.lstItems.reserve(region.lstItems.size());
    for (int newRow = 0; newRow < iRows; ++newRow) {
        std::size_t oldRow = static_cast<std::size_t>(lstOrder[static_cast<std::size_t>(newRow)]);
        for (std::size_t i = lstRowStart[oldRow]; i < lstRowStart[oldRow + 1]; ++i) {
            sorted.lstItems.push_back(region.lstItems[i]);
            sorted.lstItems.back().iRowOffset = newRow;
            if (sorted.lstItems.back().cell.bFormula && oldRow != static_cast<std::size_t>(newRow))
                MarkFormulasMoved();
        }
    }
    // The data range starts below any header, so the header row stays in place.
    Place(sorted, *this, data.iFirstRow, data.iFirstCol, false);
    return CExcelResult::Success();
}

// Keeps the first of each set of equal rows and closes the gaps. Only lstColumns are compared, but
// a dropped row loses its cells across the whole width of the range, and cells beside the range do
// not move.
CExcelResult CWorksheet::RemoveDuplicates(const CRangeRef& input, const std::vector<int>& lstColumns,
                                          EHeaderRow eHeader, int* piRemoved) {
    // Set before the checks, so that every early return reports 0.
    if (piRemoved) *piRemoved = 0;
    CRangeRef block = input;
    block.iLastRow = std::min(block.iLastRow, kMaxSheetRows);
    block.iLastCol = std::min(block.iLastCol, kMaxSheetColumns);
    if (block.IsEmpty()) return CExcelResult::Failure("The range is not valid.");
    if (lstColumns.empty()) return CExcelResult::Failure("Choose at least one column to compare.");
    for (int c : lstColumns)
        if (c < block.iFirstCol || c > block.iLastCol)
            return CExcelResult::Failure("The columns to compare must lie in the range.");
    bool bHeader =
        eHeader == EHeaderRow::Yes ||
        (eHeader == EHeaderRow::Guess && GuessHeader(block, [&](int r, int c) { return GetValue(r, c); }));
    CRangeRef data = block;
    if (bHeader) ++data.iFirstRow;
    data.iLastRow = std::min(data.iLastRow, GetLastRow());  // rows below hold nothing to compare
    if (data.IsEmpty()) return CExcelResult::Success();

    // One key per row: kind and value of each compared cell, texts folded.
    std::unordered_set<std::string> setSeen;
    std::vector<bool> lstKeep(static_cast<std::size_t>(data.RowCount()), true);
    int iRemoved = 0;
    for (int r = data.iFirstRow; r <= data.iLastRow; ++r) {
        std::string key;
        for (int c : lstColumns) {
            CCellValue v = GetValue(r, c);
            // The kind keeps the number 1 and the text "1" apart.
            key += static_cast<char>('0' + static_cast<int>(v.eKind));
            if (v.eKind == ECellKind::Text || v.eKind == ECellKind::Error) {
                for (char ch : v.szText) key += FoldAsciiLetter(ch);
            } else {
                char bytes[sizeof(double)];
                // The bytes go in unrounded, so 0.3 and the sum of 0.1 and 0.2 count as different.
                std::memcpy(bytes, &v.dNumber, sizeof bytes);
                key.append(bytes, sizeof bytes);
            }
            // Marks where a cell's part ends, so that a digit inside a text is not taken for the
            // kind that opens the next part.
            key += '\x1F';
        }
        if (!setSeen.insert(std::move(key)).second) {
            lstKeep[static_cast<std::size_t>(r - data.iFirstRow)] = false;
            ++iRemoved;
        }
    }
    if (iRemoved == 0) return CExcelResult::Success();
    CRegion region = Extract(data, true);
    // Dropped rows keep -1: keep, drop, keep gives 0, -1, 1.
    std::vector<int> lstNewRow(static_cast<std::size_t>(data.RowCount()), -1);
    int next = 0;
    for (std::size_t i = 0; i < lstKeep.size(); ++i)
        if (lstKeep[i]) lstNewRow[i] = next++;
    CRegion kept;
    for (CRegion::CItem& item : region.lstItems) {
        int iNew = lstNewRow[static_cast<std::size_t>(item.iRowOffset)];
        if (iNew < 0) continue;
        if (item.cell.bFormula && iNew != item.iRowOffset) MarkFormulasMoved();
        item.iRowOffset = iNew;
        // Place reads only the items, so the row and column counts of kept can stay at 0.
        kept.lstItems.push_back(std::move(item));
    }
    Place(kept, *this, data.iFirstRow, data.iFirstCol, false);
    if (piRemoved) *piRemoved = iRemoved;
    return CExcelResult::Success();
}
