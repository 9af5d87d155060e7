#include "checks/CheckRun.h"

#include <functional>
#include <mutex>
#include <thread>

#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ControlTypeCheck.h"
#include "checks/CountChecks.h"
#include "checks/SameKeyCheck.h"
#include "checks/ValueChecks.h"
#include "platform/ProgressState.h"

namespace {

// One group of checks that runs on a worker of its own: the items it fills and how.
struct CWorkerGroup {
    bool CCheckOptions::*pOption;
    bool bMainFilesOnly;
    std::function<void(CCheckContext&, CWorkerResults&)> run;
};

const CWorkerGroup kWorkerGroups[] = {
    {&CCheckOptions::bNum, false,
     [](CCheckContext& context, CWorkerResults& results) {
         results[kItemWindowCount] = CheckWindowCount(context) == 0;
         results[kItemControlCount] = CheckControlCount(context) == 0;
         results[kItemPictureCount] = CheckPictureCount(context) == 0;
     }},
    {&CCheckOptions::bType, true,
     [](CCheckContext& context, CWorkerResults& results) {
         results[kItemControlType] = CheckControlType(context) == 0;
     }},
    {&CCheckOptions::bSamk, false,
     [](CCheckContext& context, CWorkerResults& results) { results[kItemSameKey] = CheckSameKey(context) == 0; }},
    {&CCheckOptions::bFormat, false,
     [](CCheckContext& context, CWorkerResults& results) {
         results[kItemStringFormat] = CheckStringFormat(context) == 0;
     }},
    {&CCheckOptions::bMiss, false,
     [](CCheckContext& context, CWorkerResults& results) {
         results[kItemMissingTranslation] = CheckMissingTranslation(context) == 0;
     }},
};

}  // namespace

CWorkerResults RunCheckWorkers(CCheckContext& context, const CCheckOptions& options, CProgressState& progress) {
    context.ResetStore();
    CWorkerResults results;
    std::mutex resultsLock;
    std::vector<std::thread> workers;
    for (const CWorkerGroup& group : kWorkerGroups) {
        if (!(options.*group.pOption)) continue;
        if (group.bMainFilesOnly && !context.IsMainFile()) continue;
        workers.emplace_back([&context, &group, &results, &resultsLock, &progress] {
            CWorkerResults own;
            group.run(context, own);
            {
                std::lock_guard<std::mutex> guard(resultsLock);
                results.insert(own.begin(), own.end());
            }
            progress.AddShare(100);
        });
    }
    // Set before any worker's 100 can make a quotient of 100 or more.
    progress.SetWorkerCount(static_cast<int>(workers.size()));
    for (std::thread& worker : workers) worker.join();
    return results;
}

void AppendCheckRunRows(CCheckContext& context, const CCheckOptions& options, const CWorkerResults& results,
                        const CLimits& limits, std::vector<CResultRow>& rows) {
    auto passed = [&results](int iItem) {
        auto it = results.find(iItem);
        return it != results.end() && it->second;
    };
    auto append = [&](int iItem, bool bPassed) { AppendItemRows(&context, iItem, bPassed, RemarkStyleOf(iItem), rows); };

    if (options.bMaxinfo) {
        bool bLimitsPassed = false;
        if (context.IsMainFile()) bLimitsPassed = CheckLimits(context, limits) == 0;
        append(kItemLimits, bLimitsPassed);
    }
    if (options.bNum) {
        append(kItemWindowCount, passed(kItemWindowCount));
        append(kItemPictureCount, passed(kItemPictureCount));
        append(kItemControlCount, passed(kItemControlCount));
    }
    if (options.bType) append(kItemControlType, passed(kItemControlType));
    if (options.bFormat) append(kItemStringFormat, passed(kItemStringFormat));
    if (options.bSamk) append(kItemSameKey, passed(kItemSameKey));
    if (options.bMiss) append(kItemMissingTranslation, passed(kItemMissingTranslation));
}
