/*
 * Turns a configuration file into a plain list of lines and writes such a list to disk. The key
 * and value lists share one walk over windows and controls, so for files with the same windows and
 * control counts, line n of one belongs to line n of the other.
 */
#include "tools/KeyValueExport.h"

#include "cfg/CfgFile.h"
#include "platform/Path.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// One line per window name, then one per control, each control giving the text `field` picks.
template <typename Field>
std::string ComposeWindowList(const CCfgFile& file, Field field) {
    std::string out;
    CSection section;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        // A window that cannot be copied leaves out its name as well as its controls.
        if (!file.CopySection(i, section)) continue;
        out += section.m_szSectionName;
        out += kLineEnd;
        for (int j = 0; j < section.m_iControlNum; ++j) {
            out += field(section, j);
            out += kLineEnd;
        }
    }
    return out;
}

}  // namespace

std::string ComposeKeyFile(const CCfgFile& reference) {
    return ComposeWindowList(
        reference, [](const CSection& s, int j) -> const std::string& { return s.GetControlCaption(j); });
}

std::string ComposeValueFile(const CCfgFile& source) {
    return ComposeWindowList(
        source, [](const CSection& s, int j) -> const std::string& { return s.GetControlValue(j); });
}

bool WriteExportFile(const std::string& szPath, const std::string& szText) {
    return WriteFileAtomically(szPath, szText);
}
