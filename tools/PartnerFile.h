#pragma once
// The two main configuration files of one version, "1024x768.cfg" (VGA) and "720x576.cfg"
// (CVBS), are partners; the merged file "gui.cfg" carries both geometries. The consistency
// check, the picture usage, the merge and the split all start from these names.

#include <functional>
#include <string>
#include <string_view>

inline constexpr std::string_view kVgaFileName = "1024x768.cfg";
inline constexpr std::string_view kCvbsFileName = "720x576.cfg";
inline constexpr std::string_view kMergedFileName = "gui.cfg";

// The partner's file name for a file name, compared with letter case: "720x576.cfg" for
// "1024x768.cfg" and the other way round; "" for any other name.
std::string PartnerNameOf(std::string_view szFileName);

// The partner's path in the folder of szPath ("" when the file bears neither main name).
std::string PartnerPathBeside(const std::string& szPath);

// "gui.cfg" or "gui_en.cfg", compared with letter case.
bool IsMergedFileName(std::string_view szFileName);

// A merged (new-version) file: named as one, or with geometry pairs ("NAME_x=10,20") on the
// position lines of its controls. False for a file that cannot be read and has no such name.
bool IsMergedConfigFile(const std::string& szPath);

// Asks the user for a file: the dialog's title (GBK) and the proposed file name give the chosen
// path, "" when the user cancelled.
using PartnerChooser =
    std::function<std::string(const std::string& szTitle, const std::string& szProposedName)>;

// "请选择" + name + "文件!", the title of the partner choice (GBK).
std::string PartnerChoiceTitle(std::string_view szPartnerName);
