#pragma once
// Why the last write of this thread failed, so that a caller that only got "false" can still
// tell the user the cause: a full disk, a folder without write permission, a read-only file.

#include <string>

enum class EWriteError {
    None,
    ReadOnlyFile,      // the file to replace has no write permission bit (kept read-only on purpose)
    PermissionDenied,  // the folder or the file may not be written by this user
    DiskFull,          // no space, quota exceeded or the file size limit reached
    Other,
};

// Records the cause of a failed write from its errno (0 for none).
void NoteWriteErrno(int iErrno);
void NoteWriteError(EWriteError error);

// The cause recorded last by this thread.
EWriteError LastWriteError();
// In English for the command line and the workbook engine: "disk full", "permission denied",
// "read-only file", else the system's text for the errno.
std::string LastWriteErrorText();
// In GBK Chinese for the desktop program's messages, in brackets to follow a message:
// "（磁盘已满）"; empty for a cause without a text of its own.
std::string WriteErrorRemark(EWriteError error);
std::string LastWriteErrorRemark();
