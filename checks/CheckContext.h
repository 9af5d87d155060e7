#pragma once
// The file under check (Chinese captions as values) and its reference (English captions), and
// the store of the findings of the current run. A main configuration file is its own reference.
//
// Check workers only read the two files and add findings under the store's lock; the store is
// read after every worker has ended. The store keeps every finding of a run, so nothing is lost
// however many a broken file produces.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cfg/CfgFile.h"
#include "checks/CheckResult.h"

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

    // Adds a finding (thread-safe).
    void AddResult(CCheckResult result);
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
};
