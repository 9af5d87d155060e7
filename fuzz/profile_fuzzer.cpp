#include "fuzz/FuzzTargets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize) {
    RunFuzzTarget("profile", std::string_view(reinterpret_cast<const char*>(pData), iSize));
    return 0;
}
