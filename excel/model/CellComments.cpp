/*
 * Keeps the comments of a sheet in one vector, sorted by row and then column with one entry per
 * cell, so that a cell is found by binary search. Set, Remove and Load each preserve that order,
 * which Find depends on. Set and Remove also mark the list as changed, while Load replaces it and
 * clears the mark.
 */
#include "excel/model/CellComments.h"

#include "excel/CellAddress.h"

#include <algorithm>

namespace {

bool ComesBefore(const CCellComment& a, const CCellComment& b) {
    return a.iRow != b.iRow ? a.iRow < b.iRow : a.iCol < b.iCol;
}

}  // namespace

const CCellComment* CCellComments::Find(int iRow, int iCol) const {
    CCellComment key;
    key.iRow = iRow;
    key.iCol = iCol;
    auto it = std::lower_bound(m_lst.begin(), m_lst.end(), key, ComesBefore);
    return it != m_lst.end() && it->iRow == iRow && it->iCol == iCol ? &*it : nullptr;
}

void CCellComments::Set(CCellComment comment) {
    // The position found is either the cell's own entry or the place where a new one keeps the
    // order.
    auto it = std::lower_bound(m_lst.begin(), m_lst.end(), comment, ComesBefore);
    if (it != m_lst.end() && it->iRow == comment.iRow && it->iCol == comment.iCol)
        *it = std::move(comment);
    else
        m_lst.insert(it, std::move(comment));
    m_bChanged = true;
}

bool CCellComments::Remove(int iRow, int iCol) {
    const CCellComment* found = Find(iRow, iCol);
    if (!found) return false;
    // Turns the pointer into an index for erase; pointers that Find returned earlier may no longer
    // be used after this.
    m_lst.erase(m_lst.begin() + (found - m_lst.data()));
    m_bChanged = true;
    return true;
}

void CCellComments::Load(std::vector<CCellComment> lst) {
    // A file may list a cell twice: the last one wins, as it would on screen.
    std::stable_sort(lst.begin(), lst.end(), ComesBefore);
    // The stable sort left entries of one cell in file order, so overwriting the back keeps the
    // last.
    m_lst.clear();
    for (CCellComment& c : lst) {
        if (!m_lst.empty() && m_lst.back().iRow == c.iRow && m_lst.back().iCol == c.iCol)
            m_lst.back() = std::move(c);
        else
            m_lst.push_back(std::move(c));
    }
    m_bChanged = false;
}

std::string DescribeCommentCells(const CCellComments& comments) {
    constexpr std::size_t kNamed = 5;
    std::string out;
    const std::vector<CCellComment>& lst = comments.List();
    for (std::size_t i = 0; i < lst.size() && i < kNamed; ++i)
        out += (i ? ", " : "") + CellNameOf(lst[i].iRow, lst[i].iCol);
    if (lst.size() > kNamed) out += " and " + std::to_string(lst.size() - kNamed) + " more";
    return out.empty() ? "no cell" : out;
}
