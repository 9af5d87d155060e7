#pragma once
// The ways a write fails for users, made to happen in a test: a full disk, a folder the user may
// not write into, a read-only file. Each works when the tests run as root, as they do in CI.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// While it lives, no file of this process (or of the programs it starts) may grow past
// iBytes: a write beyond fails with EFBIG part-way, exactly as on a full disk. Root is bound by
// it too. SIGXFSZ is ignored so that the write returns the error instead of killing the process.
class CFileSizeLimit {
  public:
    explicit CFileSizeLimit(rlim_t iBytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_pOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = iBytes;
        m_bSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_pOldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    bool IsSet() const { return m_bSet; }

  private:
    rlimit m_saved{};
    sighandler_t m_pOldHandler = SIG_DFL;
    bool m_bSet = false;
};

// What a piece of work run in a child process reported.
struct CChildReport {
    bool bRan = false;     // the child started, could drop its rights and finished normally
    std::string szReport;  // the text the work returned
};

// Runs work in a child process that may not write into szFolder, and gives back the text it
// returned. The folder is made 0555 for the time (enough for an ordinary user); root ignores
// permissions, so a child of root drops to the unprivileged user 65534 first, to whom the
// root-owned folder is not writable either way. The folder's mode is restored afterwards.
// szProgram, a program the work runs, may lie in a folder the unprivileged user cannot enter (a
// fresh checkout in a 0700 temporary folder): the child opens it before dropping its rights, and
// work gets a path that runs it through that descriptor ("/proc/self/fd/N").
inline CChildReport RunWithoutWriteRight(const std::string& szFolder, const std::string& szProgram,
                                         const std::function<std::string(const std::string&)>& work) {
    CChildReport report;
    struct stat st {};
    if (::stat(szFolder.c_str(), &st) != 0 || ::chmod(szFolder.c_str(), 0555) != 0) return report;
    int fds[2];
    if (::pipe(fds) != 0) {
        ::chmod(szFolder.c_str(), st.st_mode & 07777);
        return report;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const int iProgram = ::open(szProgram.c_str(), O_RDONLY);  // inherited by the programs started
        if (iProgram < 0) ::_exit(5);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::string szText = work("/proc/self/fd/" + std::to_string(iProgram));
        for (std::size_t iDone = 0; iDone < szText.size();) {
            const ssize_t n = ::write(fds[1], szText.data() + iDone, szText.size() - iDone);
            if (n <= 0) ::_exit(4);
            iDone += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid > 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            report.szReport.append(buffer, static_cast<std::size_t>(n));
        int iStatus = 0;
        report.bRan = ::waitpid(pid, &iStatus, 0) == pid && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
    }
    ::close(fds[0]);
    ::chmod(szFolder.c_str(), st.st_mode & 07777);
    return report;
}
