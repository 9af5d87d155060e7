/*
 * Remembers, per thread, why a write failed and turns that into text. A writer records either an
 * errno, which a table maps to a cause, or a cause directly. The text functions read the same
 * record, so they must run on the thread that noted the failure, before its next note replaces it.
 */
#include "platform/WriteError.h"

#include "platform/ProgramText.h"

#include <cerrno>
#include <cstring>

namespace {

struct CWriteErrorState {
    EWriteError error = EWriteError::None;
    int iErrno = 0;
};

thread_local CWriteErrorState t_lastError;

struct CErrnoCause {
    int iErrno;
    EWriteError error;
};

// A file size limit (EFBIG) stops a write exactly as a full disk does.
constexpr CErrnoCause kErrnoCauses[] = {
    {ENOSPC, EWriteError::DiskFull},        {EDQUOT, EWriteError::DiskFull},
    {EFBIG, EWriteError::DiskFull},         {EACCES, EWriteError::PermissionDenied},
    {EPERM, EWriteError::PermissionDenied}, {EROFS, EWriteError::PermissionDenied},
};

struct CCauseText {
    EWriteError error;
    const char* szEnglish;
    const char* szChinese;
};

constexpr CCauseText kCauseTexts[] = {
    {EWriteError::ReadOnlyFile, "read-only file", "文件为只读"},
    {EWriteError::PermissionDenied, "permission denied", "没有写入权限"},
    {EWriteError::DiskFull, "disk full", "磁盘已满"},
};

const CCauseText* FindCauseText(EWriteError error) {
    for (const CCauseText& cause : kCauseTexts)
        if (cause.error == error) return &cause;
    return nullptr;
}

}  // namespace

void NoteWriteErrno(int iErrno) {
    t_lastError.iErrno = iErrno;
    // An errno outside the table stays Other and its number is kept, so the text can fall back to
    // strerror; ENOSPC ends as DiskFull.
    t_lastError.error = iErrno == 0 ? EWriteError::None : EWriteError::Other;
    for (const CErrnoCause& cause : kErrnoCauses)
        if (cause.iErrno == iErrno) t_lastError.error = cause.error;
}

void NoteWriteError(EWriteError error) {
    t_lastError.error = error;
    // Without this, a cause noted as Other would be described with the errno of an earlier
    // failure.
    t_lastError.iErrno = 0;
}

EWriteError LastWriteError() {
    return t_lastError.error;
}

std::string LastWriteErrorText() {
    if (const CCauseText* pCause = FindCauseText(t_lastError.error)) return pCause->szEnglish;
    if (t_lastError.iErrno != 0) return std::strerror(t_lastError.iErrno);
    return t_lastError.error == EWriteError::None ? "" : "write error";
}

std::string WriteErrorRemark(EWriteError error) {
    const CCauseText* pCause = FindCauseText(error);
    return pCause ? GbkText("（") + GbkText(pCause->szChinese) + GbkText("）") : std::string();
}

std::string LastWriteErrorRemark() {
    return WriteErrorRemark(t_lastError.error);
}
