#pragma once
// The texts of a workbook, shared by index: one copy of each text however many cells hold it.
// The first entries are the shared-string table of the file, in its order, so that sheets we do
// not rewrite keep pointing at the right texts; texts put by the program are appended.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CStringPool {
  public:
    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_lstSpan.size()); }
    std::string_view Text(std::uint32_t iIndex) const {
        const CSpan& s = m_lstSpan[iIndex];
        return {s.pText, s.iLength};
    }
    // The item's original XML when it carried formatting runs or phonetic text; "" otherwise.
    std::string_view RawItem(std::uint32_t iIndex) const;

    // Gives a text read from a file its item XML afterwards (a .xls file's formatting runs).
    void SetRawItem(std::uint32_t iIndex, std::string szRawItem);
    // Appends without looking for an equal text (the file's table may hold duplicates).
    std::uint32_t AppendFromFile(std::string_view szText, std::string_view szRawItem);
    // The index of an equal text, appending it when there is none.
    std::uint32_t Intern(std::string_view szText);

    std::size_t ArenaBytes() const { return m_iArenaBytes; }
    // Room for iItems texts; iBytes sizes the next block of text storage.
    void Reserve(std::size_t iItems, std::size_t iBytes);

  private:
    struct CSpan {
        const char* pText;
        std::uint32_t iLength;
    };
    struct CHash {
        using is_transparent = void;
        const CStringPool* pPool;
        std::size_t operator()(std::string_view sz) const { return std::hash<std::string_view>()(sz); }
        std::size_t operator()(std::uint32_t i) const { return (*this)(pPool->Text(i)); }
    };
    struct CEqual {
        using is_transparent = void;
        const CStringPool* pPool;
        std::string_view View(std::string_view sz) const { return sz; }
        std::string_view View(std::uint32_t i) const { return pPool->Text(i); }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return View(a) == View(b);
        }
    };
    const char* Store(std::string_view szText);
    void BuildIndex();

    // Texts live in blocks that never move: a pool of a million texts grows without copying
    // what it holds, and a text taken from the pool stays valid while more are appended.
    std::vector<std::unique_ptr<char[]>> m_lstBlocks;
    char* m_pFree = nullptr;
    std::size_t m_iFreeBytes = 0;
    std::size_t m_iNextBlockBytes = 16u << 10;
    std::size_t m_iArenaBytes = 0;
    std::vector<CSpan> m_lstSpan;
    std::unordered_map<std::uint32_t, std::string> m_mapRawItem;
    // Built on the first Intern only: reading a file never pays for it.
    std::unordered_set<std::uint32_t, CHash, CEqual> m_setIndex{0, CHash{this}, CEqual{this}};
    bool m_bIndexBuilt = false;
};
