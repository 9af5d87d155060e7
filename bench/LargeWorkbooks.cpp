/*
 * Turns GUI windows into translation rows, derives a newer set of rows from an older one, and
 * writes rows to a worksheet. RowsOfWindows gives complete rows, LeaveGaps then makes holes in
 * them in place, and NewerRows builds a separate list, so the older rows stay as they were.
 * Throughout, an empty version marks a window's row, and cell n of a row belongs to language n of
 * BenchLanguages(). The random choices come from the caller's generator, so adding or dropping a
 * draw changes the ones after it.
 */
#include "LargeWorkbooks.h"

#include <algorithm>

#include "PseudoTranslation.h"
#include "excel/Workbook.h"

namespace {

// Must differ from the variants 0 and 1 that ControlRow uses, or a reworded cell could get the
// text it already had.
constexpr unsigned kRewordedVariant = 2;  // the newer workbook's wording of a translation

int LanguageCount() {
    return static_cast<int>(BenchLanguages().size());
}

bool IsGap(const CCellValue& value) {
    return value.IsEmpty() || value.eKind == ECellKind::Error;
}

// The version must not be empty, or the row would count as a window's row. The appended cells land
// at index n only while kFirstTranslatedLanguage equals the two cells set at the start.
CSheetRow ControlRow(const std::string& szKey, const CPhrase& caption, const std::string& szVersion,
                     std::mt19937& random) {
    CSheetRow row{
        szKey, {CCellValue::Text(caption.szChinese), CCellValue::Text(caption.szEnglish)}, szVersion};
    for (int n = kFirstTranslatedLanguage; n < LanguageCount(); ++n) {
        const unsigned iVariant = random() % 100 == 0 ? 1 : 0;
        row.lstTexts.push_back(CCellValue::Text(PseudoTranslate(caption.szEnglish, n, iVariant)));
    }
    return row;
}

CSheetRow SectionRow(const std::string& szName) {
    CSheetRow row{szName, {CCellValue::Text(szName), CCellValue::Text(szName)}, ""};
    // Fills up to one cell per language, because the code that writes a row indexes all of them.
    row.lstTexts.resize(LanguageCount());
    return row;
}

// A window's rows: its section row and the control rows up to the next section row.
std::vector<CSheetRows> SplitIntoWindows(const CSheetRows& rows) {
    std::vector<CSheetRows> lstWindows;
    for (const CSheetRow& row : rows) {
        // The second condition gives rows that come before any window's row a group of their own,
        // so back() has something to refer to.
        if (row.IsSection() || lstWindows.empty()) lstWindows.emplace_back();
        lstWindows.back().push_back(row);
    }
    return lstWindows;
}

void Reorder(CSheetRows& rows, std::mt19937& random) {
    std::vector<CSheetRows> lstWindows = SplitIntoWindows(rows);
    // The first window stays first: a workbook starts with "[preview]".
    for (int n = 0; n < 10 && lstWindows.size() > 2; ++n)
        std::swap(lstWindows[1 + random() % (lstWindows.size() - 1)],
                  lstWindows[1 + random() % (lstWindows.size() - 1)]);
    rows.clear();
    for (CSheetRows& window : lstWindows) {
        // Starts at 1 to keep the window's row on top of its controls. A row swapped down to n + 1
        // can be moved again in the next step.
        for (std::size_t n = 1; n + 1 < window.size(); ++n)
            if (random() % 100 == 0) std::swap(window[n], window[n + 1]);
        rows.insert(rows.end(), window.begin(), window.end());
    }
}

}  // namespace

CSheetRows RowsOfWindows(const std::vector<CGuiWindow>& lstWindows, std::mt19937& random) {
    CSheetRows rows;
    for (const CGuiWindow& window : lstWindows) {
        rows.push_back(SectionRow(window.szName));
        for (const CGuiControl& control : window.lstControls)
            rows.push_back(ControlRow(control.szName, control.caption, window.szVersion, random));
    }
    return rows;
}

void LeaveGaps(CSheetRows& rows, int iEmptyPerMille, int iNotMatchedPerMille, std::mt19937& random) {
    for (CSheetRow& row : rows) {
        if (row.IsSection()) continue;
        for (int n = kFirstTranslatedLanguage; n < LanguageCount(); ++n) {
            // One draw decides both cases, so the rates add up: with 50 and 20, 0 to 49 empties
            // the cell, 50 to 69 sets #N/A and 70 to 999 leaves it. The sum must not exceed 1000.
            const int iDice = static_cast<int>(random() % 1000);
            if (iDice < iEmptyPerMille)
                row.lstTexts[n] = CCellValue::Empty();
            else if (iDice < iEmptyPerMille + iNotMatchedPerMille)
                row.lstTexts[n] = CCellValue::Error("#N/A");
        }
    }
}

CSheetRows NewerRows(const CSheetRows& older, const CPhraseCatalog& catalog, std::mt19937& random) {
    CSheetRows rows;
    std::string szWindow;
    int iAdded = 0;
    for (const CSheetRow& oldRow : older) {
        if (oldRow.IsSection()) {
            // Drops the brackets for the keys of added rows: "[preview]" has 9 characters, so
            // substr(1, 7) gives "preview". The key must have at least 2 characters.
            szWindow = oldRow.szKey.substr(1, oldRow.szKey.size() - 2);
            rows.push_back(oldRow);
            continue;
        }
        // One draw for two exclusive fates: below 30 the row is removed, 30 to 79 it is reworded.
        const unsigned iDice = random() % 1000;
        if (iDice < 30) continue;
        // This reference holds only until the next push_back, which may move the rows; the new
        // control row is therefore added after its last use.
        CSheetRow& row = rows.emplace_back(oldRow);
        const std::string szEnglish = row.lstTexts[1].szText;
        for (int n = kFirstTranslatedLanguage; n < LanguageCount(); ++n)
            if (IsGap(row.lstTexts[n]) && random() % 2 == 0)
                row.lstTexts[n] = CCellValue::Text(PseudoTranslate(szEnglish, n, 0));
        if (iDice < 80)
            for (int n = 1 + static_cast<int>(random() % 2); n > 0; --n) {
                const int iLanguage =
                    kFirstTranslatedLanguage +
                    static_cast<int>(random() % (LanguageCount() - kFirstTranslatedLanguage));
                row.lstTexts[iLanguage] =
                    CCellValue::Text(PseudoTranslate(szEnglish, iLanguage, kRewordedVariant));
            }
        if (random() % 1000 < 30) {
            const CPhrase caption =
                catalog.Pick(random() % 2 ? EPhraseRole::Label : EPhraseRole::Hint, random);
            // The counter runs on across windows, so added keys do not repeat:
            // "network_adv_new_1", then perhaps "alarm_new_2".
            rows.push_back(
                ControlRow(szWindow + "_new_" + std::to_string(++iAdded), caption, "V2.1", random));
        }
    }
    // Comes last, since the loop needs each window's controls to follow its row to name the added
    // ones.
    Reorder(rows, random);
    return rows;
}

void FillTranslationSheet(CWorkbook& book, const CSheetRows& rows) {
    // The workbook must already have worksheet 1. Language n goes to column n + 2, after the key,
    // and the version follows the last language.
    CWorksheet& sheet = *book.GetWorksheet(1);
    const int iVersionCol = LanguageCount() + 2;
    sheet.SetValue(1, 1, CCellValue::Text("key"));
    for (int n = 0; n < LanguageCount(); ++n)
        sheet.SetValue(1, n + 2, CCellValue::Text(BenchLanguages()[n].szHeader));
    sheet.SetValue(1, iVersionCol, CCellValue::Text("版本"));
    CStyleChange header;
    header.bBold = true;
    sheet.ApplyStyle({1, 1, 1, iVersionCol}, header);

    CStyleChange section;
    section.iFillColour = 0x99CCFF;
    CStyleChange notMatched;
    notMatched.iFillColour = 0xFFFF00;
    int r = 1;
    for (const CSheetRow& row : rows) {
        ++r;
        sheet.SetValue(r, 1, CCellValue::Text(row.szKey));
        for (int n = 0; n < LanguageCount(); ++n) {
            const CCellValue& value = row.lstTexts[n];
            // Gaps are not written at all, so the sheet has no cell value there rather than an
            // empty text.
            if (value.IsEmpty() || (value.eKind == ECellKind::Text && value.szText.empty())) continue;
            sheet.SetValue(r, n + 2, value);
            if (value.eKind == ECellKind::Error) sheet.ApplyStyle(CRangeRef::Cell(r, n + 2), notMatched);
        }
        if (row.IsSection())
            sheet.ApplyStyle({r, 1, r, iVersionCol}, section);
        else
            sheet.SetValue(r, iVersionCol, CCellValue::Text(row.szVersion));
    }
    sheet.SetColumnWidth(1, 1, 28);
    sheet.SetColumnWidth(2, iVersionCol - 1, 30);
}
