#pragma once
// The windows and controls of a large DVR GUI for the benchmark inputs, and its main
// configuration file. A window holds a frame, labels with combo boxes and their items, labels
// with values, buttons and hints; a few captions come in another letter case.

#include <random>
#include <string>
#include <vector>

#include "PhraseCatalog.h"

struct CGuiControl {
    std::string szName;
    std::string szType;
    CPhrase caption;
};

struct CGuiWindow {
    std::string szName;     // with brackets: "[network_adv]"
    std::string szVersion;  // the GUI version that brought it: "V1.0", ...
    std::vector<CGuiControl> lstControls;
};

// iWindows windows of about iControls controls in all, named after the device's areas and
// pages; szPrefix goes before every window and control name ("" for the product of the main
// file, "nvr_" for another one). The first window of an empty prefix is "[preview]".
std::vector<CGuiWindow> GenerateGuiWindows(const CPhraseCatalog& catalog, const std::string& szPrefix,
                                           int iWindows, int iControls, std::mt19937& random);

// The main configuration file of the windows: a header area, then one section per window with
// its controls (GBK captions, positions by type) and pictures; CR LF line ends.
std::string WriteMainFile(const std::vector<CGuiWindow>& lstWindows, std::mt19937& random);
