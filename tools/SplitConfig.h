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
    ReadFailed,   // the merged file or the chosen source cannot be read
    WriteFailed,  // an output file or its backup cannot be written
    Cancelled,
};

struct CSplitRequest {
    std::string szMergedPath;
    std::string szOutFolder;
    // A main file of the output whose header the merged file does not carry (see SplitSources.h);
    // "" when there is none: that output then gets only the screen values a split can know.
    std::string szSourcePath;
};

struct CSplitResult {
    ESplitStatus status = ESplitStatus::Done;
    std::string szMessage;                 // GBK: why it did not split
    std::string szPaths[2];                // written files, indexed by EGeometrySide
    std::string szBackups[2];              // the copy of a file that was replaced, "" when none was there
    EGeometrySide sourceSide = kSideCvbs;  // the output the source (or the screen values) was for
    std::vector<std::string> lstWarnings;  // GBK: moved lines, header values not restored
};

// The two files' texts from a merged file's text, indexed by EGeometrySide.
void BuildSplitTexts(std::string_view content, const CMergedGeometry& geometry, std::string (&texts)[2]);

// The output whose header area the merged file does not carry: the one it was not merged from.
EGeometrySide SideWithoutHeader(const std::string& szMergedPath);

// The file of one output in a folder.
std::string SplitOutputPath(const std::string& szFolder, EGeometrySide side);

// Splits the merged file into the out folder. A file of an output's name that is there already is
// copied to its backup (cfg/ConfigWriter.h's name) before it is replaced; the source is read before
// anything is written, so it may be one of the files replaced. Reports percentages to progress
// and stops before writing when its cancel flag is set.
CSplitResult SplitMergedFile(const CSplitRequest& request, CProgressState& progress);
