/*
 * Checks the header, loads the sector allocation table (FAT), reads the directory through it and
 * turns the directory's linked entries into nodes with their contents. Each stage needs what the
 * one before it left in the members, so the order is fixed and the first failure ends the work.
 * Streams below the cutoff are cut out of one mini stream, which is itself a chain of ordinary
 * sectors and has its own table. Marks for sectors already taken are shared by the chains, which
 * catches both loops and sectors used twice.
 */
#include "excel/xls/cfb/CompoundFileReader.h"

#include "excel/xls/cfb/CompoundFileNames.h"

#include <cstring>
#include <utility>

using namespace compound;

namespace {

// The casts to unsigned char matter: a plain char may be signed, and a byte of 0x80 or more would
// then spill into the upper bits. There is no bounds check, so callers must know that off + 1 lies
// inside b.
std::uint16_t Get16(std::string_view b, std::size_t off) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[off]) |
                                      (static_cast<unsigned char>(b[off + 1]) << 8));
}
std::uint32_t Get32(std::string_view b, std::size_t off) {
    return static_cast<std::uint32_t>(Get16(b, off)) | (static_cast<std::uint32_t>(Get16(b, off + 2)) << 16);
}
std::uint64_t Get64(std::string_view b, std::size_t off) {
    return static_cast<std::uint64_t>(Get32(b, off)) | (static_cast<std::uint64_t>(Get32(b, off + 4)) << 32);
}

CExcelResult Damaged(const std::string& szWhy) {
    return CExcelResult::Failure("The file is damaged: " + szWhy + ".");
}

// One directory entry as stored.
struct CRawEntry {
    std::u16string szName;
    std::uint8_t iType = 0;
    // Indexes into the directory's entries, not sector numbers; kNoEntry ends a branch.
    std::uint32_t iLeft = kNoEntry, iRight = kNoEntry, iChild = kNoEntry;
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t iStateBits = 0;
    std::uint64_t iCreated = 0, iModified = 0;
    std::uint32_t iStart = 0;
    std::uint64_t iSize = 0;
};

// Good for one Read, since ReadFat appends to m_fat without clearing it. The object keeps only a
// view, so the bytes must outlive it.
class CReader {
  public:
    explicit CReader(std::string_view szBytes) : m_bytes(szBytes) {}
    CExcelResult Read(CCompoundFileTree& tree);

  private:
    CExcelResult ReadHeader();
    CExcelResult ReadFat();
    CExcelResult ReadDirectory(std::vector<CRawEntry>& entries);
    CExcelResult BuildTree(const std::vector<CRawEntry>& entries, CCompoundFileTree& tree);
    CExcelResult ReadStreamData(const CRawEntry& entry, std::string& out);
    // Follows a chain in the FAT from iStart, taking iSize bytes (all of the chain when bAll).
    CExcelResult ReadChain(std::uint32_t iStart, std::uint64_t iSize, bool bAll, const std::string& szWhat,
                           std::string& out);
    CExcelResult ReadMiniChain(std::uint32_t iStart, std::uint64_t iSize, const std::string& szWhat,
                               std::string& out);
    // Claims a sector for one chain; false when another chain (or this one, looping) has it.
    bool Claim(std::vector<bool>& owned, std::uint32_t i) {
        if (owned[i]) return false;
        owned[i] = true;
        return true;
    }

    std::string_view m_bytes;
    std::uint32_t m_iMajor = 0;
    std::uint32_t m_iSectorSize = 0;
    std::uint64_t m_iSectorCount = 0;  // sectors that begin inside the file
    // m_fat[n] is the sector that follows sector n in its chain, or a marker such as kEndOfChain.
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<bool> m_owned;      // per sector
    std::vector<bool> m_miniOwned;  // per mini sector
    std::string m_szMiniStream;
    std::uint32_t m_iFatSectors = 0, m_iDirStart = 0, m_iMiniFatStart = 0, m_iDifatStart = 0;
};

CExcelResult CReader::Read(CCompoundFileTree& tree) {
    // A failed stage leaves r false, and the stages after it are skipped.
    CExcelResult r = ReadHeader();
    if (r) r = ReadFat();
    std::vector<CRawEntry> entries;
    if (r) r = ReadDirectory(entries);
    if (r) r = BuildTree(entries, tree);
    return r;
}

CExcelResult CReader::ReadHeader() {
    if (m_bytes.size() < sizeof kSignature ||
        std::memcmp(m_bytes.data(), kSignature, sizeof kSignature) != 0) {
        return CExcelResult::Failure("The file is not a compound file (the container of .xls workbooks).");
    }
    // The fields read from the header reach exactly to byte 511: the last of the 109 slots starts
    // at 76 + 4 * 108 = 508.
    if (m_bytes.size() < 512) return Damaged("it ends inside its header");
    m_iMajor = Get16(m_bytes, 26);
    const std::uint32_t iShift = Get16(m_bytes, 30);
    if (Get16(m_bytes, 28) != 0xFFFE) return Damaged("its header has an unknown byte order");
    // Version and sector size must agree: 1 << 9 = 512 bytes for version 3, 1 << 12 = 4096 for
    // version 4.
    if (!((m_iMajor == 3 && iShift == 9) || (m_iMajor == 4 && iShift == 12))) {
        return CExcelResult::Failure("The file is a compound file of a version this program cannot read (" +
                                     std::to_string(m_iMajor) + ").");
    }
    if (Get16(m_bytes, 32) != 6 || Get32(m_bytes, 56) != kMiniStreamCutoff) {
        return Damaged("its header gives an unusual mini sector layout");
    }
    m_iSectorSize = 1u << iShift;
    // The header fills a whole sector, so sector n starts at (n + 1) * m_iSectorSize. This test
    // also keeps the subtraction below from wrapping. With 512-byte sectors a file of 1300 bytes
    // has (788 + 511) / 512 = 2 sectors, the second one partial.
    if (m_bytes.size() < m_iSectorSize) return Damaged("it ends inside its header");
    // A last sector cut short still counts: streams that end early in it can be read.
    m_iSectorCount = (m_bytes.size() - m_iSectorSize + m_iSectorSize - 1) / m_iSectorSize;
    m_iFatSectors = Get32(m_bytes, 44);
    m_iDirStart = Get32(m_bytes, 48);
    m_iMiniFatStart = Get32(m_bytes, 60);
    m_iDifatStart = Get32(m_bytes, 68);
    // Bounds the memory that ReadFat reserves by what the file can hold.
    if (m_iFatSectors == 0 || m_iFatSectors > m_iSectorCount) {
        return Damaged("its header claims " + std::to_string(m_iFatSectors) + " allocation-table sectors");
    }
    m_owned.assign(m_iSectorCount, false);
    return CExcelResult::Success();
}

CExcelResult CReader::ReadFat() {
    // Where the FAT sectors are: the first 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<std::uint32_t> lstFatSectors;
    const std::uint32_t iPerSector = m_iSectorSize / 4;
    for (std::uint32_t i = 0; i < 109 && lstFatSectors.size() < m_iFatSectors; ++i) {
        lstFatSectors.push_back(Get32(m_bytes, 76 + 4 * i));
    }
    std::uint32_t iDifat = m_iDifatStart;
    // Entered only when the 109 header slots were not enough; otherwise m_iDifatStart is not
    // looked at.
    while (lstFatSectors.size() < m_iFatSectors) {
        // The sector must be in the file in full, because its last four bytes hold the link to the
        // next one. The 2 counts the header and the sector itself, and 2ull makes the sum 64 bits
        // wide so that a huge sector number cannot wrap.
        if (iDifat >= m_iSectorCount || (iDifat + 2ull) * m_iSectorSize > m_bytes.size()) {
            return Damaged("the list of allocation-table sectors is cut short");
        }
        if (!Claim(m_owned, iDifat)) return Damaged("the list of allocation-table sectors loops");
        const std::size_t iBase = (iDifat + 1ull) * m_iSectorSize;
        for (std::uint32_t i = 0; i + 1 < iPerSector && lstFatSectors.size() < m_iFatSectors; ++i) {
            lstFatSectors.push_back(Get32(m_bytes, iBase + std::size_t{4} * i));
        }
        iDifat = Get32(m_bytes, iBase + std::size_t{4} * (iPerSector - 1));
    }
    m_fat.reserve(static_cast<std::size_t>(m_iFatSectors) * iPerSector);
    // List order must be kept, because the position in m_fat is the sector number: with 512-byte
    // sectors the third table sector describes sectors 256 to 383.
    for (std::uint32_t iSector : lstFatSectors) {
        if (iSector >= m_iSectorCount || (iSector + 2ull) * m_iSectorSize > m_bytes.size()) {
            return Damaged("an allocation-table sector lies past the end of the file");
        }
        if (!Claim(m_owned, iSector)) return Damaged("an allocation-table sector is listed twice");
        const std::size_t iBase = (iSector + 1ull) * m_iSectorSize;
        for (std::uint32_t i = 0; i < iPerSector; ++i)
            m_fat.push_back(Get32(m_bytes, iBase + std::size_t{4} * i));
    }
    return CExcelResult::Success();
}

// A sized read follows only as many links as iSize needs. Links behind the last byte are not
// looked at, and with iSize 0 neither is iStart. After a failure out may hold the part read so
// far.
CExcelResult CReader::ReadChain(std::uint32_t iStart, std::uint64_t iSize, bool bAll,
                                const std::string& szWhat, std::string& out) {
    out.clear();
    // Must come before the reserve, so that a false size cannot ask for more memory than the
    // file's own length.
    if (!bAll && iSize > m_bytes.size()) {
        return Damaged(szWhat + " claims " + std::to_string(iSize) + " bytes, more than the whole file");
    }
    if (!bAll) out.reserve(iSize);
    std::uint32_t iSector = iStart;
    while (bAll || out.size() < iSize) {
        if (iSector == kEndOfChain) {
            if (bAll) break;
            return Damaged(szWhat + " is shorter than its directory entry says");
        }
        // Refuses markers such as kFreeSector as well, and makes the index into m_owned and m_fat
        // below valid.
        if (iSector > kMaxRegularSector || iSector >= m_fat.size() || iSector >= m_iSectorCount) {
            return Damaged(szWhat + " refers to a sector past the end of the file");
        }
        if (!Claim(m_owned, iSector))
            return Damaged("the sector chain of " + szWhat + " loops or is shared with another stream");
        // 5000 bytes in 512-byte sectors are nine full takes and one of 392. Only those 392 bytes
        // of the last sector must exist, so a file cut short behind them still reads; with bAll
        // each sector must be complete.
        const std::size_t iTake =
            bAll ? m_iSectorSize
                 : static_cast<std::size_t>(std::min<std::uint64_t>(m_iSectorSize, iSize - out.size()));
        const std::size_t iOffset = (iSector + 1ull) * m_iSectorSize;
        if (iOffset + iTake > m_bytes.size())
            return Damaged(szWhat + " runs past the end of the file (it is cut short)");
        out.append(m_bytes.substr(iOffset, iTake));
        iSector = m_fat[iSector];
    }
    return CExcelResult::Success();
}

// The same walk as ReadChain, but the links come from m_miniFat and the bytes from m_szMiniStream,
// so BuildTree has to load both before any stream is read.
CExcelResult CReader::ReadMiniChain(std::uint32_t iStart, std::uint64_t iSize, const std::string& szWhat,
                                    std::string& out) {
    out.clear();
    out.reserve(iSize);  // below the mini stream cutoff
    std::uint32_t iSector = iStart;
    while (out.size() < iSize) {
        if (iSector == kEndOfChain) return Damaged(szWhat + " is shorter than its directory entry says");
        if (iSector >= m_miniFat.size() || iSector >= m_miniOwned.size()) {
            return Damaged(szWhat + " refers to a mini sector past the end of the mini stream");
        }
        if (!Claim(m_miniOwned, iSector))
            return Damaged("the sector chain of " + szWhat + " loops or is shared with another stream");
        const std::size_t iTake =
            static_cast<std::size_t>(std::min<std::uint64_t>(kMiniSectorSize, iSize - out.size()));
        const std::size_t iOffset = static_cast<std::size_t>(iSector) * kMiniSectorSize;
        // The exact limit: m_miniOwned also has a slot for a partial mini sector at the end, of
        // which only the stored bytes may be taken.
        if (iOffset + iTake > m_szMiniStream.size())
            return Damaged(szWhat + " runs past the end of the mini stream");
        out.append(m_szMiniStream, iOffset, iTake);
        iSector = m_miniFat[iSector];
    }
    return CExcelResult::Success();
}

CExcelResult CReader::ReadDirectory(std::vector<CRawEntry>& entries) {
    std::string szDir;
    // No size for the directory is taken from the header, so its chain is read to the end marker.
    CExcelResult r = ReadChain(m_iDirStart, 0, true, "the directory", szDir);
    if (!r) return r;
    const std::size_t iCount = szDir.size() / kEntrySize;
    if (iCount == 0) return Damaged("it has no directory");
    entries.resize(iCount);
    for (std::size_t i = 0; i < iCount; ++i) {
        const std::string_view e = std::string_view(szDir).substr(i * kEntrySize, kEntrySize);
        CRawEntry& entry = entries[i];
        entry.iType = static_cast<std::uint8_t>(e[66]);
        // The slot keeps its default entry instead of being dropped, because the links count slots
        // and would otherwise point at the wrong entries.
        if (entry.iType == 0) continue;  // an unused slot
        const std::uint16_t iNameBytes = Get16(e, 64);
        if (iNameBytes > 64 || iNameBytes % 2 != 0)
            return Damaged("a directory entry has a name of impossible length");
        // The stored length is in bytes and includes the terminator: 22 bytes are 11 units, of
        // which 10 are kept. Adding 1 to k instead of subtracting from the length lets a length of
        // 0 give an empty name.
        for (std::size_t k = 0; k + 1 < iNameBytes / 2u; ++k)
            entry.szName += static_cast<char16_t>(Get16(e, 2 * k));
        entry.iLeft = Get32(e, 68);
        entry.iRight = Get32(e, 72);
        entry.iChild = Get32(e, 76);
        std::memcpy(entry.clsid.data(), e.data() + 80, 16);
        entry.iStateBits = Get32(e, 96);
        entry.iCreated = Get64(e, 100);
        entry.iModified = Get64(e, 108);
        entry.iStart = Get32(e, 116);
        // Version 3 files may leave garbage in the high half of the size; only the low half counts.
        entry.iSize = m_iMajor == 3 ? Get32(e, 120) : Get64(e, 120);
    }
    if (entries[0].iType != kTypeRoot) return Damaged("its directory does not begin with the root storage");
    return CExcelResult::Success();
}

CExcelResult CReader::ReadStreamData(const CRawEntry& entry, std::string& out) {
    const std::string szWhat = "the stream \"" + CompoundNameToUtf8(entry.szName) + "\"";
    // An empty stream owns no sector, so its start is not looked at.
    if (entry.iSize == 0) {
        out.clear();
        return CExcelResult::Success();
    }
    // The size alone decides where the data lies: 4095 bytes are looked up in the mini stream,
    // 4096 in ordinary sectors.
    if (entry.iSize < kMiniStreamCutoff) return ReadMiniChain(entry.iStart, entry.iSize, szWhat, out);
    return ReadChain(entry.iStart, entry.iSize, false, szWhat, out);
}

CExcelResult CReader::BuildTree(const std::vector<CRawEntry>& entries, CCompoundFileTree& tree) {
    const CRawEntry& root = entries[0];
    // The root entry's start and size describe the mini stream, not data of the root itself.
    CExcelResult r = ReadChain(root.iStart, root.iSize, false, "the mini stream", m_szMiniStream);
    if (!r) return r;
    std::string szMiniFat;
    if (m_iMiniFatStart != kEndOfChain && m_iMiniFatStart != kFreeSector) {
        r = ReadChain(m_iMiniFatStart, 0, true, "the mini allocation table", szMiniFat);
        if (!r) return r;
    }
    m_miniFat.resize(szMiniFat.size() / 4);
    for (std::size_t i = 0; i < m_miniFat.size(); ++i) m_miniFat[i] = Get32(szMiniFat, 4 * i);
    // The extra slot stands for a partial last mini sector: 100 bytes give 100 / 64 + 1 = 2 slots.
    m_miniOwned.assign(m_szMiniStream.size() / kMiniSectorSize + 1, false);

    tree.lstNodes.clear();
    CCompoundNode rootNode;
    rootNode.szName = root.szName;
    rootNode.bStorage = true;
    rootNode.clsid = root.clsid;
    rootNode.iStateBits = root.iStateBits;
    rootNode.iCreated = root.iCreated;
    rootNode.iModified = root.iModified;
    tree.lstNodes.push_back(std::move(rootNode));

    // Each storage's members form a binary tree through their sibling links; walk it in order
    // without recursion (a hostile file can make it as deep as it has entries).
    std::vector<bool> visited(entries.size(), false);
    // With the root marked, a link that leads back to entry 0 is refused like any other repeated
    // entry.
    visited[0] = true;
    std::vector<std::pair<std::uint32_t, std::size_t>> lstStorages = {
        {root.iChild, 0}};  // first member, node
    while (!lstStorages.empty()) {
        // The pair is copied out, so it stays valid after pop_back and after later additions to
        // lstStorages.
        auto [iFirst, iParent] = lstStorages.back();
        lstStorages.pop_back();
        std::vector<std::uint32_t> stack;
        std::uint32_t iCurrent = iFirst;
        while (iCurrent != kNoEntry || !stack.empty()) {
            while (iCurrent != kNoEntry) {
                if (iCurrent >= entries.size())
                    return Damaged("its directory refers to an entry that does not exist");
                if (visited[iCurrent]) return Damaged("its directory refers to an entry twice (it loops)");
                const std::uint8_t iType = entries[iCurrent].iType;
                if (iType != kTypeStorage && iType != kTypeStream)
                    return Damaged("its directory refers to an unused entry");
                // Marked on the way down, before the left link is followed, so a cycle is noticed
                // when it first returns here.
                visited[iCurrent] = true;
                stack.push_back(iCurrent);
                iCurrent = entries[iCurrent].iLeft;
            }
            // The left branch is finished, so this entry comes next and its right branch follows.
            // A top entry B with A on its left and C on its right is added as A, B, C.
            const std::uint32_t iId = stack.back();
            stack.pop_back();
            const CRawEntry& entry = entries[iId];
            CCompoundNode node;
            node.szName = entry.szName;
            node.bStorage = entry.iType == kTypeStorage;
            node.clsid = entry.clsid;
            node.iStateBits = entry.iStateBits;
            node.iCreated = entry.iCreated;
            node.iModified = entry.iModified;
            if (!node.bStorage) {
                r = ReadStreamData(entry, node.szData);
                if (!r) return r;
            }
            const std::size_t iNode = tree.lstNodes.size();
            tree.lstNodes.push_back(std::move(node));
            // The parent is looked up by index each time, because push_back may move the nodes and
            // leave a reference dangling.
            tree.lstNodes[iParent].lstChildren.push_back(iNode);
            // The members of a nested storage wait until the current sibling tree is done; the
            // node's index is kept to attach them to it.
            if (entry.iType == kTypeStorage) lstStorages.emplace_back(entry.iChild, iNode);
            iCurrent = entry.iRight;
        }
    }
    return CExcelResult::Success();
}

}  // namespace

CExcelResult ReadCompoundFile(std::string_view szBytes, CCompoundFileTree& tree) {
    CReader reader(szBytes);
    CExcelResult r = reader.Read(tree);
    // BuildTree fills the caller's tree directly, so a failure halfway would otherwise leave some
    // of the nodes behind.
    if (!r) tree.lstNodes.clear();
    return r;
}
