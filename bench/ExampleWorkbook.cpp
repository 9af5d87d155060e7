#include "ExampleWorkbook.h"

#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "cfg/CfgFile.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "workbook/LanguageTables.h"

namespace {

// A language column filled from a language file: its header is the file's first line (the
// language's own name), the Chinese language name and the encoding name.
struct CFileLanguage {
    const char* szFileName;
    const char* szChineseName;  // UTF-8
    const char* szEncodingName;
};

const CFileLanguage kFileLanguages[] = {
    {"gui_value1.cfg", "俄语", "ISO8859-5"},
    {"gui_value2.cfg", "希伯来语", "ISO8859-8"},
};

// German is being added: only the first three windows are translated so far.
const char* const kGermanHeader = "Deutsch（德语）ISO8859-1";
const std::map<std::string, const char*> kGerman = {
    {"preview_wnd", "Live-Ansicht"},
    {"preview_chn_title", "Kanal %d"},
    {"preview_time", "Zeit"},
    {"preview_layout", "Bildschirmaufteilung"},
    {"preview_layout_1", "1 Bild"},
    {"preview_layout_4", "4 Bilder"},
    {"preview_layout_9", "9 Bilder"},
    {"preview_btn_menu", "Menü"},
    {"preview_rec_state", "REC"},
    {"preview_hint_novideo", "Kein Videosignal"},
    {"preview_hint_lock", "Bildschirm gesperrt. Zum Anmelden Enter drücken."},
    {"login_wnd", "Anmeldung"},
    {"login_user_lbl", "Benutzername"},
    {"login_user", "Benutzer"},
    {"login_user_admin", "Administrator"},
    {"login_user_guest", "Gast"},
    {"login_pwd_lbl", "Passwort"},
    {"login_btn_keyboard", "Tastatur"},
    {"login_btn_ok", "OK"},
    {"login_btn_cancel", "Abbrechen"},
    {"login_hint_wrongpwd", "Falsches Passwort. Noch %d Versuche."},
    {"main_wnd", "Hauptmenü"},
    {"main_btn_record", "Aufnahme"},
    {"main_btn_playback", "Wiedergabe"},
    {"main_btn_network", "Netzwerk"},
    {"main_btn_alarm", "Alarm"},
    {"main_btn_users", "Benutzer"},
    {"main_btn_hdd", "Festplatten"},
    {"main_btn_info", "Systeminfo"},
    {"main_btn_ptz", "PTZ"},
    {"main_btn_wizard", "Einrichtungsassistent"},
    {"main_btn_logout", "Abmelden"},
    {"main_status_ver", "Version %s"},
    {"main_hint_shutdown", "Gerät herunterfahren?"},
};

// Cells an older generate left as #N/A (nothing matched), and translations nobody has made yet,
// besides the gaps the language files themselves have. By Chinese language name and control.
const std::vector<std::pair<const char*, const char*>> kNotMatched = {
    {"俄语", "net_hint_conflict"},     {"俄语", "ptz_preset"},           {"希伯来语", "pb_hint_found"},
    {"希伯来语", "users_hint_exists"}, {"希伯来语", "ptz_hint_noproto"}, {"德语", "login_hint_locked"},
};
const std::vector<std::pair<const char*, const char*>> kNotTranslated = {
    {"俄语", "msg_item_noshow"},
    {"希伯来语", "info_build"},
};

bool IsListed(const std::vector<std::pair<const char*, const char*>>& lst, const std::string& szLanguage,
              const std::string& szControl) {
    for (const auto& [szListedLanguage, szListedControl] : lst)
        if (szLanguage == szListedLanguage && szControl == szListedControl) return true;
    return false;
}

// One language column: its header and the value of control j of section i ("" when none).
struct CLanguageColumn {
    std::string szHeader;                             // UTF-8
    std::string szChineseName;                        // UTF-8
    std::vector<std::vector<std::string>> lstValues;  // UTF-8, per section and control
};

std::string FirstLine(const std::string& szPath) {
    std::ifstream in(szPath, std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A language file's values pair with the main file's controls by position, window by window,
// as the structure tree pairs them: a missing value is empty, a surplus one is dropped.
bool ReadLanguageColumn(const std::string& szFolder, const CFileLanguage& language, CLanguageColumn& column,
                        std::string& szError) {
    const std::string szPath = szFolder + "/" + language.szFileName;
    CCfgFile file(szPath, kCaptionChinese);
    if (!file.IsLoaded()) {
        szError = "cannot load " + szPath;
        return false;
    }
    const int iCodePage = CodePageOfLanguage(GbkText(language.szChineseName));
    column.szHeader = CodePageToUtf8(iCodePage, FirstLine(szPath)) + "（" + language.szChineseName + "）" +
                      language.szEncodingName;
    column.szChineseName = language.szChineseName;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        CSection section;
        file.CopySection(i, section);
        std::vector<std::string>& lstSection = column.lstValues.emplace_back();
        for (int j = 0; j < section.m_iControlNum; ++j)
            lstSection.push_back(CodePageToUtf8(iCodePage, section.SlotAt(j).m_szValue));
    }
    return true;
}

const std::string& ValueAt(const CLanguageColumn& column, int i, int j) {
    static const std::string kNone;
    if (i >= static_cast<int>(column.lstValues.size())) return kNone;
    const std::vector<std::string>& lstSection = column.lstValues[i];
    return j < static_cast<int>(lstSection.size()) ? lstSection[j] : kNone;
}

// An empty text leaves the cell empty, as a spreadsheet does when nothing is typed.
void PutText(CWorksheet& sheet, int r, int c, const std::string& szUtf8) {
    if (!szUtf8.empty()) sheet.SetValue(r, c, CCellValue::Text(szUtf8));
}

void StyleSheet(CWorksheet& sheet, int iLastCol, const std::vector<int>& lstSectionRows,
                const std::vector<std::pair<int, int>>& lstNotMatched) {
    CStyleChange header;
    header.bBold = true;
    header.iFillColour = 0xD9D9D9;
    sheet.ApplyStyle({1, 1, 1, iLastCol}, header);
    CStyleChange section;
    section.iFillColour = 0x99CCFF;  // light blue, as section rows are marked
    for (int r : lstSectionRows) sheet.ApplyStyle({r, 1, r, iLastCol}, section);
    CStyleChange missing;
    missing.iFillColour = 0xFFFF00;
    for (const auto& [r, c] : lstNotMatched) sheet.ApplyStyle(CRangeRef::Cell(r, c), missing);
    sheet.SetColumnWidth(1, 1, 24);
    sheet.SetColumnWidth(2, iLastCol - 1, 32);
    sheet.SetColumnWidth(iLastCol, iLastCol, 8);
}

}  // namespace

bool FillExampleWorkbook(const std::string& szExamplesFolder, CWorkbook& book, std::string& szError) {
    const std::string szMainPath = szExamplesFolder + "/1024x768.cfg";
    CCfgFile chinese(szMainPath, kCaptionChinese), english(szMainPath, kCaptionEnglish);
    if (!chinese.IsLoaded() || !english.IsLoaded()) {
        szError = "cannot load " + szMainPath;
        return false;
    }
    std::vector<CLanguageColumn> lstOthers;
    for (const CFileLanguage& language : kFileLanguages)
        if (!ReadLanguageColumn(szExamplesFolder, language, lstOthers.emplace_back(), szError)) return false;

    // key, Simplified Chinese, English, the language files' languages, German, version.
    const int iChineseCol = 2, iEnglishCol = 3, iFirstOtherCol = 4;
    const int iGermanCol = iFirstOtherCol + static_cast<int>(lstOthers.size());
    const int iVersionCol = iGermanCol + 1;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetValue(1, 1, CCellValue::Text("key"));
    sheet.SetValue(1, iChineseCol, CCellValue::Text("简体中文（简体中文）GB2312-0"));
    sheet.SetValue(1, iEnglishCol, CCellValue::Text("English（英文）ISO8859-1"));
    for (std::size_t n = 0; n < lstOthers.size(); ++n)
        sheet.SetValue(1, iFirstOtherCol + static_cast<int>(n), CCellValue::Text(lstOthers[n].szHeader));
    sheet.SetValue(1, iGermanCol, CCellValue::Text(kGermanHeader));
    sheet.SetValue(1, iVersionCol, CCellValue::Text("版本"));

    std::vector<int> lstSectionRows;
    std::vector<std::pair<int, int>> lstNotMatched;
    int r = 1;
    for (int i = 0; i < english.GetSectionCount(); ++i) {
        CSection chineseSection, englishSection;
        chinese.CopySection(i, chineseSection);
        english.CopySection(i, englishSection);
        // The wizard came with the second version of the GUI.
        const char* szVersion = englishSection.m_szSectionName == "[wizard]" ? "V1.1" : "V1.0";
        ++r;
        lstSectionRows.push_back(r);
        // A window's row names it in every column but the version, as a generated workbook does:
        // a language file exported from it gets the window's header line.
        for (int c = 1; c < iVersionCol; ++c)
            sheet.SetValue(r, c, CCellValue::Text(englishSection.m_szSectionName));
        for (int j = 0; j < englishSection.m_iControlNum; ++j) {
            const std::string& szName = englishSection.SlotAt(j).m_szCaption;
            ++r;
            sheet.SetValue(r, 1, CCellValue::Text(szName));
            PutText(sheet, r, iChineseCol, GbkToUtf8(chineseSection.SlotAt(j).m_szValue));
            PutText(sheet, r, iEnglishCol, englishSection.SlotAt(j).m_szValue);
            for (std::size_t n = 0; n < lstOthers.size(); ++n) {
                const int c = iFirstOtherCol + static_cast<int>(n);
                if (IsListed(kNotMatched, lstOthers[n].szChineseName, szName)) {
                    sheet.SetValue(r, c, CCellValue::Error("#N/A"));
                    lstNotMatched.emplace_back(r, c);
                } else if (!IsListed(kNotTranslated, lstOthers[n].szChineseName, szName)) {
                    PutText(sheet, r, c, ValueAt(lstOthers[n], i, j));
                }
            }
            if (IsListed(kNotMatched, "德语", szName)) {
                sheet.SetValue(r, iGermanCol, CCellValue::Error("#N/A"));
                lstNotMatched.emplace_back(r, iGermanCol);
            } else if (const auto it = kGerman.find(szName); it != kGerman.end()) {
                PutText(sheet, r, iGermanCol, it->second);
            }
            sheet.SetValue(r, iVersionCol, CCellValue::Text(szVersion));
        }
    }
    StyleSheet(sheet, iVersionCol, lstSectionRows, lstNotMatched);
    return true;
}
