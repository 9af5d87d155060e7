#pragma once
// A configuration file loaded into memory: its kind, window sections and totals.
// Loading happens at construction; IsLoaded() tells the outcome and every user tests it.

#include <string>
#include <vector>

#include "cfg/Section.h"

enum ECaptionMode {
    kCaptionChinese = 0,  // "_cap1" captions become the values
    kCaptionEnglish = 1,  // "_cap0" captions, and the file counts as a main file
};

enum EFileKind {
    kLanguageFile = 0,
    kMainConfigFile = 1,
};

class CCfgFile {
  public:
    CCfgFile(const std::string& szPath, int iCaptionMode);

    bool IsLoaded() const { return m_bLoaded != 0; }
    int GetFileKind() const { return m_iFileKind; }
    bool IsMainFile() const { return m_iFileKind == kMainConfigFile; }
    const std::string& GetPath() const { return m_szPath; }
    std::string GetFileName() const;
    int GetCaptionMode() const { return m_iCaptionMode; }
    int GetSectionCount() const { return static_cast<int>(m_pSections.size()); }
    int GetControlTotal() const { return m_iControlTotal; }
    int GetPictureTotal() const { return m_iPictureTotal; }
    int GetControlNumDefineTotal() const { return m_iControlNumDefineTotal; }
    int GetPictureNumDefineTotal() const { return m_iPictureNumDefineTotal; }
    int GetLineCount() const { return m_iLineCount; }
    // Control lines beyond a window's 400 controls, in all sections; they are not kept.
    int GetControlOverflowTotal() const { return m_iControlOverflowTotal; }

    // Copies section i into dest: 1, or 0 for an index outside the file (dest unchanged).
    int CopySection(int i, CSection& dest) const;
    // Copies source over section i: 1, or 0 for a bad index.
    int ReplaceSection(int i, const CSection& source);

  private:
    void Load();
    void Unload();

    int m_iFileKind = kLanguageFile;
    int m_bLoaded = 0;
    std::vector<CSection> m_pSections;
    std::string m_szPath;
    int m_iCaptionMode = kCaptionChinese;
    int m_iControlNumDefineTotal = 0;
    int m_iPictureNumDefineTotal = 0;
    int m_iControlTotal = 0;
    int m_iPictureTotal = 0;
    int m_iLineCount = 0;
    int m_iControlOverflowTotal = 0;

    friend class CCfgLoader;
};
