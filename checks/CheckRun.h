#pragma once
// A check run: one worker thread per selected group of checks over the loaded context, the
// limit check after them, and the rows group by group in a fixed order.

#include <map>
#include <vector>

#include "checks/LimitCheck.h"
#include "checks/ResultRows.h"

class CCheckContext;
class CProgressState;

struct CCheckOptions {
    bool bFormat = false;   // "check_format": string format
    bool bMiss = false;     // "check_miss": missing translation
    bool bMaxinfo = false;  // "check_maxinfo": limits
    bool bType = false;     // "check_type": control type
    bool bNum = false;      // "check_num": the three counts
    bool bSamk = false;     // "check_samk": duplicate names

    // The selected options that start a worker; the limits alone do not count.
    int CountSelected() const { return bFormat + bSamk + bType + bNum + bMiss; }
};

// Pass (true) or fail (false) per check item of the last run.
using CWorkerResults = std::map<int, bool>;

// The check driver: resets the store, starts one worker per selected group (counts; control
// type, only for a main file; duplicate names; string format; missing translation), sets the
// worker count and waits for all of them. Each worker adds 100 to the progress counter when done.
CWorkerResults RunCheckWorkers(CCheckContext& context, const CCheckOptions& options, CProgressState& progress);

// After the workers: the limit check, if selected, then every selected group's rows in order.
void AppendCheckRunRows(CCheckContext& context, const CCheckOptions& options, const CWorkerResults& results,
                        const CLimits& limits, std::vector<CResultRow>& rows);
