#pragma once
// The large inputs of the workbook-command benchmarks, made together so that they fit:
//   - a main configuration file of about 5,000 controls in 100 windows;
//   - "base": a translation workbook of about 20,000 rows of four products, the main file's
//     among them, to generate a workbook for the main file from; its newest windows and some
//     of its controls are missing, so most of the main file's strings are covered, not all;
//   - "target" and "source": an older and a newer translation workbook of the same products
//     (source with changed translations and rows added, removed and reordered), to update the
//     one from the other.
// Everything follows from the seed.

#include <string>

#include "LargeWorkbooks.h"

struct CTranslationSet {
    std::string szMainFile;  // GBK, CR LF
    int iMainControls = 0;
    CSheetRows base;
    CSheetRows target;
    CSheetRows source;
};

CTranslationSet GenerateTranslationSet(unsigned iSeed = 1);

// A translation workbook of iRows rows for the checks: the windows of one product after another
// (as base's other products, names prefixed "p1_", "p2_", ...), with the gaps of an older
// workbook (2 % empty, 1 % #N/A).
CSheetRows GenerateLargeTranslationRows(int iRows, unsigned iSeed = 1);
