// Rewriting a configuration file safely: the file is copied to its backup first, the new text
// is built whole in memory and written through a temporary file, and the backup goes only
// once the new file is in place (or the write failed without touching it). At every moment the
// original text is on disk, in the file itself or in the backup. A read-only file is refused.

#include "cfg/ConfigWriter.h"

#include "cfg/CfgFile.h"
#include "cfg/ConfigWriterLayout.h"
#include "platform/Path.h"
#include "platform/WriteError.h"

namespace {

constexpr std::string_view kBackupMark = "BAK";
constexpr std::size_t kKeptTailCharacters = 4;  // ".cfg" stays the extension of the backup

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset where the last n characters of a UTF-8 name begin; npos when it has fewer.
std::size_t StartOfLastCharacters(std::string_view szName, std::size_t n) {
    std::size_t pos = szName.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (pos == 0) return std::string_view::npos;
        --pos;
        while (pos > 0 && IsUtf8Continuation(szName[pos])) --pos;
    }
    return pos;
}

struct CWriteFailure {
    EWriteError error;
    EWriteResult result;
};

constexpr CWriteFailure kWriteFailures[] = {
    {EWriteError::ReadOnlyFile, kWriteReadOnly},
    {EWriteError::PermissionDenied, kWritePermissionDenied},
    {EWriteError::DiskFull, kWriteDiskFull},
};

// The result naming the cause of the write that just failed.
int FailedWriteResult() {
    for (const CWriteFailure& failure : kWriteFailures)
        if (failure.error == LastWriteError()) return failure.result;
    return kWriteOpenFailed;
}

}  // namespace

std::string BackupPathOf(const std::string& szPath) {
    // Only the file name is split, so a short name never moves the mark into the folder part.
    const std::size_t nNameStart = szPath.find_last_of("/\\") + 1;  // 0 when there is no folder
    const std::string_view szName = std::string_view(szPath).substr(nNameStart);
    std::size_t nTail = StartOfLastCharacters(szName, kKeptTailCharacters);
    if (nTail == std::string_view::npos) nTail = 0;
    std::string szBackup = szPath.substr(0, nNameStart);
    szBackup += szName.substr(0, nTail);
    szBackup += kBackupMark;
    szBackup += szName.substr(nTail);
    return szBackup;
}

int WriteConfigFile(const CCfgFile& file, const CCfgFile* pReference, const std::string& szOutputPath) {
    if (!file.IsLoaded()) return kWriteNothing;
    if (file.IsMainFile() && (!pReference || !pReference->IsLoaded())) return kWriteNothing;
    // The model lacks the controls beyond a window's 400th; writing it would drop them.
    if (file.GetControlOverflowTotal() > 0) return kWriteNothing;

    const std::string szBackupPath = BackupPathOf(file.GetPath());
    // A read-only file is refused before its backup is made.
    if (!CanReplaceFile(szOutputPath) || !CopyFileTo(file.GetPath(), szBackupPath))
        return FailedWriteResult();
    std::string szOriginal;
    if (!ReadWholeFile(szBackupPath, szOriginal)) return kWriteOpenFailed;

    std::string szText;
    if (!ComposeConfigText(file, pReference, szOriginal, szText)) {
        // The file on disk lost its "[preview]" line since it was loaded; it stays as it is.
        DeleteFile(szBackupPath);
        return kWriteOpenFailed;
    }
    if (!WriteFileAtomically(szOutputPath, szText)) {
        const int iResult = FailedWriteResult();
        // A failed write leaves its target untouched: rewriting in place, the backup holds
        // nothing the file does not. Written elsewhere, it stays for the user to compare.
        if (szOutputPath == file.GetPath()) DeleteFile(szBackupPath);
        return iResult;
    }
    DeleteFile(szBackupPath);
    return kWriteOk;
}
