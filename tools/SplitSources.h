#pragma once
// What a merged file cannot hold for the output it was not merged from: that file's header area
// (screen size, fonts, menu sizes, comments) and the position lines the merge leaves single (a
// hint control's, an item's x, y and height). A split takes them from a main file of that
// output, normally the one it is about to replace; without one it can only set the screen
// values it knows.

#include <string>

#include "tools/MergedGeometry.h"

// The output a main file's header area describes: "output" of [screeninfo] ("VGA" or "CVBS",
// any letter case), else its "width" (720 is CVBS); VGA when neither says.
EGeometrySide HeaderSideOf(const std::string& szPath);

// A file a split can take a header area from: readable, with a "[preview]" line.
bool IsUsableSplitSource(const std::string& szPath);

// Replaces szText's header area with the source's and sets the single position lines of the
// controls both files have (same window, same name) to the source's. szText is one side of the
// split of szMergedPath. False, with szText unchanged, when the source cannot be read or has no
// "[preview]" line.
bool RestoreFromSource(std::string& szText, const std::string& szMergedPath, const std::string& szSourcePath);

// The screen values of a side ("width", "height", "output" of [screeninfo]) set in the header
// area of szText; everything else stays.
void SetScreenValues(std::string& szText, EGeometrySide side);
