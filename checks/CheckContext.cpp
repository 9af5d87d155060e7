/*
 * Loads a file with its reference and collects the findings that checks report about them. Each
 * finding passes through its item's cap, created on first use, which decides whether it is stored
 * or only counted. One mutex guards the findings, the caps and the bound together, so reports from
 * several threads stay consistent.
 */
#include "checks/CheckContext.h"

#include "platform/CodePage.h"
#include "platform/Path.h"

CCheckContext::CCheckContext(const std::string& szPath, const std::string& szReferencePath)
    : m_szPath(szPath), m_szReferencePath(szReferencePath) {
    m_pFile = std::make_unique<CCfgFile>(szPath, kCaptionChinese);
    if (!m_pFile->IsLoaded()) return;
    m_pReference = std::make_unique<CCfgFile>(szReferencePath, kCaptionEnglish);
    // Without its reference the checked file is dropped too, and m_bOk stays false. File() and
    // Reference() dereference without a test, so IsOk() has to be asked first.
    if (!m_pReference->IsLoaded()) {
        m_pFile.reset();
        m_pReference.reset();
        return;
    }
    m_bOk = true;
}

std::string CCheckContext::GetFileName() const {
    return Utf8ToGbk(FileNameOf(m_szPath));
}

void CCheckContext::AddResult(CCheckResult result) {
    std::lock_guard<std::mutex> guard(m_resultLock);
    // The detail's size is read here, before the move below empties the string.
    if (m_caps.try_emplace(result.m_iCheckItem, m_nFindingBound)
            .first->second.Admit(result.m_szDetail.size()))
        m_lstResults.push_back(std::move(result));
}

bool CCheckContext::IsKeeping(int iCheckItem) const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    auto it = m_caps.find(iCheckItem);
    // No cap yet means no finding yet, so only a bound of 0 refuses it. The lock is released on
    // return, so another thread may fill the cap meanwhile; AddResult decides again.
    return it == m_caps.end() ? m_nFindingBound > 0 : !it->second.IsFull();
}

void CCheckContext::CountLeftOut(int iCheckItem) {
    std::lock_guard<std::mutex> guard(m_resultLock);
    m_caps.try_emplace(iCheckItem, m_nFindingBound).first->second.Admit();
}

CFindingCap CCheckContext::GetCap(int iCheckItem) const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    auto it = m_caps.find(iCheckItem);
    return it == m_caps.end() ? CFindingCap(m_nFindingBound) : it->second;
}

void CCheckContext::SetFindingBound(std::size_t nBound) {
    std::lock_guard<std::mutex> guard(m_resultLock);
    // Caps that already exist keep their old bound, since try_emplace leaves them alone;
    // ResetStore must clear them before the new one applies.
    m_nFindingBound = nBound;
}

void CCheckContext::ResetStore() {
    std::lock_guard<std::mutex> guard(m_resultLock);
    m_lstResults.clear();
    m_caps.clear();
}

std::vector<CCheckResult> CCheckContext::GetResults(int iCheckItem) const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    std::vector<CCheckResult> out;
    if (iCheckItem < 0) return out;
    for (const CCheckResult& result : m_lstResults)
        if (result.m_iCheckItem == iCheckItem) out.push_back(result);
    return out;
}

int CCheckContext::GetCount() const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    return static_cast<int>(m_lstResults.size());
}
