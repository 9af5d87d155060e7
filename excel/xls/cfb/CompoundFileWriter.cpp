/*
 * Lays a tree out as a version 3 compound file with 512-byte sectors. It first numbers the entries
 * reachable from the root, then measures their streams and sizes the tables, and only then
 * allocates the output and fills it. Since the sizes are known beforehand, each region and each
 * stream gets consecutive sectors, and a chain simply counts upwards. The placing step records
 * start sectors in the entries and links in the tables, so tables and directory are written after
 * it.
 */
#include "excel/xls/cfb/CompoundFileWriter.h"

#include "excel/xls/cfb/CompoundFileNames.h"

#include <algorithm>
#include <cstring>

using namespace compound;

namespace {

constexpr std::uint32_t kSectorSize = 512;
// A table sector holds 512 / 4 = 128 sector numbers.
constexpr std::uint32_t kIdsPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderFatSlots = 109;
// Sector numbers and stream sizes of version 3 files are 32 bits; stay well inside them.
constexpr std::uint64_t kMaxFileBytes = 0x7FFFFE00ull;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

// Overwrites bytes in place, low byte first, and does not grow the string; Write gives the output
// its full length before the Put functions are used.
void Put16(std::string& b, std::size_t off, std::uint16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t off, std::uint32_t v) {
    Put16(b, off, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(b, off + 2, static_cast<std::uint16_t>(v >> 16));
}
void Put64(std::string& b, std::size_t off, std::uint64_t v) {
    Put32(b, off, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
    Put32(b, off + 4, static_cast<std::uint32_t>(v >> 32));
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

// One directory entry to be written.
struct CEntry {
    std::size_t iNode = 0;
    std::uint32_t iLeft = kNoEntry, iRight = kNoEntry, iChild = kNoEntry;
    std::uint8_t iColor = kBlack;
    // Empty streams keep this value, as PlaceStreams gives them no sector.
    std::uint32_t iStart = kEndOfChain;
    std::uint64_t iSize = 0;
};

// Good for one Write, because CollectEntries appends to m_entries without clearing it. The tree is
// held by reference and must stay unchanged meanwhile.
class CWriter {
  public:
    explicit CWriter(const CCompoundFileTree& tree) : m_tree(tree) {}
    CExcelResult Write(std::string& out);

  private:
    void CollectEntries();
    // Builds the balanced sibling tree of sorted members [lo, hi) and returns its top entry.
    std::uint32_t LinkSiblings(const std::vector<std::uint32_t>& lstSorted, std::size_t lo, std::size_t hi,
                               int iDepth, int iFullLevels);
    // The bytes of the small streams (rounded up to mini sectors) and the sectors of the large ones.
    CExcelResult MeasureStreams(std::uint64_t& iMiniBytes, std::uint64_t& iBigSectors) const;
    // The FAT and DIFAT sectors that map iDataSectors and themselves.
    void SizeAllocationTables(std::uint64_t iDataSectors);
    // Copies each stream to its sectors (iNext: the next free one) or mini sectors, chaining them.
    void PlaceStreams(std::string& out, std::vector<std::uint32_t>& fat, std::vector<std::uint32_t>& miniFat,
                      std::uint32_t iNext, std::uint32_t iMiniStreamStart);
    void WriteAllocationTables(std::string& out, const std::vector<std::uint32_t>& fat,
                               const std::vector<std::uint32_t>& miniFat) const;
    void WriteHeader(std::string& out) const;
    void WriteDirectory(std::string& out) const;
    std::size_t SectorOffset(std::uint32_t iSector) const { return (iSector + 1ull) * kSectorSize; }
    // Gives iCount consecutive sectors to one chain in the FAT.
    void Chain(std::vector<std::uint32_t>& table, std::uint32_t iFirst, std::uint64_t iCount) const {
        // With iFirst 7 and iCount 3 the table gets 8 at 7, 9 at 8 and kEndOfChain at 9. A count
        // of 0 writes nothing, so Write can pass empty regions without a test.
        for (std::uint64_t i = 0; i < iCount; ++i) {
            table[iFirst + i] = i + 1 < iCount ? static_cast<std::uint32_t>(iFirst + i + 1) : kEndOfChain;
        }
    }

    const CCompoundFileTree& m_tree;
    std::vector<CEntry> m_entries;
    std::uint32_t m_iFatSectors = 0, m_iDifatSectors = 0, m_iDirStart = 0, m_iMiniFatStart = 0,
                  m_iMiniFatSectors = 0;
};

void CWriter::CollectEntries() {
    // Parents before their members; entry 0 is the root.
    m_entries.push_back({});
    // The size is read again on each round, since the loop appends the members it finds and
    // reaches them later. Removed nodes are in no child list and so get no entry.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const CCompoundNode& node = m_tree.lstNodes[m_entries[i].iNode];
        if (!node.bStorage) continue;
        // Numbered in name order, so that the same tree always gives the same bytes.
        std::vector<std::size_t> lstChildren = node.lstChildren;
        // The links built below form a search tree, so the members must be sorted by the same
        // comparison that defines the directory order.
        std::sort(lstChildren.begin(), lstChildren.end(), [&](std::size_t a, std::size_t b) {
            return CompareCompoundNames(m_tree.lstNodes[a].szName, m_tree.lstNodes[b].szName) < 0;
        });
        std::vector<std::uint32_t> lstMembers;
        for (std::size_t iChild : lstChildren) {
            // An entry's number is its position in m_entries, taken just before it is appended.
            lstMembers.push_back(static_cast<std::uint32_t>(m_entries.size()));
            CEntry entry;
            entry.iNode = iChild;
            m_entries.push_back(entry);
        }
        // For 5 members the test passes at 1 and 3 and stops at 7, giving 2 full levels; the other
        // 2 members are on the third level and become red. With no members it stays 0.
        int iFullLevels = 0;  // levels that a balanced tree of this many members fills completely
        while ((std::size_t{2} << iFullLevels) - 1 <= lstMembers.size()) ++iFullLevels;
        // Uses the index i again, because the appends above may have moved the entries.
        m_entries[i].iChild = LinkSiblings(lstMembers, 0, lstMembers.size(), 0, iFullLevels);
    }
}

// The middle member becomes the top and the halves on either side its branches, so the depth grows
// only with the logarithm of the member count. For five sorted members 0 to 4 the top is 2, its
// branches are 1 and 4, and below those hang 0 and 3.
std::uint32_t CWriter::LinkSiblings(const std::vector<std::uint32_t>& lstSorted, std::size_t lo,
                                    std::size_t hi, int iDepth, int iFullLevels) {
    if (lo >= hi) return kNoEntry;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t iId = lstSorted[mid];
    // Every path from the top down passes the same number of black entries: the complete
    // levels are black, the partly filled last level is red.
    m_entries[iId].iColor = iDepth >= iFullLevels ? kRed : kBlack;
    m_entries[iId].iLeft = LinkSiblings(lstSorted, lo, mid, iDepth + 1, iFullLevels);
    m_entries[iId].iRight = LinkSiblings(lstSorted, mid + 1, hi, iDepth + 1, iFullLevels);
    return iId;
}

CExcelResult CWriter::Write(std::string& out) {
    // Has to come first: the measuring, placing and directory steps all walk m_entries.
    CollectEntries();

    // Sizes of each region, in sectors.
    std::uint64_t iMiniBytes = 0;
    std::uint64_t iBigSectors = 0;
    CExcelResult r = MeasureStreams(iMiniBytes, iBigSectors);
    if (!r) return r;
    const std::uint64_t iMiniSectors = iMiniBytes / kMiniSectorSize;
    const std::uint64_t iDirSectors = CeilDiv(m_entries.size(), kSectorSize / kEntrySize);
    const std::uint64_t iMiniFatSectors = CeilDiv(iMiniSectors, kIdsPerSector);
    const std::uint64_t iMiniStreamSectors = CeilDiv(iMiniBytes, kSectorSize);
    const std::uint64_t iDataSectors = iDirSectors + iMiniFatSectors + iMiniStreamSectors + iBigSectors;
    // Tested while the counts are still 64 bits wide, before they are narrowed to 32-bit sector
    // numbers below.
    if (iDataSectors * kSectorSize >= kMaxFileBytes)
        return CExcelResult::Failure("The file is too large to be saved as a compound file.");
    SizeAllocationTables(iDataSectors);
    const std::uint64_t iFat = m_iFatSectors;
    const std::uint64_t iTotalSectors = iDataSectors + iFat + m_iDifatSectors;

    // Order on disk: FAT, DIFAT, directory, mini FAT, mini stream, then each large stream.
    std::vector<std::uint32_t> fat(iFat * kIdsPerSector, kFreeSector);
    // The table sectors form no chain; each one is marked in the FAT with its own kind instead.
    for (std::uint32_t i = 0; i < m_iFatSectors; ++i) fat[i] = kFatSector;
    for (std::uint32_t i = 0; i < m_iDifatSectors; ++i) fat[m_iFatSectors + i] = kDifatSector;
    // From here on iNext is the first sector not yet given away, and each region moves it on by
    // its own length. PlaceStreams goes on from the final value.
    std::uint32_t iNext = m_iFatSectors + m_iDifatSectors;
    m_iDirStart = iNext;
    Chain(fat, iNext, iDirSectors);
    iNext += static_cast<std::uint32_t>(iDirSectors);
    m_iMiniFatStart = iMiniFatSectors ? iNext : kEndOfChain;
    m_iMiniFatSectors = static_cast<std::uint32_t>(iMiniFatSectors);
    Chain(fat, iNext, iMiniFatSectors);
    iNext += static_cast<std::uint32_t>(iMiniFatSectors);
    const std::uint32_t iMiniStreamStart = iNext;
    Chain(fat, iNext, iMiniStreamSectors);
    iNext += static_cast<std::uint32_t>(iMiniStreamSectors);
    // The root entry carries the place and length of the mini stream, which is how a reader finds
    // the small streams.
    m_entries[0].iStart = iMiniBytes ? iMiniStreamStart : kEndOfChain;
    m_entries[0].iSize = iMiniBytes;

    // Zero filling does real work: it pads the last sector of each stream and supplies name
    // terminators and the header fields that are not set.
    out.assign(kSectorSize + iTotalSectors * kSectorSize, '\0');
    std::vector<std::uint32_t> miniFat(iMiniFatSectors * kIdsPerSector, kFreeSector);
    // Fills in both tables and the entries' starts and sizes, so it must run before the tables and
    // the directory are written.
    PlaceStreams(out, fat, miniFat, iNext, iMiniStreamStart);
    WriteAllocationTables(out, fat, miniFat);
    WriteHeader(out);
    WriteDirectory(out);
    return CExcelResult::Success();
}

// Adds to both totals, so the caller must start them at zero. Entry 0 is skipped because the root
// has no stream of its own.
CExcelResult CWriter::MeasureStreams(std::uint64_t& iMiniBytes, std::uint64_t& iBigSectors) const {
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        const CCompoundNode& node = m_tree.lstNodes[m_entries[i].iNode];
        if (node.bStorage) continue;
        const std::uint64_t iSize = node.szData.size();
        if (iSize >= kMaxFileBytes)
            return CExcelResult::Failure("A stream is too large to be saved in a compound file.");
        if (iSize < kMiniStreamCutoff) {
            // Whole mini sectors are counted, as two streams cannot share one: 100 bytes count as
            // 128. A stream of 5000 bytes takes the other branch and adds 10 sectors.
            iMiniBytes += CeilDiv(iSize, kMiniSectorSize) * kMiniSectorSize;
        } else {
            iBigSectors += CeilDiv(iSize, kSectorSize);
        }
    }
    return CExcelResult::Success();
}

void CWriter::SizeAllocationTables(std::uint64_t iDataSectors) {
    // The FAT must also map its own sectors and the DIFAT's: grow both until they cover everything.
    std::uint64_t iFat = 0, iDifat = 0;
    // 128 data sectors first ask for 1 FAT sector, but 129 sectors then need 2, and 130 still need
    // 2, so the loop ends. Starting from zero, the needs only grow until they settle. DIFAT
    // sectors join in from the 110th FAT sector on.
    for (;;) {
        const std::uint64_t iNeedFat = CeilDiv(iDataSectors + iFat + iDifat, kIdsPerSector);
        const std::uint64_t iNeedDifat =
            iNeedFat > kHeaderFatSlots ? CeilDiv(iNeedFat - kHeaderFatSlots, kIdsPerSector - 1) : 0;
        if (iNeedFat == iFat && iNeedDifat == iDifat) break;
        iFat = iNeedFat;
        iDifat = iNeedDifat;
    }
    m_iFatSectors = static_cast<std::uint32_t>(iFat);
    m_iDifatSectors = static_cast<std::uint32_t>(iDifat);
}

// Uses the same order, cutoff and rounding as MeasureStreams; if the two differed, the copies
// could run past the regions reserved for them. Small streams count in mini sectors and large ones
// in sectors, each with a counter of its own.
void CWriter::PlaceStreams(std::string& out, std::vector<std::uint32_t>& fat,
                           std::vector<std::uint32_t>& miniFat, std::uint32_t iNext,
                           std::uint32_t iMiniStreamStart) {
    std::uint32_t iNextMini = 0;
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        CEntry& entry = m_entries[i];
        const CCompoundNode& node = m_tree.lstNodes[entry.iNode];
        if (node.bStorage) {
            // Storages own no sectors, and their start is written as 0 rather than as an end
            // marker.
            entry.iStart = 0;
            continue;
        }
        entry.iSize = node.szData.size();
        if (entry.iSize == 0) continue;
        if (entry.iSize < kMiniStreamCutoff) {
            const std::uint64_t iCount = CeilDiv(entry.iSize, kMiniSectorSize);
            entry.iStart = iNextMini;
            Chain(miniFat, iNextMini, iCount);
            // The mini stream lies in consecutive sectors, so a mini sector's place is a plain
            // offset from its start: number 10 is 640 bytes in, and no FAT lookup is needed.
            std::memcpy(
                out.data() + SectorOffset(iMiniStreamStart) + std::size_t{iNextMini} * kMiniSectorSize,
                node.szData.data(), node.szData.size());
            iNextMini += static_cast<std::uint32_t>(iCount);
        } else {
            const std::uint64_t iCount = CeilDiv(entry.iSize, kSectorSize);
            entry.iStart = iNext;
            Chain(fat, iNext, iCount);
            std::memcpy(out.data() + SectorOffset(iNext), node.szData.data(), node.szData.size());
            iNext += static_cast<std::uint32_t>(iCount);
        }
    }
}

void CWriter::WriteAllocationTables(std::string& out, const std::vector<std::uint32_t>& fat,
                                    const std::vector<std::uint32_t>& miniFat) const {
    for (std::size_t i = 0; i < fat.size(); ++i)
        Put32(out, SectorOffset(0) + 4 * i, fat[i]);  // FAT sectors are 0..iFat-1
    // Without small streams m_iMiniFatStart is kEndOfChain, but miniFat is then empty and the loop
    // does not run.
    for (std::size_t i = 0; i < miniFat.size(); ++i)
        Put32(out, SectorOffset(m_iMiniFatStart) + 4 * i, miniFat[i]);
    // DIFAT sectors list the FAT sectors beyond the header's 109, 127 to a sector, then the next.
    for (std::uint32_t d = 0; d < m_iDifatSectors; ++d) {
        const std::size_t iBase = SectorOffset(m_iFatSectors + d);
        // Slot k of DIFAT sector d continues the header's list: d = 1, k = 0 is FAT sector 109 +
        // 127 = 236. The index serves as the sector number too, because the FAT begins at sector
        // 0.
        for (std::uint32_t k = 0; k + 1 < kIdsPerSector; ++k) {
            const std::uint64_t iFatIndex = kHeaderFatSlots + std::uint64_t{d} * (kIdsPerSector - 1) + k;
            Put32(out, iBase + std::size_t{4} * k,
                  iFatIndex < m_iFatSectors ? static_cast<std::uint32_t>(iFatIndex) : kFreeSector);
        }
        Put32(out, iBase + std::size_t{4} * (kIdsPerSector - 1),
              d + 1 < m_iDifatSectors ? m_iFatSectors + d + 1 : kEndOfChain);
    }
}

// The version, sector shift and mini sector shift must match kSectorSize and kMiniSectorSize, or
// readers would compute wrong offsets. Fields not set here stay zero from the fill in Write.
void CWriter::WriteHeader(std::string& out) const {
    std::memcpy(out.data(), kSignature, sizeof kSignature);
    Put16(out, 24, 0x003E);  // minor version
    Put16(out, 26, 3);       // major version: 512-byte sectors
    Put16(out, 28, 0xFFFE);  // little-endian
    Put16(out, 30, 9);       // sector size 2^9
    Put16(out, 32, 6);       // mini sector size 2^6
    Put32(out, 44, m_iFatSectors);
    Put32(out, 48, m_iDirStart);
    Put32(out, 56, kMiniStreamCutoff);
    Put32(out, 60, m_iMiniFatStart);
    Put32(out, 64, m_iMiniFatSectors);
    // The DIFAT follows straight after the FAT, so its first sector number equals the count of FAT
    // sectors.
    Put32(out, 68, m_iDifatSectors ? m_iFatSectors : kEndOfChain);
    Put32(out, 72, m_iDifatSectors);
    for (std::uint32_t i = 0; i < kHeaderFatSlots; ++i)
        Put32(out, 76 + 4 * i, i < m_iFatSectors ? i : kFreeSector);
}

void CWriter::WriteDirectory(std::string& out) const {
    const std::size_t iBase = SectorOffset(m_iDirStart);
    // Rounded up to whole sectors of four entries: 5 entries fill 8 slots, and the last 3 are
    // written as unused.
    const std::size_t iSlots =
        CeilDiv(m_entries.size(), kSectorSize / kEntrySize) * (kSectorSize / kEntrySize);
    for (std::size_t i = 0; i < iSlots; ++i) {
        const std::size_t e = iBase + i * kEntrySize;
        if (i >= m_entries.size()) {  // unused slots: no name, no links
            // Zero would be a link to entry 0, so the three links need the explicit marker; the
            // type byte is already 0.
            Put32(out, e + 68, kNoEntry);
            Put32(out, e + 72, kNoEntry);
            Put32(out, e + 76, kNoEntry);
            continue;
        }
        const CEntry& entry = m_entries[i];
        const CCompoundNode& node = m_tree.lstNodes[entry.iNode];
        std::u16string szName = node.szName;
        if (i == 0 && szName.empty()) szName = u"Root Entry";
        // The name field has 64 bytes, which is 31 units and the terminator; anything longer is
        // cut so that it cannot run into the length field.
        szName.resize(std::min(szName.size(), kMaxNameLength));
        for (std::size_t k = 0; k < szName.size(); ++k) Put16(out, e + 2 * k, szName[k]);
        // The length is in bytes with the terminator included: "Root Entry" gives (10 + 1) * 2 =
        // 22.
        Put16(out, e + 64, static_cast<std::uint16_t>((szName.size() + 1) * 2));
        // The root is recognised by its position, since its node is otherwise an ordinary storage.
        out[e + 66] = static_cast<char>(i == 0 ? kTypeRoot : node.bStorage ? kTypeStorage : kTypeStream);
        out[e + 67] = static_cast<char>(entry.iColor);
        Put32(out, e + 68, entry.iLeft);
        Put32(out, e + 72, entry.iRight);
        Put32(out, e + 76, entry.iChild);
        std::memcpy(out.data() + e + 80, node.clsid.data(), 16);
        Put32(out, e + 96, node.iStateBits);
        Put64(out, e + 100, node.iCreated);
        Put64(out, e + 108, node.iModified);
        Put32(out, e + 116, entry.iStart);
        Put64(out, e + 120, entry.iSize);
    }
}

}  // namespace

CExcelResult WriteCompoundFile(const CCompoundFileTree& tree, std::string& out) {
    // Cleared first, so that a failure does not leave the caller with old bytes; Write fills out
    // only after its size checks have passed.
    out.clear();
    if (tree.lstNodes.empty())
        return CExcelResult::Failure("There is nothing to save: the compound file has no root storage.");
    return CWriter(tree).Write(out);
}
