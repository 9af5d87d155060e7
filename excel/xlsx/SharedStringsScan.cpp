#include "excel/xlsx/SharedStringsScan.h"

#include "excel/model/StringPool.h"
#include "excel/xml/XmlScanner.h"
#include "excel/model/WorkbookLimits.h"
#include "excel/xml/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// An item takes at least "<si/>"; a count beyond what the part can hold is not believed.
constexpr std::uint64_t kMinItemBytes = 5;
constexpr std::uint64_t kMaxReservedItems = 1u << 20;

// The uniqueCount (or count) attribute among the attributes of the table's start tag, or 0.
std::uint64_t DeclaredItemCount(std::string_view szStartTag) {
    std::uint64_t iCount = 0;
    std::string_view rest = szStartTag, name, value;
    while (CXmlScanner::NextAttribute(rest, name, value)) {
        if (name != "uniqueCount" && (name != "count" || iCount != 0)) continue;
        std::uint64_t v = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), v).ec == std::errc()) iCount = v;
    }
    return iCount;
}

// The shape nearly every item has, <si><t>text</t></si>, read in one step: where the item ends,
// or nullptr for any other shape (runs, references to decode, spacing, ...), which the general
// path reads.
const char* ReadPlainItem(const char* p, const char* end, std::string_view& szText) {
    constexpr std::string_view kOpen = "<si><t>", kOpenKeepingSpaces = "<si><t xml:space=\"preserve\">";
    constexpr std::string_view kClose = "</t></si>";
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    const char* start;
    if (rest.starts_with(kOpen))
        start = p + kOpen.size();
    else if (rest.starts_with(kOpenKeepingSpaces))
        start = p + kOpenKeepingSpaces.size();
    else
        return nullptr;
    const std::size_t iLeft = static_cast<std::size_t>(end - start);
    const char* lt = static_cast<const char*>(std::memchr(start, '<', iLeft));
    if (!lt || !std::string_view(lt, static_cast<std::size_t>(end - lt)).starts_with(kClose)) return nullptr;
    const std::size_t iLength = static_cast<std::size_t>(lt - start);
    if (std::memchr(start, '&', iLength) || std::memchr(start, '\r', iLength)) return nullptr;
    szText = std::string_view(start, iLength);
    return lt + kClose.size();
}

// What the children of an item gave: the text of a single <t> where it lies, else the runs
// joined in the scan's text.
struct CItemText {
    std::string_view szShown;
    bool bJoined = false;
    bool bPlain = true;  // a single <t>, nothing else
    int iChildren = 0;
};

// The children of an item whose start tag was just read, up to its end tag; false when its XML
// is damaged.
bool ReadItemChildren(CXmlScanner& scanner, std::string& szText, std::string& szScratch, CItemText& item) {
    // The text of a single <t> is taken where it lies; only several runs are joined.
    auto join = [&] {
        if (!item.bJoined) szText.assign(item.szShown);
        item.bJoined = true;
    };
    CXmlTag child;
    while (scanner.NextTag(child)) {
        if (child.bClosing) break;  // </si>
        ++item.iChildren;
        if (child.szName == "t") {
            if (child.bEmpty) continue;
            if (item.iChildren > 1 || item.bJoined) {
                join();
                szText += scanner.ReadText(szScratch);
            } else {
                item.szShown = scanner.ReadText(szScratch);
            }
            if (!scanner.NextTag(child) || !child.bClosing) return false;
        } else if (child.szName == "r") {
            item.bPlain = false;
            join();
            if (!child.bEmpty && !ReadRichText(scanner, szText)) return false;
        } else {
            item.bPlain = false;
            scanner.SkipElement(child);
        }
    }
    return true;
}

// Adds an item's text (and its XML, when kept) to the pool; false when that makes too many.
inline bool AddToPool(CStringPool& pool, std::string& szDecoded, std::string_view szText,
                      std::string_view szRaw, std::uint64_t iMaxItems) {
    if (HasEscapes(szText)) {
        szDecoded = DecodeEscapedText(szText);
        szText = szDecoded;
    }
    return pool.AppendFromFile(szText, szRaw) < iMaxItems;
}

}  // namespace

bool ReadRichText(CXmlScanner& scanner, std::string& out) {
    std::string scratch;
    CXmlTag tag;
    int depth = 1;
    while (depth > 0 && scanner.NextTag(tag)) {
        if (tag.bClosing) {
            --depth;
            continue;
        }
        if (tag.szName == "rPh" || tag.szName == "phoneticPr" || tag.szName == "rPr") {
            scanner.SkipElement(tag);
            continue;
        }
        if (tag.szName == "t") {
            if (tag.bEmpty) continue;
            out += scanner.ReadText(scratch);
            if (!scanner.NextTag(tag) || !tag.bClosing) return false;
            continue;
        }
        if (!tag.bEmpty) ++depth;
    }
    return depth == 0;
}

CSharedStringsScan::CSharedStringsScan(CStringPool& pool, std::uint64_t iDeclaredBytes,
                                       std::uint64_t iMaxItems)
    : m_pool(pool), m_iDeclaredBytes(iDeclaredBytes), m_iMaxItems(iMaxItems) {}

bool CSharedStringsScan::AddPiece(std::string_view szPiece) {
    if (m_bDamaged) return false;
    if (m_eState == EState::Tail) return true;
    // Only the new text (and a tag it completes) is searched for items, so that one giant item
    // is not searched over and over as its pieces arrive.
    std::size_t iFrom =
        m_szPending.size() > m_szItemOpen.size() ? m_szPending.size() - m_szItemOpen.size() : 0;
    m_szPending.append(szPiece);
    if (m_eState == EState::Head) {
        iFrom = 0;
        std::size_t iStart = 0;
        std::string prefix;
        bool bEmpty = false;
        const std::size_t iTagEnd = FindStartTag(m_szPending, "sst", m_iResume, iStart, prefix, bEmpty);
        if (iTagEnd == std::string::npos) return true;
        const std::size_t iAttributes = iStart + 1 + prefix.size() + 3;  // after "<x:sst"
        std::uint64_t iItems =
            DeclaredItemCount(std::string_view(m_szPending).substr(iAttributes, iTagEnd - iAttributes));
        if (iItems == 0 || iItems > m_iDeclaredBytes / kMinItemBytes) iItems = m_iDeclaredBytes / 24;
        // A hint only: the declared count and size are the file's word, so what is reserved on
        // them stays small (16 MB of entries); a larger table grows as it is read.
        m_pool.Reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>({iItems, kMaxReservedItems, m_iMaxItems})), 0);
        // Items are kept as XML only when they can stand alone in the table we write.
        m_bKeepRaw = prefix.empty();
        m_szItemOpen = "<" + prefix + "si";
        if (bEmpty) {
            m_eState = EState::Tail;
            m_szPending.clear();
            return true;
        }
        m_szPending.erase(0, iTagEnd);
        m_eState = EState::Items;
    }
    std::size_t iCut = FindLastStartTag(std::string_view(m_szPending).substr(iFrom), m_szItemOpen);
    if (iCut == 0) return true;
    iCut += iFrom;
    if (!ReadItems(m_szPending.data(), m_szPending.data() + iCut)) return false;
    if (m_eState == EState::Tail)
        m_szPending.clear();
    else
        m_szPending.erase(0, iCut);
    return true;
}

bool CSharedStringsScan::Finish() {
    if (m_bDamaged) return false;
    if (m_eState == EState::Items && !ReadItems(m_szPending.data(), m_szPending.data() + m_szPending.size()))
        return false;
    m_szPending.clear();
    m_szPending.shrink_to_fit();
    // The table's end tag must have been met: a table cut short is not read as shorter.
    return m_eState == EState::Tail;
}

bool CSharedStringsScan::ReadItems(const char* pBegin, const char* pEnd) {
    CXmlScanner scanner(pBegin, pEnd);
    CXmlTag tag;
    for (;;) {
        std::string_view plain;
        if (const char* after = ReadPlainItem(scanner.Position(), pEnd, plain)) {
            scanner.MoveTo(after);
            if (!AddToPool(m_pool, m_szDecoded, plain, {}, m_iMaxItems)) return MarkTooMany();
            continue;
        }
        if (!scanner.NextTag(tag)) break;
        if (tag.bClosing) {
            if (tag.szName == "sst") {
                m_eState = EState::Tail;
                return true;
            }
            continue;
        }
        if (tag.szName != "si") {
            scanner.SkipElement(tag);
            continue;
        }
        if (!ReadItem(scanner, tag, pBegin)) return false;
    }
    if (scanner.Failed()) return MarkDamaged();
    return true;
}

bool CSharedStringsScan::ReadItem(CXmlScanner& scanner, const CXmlTag& tag, const char* pBegin) {
    const char* itemStart = tag.szName.data();
    while (itemStart > pBegin && *itemStart != '<') --itemStart;
    CItemText item;
    if (!tag.bEmpty && !ReadItemChildren(scanner, m_szText, m_szScratch, item)) return MarkDamaged();
    if (scanner.Failed()) return MarkDamaged();
    std::string_view raw;
    if (m_bKeepRaw && (!item.bPlain || item.iChildren > 1))
        raw = std::string_view(itemStart, static_cast<std::size_t>(scanner.Position() - itemStart));
    if (!AddToPool(m_pool, m_szDecoded, item.bJoined ? std::string_view(m_szText) : item.szShown, raw,
                   m_iMaxItems))
        return MarkTooMany();
    return true;
}

bool CSharedStringsScan::MarkDamaged() {
    m_bDamaged = true;
    return false;
}

bool CSharedStringsScan::MarkTooMany() {
    m_bTooMany = true;
    return MarkDamaged();
}
