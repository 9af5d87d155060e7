#pragma once
// Runs a shell command line and gives its standard output and exit status (tests only).

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CCommandOutput {
    std::string szOut;
    int iExitCode = -1;
};

inline CCommandOutput RunCommand(const std::string& szCommandLine) {
    CCommandOutput result;
    FILE* pipe = ::popen(szCommandLine.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.szOut.append(buffer, n);
    const int status = ::pclose(pipe);
    result.iExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Single-quoted for the shell.
inline std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
