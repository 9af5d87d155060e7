#include "platform/UserFolders.h"

#include "platform/Path.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

// POSIX leaves declaring it to the program.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

std::string EnvironmentValue(const char* szName) {
    const char* szValue = std::getenv(szName);
    return szValue ? std::string(szValue) : std::string();
}

// The value of one XDG_..._DIR line of user-dirs.dirs: a quoted "$HOME/..." or absolute path,
// written with shell quoting (a backslash escapes the next character). Empty when the file,
// the line or a usable value is missing.
std::string ReadUserDir(std::string_view szName) {
    std::ifstream file(JoinPath(ConfigFolder(), "user-dirs.dirs"));
    std::string szLine;
    while (std::getline(file, szLine)) {
        std::size_t pos = szLine.find_first_not_of(" \t");
        if (pos == std::string::npos || szLine[pos] == '#') continue;
        std::string_view line = std::string_view(szLine).substr(pos);
        if (line.substr(0, szName.size()) != szName) continue;
        line.remove_prefix(szName.size());
        std::size_t eq = line.find_first_not_of(" \t");
        if (eq == std::string_view::npos || line[eq] != '=') continue;
        line.remove_prefix(eq + 1);
        line = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));

        std::string szValue;
        bool bQuoted = !line.empty() && line.front() == '"';
        if (bQuoted) line.remove_prefix(1);
        for (std::size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (bQuoted && c == '"') break;
            if (!bQuoted && (c == ' ' || c == '\t' || c == '#')) break;
            if (c == '\\' && i + 1 < line.size()) c = line[++i];
            szValue += c;
        }
        if (szValue == "$HOME" || szValue.starts_with("$HOME/")) {
            return HomeFolder() + szValue.substr(5);
        }
        if (!szValue.empty() && szValue.front() == '/') return szValue;
        return {};
    }
    return {};
}

}  // namespace

std::string HomeFolder() {
    std::string szHome = EnvironmentValue("HOME");
    if (!szHome.empty()) return szHome;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* pFound = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &pFound) == 0 && pFound &&
        pFound->pw_dir) {
        return pFound->pw_dir;
    }
    return "/";
}

std::string ConfigFolder() {
    // A relative XDG_CONFIG_HOME is invalid and is to be ignored.
    std::string szConfig = EnvironmentValue("XDG_CONFIG_HOME");
    if (!szConfig.empty() && szConfig.front() == '/') return szConfig;
    return JoinPath(HomeFolder(), ".config");
}

std::string DocumentsFolder() {
    std::string szFolder = ReadUserDir("XDG_DOCUMENTS_DIR");
    return szFolder.empty() ? JoinPath(HomeFolder(), "Documents") : szFolder;
}

std::string TemplatesFolder() {
    std::string szFolder = ReadUserDir("XDG_TEMPLATES_DIR");
    return szFolder.empty() ? JoinPath(HomeFolder(), "Templates") : szFolder;
}

bool OpenInFileBrowser(const std::string& szPath) {
    if (szPath.empty()) return false;
    // A path that begins with "-" would be taken for an option.
    std::string szArgument = szPath.front() == '-' ? "./" + szPath : szPath;
    char szProgram[] = "xdg-open";
    char* argv[] = {szProgram, szArgument.data(), nullptr};

    // The child starts with no blocked signals and SIGPIPE at its default, whatever the
    // calling thread has set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int iError = posix_spawnp(&pid, szProgram, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (iError != 0) return false;

    // Nobody waits for the browser; a detached thread reaps xdg-open so it leaves no zombie.
    std::thread([pid] {
        int iStatus = 0;
        while (::waitpid(pid, &iStatus, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
