/*
 * Runs the selected checks over one loaded context in two stages and turns the outcome into list
 * rows. RunCheckWorkers groups the selected table entries by word, runs each group on its own
 * thread and returns a pass flag per item. AppendCheckRunRows comes after it and takes that map:
 * it runs the remaining checks on the calling thread and emits rows in table order. The map
 * carries only pass or fail; the findings travel through the shared context.
 */
#include "checks/CheckRun.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "platform/ProgressState.h"

namespace {

bool RunsOn(const CCheckItemInfo& info, const CCheckContext& context) {
    return info.bAppliesToLanguageFiles || context.IsMainFile();
}

// The selected items that run on workers, one group per word, groups in the table's order.
std::vector<std::vector<const CCheckItemInfo*>> WorkerGroups(const CCheckContext& context,
                                                             const CCheckOptions& options) {
    std::vector<std::vector<const CCheckItemInfo*>> groups;
    for (const CCheckItemInfo& info : CheckItems()) {
        if (!options.Selects(info.iItem) || !info.run || info.bRunsAfterWorkers || !RunsOn(info, context))
            continue;
        // Comparing with the first member is enough, as a group only takes entries with its word.
        // An entry without a word matches nothing and gets a group of its own: words A, B, A, none
        // give {A, A}, {B} and {none}.
        auto group = std::find_if(groups.begin(), groups.end(), [&info](const auto& members) {
            const char* szWord = members.front()->szItemsWord;
            return szWord && info.szItemsWord && std::string_view(szWord) == info.szItemsWord;
        });
        if (group == groups.end()) group = groups.emplace(groups.end());
        group->push_back(&info);
    }
    return groups;
}

}  // namespace

bool CCheckOptions::SelectWord(std::string_view szWord) {
    bool bKnown = false;
    for (const CCheckItemInfo& info : CheckItems()) {
        // No early exit on a match, since several items can share one word.
        if (!info.szItemsWord || info.szItemsWord != szWord) continue;
        setItems.insert(info.iItem);
        bKnown = true;
    }
    return bKnown;
}

bool CCheckOptions::SelectsAWorker() const {
    for (int iItem : setItems) {
        const CCheckItemInfo* info = FindCheckItem(iItem);
        if (info && info->run && !info->bRunsAfterWorkers) return true;
    }
    return false;
}

CWorkerResults RunCheckWorkers(CCheckContext& context, const CCheckOptions& options, const CLimits& limits,
                               CProgressState& progress) {
    context.ResetStore();
    CWorkerResults results;
    std::mutex resultsLock;
    std::vector<std::thread> workers;
    // The threads hold references into this vector, so it must stay unchanged until they are
    // joined.
    const std::vector<std::vector<const CCheckItemInfo*>> groups = WorkerGroups(context, options);
    for (const std::vector<const CCheckItemInfo*>& group : groups) {
        workers.emplace_back([&context, &group, &limits, &results, &resultsLock, &progress] {
            CWorkerResults own;
            // The checks of one group run one after another, and their flags gather in a local map
            // so that the lock is held only for the merge.
            for (const CCheckItemInfo* info : group) own[info->iItem] = info->run(context, limits) == 0;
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
    for (const CCheckItemInfo& info : CheckItems()) {
        if (!options.Selects(info.iItem)) continue;
        // Stays false for an item that never ran; on a language file AppendItemRows writes the
        // "not checked" row before it looks at this flag.
        bool bPassed = false;
        if (info.bRunsAfterWorkers) {
            if (RunsOn(info, context)) bPassed = info.run(context, limits) == 0;
        } else if (auto it = results.find(info.iItem); it != results.end()) {
            bPassed = it->second;
        }
        AppendItemRows(&context, info.iItem, bPassed, info.runRemark, rows);
    }
}
