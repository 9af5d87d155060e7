#pragma once
// Which pictures of a GUI version's resource folder no configuration line uses, and which
// pictures the configuration names that the folder lacks. References come from the current
// main file (header sections, the "[bitmapinfo]" block, every window's picture lines) and from
// its partner main file (header sections and "[bitmapinfo]"); both lists hold paths relative to
// the resource root in the device's form ("\icon\a.png") and are compared byte for byte.
// Findings and notices are check item 10 in the check context.

#include <functional>
#include <string>
#include <vector>

#include "tools/PartnerFile.h"

class CCheckContext;

enum EPictureUsageOutcome {
    kPicturesAllUsed = 0,
    kPicturesFindings = -1,   // at least one finding
    kPicturesNotChecked = 1,  // a notice says why
    kPicturesNoPartner = 2,   // the user cancelled the partner choice (no notice)
};

struct CPictureUsageOptions {
    bool bAutoResourceFolder = false;  // the parent of the current file's folder
    bool bAutoPartner = false;         // the partner beside the current file
    // The resource folder chosen by the user (a native path); "" when cancelled.
    std::function<std::string(const std::string& szTitle)> chooseFolder;
    PartnerChooser choosePartner;
};

int CheckPictureUsage(CCheckContext& context, const CPictureUsageOptions& options);

// The pictures found directly in the four picture folders of a resource root, in the device's
// form: "\icon\...", "\sysres\cursor\...", "\menu\...", "\sysres\bmp\..." (GBK), each folder
// sorted by name; entries whose names begin with "." are hidden and left out.
std::vector<std::string> ListResourcePictures(const std::string& szRoot);

// The references of the "[bitmapinfo]" block: the 200 lines from the "[bitmapinfo]" line on (from
// line 1 when there is none); false when the file cannot be read. bSkipHeaders also skips lines
// that begin with "[" (how the partner's block is read).
bool ReadBitmapInfoPictures(const std::string& szPath, bool bSkipHeaders,
                            std::vector<std::string>& lstPictures);
