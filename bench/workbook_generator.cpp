/*
 * Generates a translation workbook with a key column, one column per language and a version
 * column, and saves it as a file. The language table drives the layout: a language's position in
 * it decides its column, and its word list supplies the cell texts. All random choices come from
 * one seeded generator, so the same seed and row count give the same cells. BenchWorkbook wraps
 * this for the benchmarks, making one 50,000-row file per process and handing out its path.
 */
#include "workbook_generator.h"

#include "excel/Workbook.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// The header goes into row 1 as it stands; the texts below it are put together from the words. The
// list must not be empty, because the generator takes a remainder by its size.
struct CLanguage {
    const char* szHeader;
    std::vector<const char*> lstWords;  // words in the language's own script
};

// Order matters: entry i becomes column i + 2, and the first two entries, Chinese and English, are
// the ones that never get a missing cell. A new language therefore belongs after them.
const std::vector<CLanguage>& Languages() {
    static const std::vector<CLanguage> kLanguages = {
        {"简体中文（简体中文）GB2312-0",
         {"确定", "取消", "设置", "网络", "录像", "通道", "图像", "时间", "用户", "保存"}},
        {"English（英文）ISO8859-1",
         {"OK", "Cancel", "Settings", "Network", "Record", "Channel", "Image", "Time", "User", "Save"}},
        {"Русский（俄语）ISO8859-5",
         {"ОК", "Отмена", "Настройки", "Сеть", "Запись", "Канал", "Изображение", "Время"}},
        {"Deutsch（德语）ISO8859-1",
         {"OK", "Abbrechen", "Einstellungen", "Netzwerk", "Aufnahme", "Kanal", "Bild", "Zeit"}},
        {"Français（法语）ISO8859-1",
         {"OK", "Annuler", "Paramètres", "Réseau", "Enregistrement", "Canal", "Image", "Heure"}},
        {"Español（西班牙）ISO8859-1",
         {"Aceptar", "Cancelar", "Configuración", "Red", "Grabación", "Canal", "Imagen"}},
        {"Português（葡萄牙）ISO8859-1",
         {"OK", "Cancelar", "Configurações", "Rede", "Gravação", "Canal", "Imagem"}},
        {"Italiano（意大利）ISO8859-9",
         {"OK", "Annulla", "Impostazioni", "Rete", "Registrazione", "Canale", "Immagine"}},
        {"Polski（波兰）ISO8859-2",
         {"OK", "Anuluj", "Ustawienia", "Sieć", "Nagrywanie", "Kanał", "Obraz", "Czas"}},
        {"Čeština（捷克）ISO8859-2", {"OK", "Zrušit", "Nastavení", "Síť", "Záznam", "Kanál", "Obraz", "Čas"}},
        {"Magyar（匈牙利）ISO8859-2",
         {"OK", "Mégse", "Beállítások", "Hálózat", "Felvétel", "Csatorna", "Kép", "Idő"}},
        {"Ελληνικά（希腊）ISO8859-7",
         {"OK", "Άκυρο", "Ρυθμίσεις", "Δίκτυο", "Εγγραφή", "Κανάλι", "Εικόνα", "Ώρα"}},
        {"Türkçe（土耳其语）ISO8859-9",
         {"Tamam", "İptal", "Ayarlar", "Ağ", "Kayıt", "Kanal", "Görüntü", "Zaman"}},
        {"العربية（阿拉伯语）ISO8859-6",
         {"موافق", "إلغاء", "الإعدادات", "الشبكة", "تسجيل", "قناة", "صورة", "الوقت"}},
        {"עברית（希伯来语）ISO8859-8", {"אישור", "ביטול", "הגדרות", "רשת", "הקלטה", "ערוץ", "תמונה", "זמן"}},
        {"ไทย（泰文）ISO8859-11", {"ตกลง", "ยกเลิก", "การตั้งค่า", "เครือข่าย", "บันทึก", "ช่อง", "ภาพ", "เวลา"}},
        {"日本語（日语）SHIFT-JIS",
         {"OK", "キャンセル", "設定", "ネットワーク", "録画", "チャンネル", "画像", "時間"}},
    };
    return kLanguages;
}

}  // namespace

// iDataRows counts section rows as well as control rows: 50,000 gives 2,000 sections and 48,000
// controls. With 0 only the header is written. The generator's raw output is reduced with %
// instead of a standard distribution, whose results may differ between library implementations.
CExcelResult GenerateTranslationWorkbook(const std::string& szPath, int iDataRows, unsigned iSeed) {
    std::mt19937 random(iSeed);
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    const auto& languages = Languages();
    // Columns count from 1 and the key takes the first, so 17 languages fill 2 to 18 and the
    // version goes to 19.
    const int iVersionCol = static_cast<int>(languages.size()) + 2;
    sheet.SetValue(1, 1, CCellValue::Text("key"));
    for (std::size_t i = 0; i < languages.size(); ++i)
        sheet.SetValue(1, static_cast<int>(i) + 2, CCellValue::Text(languages[i].szHeader));
    sheet.SetValue(1, iVersionCol, CCellValue::Text("版本"));

    CStyleChange section;
    section.iFillColour = 0x99CCFF;  // light blue (0xRRGGBB)
    CStyleChange missing;
    missing.iFillColour = 0xFFFF00;
    int iSection = 0, iControl = 0;
    for (int r = 2; r <= iDataRows + 1; ++r) {
        // True for rows 2, 27, 52 and so on: one section row, then 24 controls.
        if ((r - 2) % 25 == 0) {
            // A window's section row: its bracketed name in every column but the last.
            std::string name = "[WINDOW_" + std::to_string(++iSection) + "]";
            for (int c = 1; c < iVersionCol; ++c) sheet.SetValue(r, c, CCellValue::Text(name));
            sheet.ApplyStyle({r, 1, r, iVersionCol - 1}, section);
            continue;
        }
        sheet.SetValue(r, 1, CCellValue::Text("IDC_CTRL_" + std::to_string(++iControl)));
        for (std::size_t i = 0; i < languages.size(); ++i) {
            const int c = static_cast<int>(i) + 2;
            // About 3 % of the cells from the third language on. The test of i comes first, so
            // Chinese and English draw no number here; swapping the two would shift every later
            // random choice.
            if (i >= 2 && random() % 100 < 3) {
                sheet.SetValue(r, c, CCellValue::Error("#N/A"));
                sheet.ApplyStyle(CRangeRef::Cell(r, c), missing);
                continue;
            }
            const auto& words = languages[i].lstWords;
            std::string text = words[random() % words.size()];
            // The count is drawn once, 0 to 3, so a text has one to four words, repeats allowed.
            for (unsigned n = random() % 4; n > 0; --n) {
                text += ' ';
                text += words[random() % words.size()];
            }
            // One text in ten ends in a format specifier, as real captions do.
            if (random() % 10 == 0) text += " %d";
            sheet.SetValue(r, c, CCellValue::Text(text));
        }
        // Versions cycle through V1.0 to V1.6: control 6 gets V1.6 and control 7 gets V1.0.
        sheet.SetValue(r, iVersionCol, CCellValue::Text("V1." + std::to_string(iControl % 7)));
    }
    sheet.SetColumnWidth(1, iVersionCol, 20);
    return book.SaveAs(szPath);
}

// The file is written anew on the first call in each process, so a leftover from an earlier run is
// not reused. Failure aborts, as the benchmarks have nothing to measure without it.
const std::string& BenchWorkbook() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "tq_bench_translation.xlsx").string();
        if (!GenerateTranslationWorkbook(p, 50000)) std::abort();
        return p;
    }();
    return path;
}
