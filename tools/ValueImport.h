#pragma once
// Writing the values of a value file back into a configuration file as the controls' English
// ("_cap0") or Chinese ("_cap1") captions. Window i of the import file goes to the section named
// after it, and its value j to the key built from the name of control j of window i of the file
// under check: windows and values are matched by position, as the value export wrote them.
//
// All edits of one import are applied in one pass over the target file, with exactly the result
// that writing them key by key with the profile-string functions would give.

#include <string>
#include <vector>

#include "platform/Profile.h"

class CCfgFile;

enum class ECaptionLanguage { English, Chinese };

// "_cap0" or "_cap1".
const char* CaptionSuffixOf(ECaptionLanguage language);

struct CValueImportPlan {
    std::vector<CProfileEdit> lstEdits;
    // Values left out: those with no control of the file under check at their position (an
    // import window longer than its window, or beyond the file's last window) have no key to go
    // to, and those whose section or key cannot stand on one line of the file cannot be written.
    int iSkipped = 0;
};

// importFile: the value file loaded in caption mode 0; fileUnderCheck: supplies the control names.
CValueImportPlan PlanValueImport(const CCfgFile& importFile, const CCfgFile& fileUnderCheck,
                                 ECaptionLanguage language);

// Applies the plan's edits to the target file, written safely; false when it cannot be written.
bool ApplyValueImport(const CValueImportPlan& plan, const std::string& szTargetPath);
