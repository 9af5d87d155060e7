#include "excel/StringPool.h"

std::string_view CStringPool::RawItem(std::uint32_t iIndex) const {
    auto it = m_mapRawItem.find(iIndex);
    return it == m_mapRawItem.end() ? std::string_view() : std::string_view(it->second);
}

std::uint32_t CStringPool::AppendFromFile(std::string_view szText, std::string_view szRawItem) {
    // A text taken from this pool would dangle when the arena grows: copy it first.
    if (!szText.empty() && szText.data() >= m_szArena.data() &&
        szText.data() < m_szArena.data() + m_szArena.size()) {
        std::string szCopy(szText);
        return AppendFromFile(szCopy, szRawItem);
    }
    std::uint32_t iIndex = Count();
    m_lstSpan.push_back({m_szArena.size(), static_cast<std::uint32_t>(szText.size())});
    m_szArena.append(szText);
    if (!szRawItem.empty()) m_mapRawItem.emplace(iIndex, std::string(szRawItem));
    if (m_bIndexBuilt && szRawItem.empty()) m_setIndex.insert(iIndex);
    return iIndex;
}

void CStringPool::BuildIndex() {
    m_setIndex.reserve(m_lstSpan.size() * 2 + 16);
    for (std::uint32_t i = 0; i < Count(); ++i)
        if (RawItem(i).empty()) m_setIndex.insert(i);  // a formatted text is no plain text's twin
    m_bIndexBuilt = true;
}

std::uint32_t CStringPool::Intern(std::string_view szText) {
    if (!m_bIndexBuilt) BuildIndex();
    auto it = m_setIndex.find(szText);
    if (it != m_setIndex.end()) return *it;
    return AppendFromFile(szText, {});
}
