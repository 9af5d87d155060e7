#pragma once
// The package a workbook was read from, kept whole in memory (it is compressed, so small) so
// that saving can copy every part we did not change byte for byte, and re-read the parts we
// rewrite. Reading a part is bounded: hostile archives (zip bombs, giant parts) are refused.

#include "excel/ExcelResult.h"
#include "excel/model/WorkbookLimits.h"
#include "excel/xlsx/ZipDirectory.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

class CPackageSource {
  public:
    ~CPackageSource();
    // Takes the file's bytes; fails for anything that is not a readable zip archive.
    CExcelResult Open(std::string szBytes, const CPackageLimits& limits = {});
    // Opens sibling as a second reader of this package, so that one part can be read on
    // another thread while this source reads another (one archive handle must not be read
    // from two threads). The sibling reads this source's bytes, so it must not outlive it,
    // and what it reads counts against the same total.
    CExcelResult OpenSibling(CPackageSource& sibling) const;

    const std::vector<std::string>& PartNames() const { return m_lstNames; }  // in archive order
    bool Has(std::string_view szPart) const;
    // Reads a part, within the limits; iMaxBytes of 0 means the general part limit.
    CExcelResult Read(std::string_view szPart, std::string& out, std::uint64_t iMaxBytes = 0);
    // Reads a part piece by piece, within the same limits, handing each piece to onChunk;
    // onChunk returns false to stop (the read then fails with szStopMessage).
    CExcelResult ReadChunks(std::string_view szPart, std::uint64_t iMaxBytes,
                            const std::function<bool(std::string_view)>& onChunk,
                            const std::string& szStopMessage);
    // The uncompressed size the archive declares for a part (0 when unknown): a hint for
    // sizing, never trusted as a limit.
    std::uint64_t DeclaredSize(std::string_view szPart) const;
    // The archive index of a part, or -1.
    std::int64_t IndexOf(std::string_view szPart) const;
    zip* Archive() const { return m_pZip; }

  private:
    CExcelResult OpenArchive(const char* pBytes, std::size_t iSize);
    // The directory entry of a part that can be read whole, without libzip: stored or deflated,
    // as large as libzip says, and small enough to hold whole; nullptr otherwise.
    const CZipEntry* WholeEntry(std::int64_t iIndex, std::uint64_t iDeclared) const;
    // Inflates such an entry in one call and hands it on in pieces, as ReadChunks does.
    CExcelResult ReadWhole(const CZipEntry& entry, const std::string& szName,
                           const std::function<bool(std::string_view)>& onChunk,
                           const std::string& szStopMessage);

    std::string m_szBytes;
    std::string_view m_szArchive;  // the bytes read: this source's own, or those of the source of a sibling
    // The archive's directory as read directly, in libzip's order; empty when it is not plain.
    std::shared_ptr<const std::vector<CZipEntry>> m_pDirectory;
    zip* m_pZip = nullptr;
    std::vector<std::string> m_lstNames;
    CPackageLimits m_limits;
    // Shared with siblings: the total bounds the package, whichever reader reads it.
    std::shared_ptr<std::atomic<std::uint64_t>> m_pTotalRead =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint64_t m_iDeclaredSize = 0;  // of the part being read
    static constexpr std::size_t kChunkBytes = 1 << 18;
    static constexpr std::size_t kWholePieceBytes = 1 << 20;
    // Larger parts are streamed, unpacked on a second thread while the caller works on the pieces:
    // for large sheet data that overlap beats a faster unpacking before the work, and holds less.
    static constexpr std::uint64_t kMaxWholeBytes = 16ull << 20;
};
