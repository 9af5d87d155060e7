/*
 * Walks a text line by line to find where its content ends and where its preview line starts.
 */
#include "cfg/CfgLines.h"

CContentExtent MeasureContent(std::string_view content) {
    CContentExtent extent;
    CLineCursor cursor(content);
    std::string_view line;
    int iEmptyRun = 0;
    while (cursor.Next(line)) {
        if (!line.empty()) {
            iEmptyRun = 0;
            // Empty lines count once text follows them: "a", "", "b" gives 3.
            extent.iLineCount = cursor.LineNumber();
            extent.nEndOffset = cursor.Offset();
        } else if (++iEmptyRun >= kContentEndEmptyRun) {
            break;
        }
    }
    return extent;
}

std::size_t PreviewLineOffset(std::string_view content) {
    CLineCursor cursor(content);
    std::string_view line;
    std::size_t nStart = 0;
    while (cursor.Next(line)) {
        if (line == "[preview]") return nStart;
        // The next line starts here: for "abc\n[preview]" the result is 4.
        nStart = cursor.Offset();
    }
    return std::string_view::npos;
}
