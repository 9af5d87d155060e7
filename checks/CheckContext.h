#pragma once
// The file under check (Chinese captions as values) and its reference (English captions), and
// the store of the findings of the current run. A main configuration file is its own reference.
//
// Check workers only read the two files and add findings under the store's lock; the store is
// read after every worker has ended. The store keeps the first kMaxFindingRows findings of each
// item and counts the rest (see FindingCap.h): a broken file can produce millions.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cfg/CfgFile.h"
#include "checks/CheckResult.h"
#include "checks/FindingCap.h"

class CCheckContext {
  public:
    // Loads the file in caption mode 0, then (only if that worked) the reference in mode 1.
    CCheckContext(const std::string& szPath, const std::string& szReferencePath);

    // Both files loaded: the context can be checked.
    bool IsOk() const { return m_bOk; }
    const std::string& GetPath() const { return m_szPath; }
    const std::string& GetReferencePath() const { return m_szReferencePath; }
    // The two files; only when IsOk().
    const CCfgFile& File() const { return *m_pFile; }
    const CCfgFile& Reference() const { return *m_pReference; }
    // For the tools that change sections in memory before the file is rewritten.
    CCfgFile& MutableFile() { return *m_pFile; }
    // The file name of the file under check in GBK, as findings and rows carry it.
    std::string GetFileName() const;
    bool IsMainFile() const { return m_bOk && m_pFile->IsMainFile(); }

    // Adds a finding (thread-safe); beyond the bound of its item it is only counted.
    void AddResult(CCheckResult result);
    // True while a finding of the item would still be kept: a check can skip making the text of
    // one that would not (it still calls AddResult or CountLeftOut, so that it is counted).
    bool IsKeeping(int iCheckItem) const;
    void CountLeftOut(int iCheckItem);  // a finding not made because IsKeeping said no
    // The item's cap: how many findings it left out, and the bound.
    CFindingCap GetCap(int iCheckItem) const;
    // The bound per item for the following runs (tests lower it).
    void SetFindingBound(std::size_t nBound);
    // Empties the store (before each check or run).
    void ResetStore();
    // The findings of one item, in the order they were added.
    std::vector<CCheckResult> GetResults(int iCheckItem) const;
    int GetCount() const;

  private:
    std::string m_szPath;
    std::string m_szReferencePath;
    std::unique_ptr<CCfgFile> m_pFile;
    std::unique_ptr<CCfgFile> m_pReference;
    bool m_bOk = false;
    mutable std::mutex m_resultLock;
    std::vector<CCheckResult> m_lstResults;
    std::map<int, CFindingCap> m_caps;  // by item
    std::size_t m_nFindingBound = kMaxFindingRows;
};
