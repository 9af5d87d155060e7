/*
 * Stores texts end to end in blocks and finds equal ones through a set of indexes. AppendFromFile
 * adds a text without a search, while Intern searches first and builds the set on its first call.
 * The set hashes an index by looking up its text in m_lstSpan, so a span must be in that list
 * before its index goes into the set.
 */
#include "excel/model/StringPool.h"

#include <algorithm>
#include <cstring>

namespace {

// Blocks double up to this size, so that a small workbook takes little and a large one is
// held in few allocations.
constexpr std::size_t kMaxGrowthBlockBytes = 1u << 20;
constexpr std::size_t kMaxHintedBlockBytes = 64u << 20;

}  // namespace

std::string_view CStringPool::RawItem(std::uint32_t iIndex) const {
    if (m_mapRawItem.empty()) return {};
    auto it = m_mapRawItem.find(iIndex);
    return it == m_mapRawItem.end() ? std::string_view() : std::string_view(it->second);
}

void CStringPool::Reserve(std::size_t iItems, std::size_t iBytes) {
    m_lstSpan.reserve(iItems);
    if (iBytes > m_iFreeBytes) m_iNextBlockBytes = std::min(iBytes, kMaxHintedBlockBytes);
}

const char* CStringPool::Store(std::string_view szText) {
    if (szText.empty()) return nullptr;
    // A text is never split: when it does not fit, the rest of the block stays unused and a new
    // one starts, at least as long as the text. Sizes run 16 KB, 32 KB and so on up to 1 MB,
    // unless Reserve asked for another.
    if (szText.size() > m_iFreeBytes) {
        const std::size_t iBlock = std::max(szText.size(), m_iNextBlockBytes);
        m_lstBlocks.emplace_back(new char[iBlock]);
        m_pFree = m_lstBlocks.back().get();
        m_iFreeBytes = iBlock;
        m_iNextBlockBytes = std::min(m_iNextBlockBytes * 2, kMaxGrowthBlockBytes);
    }
    char* p = m_pFree;
    std::memcpy(p, szText.data(), szText.size());
    m_pFree += szText.size();
    m_iFreeBytes -= szText.size();
    m_iArenaBytes += szText.size();
    return p;
}

void CStringPool::SetRawItem(std::uint32_t iIndex, std::string szRawItem) {
    if (iIndex >= Count() || szRawItem.empty()) return;
    if (m_bIndexBuilt) m_setIndex.erase(iIndex);  // a formatted text is no plain text's twin
    m_mapRawItem[iIndex] = std::move(szRawItem);
}

std::uint32_t CStringPool::AppendFromFile(std::string_view szText, std::string_view szRawItem) {
    std::uint32_t iIndex = Count();
    m_lstSpan.push_back({Store(szText), static_cast<std::uint32_t>(szText.size())});
    if (!szRawItem.empty()) m_mapRawItem.emplace(iIndex, std::string(szRawItem));
    if (m_bIndexBuilt && szRawItem.empty()) m_setIndex.insert(iIndex);
    return iIndex;
}

void CStringPool::BuildIndex() {
    m_setIndex.reserve(m_lstSpan.size() * 2 + 16);
    // Going upwards matters: insert keeps what is there, so the lowest index of several equal
    // texts stays in the set.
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
