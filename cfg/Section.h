#pragma once
// One window section of a configuration file: its controls (at most 400) and picture lines.
//
// The section behaves as if it had 400 control slots of which the first m_iControlNum are
// valid; slots are only materialised once written, so a file with thousands of windows does
// not carry 400 empty controls per window. Copying a section copies its first m_iControlNum
// controls and leaves the destination's further slots as they were; every accessor honours
// m_iControlNum.

#include <string>
#include <vector>

#include "cfg/Control.h"

inline constexpr int kMaxControlsPerSection = 400;

class CSection {
  public:
    CSection() = default;
    CSection(const CSection& other) { *this = other; }
    CSection(CSection&& other) noexcept = default;
    CSection& operator=(const CSection& other);

    std::string m_szSectionName;                 // the header line as read, e.g. "[preview]"
    int m_iControlNum = kMaxControlsPerSection;  // valid control slots (400 until loaded)
    int m_iPictureNum = 0;
    int m_iControlNumDefine = 0;  // its "controlnumber" value
    int m_iPictureNumDefine = 0;  // its "bmpnumber" value
    int m_iIndex = 0;             // position in the file
    int m_iLineNum = 0;           // 1-based line of the header
    std::string m_szCaption;
    std::vector<std::string> m_lstPictures;  // picture lines, whole and as read
    int m_iControlOverflow = 0;              // control lines beyond the 400th, not kept

    // Control j's value, caption and line; "" / "" / -1 outside 0 .. m_iControlNum - 1.
    const std::string& GetControlValue(int j) const;
    const std::string& GetControlCaption(int j) const;
    int GetControlLine(int j) const;

    // Copies control j into *pDest: 1, or 0 outside the valid range or without a destination.
    int GetControl(int j, CControl* pDest) const;
    // Copies the m_iControlNum valid controls into pDest (room for 400): 1, or 0 without one.
    int GetControls(CControl* pDest) const;
    // Copies n controls (at most 400) into the first n slots; m_iControlNum is not changed.
    void SetControls(const CControl* pSource, int n);
    void SetControlCaption(int j, const std::string& szCaption);

    void GetPictures(std::vector<std::string>& lstDest) const { lstDest = m_lstPictures; }
    void SetPictures(const std::vector<std::string>& lstSource) { m_lstPictures = lstSource; }

    // Control j for reading (a fresh control for a slot never written); j in 0 .. 399.
    const CControl& SlotAt(int j) const;
    // Control j for writing, materialising the slots up to it; j in 0 .. 399.
    CControl& MutableSlotAt(int j);
    // The loader's fast path: append a control to the materialised slots.
    CControl& AppendSlot();
    void ReserveSlots(int n) { m_pControls.reserve(n < kMaxControlsPerSection ? n : kMaxControlsPerSection); }

  private:
    bool IsValidIndex(int j) const { return j >= 0 && j < m_iControlNum && j < kMaxControlsPerSection; }

    std::vector<CControl> m_pControls;  // materialised slots, at most 400
};
