#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

std::mutex g_handlerLock;
MessageBoxHandler g_handler;

// With nobody to ask, the answer that changes nothing: no overwrite, no deletion, no retry.
struct CSafeAnswer {
    EMessageButtons buttons;
    EMessageAnswer answer;
};
constexpr CSafeAnswer kSafeAnswers[] = {
    {EMessageButtons::Ok, EMessageAnswer::Ok},
    {EMessageButtons::OkCancel, EMessageAnswer::Cancel},
    {EMessageButtons::YesNo, EMessageAnswer::No},
    {EMessageButtons::YesNoCancel, EMessageAnswer::Cancel},
};

EMessageAnswer SafeDefaultAnswer(EMessageButtons buttons) {
    for (const CSafeAnswer& entry : kSafeAnswers) {
        if (entry.buttons == buttons) return entry.answer;
    }
    return EMessageAnswer::Cancel;
}

// One write call per message, so that messages of several threads do not interleave.
void WriteToStandardError(const std::string& szText, const std::string& szCaption) {
    std::string szLine = GbkToUtf8(szCaption) + ": " + GbkToUtf8(szText) + "\n";
    const char* p = szLine.data();
    std::size_t left = szLine.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard guard(g_handlerLock);
    g_handler = std::move(handler);
}

EMessageAnswer ShowMessageBox(const std::string& szText, const std::string& szCaption, EMessageIcon icon,
                              EMessageButtons buttons) {
    // The handler runs outside the lock: a dialog may wait for another thread, and that
    // thread may want to show a message box or install a handler itself.
    MessageBoxHandler handler;
    {
        std::lock_guard guard(g_handlerLock);
        handler = g_handler;
    }
    if (handler) return handler(szText, szCaption, icon, buttons);
    WriteToStandardError(szText, szCaption);
    return SafeDefaultAnswer(buttons);
}
