#pragma once
// Where a merged configuration file keeps its two geometries, and what each of the two main
// files gets back from it.
//
// The merge copies one main file and sets every position key of its controls ("_x", "_y", "_w",
// "_h"; only "_w" for an "item", none for the hint class) to "CVBS,VGA" with the profile-string
// semantics: the first key of that name in the first section of that name is set, a missing key
// is appended at the end of its section. Reading it back therefore follows the same two views:
// the loader's, which decides which line a control's position is read from, and the profile's,
// which decides which line the merge wrote that position to.

#include <string>
#include <string_view>
#include <vector>

// The two sides of a geometry pair, in the order the pair is written.
enum EGeometrySide {
    kSideCvbs = 0,  // "720x576.cfg", the first number
    kSideVga = 1,   // "1024x768.cfg", the second number
};

// A line whose value becomes one side's number (0-based line index).
struct CGeometryRewrite {
    int iLine = 0;
    std::string szValues[2];
};

// A position line the merge appended at the end of a section, where the loader no longer reads
// it as its control's line.
struct CStrayGeometryLine {
    int iLine = 0;
    std::string szKey;      // as written in the line
    std::string szControl;  // the control it belongs to
    std::string szSection;  // that control's section, brackets included
    std::string szValues[2];
    // Dropped when each side's number is what that side's control has without the line (the
    // merge appended it only because the line was missing); otherwise moved to just after the
    // control's own lines, so that the control keeps its position.
    bool bMoved = false;
    int iAfterLine = 0;  // where a moved line goes
};

struct CMergedGeometry {
    bool bHasPairs = false;                     // at least one control's position is a geometry pair
    std::vector<CGeometryRewrite> lstRewrites;  // in line order
    std::vector<CStrayGeometryLine> lstStray;   // in line order
};

CMergedGeometry ScanMergedGeometry(std::string_view content);

// True for a position key ("_x", "_y", "_w", "_h") the merge writes as a pair for a control of
// that type; the others keep the merged-from file's single number.
bool IsPairedGeometryKey(std::string_view szType, std::string_view szSuffix);

// "%d,%d" exactly, as the merge writes it; false for anything else.
bool ParseGeometryPair(std::string_view text, int& iFirst, int& iSecond);
