#pragma once
// The comments (notes) of a .xls worksheet. The file keeps each as a NOTE record (cell, shown
// or not, author, object id) and a drawing object: a text box shape in the sheet's drawing
// (MSODRAWING), its OBJ record (a note object with that id) and a TXO record whose CONTINUE
// records hold the text. Every drawing of the workbook is registered in one drawing group
// (MSODRAWINGGROUP) among the workbook globals. Internal to the engine.

#include "excel/model/CellComments.h"

#include <cstdint>
#include <string>
#include <vector>

class CBiffWriter;
class CXlsSource;
struct CXlsSheetSource;

// A comment box's anchor spreads its size over columns and rows taken at the usual width and
// height, in pixels; its offsets count 1/1024 of a column and 1/256 of a row.
inline constexpr double kAnchorColumnPixels = 64;
inline constexpr double kAnchorRowPixels = 20;

// Reads the notes of a worksheet substream from the records the reader kept of it.
void ReadXlsComments(const CXlsSource& source, const CXlsSheetSource& sheetSource, int iCodePage,
                     CCellComments& comments);

// The drawings of a workbook written from the model: each worksheet with comments gets one,
// numbered from 1, with shape ids from blocks of 1024 of its own.
class CXlsCommentDrawings {
  public:
    // The comments of each worksheet, in the order the sheets are written.
    explicit CXlsCommentDrawings(const std::vector<const CCellComments*>& lstSheets);
    bool IsEmpty() const { return m_lstDrawings.empty(); }
    // The MSODRAWINGGROUP record of the globals.
    void WriteDrawingGroup(CBiffWriter& w) const;
    // The drawing records and then the NOTE records of a worksheet's comments (one of those
    // given), between its cell table and its window settings. What the file cannot hold is
    // left out or shortened, a message naming the sheet and cell in lstNotCarried for each.
    void WriteSheetRecords(CBiffWriter& w, const CCellComments& comments, const std::string& szSheetName,
                           std::vector<std::string>& lstNotCarried) const;

  private:
    struct CDrawing {
        const CCellComments* pComments = nullptr;
        std::vector<std::size_t> lstWritten;  // indexes of the comments the file can hold
        std::uint32_t iDrawingId = 0;
        std::uint32_t iFirstShapeId = 0;  // the group shape's; the comments' follow
    };
    std::vector<CDrawing> m_lstDrawings;
};
