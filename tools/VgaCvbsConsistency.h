#pragma once
// The VGA and CVBS main configuration files of one version must describe the same windows with
// the same controls and texts; only geometry may differ. The check compares the current main
// file with its partner window by window and control by control (matched by position, not by
// name) and records its findings and notices as check item 11 in the check context.

#include "tools/PartnerFile.h"

class CCheckContext;

enum EConsistencyOutcome {
    kConsistent = 0,
    kInconsistent = -1,    // at least one finding (code 40)
    kNotChecked = 1,       // a notice (code 39) says why
    kNoPartnerChosen = 2,  // the user chose no partner file (notice recorded)
};

// bAutoPartner: look for the partner beside the current file instead of asking with choose.
int CheckVgaCvbsConsistency(CCheckContext& context, bool bAutoPartner, const PartnerChooser& choose);
