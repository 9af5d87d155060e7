/*
 * Opens a workbook's zip bytes held in memory and hands out its parts within size limits. Open
 * lists the part names by archive index and keeps a directly read directory if its entry count and
 * names match libzip's. Read collects what ReadChunks passes on. ReadChunks checks the declared
 * sizes, then either inflates a small part in one call or streams it, with a second thread
 * unpacking ahead of the caller. Siblings share the byte buffer, the directory and the running
 * total, so one total limit holds across them.
 */
#include "excel/xlsx/PackageSource.h"

#include "platform/AsciiCase.h"
#include "excel/xlsx/WholeInflate.h"

#include <zip.h>

#include <cctype>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// The archive reads from m_szBytes without owning it. The destructor body runs before the members
// are destroyed, so the buffer still exists while libzip lets go of it.
CPackageSource::~CPackageSource() {
    if (m_pZip) zip_discard(m_pZip);
}

CExcelResult CPackageSource::Open(std::string szBytes, const CPackageLimits& limits) {
    // The bytes move into the member before the archive opens, because libzip and m_szArchive both
    // point into this buffer; changing m_szBytes later would leave them dangling.
    m_szBytes = std::move(szBytes);
    m_limits = limits;
    CExcelResult r = OpenArchive(m_szBytes.data(), m_szBytes.size());
    if (!r) return r;
    zip_int64_t count = zip_get_num_entries(m_pZip, 0);
    // libzip gives -1 for a missing archive, so the sign is tested before the cast to unsigned.
    if (count < 0 || static_cast<std::uint64_t>(count) > m_limits.iMaxEntries)
        return CExcelResult::Failure("The workbook has too many parts to be a spreadsheet.");
    m_lstNames.reserve(static_cast<std::size_t>(count));
    m_szArchive = m_szBytes;
    m_pDirectory.reset();
    auto pDirectory = std::make_shared<std::vector<CZipEntry>>(ReadZipDirectory(m_szArchive));
    // Read directly only what libzip sees the same way, entry by entry.
    bool bSameDirectory = pDirectory->size() == static_cast<std::size_t>(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_pZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // The names are compared raw, before backslashes are replaced. A differing entry count has
        // already made bSameDirectory false, which also keeps the index into pDirectory in range.
        if (bSameDirectory && (!name || (*pDirectory)[static_cast<std::size_t>(i)].szName != name))
            bSameDirectory = false;
        // Some writers separate folders with backslashes; part names use slashes.
        std::string szName = name ? name : "";
        for (char& c : szName)
            if (c == '\\') c = '/';
        // An entry without a name is still added, as an empty string, so that a position in
        // m_lstNames stays equal to the libzip index.
        m_lstNames.push_back(std::move(szName));
    }
    if (bSameDirectory) m_pDirectory = std::move(pDirectory);
    return CExcelResult::Success();
}

CExcelResult CPackageSource::OpenSibling(CPackageSource& sibling) const {
    // An archive the sibling already holds is closed first, so one sibling object can be opened
    // again.
    if (sibling.m_pZip) zip_discard(sibling.m_pZip);
    sibling.m_pZip = nullptr;
    sibling.m_szBytes.clear();
    sibling.m_limits = m_limits;
    sibling.m_lstNames = m_lstNames;
    sibling.m_pTotalRead = m_pTotalRead;
    sibling.m_szArchive = m_szArchive;
    sibling.m_pDirectory = m_pDirectory;
    // The new handle reads this source's own m_szBytes, so call this on the source that Open
    // filled. The names and directory copied above stay valid because the bytes, and so the entry
    // order, are the same.
    return sibling.OpenArchive(m_szBytes.data(), m_szBytes.size());
}

CExcelResult CPackageSource::OpenArchive(const char* pBytes, std::size_t iSize) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it stays the caller's and must live as long as
    // the archive.
    zip_source_t* source = zip_source_buffer_create(pBytes, iSize, 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return CExcelResult::Failure("The file cannot be read as a workbook package.");
    }
    m_pZip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_pZip) {
        // An opened archive takes over the source, but after a failed open it is still ours to
        // free. The error text is copied before zip_error_fini releases it.
        zip_source_free(source);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return CExcelResult::Failure("The file is not a valid workbook: its zip structure is damaged (" +
                                     why + ").");
    }
    zip_error_fini(&error);
    return CExcelResult::Success();
}

std::int64_t CPackageSource::IndexOf(std::string_view szPart) const {
    // The exact spelling is tried over the whole list first, so two parts that differ just in
    // letter case are each found by their own name. Among equal names the lowest index wins.
    for (std::size_t i = 0; i < m_lstNames.size(); ++i)
        if (m_lstNames[i] == szPart) return static_cast<std::int64_t>(i);
    // Part names compare letter case aside in packages.
    for (std::size_t i = 0; i < m_lstNames.size(); ++i) {
        if (EqualsIgnoringAsciiCase(m_lstNames[i], szPart)) return static_cast<std::int64_t>(i);
    }
    return -1;
}

bool CPackageSource::Has(std::string_view szPart) const {
    return IndexOf(szPart) >= 0;
}

std::uint64_t CPackageSource::DeclaredSize(std::string_view szPart) const {
    std::int64_t index = IndexOf(szPart);
    zip_stat_t st;
    zip_stat_init(&st);
    // A missing part and a failed lookup both give 0, the same as an undeclared size.
    if (index < 0 || zip_stat_index(m_pZip, static_cast<zip_uint64_t>(index), 0, &st) != 0) return 0;
    return (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
}

CExcelResult CPackageSource::Read(std::string_view szPart, std::string& out, std::uint64_t iMaxBytes) {
    out.clear();
    bool bFirst = true;
    CExcelResult r = ReadChunks(
        szPart, iMaxBytes,
        [&](std::string_view chunk) {
            // The room is reserved at the first piece and not before the call, since ReadChunks
            // sets m_iDeclaredSize while it runs, after its lookups and before any piece arrives.
            if (bFirst) {
                bFirst = false;
                out.reserve(m_iDeclaredSize + 1);
            }
            out.append(chunk);
            return true;
        },
        "");
    // A failure may come after some pieces were appended; the partial text is dropped and its
    // memory released, so a failed read leaves out empty.
    if (!r) {
        out.clear();
        out.shrink_to_fit();
    }
    return r;
}

namespace {

// The bounds a part is read within, and what passing them gives.
struct CPartBounds {
    // Held by reference, so the name and the shared counter must outlive the bounds.
    const std::string& szName;
    std::uint64_t iMaxBytes;
    std::uint64_t iCompressed;
    std::uint64_t iMaxRatio;
    std::uint64_t iMaxTotalBytes;
    std::atomic<std::uint64_t>& totalRead;  // shared by the package's readers

    CExcelResult TooLarge() const {
        return CExcelResult::Failure("The workbook part " + szName +
                                     " is too large to be read safely (limit " +
                                     std::to_string(iMaxBytes >> 20) + " MB).");
    }
    CExcelResult Bomb() const {
        return CExcelResult::Failure("The workbook part " + szName +
                                     " looks like a zip bomb and was not read.");
    }
    // A part that unpacks far beyond what deflate gives real XML is refused before and while reading.
    bool IsBomb(std::uint64_t iSize) const {
        // Sizes up to 1 MiB and parts with no known compressed size pass. The division drops the
        // remainder: 50 MiB from 1 MiB gives 50, which is refused if iMaxRatio is below 50.
        return iSize > (1u << 20) && iCompressed > 0 && iSize / iCompressed > iMaxRatio;
    }
};

// Unpacks a part on a second thread, a few pieces ahead of the caller's work on them: the two
// take about as long for cell data, so a large part is read in nearly half the time.
class CUnpackAhead {
  public:
    struct CPiece {
        std::unique_ptr<char[]> pData;
        std::size_t iSize = 0;
    };

    CUnpackAhead(zip_file_t* pFile, std::size_t iChunkBytes) : m_pFile(pFile), m_iChunkBytes(iChunkBytes) {
        for (CPiece& piece : m_pieces) piece.pData.reset(new char[iChunkBytes]);
        // Started last, once every piece has its buffer, since Unpack may run at once.
        m_reader = std::thread([this] { Unpack(); });
    }
    // Piece i once it is unpacked; nullptr when the part ended, szReadError then saying why when
    // unpacking failed.
    const CPiece* WaitFor(std::size_t i, std::string& szReadError) {
        std::unique_lock<std::mutex> guard(m_lock);
        // Filled pieces are checked before m_bDone, so those unpacked before the end or before an
        // error are still delivered first.
        m_changed.wait(guard, [&] { return m_iFilled > i || m_bDone; });
        // The pointer stays valid after the lock is released, because Unpack does not refill this
        // slot until GiveBack has been called for it.
        if (m_iFilled > i) return &m_pieces[i % kPieces];
        szReadError = m_szReadError;
        return nullptr;
    }
    // The oldest piece handed out is done with: its room may be filled again.
    void GiveBack() {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_iConsumed;
        m_changed.notify_all();
    }
    // Must be called once before the object goes away, even after the part has ended: destroying a
    // thread that was not joined terminates the program.
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bStop = true;
            m_changed.notify_all();
        }
        // Joined outside the lock, because the thread needs m_lock to see m_bStop or to finish the
        // piece it is unpacking.
        m_reader.join();
    }

  private:
    void Unpack() {
        for (std::size_t i = 0;; ++i) {
            {
                std::unique_lock<std::mutex> guard(m_lock);
                // Waits while all four slots are in use. Piece 5 goes into slot 5 % 4 = 1, so it
                // needs m_iConsumed to be at least 2, meaning pieces 0 and 1 were given back.
                m_changed.wait(guard, [&] { return m_bStop || i - m_iConsumed < kPieces; });
                if (m_bStop) break;
            }
            CPiece& piece = m_pieces[i % kPieces];
            // Unpacking runs without the lock, so the caller can work on earlier pieces meanwhile;
            // this slot belongs to the thread until m_iFilled is raised.
            zip_int64_t n = zip_fread(m_pFile, piece.pData.get(), m_iChunkBytes);
            std::lock_guard<std::mutex> guard(m_lock);
            if (n < 0) m_szReadError = zip_file_strerror(m_pFile);
            if (n <= 0) {
                m_bDone = true;
                m_changed.notify_all();
                break;
            }
            piece.iSize = static_cast<std::size_t>(n);
            ++m_iFilled;
            m_changed.notify_all();
        }
    }

    static constexpr std::size_t kPieces = 4;
    zip_file_t* const m_pFile;
    const std::size_t m_iChunkBytes;
    CPiece m_pieces[kPieces];
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::size_t m_iFilled = 0, m_iConsumed = 0;  // pieces handed over / given back, counted forever
    bool m_bDone = false, m_bStop = false;
    std::string m_szReadError;
    std::thread m_reader;
};

// Hands the pieces to onChunk as they are unpacked, within the bounds. A fault of onChunk is
// kept in pFault, for the caller to raise once unpacking stopped.
CExcelResult HandOnPieces(CUnpackAhead& unpack, const CPartBounds& bounds,
                          const std::function<bool(std::string_view)>& onChunk,
                          const std::string& szStopMessage, std::exception_ptr& pFault) {
    std::uint64_t iRead = 0;
    for (std::size_t i = 0;; ++i) {
        std::string szReadError;
        const CUnpackAhead::CPiece* pPiece = unpack.WaitFor(i, szReadError);
        if (!pPiece) {
            if (!szReadError.empty())
                return CExcelResult::Failure("The workbook part " + bounds.szName + " is damaged (" +
                                             szReadError + ").");
            return CExcelResult::Success();
        }
        const CUnpackAhead::CPiece& piece = *pPiece;
        // Counts the bytes really unpacked, so an archive that declares too small a size is still
        // held to the limits.
        iRead += piece.iSize;
        // fetch_add returns the total before the addition, so the piece is added again for the
        // comparison; as one atomic step it also counts siblings reading on other threads.
        if (iRead > bounds.iMaxBytes ||
            bounds.totalRead.fetch_add(piece.iSize) + piece.iSize > bounds.iMaxTotalBytes)
            return bounds.TooLarge();
        if (bounds.IsBomb(iRead)) return bounds.Bomb();
        bool bGoOn = false;
        try {
            bGoOn = onChunk(std::string_view(piece.pData.get(), piece.iSize));
        } catch (...) {
            // The unpacking thread is stopped and joined before the caller's fault goes on.
            pFault = std::current_exception();
        }
        // The Success here is a placeholder: ReadChunks raises pFault before it would return the
        // result.
        if (pFault) return CExcelResult::Success();
        if (!bGoOn) return CExcelResult::Failure(szStopMessage);
        // Given back after onChunk returns, since the view it received points into the slot.
        unpack.GiveBack();
    }
}

}  // namespace

CExcelResult CPackageSource::ReadChunks(std::string_view szPart, std::uint64_t iMaxBytes,
                                        const std::function<bool(std::string_view)>& onChunk,
                                        const std::string& szStopMessage) {
    std::int64_t index = IndexOf(szPart);
    if (index < 0)
        return CExcelResult::Failure("The workbook is missing its part " + std::string(szPart) + ".");
    if (iMaxBytes == 0) iMaxBytes = m_limits.iMaxPartBytes;
    const std::string szName(szPart);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_pZip, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return CExcelResult::Failure("The workbook part " + szName + " cannot be read.");
    if (st.encryption_method != ZIP_EM_NONE)
        return CExcelResult::Failure("The workbook part " + szName + " is encrypted.");
    const std::uint64_t iDeclared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    const std::uint64_t iCompressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // Read reserves by this value, so a declared size above the limit is stored as 0.
    m_iDeclaredSize = iDeclared <= iMaxBytes ? iDeclared : 0;
    const CPartBounds bounds{
        szName, iMaxBytes, iCompressed, m_limits.iMaxRatio, m_limits.iMaxTotalBytes, *m_pTotalRead};
    if (iDeclared > iMaxBytes) return bounds.TooLarge();
    if (bounds.IsBomb(iDeclared)) return bounds.Bomb();
    // An early refusal that adds nothing to the total; the bytes are counted below, at once for a
    // whole read or piece by piece when streaming.
    if (m_pTotalRead->load() + iDeclared > m_limits.iMaxTotalBytes)
        return CExcelResult::Failure("The workbook is too large to be read safely.");

    if (const CZipEntry* pEntry = WholeEntry(index, iDeclared)) {
        // The total is tested again while adding, because a sibling may have raised it since the
        // check above.
        if (m_pTotalRead->fetch_add(iDeclared) + iDeclared > m_limits.iMaxTotalBytes)
            return CExcelResult::Failure("The workbook is too large to be read safely.");
        return ReadWhole(*pEntry, szName, onChunk, szStopMessage);
    }

    zip_file_t* file = zip_fopen_index(m_pZip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return CExcelResult::Failure("The workbook part " + szName +
                                     " cannot be opened: " + zip_strerror(m_pZip) + ".");
    CUnpackAhead unpack(file, kChunkBytes);
    std::exception_ptr pFault;
    CExcelResult result = HandOnPieces(unpack, bounds, onChunk, szStopMessage, pFault);
    // The order matters: the thread may still be reading from file, so it is joined before the
    // file is closed, and a fault is raised after both are done.
    unpack.Stop();
    zip_fclose(file);
    if (pFault) std::rethrow_exception(pFault);
    return result;
}

const CZipEntry* CPackageSource::WholeEntry(std::int64_t iIndex, std::uint64_t iDeclared) const {
    if (!m_pDirectory || iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_pDirectory->size())
        return nullptr;
    const CZipEntry& entry = (*m_pDirectory)[static_cast<std::size_t>(iIndex)];
    // The size must agree with the one libzip gave, since the limits in ReadChunks were checked
    // against that. Parts above 16 MiB are streamed.
    if (entry.iSize != iDeclared || entry.iSize > kMaxWholeBytes) return nullptr;
    // Method 8 is deflate and 0 is stored; a stored entry must have equal sizes, because its bytes
    // are handed on as they lie.
    if (entry.iMethod == 8 || (entry.iMethod == 0 && entry.iCompressedSize == entry.iSize)) return &entry;
    return nullptr;
}

CExcelResult CPackageSource::ReadWhole(const CZipEntry& entry, const std::string& szName,
                                       const std::function<bool(std::string_view)>& onChunk,
                                       const std::string& szStopMessage) {
    const std::string_view szStored = m_szArchive.substr(static_cast<std::size_t>(entry.iDataOffset),
                                                         static_cast<std::size_t>(entry.iCompressedSize));
    const std::size_t iSize = static_cast<std::size_t>(entry.iSize);
    std::string_view szWhole = szStored;
    std::unique_ptr<char[]> pInflated;
    std::string szWhy;
    if (entry.iMethod == 8) {
        pInflated.reset(new char[iSize + 1]);
        szWhy = InflateWhole(szStored, pInflated.get(), iSize, entry.iCrc32);
        szWhole = std::string_view(pInflated.get(), iSize);
    } else if (Crc32Of(szStored) != entry.iCrc32) {
        szWhy = "CRC error";
    }
    // Damage found by either path is reported before onChunk sees any byte, whereas streaming may
    // have handed on pieces by then.
    if (!szWhy.empty())
        return CExcelResult::Failure("The workbook part " + szName + " is damaged (" + szWhy + ").");
    // In pieces, as streaming gives them: the caller's work on a piece stays in the cache.
    for (std::size_t at = 0; at < iSize; at += kWholePieceBytes)
        if (!onChunk(szWhole.substr(at, kWholePieceBytes))) return CExcelResult::Failure(szStopMessage);
    return CExcelResult::Success();
}
