// The example GUI version carries a fixed set of planted faults; every check must find exactly
// those, at their lines and with their texts, and nothing else.

#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "checks/CheckItems.h"
#include "checks/ControlTypeCheck.h"
#include "checks/CountChecks.h"
#include "checks/ErrorCodes.h"
#include "checks/LimitCheck.h"
#include "checks/SameKeyCheck.h"
#include "checks/ValueChecks.h"

namespace {

// Ties a check function to the item number its findings are stored under. The same number looks up
// the expected findings and the ones the context holds.
struct CCheckRunner {
    int iItem;
    // A plain function pointer, so a lambda in the table must capture nothing. CheckLimits takes a
    // second argument and is wrapped in such a lambda to fit.
    int (*pRun)(CCheckContext&);
};

// No fault is planted for kItemLimits, so with default CLimits that check has to return 0 and
// leave no findings on these files.
const CCheckRunner kCheckRunners[] = {
    {kItemWindowCount, CheckWindowCount},
    {kItemControlCount, CheckControlCount},
    {kItemPictureCount, CheckPictureCount},
    {kItemControlType, CheckControlType},
    {kItemStringFormat, CheckStringFormat},
    {kItemLimits, [](CCheckContext& context) { return CheckLimits(context, CLimits()); }},
    {kItemSameKey, CheckSameKey},
    {kItemMissingTranslation, CheckMissingTranslation},
};

// One expected finding and the item that must report it. A finding about the file as a whole, such
// as the window count, has line -1 and an empty window name.
struct CPlantedFault {
    int iItem;
    CFinding finding;
};

// The two main files carry the same faults at the same lines.
const CPlantedFault kMainFileFaults[] = {
    {kItemWindowCount,
     {kErrorWindowCount, -1, "", "\n配置文件中定义的窗口数量为:12,实际读取到的窗口数量为:13"}},
    {kItemControlCount, {kErrorControlCount, 464, "[network]", "\n配置文件中定义的控件数量为:15,实际为:14"}},
    {kItemPictureCount, {kErrorPictureCount, 574, "[playback]", "\n配置文件中定义的图片数量为:3,实际为:4"}},
    {kItemControlType, {kErrorPosition, 761, "[alarm]", "hint类型控件，定义了位置信息", 1}},
    {kItemControlType, {kErrorIncompleteRect, 814, "[users]", "非hint类型控件，位置信息定义不全", 1}},
    {kItemStringFormat,
     {kErrorStringFormat, 589, "[playback]", "\n当前字符串格式为:%s\n参考字符串格式为:%d"}},
    {kItemSameKey,
     {kErrorSameKey, 440, "[recordset]", "\n控件Caption:rec_btn_ok,\n所在的行号分别为:432、440"}},
    {kItemMissingTranslation,
     {kErrorMissingTranslation, 983, "[sysinfo]",
      "\n控件Caption为:info_serial\n参考控件Value为:Serial Number"}},
};

// A language file's fault holds for one pair of files: both names must match before it is
// expected, because the detail text can name the reference file or its lines.
struct CLanguageFileFault {
    const char* szFile;
    const char* szReference;
    CPlantedFault fault;
};

// Lines in the finding itself are those of the language file, while the lines inside the detail
// belong to the reference. For "[hdd]" the finding is at 120 and its counterpart at 901.
const CLanguageFileFault kLanguageFileFaults[] = {
    {"gui_value1.cfg",
     "1024x768.cfg",
     {kItemControlCount,
      {kErrorControlCount, 163, "[wizard]",
       "\n在参考文件中行号为:1222,\n参考文件中的控件数量为:12,实际为:11"}}},
    {"gui_value1.cfg",
     "1024x768.cfg",
     {kItemStringFormat,
      {kErrorStringFormat, 120, "[hdd]",
       "\n1024x768.cfg文件中行号:901\n当前字符串格式为:%d\n参考字符串格式为:%d%s"}}},
    // Against the other main file the same faults are found; the detail names that file.
    {"gui_value1.cfg",
     "720x576.cfg",
     {kItemControlCount,
      {kErrorControlCount, 163, "[wizard]",
       "\n在参考文件中行号为:1222,\n参考文件中的控件数量为:12,实际为:11"}}},
    {"gui_value1.cfg",
     "720x576.cfg",
     {kItemStringFormat,
      {kErrorStringFormat, 120, "[hdd]",
       "\n720x576.cfg文件中行号:901\n当前字符串格式为:%d\n参考字符串格式为:%d%s"}}},
    {"gui_value2.cfg",
     "1024x768.cfg",
     {kItemControlCount,
      {kErrorControlCount, 14, "[login]", "\n在参考文件中行号为:153,\n参考文件中的控件数量为:11,实际为:12"}}},
    {"gui_value2.cfg",
     "1024x768.cfg",
     {kItemMissingTranslation,
      {kErrorMissingTranslation, 95, "[alarm]",
       "\n在参考文件中行号:730\n控件Caption为:alarm_buzzer\n参考控件Value为:Buzzer"}}},
};

// Each pair is the checked file, then its reference. A main file is its own reference. A new
// language fault needs its pair listed here, or no run will look for it.
const char* const kCheckedPairs[][2] = {
    {"1024x768.cfg", "1024x768.cfg"},  {"720x576.cfg", "720x576.cfg"},     {"gui_value1.cfg", "1024x768.cfg"},
    {"gui_value1.cfg", "720x576.cfg"}, {"gui_value2.cfg", "1024x768.cfg"},
};

// TQ_SOURCE_DIR has to be a string literal, since it is joined to "/examples/" by literal
// concatenation.
std::string ExamplePath(const char* szName) {
    return std::string(TQ_SOURCE_DIR "/examples/") + szName;
}

// For each pair the expected findings are gathered by item first, then each applicable check runs
// on one shared context. Comparing whole vectors makes a surplus finding fail just as a lost one
// does.
TEST(ExampleFindingsTest, EveryCheckFindsExactlyThePlantedFaults) {
    for (const auto& pair : kCheckedPairs) {
        const std::string szFile = pair[0], szReference = pair[1];
        SCOPED_TRACE(szFile + " against " + szReference);
        CCheckContext context(ExamplePath(pair[0]), ExamplePath(pair[1]));
        ASSERT_TRUE(context.IsOk());

        std::map<int, std::vector<CFinding>> expected;
        // The main-file list is added for either main file. The language list below cannot add to
        // it, because its szFile names are those of language files.
        if (context.IsMainFile()) {
            for (const CPlantedFault& fault : kMainFileFaults) expected[fault.iItem].push_back(fault.finding);
        }
        for (const CLanguageFileFault& language : kLanguageFileFaults)
            if (szFile == language.szFile && szReference == language.szReference)
                expected[language.fault.iItem].push_back(language.fault.finding);

        for (const CCheckRunner& runner : kCheckRunners) {
            // Items that do not apply to language files are never run on them.
            if (!context.IsMainFile() && !FindCheckItem(runner.iItem)->bAppliesToLanguageFiles) continue;
            SCOPED_TRACE("item " + std::to_string(runner.iItem));
            // operator[] creates an empty vector for an item without planted faults, which then
            // means "return 0 and find nothing".
            const std::vector<CFinding>& findings = expected[runner.iItem];
            // The check must run before FindingsOf is read, as running it is what fills the store.
            // A return of -1 goes with findings, 0 with none.
            EXPECT_EQ(runner.pRun(context), findings.empty() ? 0 : -1);
            EXPECT_EQ(FindingsOf(context, runner.iItem), findings);
        }
    }
}

// A check run has every check read the same loaded files at once, each adding to one store.
TEST(ExampleFindingsTest, ChecksRunningAtOnceOnOneContextFindTheSame) {
    // The files are loaded here, before a thread starts, so the workers share a context that is
    // already complete.
    CCheckContext context(ExamplePath("1024x768.cfg"), ExamplePath("1024x768.cfg"));
    ASSERT_TRUE(context.IsOk());
    std::vector<std::thread> workers;
    for (const CCheckRunner& runner : kCheckRunners)
        workers.emplace_back([&context, &runner] { runner.pRun(context); });
    // Joining comes before the store is read, so no check is still adding to it. Destroying a
    // thread that is still joinable would also end the program.
    for (std::thread& worker : workers) worker.join();

    std::map<int, std::vector<CFinding>> expected;
    for (const CPlantedFault& fault : kMainFileFaults) expected[fault.iItem].push_back(fault.finding);
    // Comparing item by item keeps the result independent of how the threads interleave, while the
    // order of findings within one item still counts.
    for (const CCheckRunner& runner : kCheckRunners)
        EXPECT_EQ(FindingsOf(context, runner.iItem), expected[runner.iItem]) << "item " << runner.iItem;
}

}  // namespace
