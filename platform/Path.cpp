/*
 * Splits and joins paths purely as text, and reads and replaces files through POSIX calls. A
 * replacing write takes one route: WriteFileAtomically fills a temporary file in the target's
 * folder, then PlaceTemporaryFile flushes it and renames it over the target, so the old content
 * stays until the new is complete. CopyFileTo joins that route after reading its source into
 * memory. The write route notes its cause of failure through WriteError.h; the plain reads,
 * deletes and renames only return a result.
 */
#include "platform/Path.h"

#include "platform/WriteError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::size_t LastSeparator(std::string_view szPath) {
    return szPath.find_last_of("/\\");
}

// One write may take only part of the bytes, so it loops until none are left. On false, errno
// still holds the cause for the caller.
bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// A path that ends in a separator gives an empty name.
std::string FileNameOf(std::string_view szPath) {
    std::size_t pos = LastSeparator(szPath);
    return std::string(pos == std::string_view::npos ? szPath : szPath.substr(pos + 1));
}

std::string FolderOf(std::string_view szPath) {
    std::size_t pos = LastSeparator(szPath);
    if (pos == std::string_view::npos) return {};
    if (pos == 0) return std::string(szPath.substr(0, 1));  // "/name" lives in "/"
    return std::string(szPath.substr(0, pos));
}

// An empty folder adds no separator, so the parts of a bare "a.ini" join back to "a.ini", not
// "/a.ini".
std::string JoinPath(std::string_view szFolder, std::string_view szName) {
    if (szFolder.empty()) return std::string(szName);
    std::string out(szFolder);
    if (out.back() != '/' && out.back() != '\\') out += '/';
    out += szName;
    return out;
}

bool FileExists(const std::string& szPath) {
    struct stat st {};
    return ::stat(szPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& szPath) {
    struct stat st {};
    return ::stat(szPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An szTo that exists keeps its own permissions; those of szFrom are not carried over. If the read
// fails, szTo is untouched.
bool CopyFileTo(const std::string& szFrom, const std::string& szTo) {
    std::string content;
    if (!ReadWholeFile(szFrom, content)) {
        NoteWriteErrno(errno);
        return false;
    }
    return WriteFileAtomically(szTo, content);
}

bool DeleteFile(const std::string& szPath) {
    return ::unlink(szPath.c_str()) == 0;
}

bool RenameFile(const std::string& szFrom, const std::string& szTo) {
    return ::rename(szFrom.c_str(), szTo.c_str()) == 0;
}

bool MakeFolders(const std::string& szPath) {
    std::error_code ec;
    // The error code only keeps this from throwing; the check below decides, so a folder that
    // already existed counts as success.
    std::filesystem::create_directories(szPath, ec);
    return FolderExists(szPath);
}

bool ReadWholeFile(const std::string& szPath, std::string& content) {
    content.clear();
    int fd = ::open(szPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Opening a directory read-only succeeds, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Only a hint to save reallocations; the loop reads until the end whatever size was told.
    if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// nSize keeps its old value on failure.
bool FileSizeOf(const std::string& szPath, std::uint64_t& nSize) {
    struct stat st {};
    if (::stat(szPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    nSize = static_cast<std::uint64_t>(st.st_size);
    return true;
}

EReadResult ReadWholeFileWithin(const std::string& szPath, std::uint64_t nMaxBytes, std::string& content,
                                std::uint64_t& nSize) {
    content.clear();
    nSize = 0;
    int fd = ::open(szPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return EReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return EReadResult::Failed;
    }
    nSize = static_cast<std::uint64_t>(st.st_size);
    // A file of exactly nMaxBytes is accepted.
    if (nSize > nMaxBytes) {
        ::close(fd);
        return EReadResult::TooLarge;
    }
    content.reserve(static_cast<std::size_t>(nSize));
    // The size told is not trusted for the read: a file that grows meanwhile, or a device that
    // tells 0 and never ends, stops one byte past the bound.
    char buffer[1 << 16];
    EReadResult result = EReadResult::Ok;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = EReadResult::Failed;
            break;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > nMaxBytes) {
            // Here nSize is the count read so far, not the full size. With a bound of 100000 and
            // full reads of 65536, the second read brings it to 131072 and ends the loop.
            nSize = content.size();
            result = EReadResult::TooLarge;
            break;
        }
    }
    ::close(fd);
    // Swapping with an empty string releases the memory, which clear() would normally keep; a
    // failed read leaves no partial content either.
    if (result != EReadResult::Ok) std::string().swap(content);
    return result;
}

bool CanReplaceFile(const std::string& szPath) {
    // Decided by the mode bits, not access(2): root may write anything, and version control
    // marks a file read-only until it is checked out, for root too.
    struct stat st {};
    // 0222 covers owner, group and others: 0444 is refused, 0644 passes. A path that does not
    // exist or is not a regular file passes too.
    if (::stat(szPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        NoteWriteError(EWriteError::ReadOnlyFile);
        return false;
    }
    return true;
}

// The same folder keeps the later rename within one file system. For "/d/a.ini" in process 12 the
// first name is "/d/.a.ini.tq12_0.tmp"; the atomic counter keeps threads apart.
std::string TemporaryPathBeside(const std::string& szPath) {
    static std::atomic<unsigned> s_counter{0};
    return JoinPath(FolderOf(szPath), "." + FileNameOf(szPath) + ".tq" + std::to_string(::getpid()) + "_" +
                                          std::to_string(s_counter++) + ".tmp");
}

bool PlaceTemporaryFile(const std::string& szTemp, const std::string& szPath) {
    // Zero means the cause is already noted, as CanReplaceFile does itself.
    auto fail = [&](int iErrno) {
        if (iErrno != 0) NoteWriteErrno(iErrno);
        ::unlink(szTemp.c_str());
        return false;
    };
    int fd = ::open(szTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    // On disk before the name points at it, or a crash could leave an empty file in its place.
    if (::fsync(fd) != 0) {
        // Saved first, because close may overwrite errno.
        const int iErrno = errno;
        ::close(fd);
        return fail(iErrno);
    }
    struct stat original {};
    // Done before the rename, so the new file never appears under szPath with other permissions.
    // The mask drops the file type bits.
    if (::stat(szPath.c_str(), &original) == 0) ::fchmod(fd, original.st_mode & 07777);
    ::close(fd);
    if (!CanReplaceFile(szPath)) return fail(0);
    if (::rename(szTemp.c_str(), szPath.c_str()) != 0) return fail(errno);
    std::string szFolder = FolderOf(szPath);
    int folder = ::open(szFolder.empty() ? "." : szFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);  // the rename itself; a folder that cannot be synced loses nothing more
        ::close(folder);
    }
    return true;
}

bool WriteFileAtomically(const std::string& szPath, std::string_view content) {
    NoteWriteErrno(0);
    if (!CanReplaceFile(szPath)) return false;
    const std::string szTemp = TemporaryPathBeside(szPath);
    // O_EXCL makes the open fail if the name is already taken, instead of writing into that file.
    // Mode 0644, less the umask, lasts only when szPath is new.
    int fd = ::open(szTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        NoteWriteErrno(errno);
        return false;
    }
    int iErrno = WriteAll(fd, content) ? 0 : errno;
    // Close can report a write error that came late; an earlier error from WriteAll takes
    // precedence.
    if (::close(fd) != 0 && iErrno == 0) iErrno = errno;
    if (iErrno != 0) {
        NoteWriteErrno(iErrno);
        ::unlink(szTemp.c_str());
        return false;
    }
    return PlaceTemporaryFile(szTemp, szPath);
}
