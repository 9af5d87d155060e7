/*
 * Builds a main configuration file and its language file in memory from a seeded random sequence.
 * GenerateConfigPair runs a CGenerator once: the header area first, then whole windows until the
 * main text reaches the target size. Language lines carry no control names, so a value belongs to
 * a control only by its position below the window header, and each control must add exactly one
 * language line. The same size and seed give the same pair, since the choices are drawn from
 * m_random in a fixed order.
 */
#include "CfgGenerator.h"

#include <random>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

namespace {

// "static" and "button" are listed twice, so each is drawn in about 2 of 10 cases.
constexpr std::string_view kTypes[] = {"static", "button", "combox", "item",   "listview",
                                       "hint",   "static", "button", "hint_i", "window"};
// The three caption tables share one index, so they need the same length and matching entries at
// each position.
constexpr const char* kEnglish[] = {"OK",       "Cancel",           "Channel %d", "Record Settings",
                                    "Network",  "Disk %d: %s free", "Apply",      "Default",
                                    "Playback", "Alarm Input"};
constexpr const char* kChinese[] = {"确定",           "取消", "通道%d", "录像设置", "网络",
                                    "磁盘%d：剩余%s", "应用", "默认",   "回放",     "报警输入"};
constexpr const char* kRussian[] = {
    "OK",        "Отмена",       "Канал %d",        "Запись",      "Сеть", "Диск %d: свободно %s",
    "Применить", "По умолчанию", "Воспроизведение", "Вход тревоги"};

// Writes the main file and its language file side by side, so that they always match.
class CGenerator {
  public:
    // Captions are converted once here; the two lists then hold GBK and ISO-8859-5 bytes that are
    // appended unchanged.
    CGenerator(std::size_t nTargetBytes, unsigned iSeed) : m_nTarget(nTargetBytes), m_random(iSeed) {
        for (const char* text : kChinese) m_chinese.push_back(Utf8ToGbk(text));
        for (const char* text : kRussian) m_russian.push_back(Utf8ToCodePage(28595, text).szBytes);
    }

    CConfigPair Run() {
        m_pair.szMain.reserve(m_nTarget + 4096);
        WriteHeaderArea();
        // The size is tested only between windows, so the last window is complete and the text can
        // run past the target. The test for w == 0 forces one window even when the header area
        // already fills the target.
        for (int w = 0; m_pair.szMain.size() < m_nTarget || w == 0; ++w) WriteWindow(w);
        // Moving the pair out empties the generator, so Run serves for one call.
        return std::move(m_pair);
    }

  private:
    void Main(std::string_view text) {
        m_pair.szMain += text;
        m_pair.szMain += "\r\n";
    }
    void Language(std::string_view text) {
        m_pair.szLanguage += text;
        m_pair.szLanguage += "\r\n";
    }

    void WriteHeaderArea() {
        Main("[systemfont]");
        Main("fontname=/home/app/font/simsun.ttf");
        Main("fontsize=16");
        Main("[menuinfo]");
        Main("win_number=0");
        Main("[bitmapinfo]");
        for (int i = 0; i < 20; ++i) Main("/home/app/sysres/bmp/sys" + std::to_string(i) + ".bmp");
        Main("[cursorinfo]");
        Main("cursornumber=1");
        Main("cursor0=arrow.png");
        Main("");
        Language("language=ru");
    }

    void WriteWindow(int w) {
        // Gives 5 to 64 controls and, below, 0 to 3 pictures. Both are drawn up front because the
        // file states the counts ahead of the entries.
        const int iControls = 5 + static_cast<int>(m_random() % 60);
        const int iPictures = static_cast<int>(m_random() % 4);
        const std::string header = w == 0 ? std::string("[preview]") : "[win_" + std::to_string(w) + "]";
        Main(header);
        Language(header);
        Main("controlnumber=" + std::to_string(iControls));
        Main("bmpnumber=" + std::to_string(iPictures));
        for (int p = 0; p < iPictures; ++p)
            Main("bg" + std::to_string(p) + "_bmp=/home/app/menu/w" + std::to_string(w) + "_" +
                 std::to_string(p) + ".png");
        Main("# window " + std::to_string(w));
        for (int c = 0; c < iControls; ++c) WriteControl(c);
        Main("");
    }

    void WriteControl(int c) {
        const std::string_view type = kTypes[m_random() % std::size(kTypes)];
        const std::size_t iText = m_random() % std::size(kEnglish);
        // Drawn before the exit for hints, so each control takes four numbers from the sequence
        // whatever its type.
        const int x = static_cast<int>(m_random() % 900), y = static_cast<int>(m_random() % 700);
        // Written ahead of the early return below, so that hints get their language value too.
        Language(m_russian[iText]);
        const std::string name = "ctl" + std::to_string(c);
        Main(name + "=" + std::string(type));
        Main(name + "_cap0=" + kEnglish[iText]);
        Main(name + "_cap1=" + m_chinese[iText]);
        if (type.starts_with("hint")) return;
        if (type != "item") {
            Main(name + "_x=" + std::to_string(x));
            Main(name + "_y=" + std::to_string(y));
        }
        // Sizes derive from the position: x = 850 gives a width of 40 + 50 = 90, and y = 650 a
        // height of 20 + 10 = 30.
        Main(name + "_w=" + std::to_string(40 + x % 200));
        if (type != "item") Main(name + "_h=" + std::to_string(20 + y % 40));
    }

    std::size_t m_nTarget;
    std::mt19937 m_random;
    CConfigPair m_pair;
    std::vector<std::string> m_chinese;
    std::vector<std::string> m_russian;
};

}  // namespace

CConfigPair GenerateConfigPair(std::size_t nTargetBytes, unsigned iSeed) {
    return CGenerator(nTargetBytes, iSeed).Run();
}
