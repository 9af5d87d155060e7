/*
 * Copies, reads and grows the control slots of a window, storing only those that were written. The
 * reading accessors check their index against m_iControlNum and then go through SlotAt, which
 * answers for an unstored slot with one shared empty control. Writing goes through MutableSlotAt
 * or AppendSlot; neither changes m_iControlNum, so the caller keeps that count in step.
 */
#include "cfg/Section.h"

#include <algorithm>

namespace {
const std::string kEmpty;
const CControl kFreshControl;
}  // namespace

CSection& CSection::operator=(const CSection& other) {
    if (this == &other) return *this;
    m_szSectionName = other.m_szSectionName;
    m_iControlNum = other.m_iControlNum;
    m_iPictureNum = other.m_iPictureNum;
    m_iControlNumDefine = other.m_iControlNumDefine;
    m_iPictureNumDefine = other.m_iPictureNumDefine;
    m_iIndex = other.m_iIndex;
    m_iLineNum = other.m_iLineNum;
    m_szCaption = other.m_szCaption;
    m_lstPictures = other.m_lstPictures;
    m_iControlOverflow = other.m_iControlOverflow;

    const std::size_t n =
        static_cast<std::size_t>(std::clamp(other.m_iControlNum, 0, kMaxControlsPerSection));
    // With a count of 5 and 3 stored slots, 3 are copied; a destination holding 10 then has slots
    // 3 and 4 reset and 5 to 9 left alone.
    const std::size_t nWritten = std::min(n, other.m_pControls.size());
    if (m_pControls.size() < nWritten) m_pControls.resize(nWritten);
    std::copy_n(other.m_pControls.begin(), nWritten, m_pControls.begin());
    // Source slots never written are fresh; so must the copies be.
    for (std::size_t j = nWritten; j < std::min(n, m_pControls.size()); ++j) m_pControls[j] = CControl();
    return *this;
}

const CControl& CSection::SlotAt(int j) const {
    return static_cast<std::size_t>(j) < m_pControls.size() ? m_pControls[j] : kFreshControl;
}

CControl& CSection::MutableSlotAt(int j) {
    // Growing may move the slots, so references obtained earlier from SlotAt, MutableSlotAt or
    // AppendSlot become invalid.
    if (m_pControls.size() <= static_cast<std::size_t>(j)) m_pControls.resize(j + 1);
    return m_pControls[j];
}

CControl& CSection::AppendSlot() {
    return m_pControls.emplace_back();
}

const std::string& CSection::GetControlValue(int j) const {
    return IsValidIndex(j) ? SlotAt(j).m_szValue : kEmpty;
}

const std::string& CSection::GetControlCaption(int j) const {
    return IsValidIndex(j) ? SlotAt(j).m_szCaption : kEmpty;
}

int CSection::GetControlLine(int j) const {
    return IsValidIndex(j) ? SlotAt(j).m_iCtrlLineNum : -1;
}

int CSection::GetControl(int j, CControl* pDest) const {
    if (!pDest || !IsValidIndex(j)) return 0;
    *pDest = SlotAt(j);
    return 1;
}

int CSection::GetControls(CControl* pDest) const {
    if (!pDest) return 0;
    const int n = std::clamp(m_iControlNum, 0, kMaxControlsPerSection);
    // Entries of pDest from n on keep what they held.
    for (int j = 0; j < n; ++j) pDest[j] = SlotAt(j);
    return 1;
}

void CSection::SetControls(const CControl* pSource, int n) {
    if (!pSource || n <= 0) return;
    n = std::min(n, kMaxControlsPerSection);
    for (int j = 0; j < n; ++j) MutableSlotAt(j) = pSource[j];
}

void CSection::SetControlCaption(int j, const std::string& szCaption) {
    // Tested against 400 rather than m_iControlNum, so a slot not yet counted can be given its
    // caption.
    if (j < 0 || j >= kMaxControlsPerSection) return;
    MutableSlotAt(j).m_szCaption = szCaption;
}
