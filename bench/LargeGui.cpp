/*
 * Generates the windows of a large GUI and writes them out as a main configuration file.
 * GenerateGuiWindows first fixes how many controls each window gets, then has a fresh
 * CWindowBuilder fill each one from the phrase catalog; WriteMainFile turns the result into text
 * and draws the positions only then. Both take numbers from the caller's generator, so the outcome
 * depends on its state and on the order of the calls. Chinese captions become GBK only while they
 * are written.
 */
#include "LargeGui.h"

#include <cctype>
#include <set>

#include "platform/CodePage.h"

namespace {

constexpr int kMaxControls = 400;  // a window's limit on the device
const char* const kHintTypes[] = {"hint", "hint_i", "hint_e", "hint_q"};

// Builds one window's controls, keeping their names unique within it.
class CWindowBuilder {
  public:
    // Catalog and generator are held by reference: numbers drawn here advance the sequence for the
    // windows that follow.
    CWindowBuilder(const CPhraseCatalog& catalog, std::string szWindow, std::mt19937& random)
        : m_catalog(catalog), m_szWindow(std::move(szWindow)), m_random(random) {}

    // The window's own entry is the first control and counts towards iCount. The list is moved out
    // at the end, so a builder serves one window.
    std::vector<CGuiControl> Build(const CPhrase& title, int iCount) {
        AddNamed(m_szWindow + "_wnd", "window", title);
        while (static_cast<int>(m_lstControls.size()) < iCount) {
            // Of the 100 outcomes, 25 give a choice, 30 a label with its value, 25 a button and 20
            // a hint.
            const unsigned iDice = m_random() % 100;
            if (iDice < 25)
                AddChoice();
            else if (iDice < 55)
                AddLabelAndValue();
            else if (iDice < 80)
                Add("btn", "button", Caption(EPhraseRole::Button));
            else
                Add("hint", kHintTypes[m_random() % std::size(kHintTypes)], Caption(EPhraseRole::Hint));
        }
        // A choice adds 4 to 6 controls in one go, so the list can overshoot by up to five. The
        // cut makes the count exact and may shorten the last group.
        m_lstControls.resize(iCount);
        return std::move(m_lstControls);
    }

  private:
    // Two captions in a hundred come in another letter case, as GUIs grown by many hands have.
    CPhrase Caption(EPhraseRole eRole) {
        CPhrase phrase = m_catalog.Pick(eRole, m_random);
        if (m_random() % 100 < 2) phrase = CPhraseCatalog::CaseVariant(phrase, m_random);
        return phrase;
    }

    // Forms the name from window, kind and caption: window "login", kind "btn" and caption "OK"
    // give "login_btn_ok". A caption without letters or digits leaves out the last part. The
    // result is the name actually given, which can carry a number.
    std::string Add(const std::string& szKind, const std::string& szType, const CPhrase& caption) {
        const std::string szSlug = Slug(caption.szEnglish);
        return AddNamed(m_szWindow + "_" + szKind + (szSlug.empty() ? "" : "_" + szSlug), szType, caption);
    }

    std::string AddNamed(const std::string& szWanted, const std::string& szType, const CPhrase& caption) {
        std::string szName = szWanted;
        // A failed insert means the name is taken, so the loop tests and reserves a name in one
        // step. The first use stays bare, and later ones get the first free number from 2 up.
        for (int n = 2; !m_setNames.insert(szName).second; ++n) szName = szWanted + "_" + std::to_string(n);
        m_lstControls.push_back({szName, szType, caption});
        return szName;
    }

    void AddChoice() {
        const CPhrase label = Caption(EPhraseRole::Label);
        Add("lbl", "static", label);
        // Items build on the combo's final name, so they stay tied to it even when it was
        // numbered. If "x_cb_mode" has items _1 to _3, a second "x_cb_mode" finds _2 and _3 taken,
        // becomes "x_cb_mode_4" and names its first item "x_cb_mode_4_1".
        const std::string szCombo = Add("cb", "combox", label);
        for (int n = 1, iItems = 2 + static_cast<int>(m_random() % 3); n <= iItems; ++n)
            AddNamed(szCombo + "_" + std::to_string(n), "item", Caption(EPhraseRole::Item));
    }

    void AddLabelAndValue() {
        Add("lbl", "static", Caption(EPhraseRole::Label));
        Add("val", "static", Caption(EPhraseRole::Value));
    }

    // The caption's letters and digits as a name part: "Start Time:" -> "start_time".
    static std::string Slug(const std::string& szEnglish) {
        // A run of other characters becomes one underscore, and none is put at the start.
        std::string slug;
        for (char c : szEnglish) {
            // The cast is needed because isalnum does not accept negative values, which bytes
            // above 127 have where char is signed.
            if (std::isalnum(static_cast<unsigned char>(c)))
                slug += static_cast<char>(std::tolower(c));
            else if (!slug.empty() && slug.back() != '_')
                slug += '_';
            // The trim below can shorten the 16 characters further: "Record Settings Main" stops
            // at "record_settings_" and gives "record_settings".
            if (slug.size() >= 16) break;
        }
        while (!slug.empty() && slug.back() == '_') slug.pop_back();
        return slug;
    }

    const CPhraseCatalog& m_catalog;
    std::string m_szWindow;
    std::mt19937& m_random;
    std::vector<CGuiControl> m_lstControls;
    std::set<std::string> m_setNames;
};

// Windows before the last four are spread over V1.0 to V1.3 by integer division. Of 40 windows,
// index 25 gets 100 / 40 = 2, so V1.2, and 36 to 39 get V2.0. With four windows or fewer, all are
// V2.0.
std::string VersionOf(int iWindow, int iWindows) {
    if (iWindow >= iWindows - 4) return "V2.0";  // the newest windows
    return "V1." + std::to_string(iWindow * 4 / iWindows);
}

void AppendLine(std::string& out, const std::string& szLine) {
    out += szLine;
    out += "\r\n";
}

void WriteHeaderArea(std::string& out, int iWindows) {
    for (const char* szLine :
         {"# GUI configuration of the DVR, VGA output (1024x768): benchmark input", "[systemfont]",
          "font_name=SimSun", "font_file=/home/app/font/simsun.ttc", "font_size=16", "", "[screeninfo]",
          "width=1024", "height=768", "output=VGA", "", "[menuinfo]"})
        AppendLine(out, szLine);
    AppendLine(out, "win_number=" + std::to_string(iWindows));
    for (const char* szLine : {"", "[cursorinfo]", "cursornumber=1", "cursor0=arrow.png", "", "[bitmapinfo]"})
        AppendLine(out, szLine);
    for (int n = 0; n < 20; ++n)
        AppendLine(out, "sys_bmp" + std::to_string(n) + "=sys" + std::to_string(n) + ".png");
    AppendLine(out, "");
}

void WriteControl(std::string& out, const CGuiControl& control, std::mt19937& random) {
    const std::string& name = control.szName;
    AppendLine(out, name + "=" + control.szType);
    AppendLine(out, name + "_cap0=" + control.caption.szEnglish);
    AppendLine(out, name + "_cap1=" + Utf8ToGbk(control.caption.szChinese));
    if (control.szType.starts_with("hint")) {
        AppendLine(out, "");
        return;
    }
    // Hints have returned by now and draw nothing; an item draws both numbers but writes only the
    // width derived from x.
    const int x = static_cast<int>(random() % 900), y = static_cast<int>(random() % 700);
    if (control.szType != "item") {
        AppendLine(out, name + "_x=" + std::to_string(x));
        AppendLine(out, name + "_y=" + std::to_string(y));
    }
    AppendLine(out, name + "_w=" + std::to_string(40 + x % 200));
    if (control.szType != "item") AppendLine(out, name + "_h=" + std::to_string(20 + y % 40));
    AppendLine(out, "");
}

// Window sizes from half to one and a half times the average, adjusted to the total.
std::vector<int> ControlCounts(int iWindows, int iControls, std::mt19937& random) {
    // iWindows must not be zero.
    const int iAverage = iControls / iWindows;
    std::vector<int> lstCounts;
    int iTotal = 0;
    for (int w = 0; w < iWindows; ++w) {
        // An average of 100 gives 50 to 150 controls.
        lstCounts.push_back(iAverage / 2 + static_cast<int>(random() % static_cast<unsigned>(iAverage + 1)));
        iTotal += lstCounts.back();
    }
    // Goes round the windows, changing one count by one at a time until the sum is exact. A step
    // that would leave a window below 2 or above kMaxControls is passed over, so the loop ends
    // only for a total that can be reached within these bounds.
    for (int w = 0; iTotal != iControls; w = (w + 1) % iWindows) {
        const int iStep = iTotal < iControls ? 1 : -1;
        if (lstCounts[w] + iStep < 2 || lstCounts[w] + iStep > kMaxControls) continue;
        lstCounts[w] += iStep;
        iTotal += iStep;
    }
    return lstCounts;
}

}  // namespace

std::vector<CGuiWindow> GenerateGuiWindows(const CPhraseCatalog& catalog, const std::string& szPrefix,
                                           int iWindows, int iControls, std::mt19937& random) {
    std::vector<CGuiWindow> lstWindows;
    const std::vector<int> lstCounts = ControlCounts(iWindows, iControls, random);
    for (int w = 0; w < iWindows; ++w) {
        // Areas first, then their pages: the main windows of every area come before the others.
        const int iArea = w % CPhraseCatalog::AreaCount(), iPage = w / CPhraseCatalog::AreaCount();
        std::string szName = szPrefix + CPhraseCatalog::WindowName(iArea, iPage);
        // Beyond the catalog's own pages, the page number is added to tell the windows apart.
        if (iPage >= CPhraseCatalog::PageCount()) szName += "_" + std::to_string(iPage);
        CGuiWindow& window = lstWindows.emplace_back();
        // The brackets belong to the section header only; the builder gets the bare name as the
        // prefix for its controls.
        window.szName = "[" + szName + "]";
        window.szVersion = VersionOf(w, iWindows);
        window.lstControls = CWindowBuilder(catalog, szName, random)
                                 .Build(CPhraseCatalog::WindowTitle(iArea, iPage), lstCounts[w]);
    }
    return lstWindows;
}

std::string WriteMainFile(const std::vector<CGuiWindow>& lstWindows, std::mt19937& random) {
    std::string out;
    WriteHeaderArea(out, static_cast<int>(lstWindows.size()));
    for (const CGuiWindow& window : lstWindows) {
        AppendLine(out, window.szName);
        AppendLine(out, "");
        // Taken from the list itself, so it agrees with the entries written below.
        AppendLine(out, "controlnumber=" + std::to_string(window.lstControls.size()));
        AppendLine(out, "caption_lang=2");
        AppendLine(out, "");
        for (const CGuiControl& control : window.lstControls) WriteControl(out, control, random);
        // Strips the brackets: "[preview]" has 9 characters, and the 7 from index 1 on give
        // "preview".
        const std::string szBase = window.szName.substr(1, window.szName.size() - 2);
        // This count has to match the two picture lines that follow.
        AppendLine(out, "bmpnumber=2");
        AppendLine(out, szBase + "_bg_bmp=/home/app/menu/dlg_bg.png");
        AppendLine(out, szBase + "_title_bmp=/home/app/menu/" + szBase + "_title.png");
        AppendLine(out, "");
    }
    return out;
}
