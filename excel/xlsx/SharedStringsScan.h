#pragma once
// Reads the shared-string table of an .xlsx package into the workbook's string pool, piece by
// piece as the part is unpacked: the table's XML is never held whole, and the texts are taken
// while the rest of the part is still being unpacked. Internal to the engine.

#include <cstdint>
#include <string>
#include <string_view>

class CStringPool;
class CXmlScanner;
struct CXmlTag;

class CSharedStringsScan {
  public:
    // iDeclaredBytes, the part's size as the archive declares it, only sizes the pool. A table
    // of more than iMaxItems texts is refused (TooMany then says so).
    CSharedStringsScan(CStringPool& pool, std::uint64_t iDeclaredBytes, std::uint64_t iMaxItems);
    // Takes the next piece of the part; false when the table is damaged.
    bool AddPiece(std::string_view szPiece);
    // After the last piece: false when the table is damaged or cut short.
    bool Finish();
    bool TooMany() const { return m_bTooMany; }

  private:
    // Reads the complete items in [pBegin, pEnd).
    bool ReadItems(const char* pBegin, const char* pEnd);
    // An item whose start tag was just read, up to its end tag; false when the table is damaged.
    bool ReadItem(CXmlScanner& scanner, const CXmlTag& tag, const char* pBegin);
    bool MarkDamaged();  // notes the table as damaged: false
    bool MarkTooMany();  // notes the table as holding too many texts: false

    enum class EState { Head, Items, Tail };
    CStringPool& m_pool;
    std::uint64_t m_iDeclaredBytes;
    std::uint64_t m_iMaxItems;
    bool m_bTooMany = false;
    EState m_eState = EState::Head;
    bool m_bDamaged = false;
    bool m_bKeepRaw = true;
    std::size_t m_iResume = 0;
    std::string m_szPending;  // the head, then the items not yet read
    std::string m_szItemOpen;
    std::string m_szText, m_szScratch, m_szDecoded;
};

// Joins the text runs of an inline or shared string whose start tag was just read (phonetic runs
// are not shown text); false when the XML is damaged.
bool ReadRichText(CXmlScanner& scanner, std::string& szOut);
