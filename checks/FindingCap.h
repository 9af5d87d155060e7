#pragma once
// The bound on the findings one check lists: the first ones are kept, the rest only counted, so
// that a check finding millions (pairs of equal names, conflicting translations) neither fills
// the memory nor the list; one last row tells how many were left out.

#include <cstddef>
#include <string>

#include "checks/ResultRows.h"
#include "platform/InputLimits.h"

class CFindingCap {
  public:
    CFindingCap() = default;
    explicit CFindingCap(std::size_t nBound, std::size_t nByteBound = kMaxFindingBytes)
        : m_nBound(nBound), m_nByteBound(nByteBound) {}

    // True while the finding (its text nBytes long) is to be kept; false, and counted, once the
    // rows or their text have reached the bound.
    bool Admit(std::size_t nBytes = 0) {
        if (IsFull()) {
            ++m_nLeftOut;
            return false;
        }
        ++m_nKept;
        m_nBytes += nBytes;
        return true;
    }
    bool IsFull() const { return m_nKept >= m_nBound || m_nBytes >= m_nByteBound; }
    std::size_t Bound() const { return m_nBound; }
    std::size_t LeftOut() const { return m_nLeftOut; }

  private:
    std::size_t m_nBound = kMaxFindingRows;
    std::size_t m_nByteBound = kMaxFindingBytes;
    std::size_t m_nKept = 0;
    std::size_t m_nBytes = 0;
    std::size_t m_nLeftOut = 0;
};

// The last row of a list cut short: a warning of the item, "另有N条结果未列出(每项最多列出M条)".
CResultRow LeftOutRow(const std::string& szItem, const CFindingCap& cap);
// Appends that row when the cap left findings out.
void AppendLeftOutRow(const std::string& szItem, const CFindingCap& cap, std::vector<CResultRow>& rows);
