/*
 * Builds the inputs of the workbook benchmarks in memory; writing them to files is left to the
 * callers. The same generated windows feed the main file text and the base and target rows, so
 * their entries match. The source rows are derived from the finished target, gaps included, and so
 * come last. Random streams are consumed as the steps run, so reordering steps that share one
 * changes the output for a given seed.
 */
#include "TranslationSet.h"

namespace {

constexpr int kMainWindows = 100;
constexpr int kMainControls = 5000;
// Three products of 4,900 controls beside the main 5,000 make 19,700 controls, close to the 20,000
// rows wanted.
constexpr int kOtherWindows = 97;
constexpr int kOtherControls = 4900;
const char* const kOtherProducts[] = {"ipc_", "nvr_", "dvs_"};

// The main product's windows as the base workbook knows them: without the newest windows and
// without one control in twenty.
std::vector<CGuiWindow> KnownToBase(std::vector<CGuiWindow> lstWindows, std::mt19937& random) {
    // The list came in by value, so this thins out a copy; the main file and the target rows still
    // get every window.
    std::erase_if(lstWindows, [](const CGuiWindow& window) { return window.szVersion == "V2.0"; });
    for (CGuiWindow& window : lstWindows)
        std::erase_if(window.lstControls, [&](const CGuiControl&) { return random() % 20 == 0; });
    return lstWindows;
}

void Append(CSheetRows& rows, CSheetRows more) {
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

CTranslationSet GenerateTranslationSet(unsigned iSeed) {
    // One stream per part, so that changing one part leaves the others as they were.
    std::mt19937 guiRandom(iSeed), fileRandom(iSeed + 1), baseRandom(iSeed + 2), targetRandom(iSeed + 3),
        sourceRandom(iSeed + 4);
    const CPhraseCatalog catalog(iSeed);
    const std::vector<CGuiWindow> lstMain =
        GenerateGuiWindows(catalog, "", kMainWindows, kMainControls, guiRandom);
    std::vector<std::vector<CGuiWindow>> lstOthers;
    for (const char* szPrefix : kOtherProducts)
        lstOthers.push_back(GenerateGuiWindows(catalog, szPrefix, kOtherWindows, kOtherControls, guiRandom));

    CTranslationSet set;
    set.szMainFile = WriteMainFile(lstMain, fileRandom);
    for (const CGuiWindow& window : lstMain) set.iMainControls += static_cast<int>(window.lstControls.size());

    set.base = RowsOfWindows(KnownToBase(lstMain, baseRandom), baseRandom);
    for (const auto& lstWindows : lstOthers) Append(set.base, RowsOfWindows(lstWindows, baseRandom));
    // The figures are per thousand: 15 empties 1.5 % of the cells, 10 turns 1 % into #N/A.
    LeaveGaps(set.base, 15, 10, baseRandom);

    set.target = RowsOfWindows(lstMain, targetRandom);
    for (const auto& lstWindows : lstOthers) Append(set.target, RowsOfWindows(lstWindows, targetRandom));
    LeaveGaps(set.target, 20, 10, targetRandom);

    set.source = NewerRows(set.target, catalog, sourceRandom);
    return set;
}

CSheetRows GenerateLargeTranslationRows(int iRows, unsigned iSeed) {
    // Offsets 0 to 4 belong to the streams of GenerateTranslationSet, so 5 keeps this one apart.
    std::mt19937 random(iSeed + 5);
    const CPhraseCatalog catalog(iSeed);
    CSheetRows rows;
    for (int iProduct = 1; static_cast<int>(rows.size()) < iRows; ++iProduct)
        Append(rows, RowsOfWindows(GenerateGuiWindows(catalog, "p" + std::to_string(iProduct) + "_",
                                                      kOtherWindows, kOtherControls, random),
                                   random));
    // Whole products are appended, so the loop can overshoot; the surplus is cut before any gaps
    // are made.
    rows.resize(static_cast<std::size_t>(iRows));
    LeaveGaps(rows, 20, 10, random);
    return rows;
}
