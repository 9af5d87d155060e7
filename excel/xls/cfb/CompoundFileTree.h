#pragma once
// How a compound file is held in memory: a tree of storages (folders) and streams (files), each
// with the directory fields that are carried over unchanged when the file is saved again.
// The reader builds it, CCompoundFile edits it, the writer lays it out into sectors.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CCompoundNode {
    std::u16string szName;  // as stored: UTF-16 code units, no terminator
    bool bStorage = false;
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t iStateBits = 0;
    std::uint64_t iCreated = 0;  // FILETIME, 100 ns since 1601; 0 when not set
    std::uint64_t iModified = 0;
    std::string szData;                    // a stream's contents
    std::vector<std::size_t> lstChildren;  // a storage's members, indexes into the node list
};

// lstNodes[0] is the root storage. Nodes that were removed stay in the list but are no longer
// anyone's child, so nothing reaches them.
struct CCompoundFileTree {
    std::vector<CCompoundNode> lstNodes;
};

// Values fixed by the format.
namespace compound {
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint32_t kMiniStreamCutoff = 4096;  // streams below this size live in the mini stream
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kEntrySize = 128;
constexpr std::size_t kMaxNameLength = 31;  // UTF-16 code units, the terminator not counted
constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
inline constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
}  // namespace compound
