/*
 * Words the closing row of a shortened list from the cap's counters; with 5 findings left out of a
 * bound of 100, the remark states 5 and 100.
 */
#include "checks/FindingCap.h"

#include "platform/ProgramText.h"

CResultRow LeftOutRow(const std::string& szItem, const CFindingCap& cap) {
    return MakeResultRow(kImageWarning, szItem, "警告",
                         GbkText("另有") + std::to_string(cap.LeftOut()) +
                             GbkText("条结果未列出(每项最多列出") + std::to_string(cap.Bound()) +
                             GbkText("条)"));
}

void AppendLeftOutRow(const std::string& szItem, const CFindingCap& cap, std::vector<CResultRow>& rows) {
    if (cap.LeftOut() > 0) rows.push_back(LeftOutRow(szItem, cap));
}
