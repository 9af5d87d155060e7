#include "platform/ProcessMemory.h"

#include <unistd.h>

#include <cstdlib>

void RestartWithLargeMemoryPages(char** argv) {
    if (std::getenv("GLIBC_TUNABLES") != nullptr || argv == nullptr || argv[0] == nullptr) return;
    if (::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    ::unsetenv("GLIBC_TUNABLES");  // no restart: go on with the default pages
}
