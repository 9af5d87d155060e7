#pragma once
// Large, realistic configuration files for the benchmarks: a main file with a header area and
// many windows of mixed controls (GBK captions with format specifiers, pictures, comments),
// and its Russian language file (ISO-8859-5) with one value per control.

#include <cstddef>
#include <string>

struct CConfigPair {
    std::string szMain;      // about nTargetBytes, CRLF line ends
    std::string szLanguage;  // the same windows, one value per control
};

CConfigPair GenerateConfigPair(std::size_t nTargetBytes, unsigned iSeed = 1);
