/*
 * Maps each main configuration file name to the other and tells whether a file is already merged.
 * The partner helpers work on names alone, without looking at the disk, and return an empty string
 * when there is no partner.
 */
#include "tools/PartnerFile.h"

#include "cfg/CfgFileRead.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "tools/MergedGeometry.h"

std::string PartnerNameOf(std::string_view szFileName) {
    if (szFileName == kVgaFileName) return std::string(kCvbsFileName);
    if (szFileName == kCvbsFileName) return std::string(kVgaFileName);
    return {};
}

std::string PartnerPathBeside(const std::string& szPath) {
    const std::string szPartner = PartnerNameOf(FileNameOf(szPath));
    return szPartner.empty() ? std::string() : JoinPath(FolderOf(szPath), szPartner);
}

bool IsMergedFileName(std::string_view szFileName) {
    return szFileName == "gui.cfg" || szFileName == "gui_en.cfg";
}

bool IsMergedConfigFile(const std::string& szPath) {
    // A merged name settles it without reading; otherwise the content decides, and an unreadable
    // file counts as not merged.
    if (IsMergedFileName(FileNameOf(szPath))) return true;
    std::string content;
    return ReadConfigFileContent(szPath, content) && ScanMergedGeometry(content).bHasPairs;
}

std::string PartnerChoiceTitle(std::string_view szPartnerName) {
    return GbkText("请选择") + std::string(szPartnerName) + GbkText("文件!");
}
