#pragma once
// A check run: one worker thread per selected group of checks over the loaded context, the
// limit check after them, and the rows item by item in the order of the check items' table.

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "checks/LimitCheck.h"
#include "checks/ResultRows.h"

class CCheckContext;
class CProgressState;

// The check items a run performs, chosen a group at a time by the word of "--items" or the key
// of the settings file that names the group.
struct CCheckOptions {
    std::set<int> setItems;

    // Selects every item of the group "--items" names so; false for a word that names none.
    bool SelectWord(std::string_view szWord);
    bool Selects(int iItem) const { return setItems.contains(iItem); }
    // Whether a selected item starts a worker; the limits alone do not.
    bool SelectsAWorker() const;
};

// Pass (true) or fail (false) per check item of the last run.
using CWorkerResults = std::map<int, bool>;

// The check driver: resets the store, starts one worker per selected group (an item that does
// not apply to language files is left out on one), sets the worker count and waits for all of
// them. Each worker adds 100 to the progress counter when done.
CWorkerResults RunCheckWorkers(CCheckContext& context, const CCheckOptions& options, const CLimits& limits,
                               CProgressState& progress);

// After the workers: the checks that run after them, then every selected item's rows in order.
void AppendCheckRunRows(CCheckContext& context, const CCheckOptions& options, const CWorkerResults& results,
                        const CLimits& limits, std::vector<CResultRow>& rows);
