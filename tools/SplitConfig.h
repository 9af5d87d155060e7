#pragma once
// Splitting a merged configuration file back into "720x576.cfg" and "1024x768.cfg": every
// geometry pair "CVBS,VGA" becomes the first number in "720x576.cfg" and the second in
// "1024x768.cfg"; every other byte stays as it is, so merging the two files again gives the
// merged file back.
//
// A merged file holds one text for both outputs: a control whose position lines were missing or
// duplicated, and the header values of the other output (screen size, fonts), come back as the
// merge left them. A position line the merge appended at the end of a section is left out where
// it only repeats what the missing line gave, and otherwise moved to its control (see
// CStrayGeometryLine); a moved line is reported, as it changes the layout a new merge writes.

#include <string>
#include <string_view>
#include <vector>

#include "tools/MergedGeometry.h"

class CProgressState;

enum class ESplitStatus {
    Done,
    NotMerged,    // "非新版本配置文件，无法拆分"
    ReadFailed,   // the merged file cannot be read
    WriteFailed,  // an output file cannot be written
    Cancelled,
};

struct CSplitResult {
    ESplitStatus status = ESplitStatus::Done;
    std::string szMessage;  // GBK: why it did not split
    std::string szPaths[2];  // written files, indexed by EGeometrySide
    std::vector<std::string> lstWarnings;  // GBK: one per moved line
};

// The two files' texts from a merged file's text, indexed by EGeometrySide.
void BuildSplitTexts(std::string_view content, const CMergedGeometry& geometry, std::string (&texts)[2]);

// Splits the merged file into szOutFolder (its files of those names are replaced). Reports
// percentages to progress and stops before writing when its cancel flag is set.
CSplitResult SplitMergedFile(const std::string& szMergedPath, const std::string& szOutFolder, CProgressState& progress);
