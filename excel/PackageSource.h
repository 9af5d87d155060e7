#pragma once
// The package a workbook was read from, kept whole in memory (it is compressed, so small) so
// that saving can copy every part we did not change byte for byte, and re-read the parts we
// rewrite. Reading a part is bounded: hostile archives (zip bombs, giant parts) are refused.

#include "excel/ExcelResult.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

// What the reader accepts; a part beyond these is refused with a message naming it.
struct CPackageLimits {
    std::uint64_t iMaxPartBytes = 512ull << 20;          // one part, uncompressed
    std::uint64_t iMaxSharedStringsBytes = 80ull << 20;  // the shared-string table
    std::uint64_t iMaxTotalBytes = 2ull << 30;           // all parts read, uncompressed
    std::uint64_t iMaxRatio = 250;                       // uncompressed / compressed, for parts over 1 MiB
    std::uint64_t iMaxEntries = 20000;
};

class CPackageSource {
  public:
    ~CPackageSource();
    // Takes the file's bytes; fails for anything that is not a readable zip archive.
    CExcelResult Open(std::string szBytes, const CPackageLimits& limits = {});

    const std::vector<std::string>& PartNames() const { return m_lstNames; }  // in archive order
    bool Has(std::string_view szPart) const;
    // Reads a part, within the limits; iMaxBytes of 0 means the general part limit.
    CExcelResult Read(std::string_view szPart, std::string& out, std::uint64_t iMaxBytes = 0);
    // Reads a part piece by piece, within the same limits, handing each piece to onChunk;
    // onChunk returns false to stop (the read then fails with szStopMessage).
    CExcelResult ReadChunks(std::string_view szPart, std::uint64_t iMaxBytes,
                            const std::function<bool(std::string_view)>& onChunk,
                            const std::string& szStopMessage);
    // The archive index of a part, or -1.
    std::int64_t IndexOf(std::string_view szPart) const;
    zip* Archive() const { return m_pZip; }

  private:
    std::string m_szBytes;
    zip* m_pZip = nullptr;
    std::vector<std::string> m_lstNames;
    CPackageLimits m_limits;
    std::uint64_t m_iTotalRead = 0;
    std::uint64_t m_iDeclaredSize = 0;  // of the part being read
    static constexpr std::size_t kChunkBytes = 1 << 18;
};
