/*
 * Loads the file during construction, then hands sections out and takes them back by copy
 * assignment, so edits to a copy reach the file only through ReplaceSection.
 */
#include "cfg/CfgFile.h"

#include "platform/Path.h"

CCfgFile::CCfgFile(const std::string& szPath, int iCaptionMode)
    : m_szPath(szPath), m_iCaptionMode(iCaptionMode) {
    Load();
}

std::string CCfgFile::GetFileName() const {
    return FileNameOf(m_szPath);
}

int CCfgFile::CopySection(int i, CSection& dest) const {
    if (i < 0 || i >= GetSectionCount()) return 0;
    dest = m_pSections[i];
    return 1;
}

int CCfgFile::ReplaceSection(int i, const CSection& source) {
    if (i < 0 || i >= GetSectionCount()) return 0;
    m_pSections[i] = source;
    return 1;
}

void CCfgFile::Unload() {
    m_bLoaded = 0;
    m_pSections.clear();
    // clear() alone keeps the capacity; this asks for the memory back, also after a failed load.
    m_pSections.shrink_to_fit();
    m_iControlNumDefineTotal = m_iPictureNumDefineTotal = 0;
    m_iControlTotal = m_iPictureTotal = m_iLineCount = m_iControlOverflowTotal = 0;
}
