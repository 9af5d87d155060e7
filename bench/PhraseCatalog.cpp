/*
 * Builds lists of English and Chinese caption pairs by combining small word tables, and draws
 * captions from them at uneven rates. The constructor makes every combination once and shuffles
 * most of the lists with its own seed; after that the lists stay unchanged, and Pick copies
 * captions out of them using the caller's generator. Skewed favours the front of a list, so the
 * shuffle decides which captions are common. Window titles and names come straight from the area
 * and page tables and need no catalog object.
 */
#include "PhraseCatalog.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Both texts are put together without further checks, so a placeholder or format specifier in one
// column needs its counterpart in the other.
struct CWord {
    const char* szEnglish;
    const char* szChinese;
};

// These words serve as labels of their own, as the second half of labels and inside hints. An
// entry's English text must not be empty, because InSentence changes its first character.
const CWord kNouns[] = {
    {"Channel", "通道"},
    {"Record", "录像"},
    {"Alarm", "报警"},
    {"Motion", "移动侦测"},
    {"Network", "网络"},
    {"Disk", "硬盘"},
    {"User", "用户"},
    {"Password", "密码"},
    {"Schedule", "计划"},
    {"Time", "时间"},
    {"Date", "日期"},
    {"Port", "端口"},
    {"Address", "地址"},
    {"Camera", "摄像机"},
    {"Image", "图像"},
    {"Video", "视频"},
    {"Audio", "音频"},
    {"Email", "邮件"},
    {"Server", "服务器"},
    {"Mode", "模式"},
    {"Type", "类型"},
    {"Level", "级别"},
    {"Interval", "间隔"},
    {"Quality", "画质"},
    {"Resolution", "分辨率"},
    {"Frame Rate", "帧率"},
    {"Bitrate", "码率"},
    {"Brightness", "亮度"},
    {"Contrast", "对比度"},
    {"Saturation", "饱和度"},
    {"Hue", "色调"},
    {"Sensitivity", "灵敏度"},
    {"Area", "区域"},
    {"Preset", "预置点"},
    {"Cruise", "巡航"},
    {"Speed", "速度"},
    {"Protocol", "协议"},
    {"Baud Rate", "波特率"},
    {"Gateway", "网关"},
    {"Subnet Mask", "子网掩码"},
    {"DNS Server", "DNS服务器"},
    {"Device Name", "设备名称"},
    {"Language", "语言"},
    {"Time Zone", "时区"},
    {"Output", "输出"},
    {"Input", "输入"},
    {"Buzzer", "蜂鸣器"},
    {"Log", "日志"},
    {"Version", "版本"},
    {"Firmware", "固件"},
    {"Capacity", "容量"},
    {"Status", "状态"},
    {"Group", "组"},
    {"Permission", "权限"},
    {"Stream", "码流"},
    {"Snapshot", "抓图"},
    {"Backup", "备份"},
    {"Holiday", "假日"},
    {"Duration", "持续时间"},
    {"Privacy Mask", "隐私遮挡"},
    {"Watermark", "水印"},
    {"Display", "显示"},
    {"Volume", "音量"},
    {"Encoding", "编码"},
    {"Storage", "存储"},
    {"Upgrade", "升级"},
    {"Account", "账户"},
    {"Certificate", "证书"},
    {"Port Mapping", "端口映射"},
    {"Bandwidth", "带宽"},
    {"Event", "事件"},
    {"Face", "人脸"},
    {"Vehicle", "车辆"},
    {"Line Crossing", "越界"},
    {"Intrusion", "区域入侵"},
    {"Exposure", "曝光"},
    {"White Balance", "白平衡"},
    {"Zoom", "变倍"},
    {"Focus", "聚焦"},
    {"Iris", "光圈"},
    {"IP Address", "IP地址"},
    {"HTTP Port", "HTTP端口"},
    {"PTZ", "云台"},
    {"OSD", "OSD"},
};

// Each is put before each noun. Words that are nouns too, such as "Alarm", are skipped only where
// they would meet themselves, so "Alarm Record" and "Record Alarm" both exist.
const CWord kModifiers[] = {
    {"Enable", "启用"},  {"Start", "开始"},      {"End", "结束"},      {"Main", "主"},
    {"Sub", "子"},       {"Max", "最大"},        {"Min", "最小"},      {"Auto", "自动"},
    {"Manual", "手动"},  {"Default", "默认"},    {"Local", "本地"},    {"Remote", "远程"},
    {"Current", "当前"}, {"New", "新"},          {"Total", "总"},      {"Free", "剩余"},
    {"Alarm", "报警"},   {"Record", "录像"},     {"Network", "网络"},  {"Video", "视频"},
    {"Audio", "音频"},   {"Motion", "移动侦测"}, {"Camera", "摄像机"}, {"Channel", "通道"},
    {"Disk", "硬盘"},    {"User", "用户"},       {"Event", "事件"},    {"Backup", "备份"},
    {"Preview", "预览"}, {"Holiday", "假日"},
};

// Besides plain words, the list holds format specifiers, slashes and model names, which take
// separate paths in CaseVariant and PseudoTranslate.
const CWord kItems[] = {
    {"Auto", "自动"},
    {"Manual", "手动"},
    {"On", "开启"},
    {"Off", "关闭"},
    {"Enable", "启用"},
    {"Disable", "禁用"},
    {"Low", "低"},
    {"Medium", "中"},
    {"High", "高"},
    {"Highest", "最高"},
    {"Lowest", "最低"},
    {"Mon", "周一"},
    {"Tue", "周二"},
    {"Wed", "周三"},
    {"Thu", "周四"},
    {"Fri", "周五"},
    {"Sat", "周六"},
    {"Sun", "周日"},
    {"Always", "始终"},
    {"Never", "从不"},
    {"All", "全部"},
    {"None", "无"},
    {"Normal", "正常"},
    {"Custom", "自定义"},
    {"Day", "白天"},
    {"Night", "夜晚"},
    {"Daily", "每天"},
    {"Weekly", "每周"},
    {"CIF", "CIF"},
    {"D1", "D1"},
    {"720P", "720P"},
    {"1080P", "1080P"},
    {"4MP", "4MP"},
    {"4K", "4K"},
    {"%d min", "%d分钟"},
    {"%d s", "%d秒"},
    {"%d fps", "%d帧/秒"},
    {"%d Kbps", "%dKbps"},
    {"Day/Night", "日/夜"},
    {"NTSC/PAL", "NTSC/PAL"},
    {"Mon/Tue", "周一/周二"},
    {"Static IP", "静态IP"},
    {"DHCP", "DHCP"},
    {"PPPoE", "PPPoE"},
    {"H.264", "H.264"},
    {"H.265", "H.265"},
};

// Single-character captions: time units, directions, zoom, grid letters, digits.
const CWord kSingles[] = {
    {"H", "时"}, {"M", "分"}, {"S", "秒"}, {"+", "+"}, {"-", "-"}, {"X", "X"},  {"Y", "Y"},  {"A", "A"},
    {"B", "B"},  {"1", "1"},  {"2", "2"},  {"3", "3"}, {"4", "4"}, {"W", "周"}, {"D", "日"}, {"?", "？"},
};

// Must keep at least one entry: Pick falls back to the front of the list made from it. "Upgrade"
// is also a noun, so the same caption can turn up as a label and as a button.
const CWord kButtons[] = {
    {"OK", "确定"},         {"Cancel", "取消"},    {"Apply", "应用"},
    {"Save", "保存"},       {"Default", "默认"},   {"Copy", "复制"},
    {"Search", "搜索"},     {"Add", "添加"},       {"Delete", "删除"},
    {"Modify", "修改"},     {"Refresh", "刷新"},   {"Test", "测试"},
    {"Back", "返回"},       {"Next", "下一步"},    {"Previous", "上一步"},
    {"Close", "关闭"},      {"Exit", "退出"},      {"Start", "开始"},
    {"Stop", "停止"},       {"Play", "播放"},      {"Pause", "暂停"},
    {"Export", "导出"},     {"Import", "导入"},    {"Upgrade", "升级"},
    {"Format", "格式化"},   {"Setup", "设置"},     {"Copy to...", "复制到..."},
    {"Select All", "全选"}, {"Clear", "清除"},     {"Lock", "锁定"},
    {"Unlock", "解锁"},     {"Login", "登录"},     {"Log Out", "注销"},
    {"Reboot", "重启"},     {"Shut Down", "关机"},
};

// Hint sentences around a noun: English with {} for the noun, Chinese likewise.
const CWord kHintTemplates[] = {
    {"{} saved.", "{}已保存。"},
    {"Failed to save {}.", "{}保存失败。"},
    {"{} %d is offline.", "{}%d已离线。"},
    {"Delete {} %s?", "确定删除{}%s吗？"},
    {"Please enter the {}.", "请输入{}。"},
    {"Invalid {}.", "{}无效。"},
    {"{} %d: %s", "{}%d：%s"},
    {"No {} found.", "未找到{}。"},
    {"The new {} takes effect after a restart. Restart now?", "新的{}重启后生效，是否立即重启？"},
    {"{} %d of %d", "{}%d/%d"},
    {"{} is being changed... %d%%", "正在修改{}... %d%%"},
};

// Value captions: numbers and formats a static control shows.
const CWord kValues[] = {
    {"%d", "%d"},
    {"%s", "%s"},
    {"%d%%", "%d%%"},
    {"%02d:%02d", "%02d:%02d"},
    {"%d/%d", "%d/%d"},
    {"%d MB", "%dMB"},
    {"%d GB", "%dGB"},
    {"%s:%d", "%s:%d"},
    {"HH:MM:SS", "时:分:秒"},
    {"YYYY/MM/DD", "年/月/日"},
    {"--", "--"},
    {"Channel %d", "通道%d"},
    {"Camera %d", "摄像机%d"},
    {"Disk %d", "硬盘%d"},
    {"Input %d", "输入%d"},
    {"Output %d", "输出%d"},
};

// Also used for pages, where each text is a suffix to the area's text.
struct CArea {
    const char* szName;
    const char* szEnglish;
    const char* szChinese;
};

// The position is the area's index. "preview" has to stay first for WindowName(0, 0) to return it.
const CArea kAreas[] = {
    {"preview", "Live View", "预览"},
    {"playback", "Playback", "回放"},
    {"record", "Record", "录像"},
    {"schedule", "Schedule", "计划"},
    {"network", "Network", "网络"},
    {"ddns", "DDNS", "DDNS"},
    {"email", "Email", "邮件"},
    {"ftp", "FTP", "FTP"},
    {"upnp", "UPnP", "UPnP"},
    {"alarm", "Alarm", "报警"},
    {"motion", "Motion Detection", "移动侦测"},
    {"videoloss", "Video Loss", "视频丢失"},
    {"ptz", "PTZ", "云台"},
    {"hdd", "Disk", "硬盘"},
    {"users", "Users", "用户"},
    {"sysinfo", "System Info", "系统信息"},
    {"log", "Log", "日志"},
    {"upgrade", "Upgrade", "升级"},
    {"display", "Display", "显示"},
    {"output", "Output", "输出"},
    {"audio", "Audio", "音频"},
    {"encode", "Encoding", "编码"},
    {"capture", "Snapshot", "抓图"},
    {"wizard", "Setup Wizard", "开机向导"},
    {"maintain", "Maintenance", "维护"},
};

// The first entry is empty, so page 0 is the area itself. The English suffixes bring their own
// leading space; the Chinese ones need none.
const CArea kPages[] = {
    {"", "", ""},
    {"_adv", " Advanced", "高级"},
    {"_sched", " Schedule", "计划"},
    {"_list", " List", "列表"},
};

std::string Replace(std::string_view szTemplate, std::string_view szWord) {
    std::string text(szTemplate);
    // Only the first placeholder is filled, and a template without one comes back unchanged.
    const std::size_t n = text.find("{}");
    if (n != std::string::npos) text.replace(n, 2, szWord);
    return text;
}

// A noun inside an English sentence: lower case, except abbreviations ("DNS Server", "PTZ").
std::string InSentence(std::string_view szNoun) {
    std::string text(szNoun);
    // The second letter decides: "DNS Server" has a capital N and stays, while "Disk" becomes
    // "disk". The size test keeps a noun of one letter from being read past its end.
    const bool bAbbreviation = text.size() > 1 && std::isupper(static_cast<unsigned char>(text[1]));
    if (!bAbbreviation) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Restores the capital where a hint begins with its noun: "{} saved." with "disk" gives "disk
// saved." and then "Disk saved.".
std::string Capitalized(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// How strongly picks favour the common entries: buttons, items and values come from short lists
// and repeat everywhere; labels and hints are more often a window's own.
constexpr double kCommonSkew = 2.0;
// The closer to 1, the more even the picks. Half of them fall in the first 0.5^1.3, about 41 %, of
// the list, against 0.5^2 = 25 % with kCommonSkew.
constexpr double kWordingSkew = 1.3;

// Takes the table by reference to keep its array type; as a pointer it would lose its length and
// the loop would not compile.
template <class T>
std::vector<CPhrase> Phrases(const T& words) {
    std::vector<CPhrase> lst;
    for (const CWord& word : words) lst.push_back({word.szEnglish, word.szChinese});
    return lst;
}

}  // namespace

// The seed settles only the order of the lists, not their content. Another standard library may
// shuffle differently for the same seed.
CPhraseCatalog::CPhraseCatalog(unsigned iSeed) {
    std::mt19937 random(iSeed);
    m_lstNouns = Phrases(kNouns);
    m_lstLabels = m_lstNouns;
    // The string_view makes this a comparison of texts; two plain char pointers would compare
    // addresses. It keeps out pairs such as "Alarm Alarm".
    for (const CWord& modifier : kModifiers)
        for (const CWord& noun : kNouns)
            if (std::string_view(modifier.szEnglish) != noun.szEnglish)
                m_lstLabels.push_back({std::string(modifier.szEnglish) + " " + noun.szEnglish,
                                       std::string(modifier.szChinese) + noun.szChinese});
    for (const CWord& hint : kHintTemplates)
        for (const CWord& noun : kNouns) {
            // The noun is lowered first and the whole sentence capitalized afterwards, so one noun
            // form fits both "Invalid disk." and "Disk saved.".
            const std::string szEnglish = Replace(hint.szEnglish, InSentence(noun.szEnglish));
            m_lstHints.push_back({Capitalized(szEnglish), Replace(hint.szChinese, noun.szChinese)});
        }
    m_lstItems = Phrases(kItems);
    // This list is left out of the shuffle below, so its table order sets the frequencies: "H" is
    // the commonest single character for every seed.
    m_lstSingles = Phrases(kSingles);
    m_lstButtons = Phrases(kButtons);
    m_lstValues = Phrases(kValues);
    // Which captions are common differs from product to product, not from run to run.
    for (auto* pList : {&m_lstNouns, &m_lstLabels, &m_lstHints, &m_lstItems, &m_lstButtons, &m_lstValues})
        std::shuffle(pList->begin(), pList->end(), random);
}

// Raising a number between 0 and 1 to a power above 1 pushes it towards 0, and with it the index
// towards the front. With 16 entries and a skew of 2, u = 0.5 gives 16 * 0.25 = 4, so half of the
// picks are among the first four. The list must not be empty, and the result refers into it.
const CPhrase& CPhraseCatalog::Skewed(const std::vector<CPhrase>& lst, std::mt19937& random,
                                      double dSkew) const {
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    const std::size_t n = static_cast<std::size_t>(static_cast<double>(lst.size()) * std::pow(u, dSkew));
    // The limit covers a u that rounds up to 1.0, which would give an index one past the end.
    return lst[std::min(n, lst.size() - 1)];
}

CPhrase CPhraseCatalog::Pick(EPhraseRole eRole, std::mt19937& random) const {
    // Drawn for every role, even for hints and values, which don't use it. Dropping it there would
    // shift the later picks of a seeded run.
    const unsigned iDice = random() % 100;
    switch (eRole) {
        case EPhraseRole::Label: {
            // The ranges of this draw split the labels: 0 to 4 join two nouns, 5 to 19 end in a
            // colon, 20 to 69 stay as they are, and from 70 on a noun may be added. A label
            // therefore never gets both a colon and an extra noun.
            if (iDice < 5) {
                // The two nouns are drawn independently and can be the same.
                const CPhrase& a = Skewed(m_lstNouns, random, kCommonSkew);
                const CPhrase& b = Skewed(m_lstNouns, random, kCommonSkew);
                return {a.szEnglish + "/" + b.szEnglish, a.szChinese + "/" + b.szChinese};
            }
            // A copy, because the lines below append to it and the catalog's own list must not
            // change.
            CPhrase phrase = Skewed(m_lstLabels, random, kWordingSkew);
            const CPhrase& noun = Skewed(m_lstNouns, random, kCommonSkew);
            // The search is by substring, so "Port Mapping" is not extended by "Port" either.
            if (iDice >= 70 &&
                phrase.szEnglish.find(noun.szEnglish) == std::string::npos) {  // "Alarm Output Status"
                phrase.szEnglish += " " + noun.szEnglish;
                phrase.szChinese += noun.szChinese;
            }
            if (iDice < 20) {
                phrase.szEnglish += ":";
                // Draws 5 to 11 give the full-width colon and 12 to 19 the ASCII one, while the
                // English text has the ASCII colon in both cases.
                phrase.szChinese += iDice < 12 ? "：" : ":";
            }
            return phrase;
        }
        case EPhraseRole::Item:
            return iDice < 8 ? Skewed(m_lstSingles, random, kCommonSkew)
                             : Skewed(m_lstItems, random, kCommonSkew);
        case EPhraseRole::Button:
            return iDice < 3 ? Skewed(m_lstSingles, random, kCommonSkew)
                             : Skewed(m_lstButtons, random, kCommonSkew);
        case EPhraseRole::Hint:
            return Skewed(m_lstHints, random, kWordingSkew);
        case EPhraseRole::Value:
            return Skewed(m_lstValues, random, kCommonSkew);
    }
    // Reached only with a value that is none of the listed roles.
    return m_lstButtons.front();
}

// Indices past the end wrap around: with 25 areas, 29 means 4, "Network". They must not be
// negative, since the remainder would be negative too.
CPhrase CPhraseCatalog::WindowTitle(int iArea, int iPage) {
    const CArea& area = kAreas[iArea % AreaCount()];
    const CArea& page = kPages[iPage % PageCount()];
    return {std::string(area.szEnglish) + page.szEnglish, std::string(area.szChinese) + page.szChinese};
}

// Counted from the table, so a new area takes part without another change.
int CPhraseCatalog::AreaCount() {
    return static_cast<int>(std::size(kAreas));
}
int CPhraseCatalog::PageCount() {
    return static_cast<int>(std::size(kPages));
}

// Wraps the same way as WindowTitle, so one pair of indices gives a title and a name that belong
// together: (29, 5) is area 4 and page 1, "network_adv".
std::string CPhraseCatalog::WindowName(int iArea, int iPage) {
    return std::string(kAreas[iArea % AreaCount()].szName) + kPages[iPage % PageCount()].szName;
}

CPhrase CPhraseCatalog::CaseVariant(const CPhrase& phrase, std::mt19937& random) {
    // The Chinese text is carried over unchanged; only the English letters are touched.
    CPhrase variant = phrase;
    // One draw for the whole caption. The result can equal the input, as when "Disk" is put in
    // sentence case.
    const unsigned iCase = random() % 3;  // sentence case, upper case, lower case
    bool bInSpecifier = false;            // a format specifier ("%d", "%02d") keeps its case
    for (std::size_t n = 0; n < variant.szEnglish.size(); ++n) {
        char& c = variant.szEnglish[n];
        if (bInSpecifier) {
            // The specifier ends with its first letter, which is still kept: in "%02d" the digits
            // leave the flag set and the d clears it.
            bInSpecifier = !std::isalpha(static_cast<unsigned char>(c));
            continue;
        }
        if (c == '%') {
            bInSpecifier = true;
            continue;
        }
        // Sentence case raises only the character at index 0, so "%d fps", which begins with a
        // specifier, gets no capital.
        const bool bUpper = iCase == 1 || (iCase == 0 && n == 0);
        c = static_cast<char>(bUpper ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
    }
    return variant;
}
