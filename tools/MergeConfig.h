#pragma once
// Merging the two main configuration files of one version into the merged file "gui.cfg": a copy
// of the current file in which every position and size of a control is the pair "CVBS,VGA" of
// both files' values. The two files must describe the same windows and controls with the same
// English captions; the first difference stops the merge with its notice (check item 12).
//
// The choice of the partner happens on the user's side; the comparison and the writing run on a
// worker behind the progress dialog. All position edits of one merge are applied in one pass
// over the file, with exactly the result that setting them key by key with the profile
// functions would give, and the merged file is replaced only when complete: a cancelled or
// failed merge leaves an existing "gui.cfg" as it was.

#include <string>

#include "tools/PartnerFile.h"

class CCheckContext;
class CCfgFile;
class CProgressState;

enum class EMergeStatus {
    Done,
    Failed,     // a notice says why
    Cancelled,  // "用户选择了取消"
};

struct CMergeOutcome {
    EMergeStatus status = EMergeStatus::Failed;
    std::string szNotice;      // GBK; the notice recorded in the check context
    std::string szMergedPath;  // the file written (Done)
    int iSkippedKeys = 0;      // position keys that cannot be written as a line of their section
};

// The refusals by name and the partner file: its path, or "" after recording the notice in the
// context and in outcome. A merged file is refused with "新版本配置文件，无需合并".
std::string ChooseMergePartner(CCheckContext& context, bool bAutoPartner, const PartnerChooser& choose,
                               CMergeOutcome& outcome);

// Loads the partner, compares it with the current file (the context's reference copy) and writes
// "gui.cfg" beside the current file. Reports percentages to progress (worker count 0 while the
// partner loads, then 1; ending at 100) and looks at its cancel flag before each window.
CMergeOutcome MergeWithPartner(CCheckContext& context, const std::string& szPartnerPath,
                               CProgressState& progress);
