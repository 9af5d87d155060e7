#include "excel/model/StringPool.h"
#include "excel/Workbook.h"
#include "excel/model/WorksheetRegion.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// A text that ends in digits, split as "Item " + 7 (with the width of "007" kept).
struct CNumberedText {
    std::string szPrefix;
    double dNumber = 0;
    int iDigits = 0;
};

bool SplitNumberedText(std::string_view sz, CNumberedText& out) {
    std::size_t end = sz.size(), start = end;
    while (start > 0 && sz[start - 1] >= '0' && sz[start - 1] <= '9') --start;
    if (start == end || end - start > 15) return false;
    out.szPrefix = std::string(sz.substr(0, start));
    out.iDigits = static_cast<int>(end - start);
    out.dNumber = std::stod(std::string(sz.substr(start)));
    return true;
}

std::string NumberedText(const std::string& szPrefix, double dNumber, int iDigits) {
    char buf[64];
    long long n = std::llround(std::fabs(dNumber));
    std::snprintf(buf, sizeof buf, "%0*lld", iDigits, n);
    return szPrefix + buf;
}

// Least-squares line through (0, v0), (1, v1), ...: an even step for an even source.
void FitLine(const std::vector<double>& lst, double& dStart, double& dStep) {
    const double n = static_cast<double>(lst.size());
    if (lst.size() == 1) {
        dStart = lst[0];
        dStep = 1;
        return;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < lst.size(); ++i) {
        double x = static_cast<double>(i);
        sx += x;
        sy += lst[i];
        sxx += x * x;
        sxy += x * lst[i];
    }
    dStep = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    dStart = (sy - dStep * sx) / n;
}

// Which way destination extends source: down or right (bForward), up or left; along
// columns (bVertical) or rows. False when it does not extend it in one direction.
bool FindFillDirection(const CRangeRef& source, const CRangeRef& destination, bool& bVertical,
                       bool& bForward) {
    const bool bSameColumns =
        source.iFirstCol == destination.iFirstCol && source.iLastCol == destination.iLastCol;
    const bool bSameRows =
        source.iFirstRow == destination.iFirstRow && source.iLastRow == destination.iLastRow;
    if (bSameColumns && destination.iFirstRow == source.iFirstRow &&
        destination.iLastRow >= source.iLastRow) {
        bVertical = true;
    } else if (bSameColumns && destination.iLastRow == source.iLastRow &&
               destination.iFirstRow <= source.iFirstRow) {
        bVertical = true;
        bForward = false;
    } else if (bSameRows && destination.iFirstCol == source.iFirstCol &&
               destination.iLastCol >= source.iLastCol) {
        bVertical = false;
    } else if (bSameRows && destination.iLastCol == source.iLastCol &&
               destination.iFirstCol <= source.iFirstCol) {
        bForward = false;
    } else {
        return false;
    }
    return true;
}

// What one line of a fill continues: numbers, or numbered texts sharing one prefix, on the line
// fitted to the source's; anything else is copied.
struct CFillSeries {
    bool bNumbers = false, bTexts = false;
    double dStart = 0, dStep = 0;
    std::vector<CNumberedText> lstNumbered;

    // The value at position p of the line, whose source cell (at from) holds sourceValue.
    CCellValue ValueAt(int p, const CCellValue& sourceValue, std::size_t from) const {
        CCellValue value = sourceValue;
        const double dValue = dStart + dStep * p;
        if (bNumbers) value = CCellValue::Number(dValue);
        if (bTexts) {
            int iDigits = lstNumbered[from].iDigits;
            value = CCellValue::Text(NumberedText(lstNumbered.front().szPrefix, dValue, iDigits));
        }
        return value;
    }
};

CFillSeries FitSeries(const std::vector<CCellValue>& lstValue, const std::vector<std::string>& lstFormula,
                      EAutoFillType eType) {
    CFillSeries series;
    series.bNumbers = series.bTexts = eType == EAutoFillType::Series;
    std::vector<double> lstNumber;
    std::vector<CNumberedText>& lstNumbered = series.lstNumbered;
    for (std::size_t i = 0; i < lstValue.size(); ++i) {
        const CCellValue& v = lstValue[i];
        if (v.eKind != ECellKind::Number || !lstFormula[i].empty()) series.bNumbers = false;
        CNumberedText t;
        if (v.eKind != ECellKind::Text || !lstFormula[i].empty() || !SplitNumberedText(v.szText, t) ||
            (!lstNumbered.empty() && t.szPrefix != lstNumbered.front().szPrefix))
            series.bTexts = false;
        lstNumber.push_back(v.dNumber);
        lstNumbered.push_back(t);
    }
    if (series.bNumbers) FitLine(lstNumber, series.dStart, series.dStep);
    if (series.bTexts) {
        std::vector<double> lst;
        for (const CNumberedText& t : lstNumbered) lst.push_back(t.dNumber);
        FitLine(lst, series.dStart, series.dStep);
    }
    return series;
}

}  // namespace

CExcelResult CWorksheet::AutoFill(const CRangeRef& source, const CRangeRef& destination,
                                  EAutoFillType eType) {
    if (source.IsEmpty() || destination.IsEmpty() || destination.iLastRow > kMaxSheetRows ||
        destination.iLastCol > kMaxSheetColumns)
        return CExcelResult::Failure("The fill ranges are not valid.");
    bool bVertical = false, bForward = true;
    if (!FindFillDirection(source, destination, bVertical, bForward))
        return CExcelResult::Failure("The fill destination must extend the source range in one direction.");
    MarkChanged();
    const int iSourceLength = bVertical ? source.RowCount() : source.ColumnCount();
    const int iFillLength = (bVertical ? destination.RowCount() : destination.ColumnCount()) - iSourceLength;
    const int iLines = bVertical ? source.ColumnCount() : source.RowCount();

    for (int line = 0; line < iLines; ++line) {
        // Position p along the line: 0..n-1 is the source, n.. forward, -1.. backward.
        auto cellAt = [&](int p, int& r, int& c) {
            r = bVertical ? (bForward ? source.iFirstRow + p : source.iLastRow - p) : source.iFirstRow + line;
            c = bVertical ? source.iFirstCol + line : (bForward ? source.iFirstCol + p : source.iLastCol - p);
        };
        std::vector<CCell> lstSource(static_cast<std::size_t>(iSourceLength));
        std::vector<CCellValue> lstValue(static_cast<std::size_t>(iSourceLength));
        std::vector<std::string> lstFormula(static_cast<std::size_t>(iSourceLength));
        for (int p = 0; p < iSourceLength; ++p) {
            int r, c;
            cellAt(p, r, c);
            if (const CCell* cell = FindCell(r, c)) {
                lstSource[static_cast<std::size_t>(p)] = *cell;
                lstValue[static_cast<std::size_t>(p)] = ValueOf(*cell);
                if (cell->bFormula) lstFormula[static_cast<std::size_t>(p)] = GetFormula(r, c);
            }
        }
        const CFillSeries series = FitSeries(lstValue, lstFormula, eType);
        const bool bNumbers = series.bNumbers, bTexts = series.bTexts;
        std::vector<std::pair<int, int>> lstLastCopy(static_cast<std::size_t>(iSourceLength), {0, 0});
        for (int k = 0; k < iFillLength; ++k) {
            const int p = iSourceLength + k;
            const std::size_t from = static_cast<std::size_t>(p % iSourceLength);
            int r, c;
            cellAt(p, r, c);
            const CCellValue value = series.ValueAt(p, lstValue[from], from);
            const std::uint32_t iStyle = lstSource[from].iStyle;
            if (value.IsEmpty() && iStyle == 0 && lstFormula[from].empty()) {
                EraseCell(r, c);
                continue;
            }
            if (!bNumbers && !bTexts && !lstFormula[from].empty()) {
                // Copied as the spreadsheet copies a formula: its relative references move
                // with it, and a member of a shared group gets the group's text; its value is
                // unknown until a spreadsheet computes it. Later repeats copy the previous
                // repeat, already a formula of its own, so the group is looked up only once.
                auto& [rFrom, cFrom] = lstLastCopy[from];
                if (rFrom == 0) cellAt(static_cast<int>(from), rFrom, cFrom);
                CopyTo(CRangeRef::Cell(rFrom, cFrom), *this, r, c);
                TouchCell(r, c).eKind = ECellKind::Empty;
                rFrom = r;
                cFrom = c;
            } else {
                PutValue(TouchCell(r, c), value);
            }
            TouchCell(r, c).iStyle = iStyle;
            DropKeptAttributes(r, c);
        }
    }
    return CExcelResult::Success();
}
