#pragma once
// The comments (notes) of one worksheet: a text box tied to a cell, shown when the pointer rests
// on the cell, or always when it is shown. Both file formats hold them; the readers fill this
// list and the writers write it where no kept part of the file read carries the comments.
//
//   CCellComment note;
//   note.iRow = 2; note.iCol = 1; note.szAuthor = "Ann"; note.szText = "Check this";
//   sheet.GetComments().Set(note);

#include <string>
#include <vector>

struct CCellComment {
    int iRow = 0;  // of the cell, from 1
    int iCol = 0;
    std::string szAuthor;
    std::string szText;   // plain text, lines separated by "\n"
    bool bShown = false;  // always on view rather than only when pointed at
    double dWidth = 0;    // of the box, in points; 0: the usual size
    double dHeight = 0;
    bool operator==(const CCellComment&) const = default;
};

// Usual size of a comment box, in points.
inline constexpr double kDefaultCommentWidth = 108;
inline constexpr double kDefaultCommentHeight = 59.25;

class CCellComments {
  public:
    // By row, then column; one per cell.
    const std::vector<CCellComment>& List() const { return m_lst; }
    bool IsEmpty() const { return m_lst.empty(); }
    const CCellComment* Find(int iRow, int iCol) const;
    // Adds the comment, replacing the one the cell had.
    void Set(CCellComment comment);
    // False when the cell had none.
    bool Remove(int iRow, int iCol);
    // True when the list changed since the file was read.
    bool IsChanged() const { return m_bChanged; }

    // For the readers: the comments as the file has them (not a change).
    void Load(std::vector<CCellComment> lst);

  private:
    std::vector<CCellComment> m_lst;
    bool m_bChanged = false;
};

// The cells of the comments for a message: "A1, C4", "A1, B2, C3, D4, E5 and 7 more", "no cell".
std::string DescribeCommentCells(const CCellComments& comments);
