#include "cfg/CfgLines.h"

CContentExtent MeasureContent(std::string_view content) {
    CContentExtent extent;
    CLineCursor cursor(content);
    std::string_view line;
    int iEmptyRun = 0;
    while (cursor.Next(line)) {
        if (!line.empty()) {
            iEmptyRun = 0;
            extent.iLineCount = cursor.LineNumber();
            extent.nEndOffset = cursor.Offset();
        } else if (++iEmptyRun >= kContentEndEmptyRun) {
            break;
        }
    }
    return extent;
}
