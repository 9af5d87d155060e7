/*
 * Compares the pictures on disk under a resource root with the names that two configuration files
 * refer to, and records the differences in both directions as check results. A short-lived checker
 * settles the folder and lists it, gathers the current file's references, then settles the partner
 * and adds its references, and only then compares. Both sides meet as plain strings with
 * backslashes, so code that produces either side must give exactly that form, or one picture shows
 * up as both unused and missing. A step that cannot go on ends the run before the comparison.
 */
#include "tools/PictureUsage.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "cfg/CfgFile.h"
#include "cfg/CfgFileKind.h"
#include "cfg/CfgFileRead.h"
#include "cfg/CfgLines.h"
#include "cfg/CfgText.h"
#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/ProgramText.h"

namespace {

// The searched folders, in the order their pictures are listed: on disk and in the device's form.
struct CPictureFolder {
    const char* szFolder;
    // Ends in a backslash because the file name is appended to it directly.
    const char* szDevicePrefix;
};
const CPictureFolder kPictureFolders[] = {
    {"icon", "\\icon\\"},
    {"sysres/cursor", "\\sysres\\cursor\\"},
    {"menu", "\\menu\\"},
    {"sysres/bmp", "\\sysres\\bmp\\"},
};

constexpr int kBitmapInfoLines = 200;
constexpr std::string_view kHomeApp = "/home/app";

// The device's paths use "/", the references are compared in the "\" form.
std::string DeviceForm(std::string text) {
    // Replacing single bytes cannot damage GBK text, since the second byte of a two-byte GBK
    // character is never 0x2F.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Only the first bytes of the line count, so a comment mark after an indentation is not
// recognised.
bool BeginsWithComment(std::string_view line) {
    return line.starts_with("#") || line.starts_with("//") || line.starts_with(";") || line.starts_with("/*");
}

std::string RemoveAll(std::string text, std::string_view what) {
    // The search starts again from the front after each removal, so an occurrence formed by
    // joining the remaining parts goes too. The searched text must not be empty: it would be found
    // at position 0 each time and the loop would not end.
    for (std::size_t pos; (pos = text.find(what)) != std::string::npos;) text.erase(pos, what.size());
    return text;
}

// A header section's entries "PREFIX0" .. "PREFIXn-1", each under a device folder.
struct CHeaderList {
    const char* szSection;
    const char* szCountKey;
    const char* szPrefix;
    const char* szDeviceFolder;
};
const CHeaderList kCursorList{"cursorinfo", "cursornumber", "cursor", "/sysres/cursor/"};
const CHeaderList kIconList{"iconinfo", "iconnumber", "icon", "/sysres/bmp/"};

// A missing count reads as 0 and gives an empty list. With "iconnumber" at 2 the keys are "icon0"
// and "icon1", and the value "a.png" becomes "\sysres\bmp\a.png".
std::vector<std::string> ReadHeaderList(const std::string& szPath, const CHeaderList& list) {
    std::vector<std::string> out;
    const int iCount = ReadProfileInt(list.szSection, list.szCountKey, 0, szPath);
    for (int i = 0; i < iCount; ++i)
        out.push_back(
            DeviceForm(list.szDeviceFolder +
                       ReadProfileString(list.szSection, list.szPrefix + std::to_string(i), "", szPath)));
    return out;
}

// "/home/app/menu/head.png" gives "\menu\head.png". An absent or empty value gives an empty
// string, which both callers leave out.
std::string ReadMenuHeadPicture(const std::string& szPath) {
    const std::string szValue = ReadProfileString("popupmenu", "menu_head_bmp", "", szPath);
    return szValue.empty() ? std::string() : DeviceForm(RemoveAll(szValue, kHomeApp));
}

// Holds the context and the options by reference, so both must outlive it. The reference list
// starts empty and only grows, so each run needs a new object.
class CPictureUsageCheck {
  public:
    CPictureUsageCheck(CCheckContext& context, const CPictureUsageOptions& options)
        : m_context(context), m_options(options) {}

    int Run() {
        const std::string& szPath = m_context.GetPath();
        std::string szRoot;
        if (m_options.bAutoResourceFolder) {
            // For "/gui/cfg/1024x768.cfg" the root is "/gui".
            szRoot = FolderOf(FolderOf(szPath));
        } else {
            szRoot = m_options.chooseFolder ? m_options.chooseFolder(GbkText("请选择GUI资源图片文件夹"))
                                            : std::string();
            if (szRoot.empty()) return Notice("没有选择图片资源文件夹，故未检查此项");
        }
        const std::vector<std::string> lstFound = ListResourcePictures(szRoot);
        if (!AddCurrentReferences(szPath)) return Notice("获取配置文件中图片信息出错");

        std::string szPartner;
        const std::string szPartnerName = PartnerNameOf(FileNameOf(szPath));
        if (m_options.bAutoPartner) {
            // A file without a main name, such as "gui.cfg", acts as its own partner, so the check
            // can still go on.
            szPartner = szPartnerName.empty() ? szPath : PartnerPathBeside(szPath);
            if (!FileExists(szPartner)) return Notice("未找到匹配的配置文件，故未检查此项");
        } else {
            szPartner = m_options.choosePartner
                            ? m_options.choosePartner(PartnerChoiceTitle(szPartnerName), szPartnerName)
                            : std::string();
            // The references gathered so far are not compared, because pictures that only the
            // partner uses would be listed as unused.
            if (szPartner.empty()) return kPicturesNoPartner;
        }
        if (!AddPartnerReferences(szPartner)) return Notice("获取配置文件中图片信息出错");

        // The sets serve the lookups only. The loops walk the lists, so unused pictures are
        // recorded in folder order and missing ones in the order they were referenced.
        const std::unordered_set<std::string> found(lstFound.begin(), lstFound.end());
        const std::unordered_set<std::string> referenced(m_lstReferenced.begin(), m_lstReferenced.end());
        bool bFindings = false;
        for (const std::string& szEntry : lstFound) {
            if (referenced.contains(szEntry)) continue;
            AddRecord(GbkText("未使用图片:") + szEntry);
            bFindings = true;
        }
        for (const std::string& szReference : m_lstReferenced) {
            if (found.contains(szReference)) continue;
            AddRecord(GbkText("未找到图片:") + szReference);
            bFindings = true;
        }
        return bFindings ? kPicturesFindings : kPicturesAllUsed;
    }

  private:
    // Duplicates stay in the list, so a missing picture that the current file names twice gives
    // two records. Header values and the bitmap block are read from the path, the window pictures
    // from the file held by the context.
    bool AddCurrentReferences(const std::string& szPath) {
        for (std::string& szName : ReadHeaderList(szPath, kCursorList))
            m_lstReferenced.push_back(std::move(szName));
        for (std::string& szName : ReadHeaderList(szPath, kIconList))
            m_lstReferenced.push_back(std::move(szName));
        if (!ReadBitmapInfoPictures(szPath, false, m_lstReferenced)) return false;
        if (std::string szHead = ReadMenuHeadPicture(szPath); !szHead.empty())
            m_lstReferenced.push_back(szHead);
        const CCfgFile& file = m_context.File();
        CSection section;
        for (int i = 0; i < file.GetSectionCount(); ++i) {
            file.CopySection(i, section);
            for (const std::string& szLine : section.m_lstPictures) {
                // The device path loses its "/home/app" by length, whatever it begins with.
                const std::string_view value = ValueOf(szLine);
                // Nine characters are cut, so "/home/app/icon/a.png" gives "\icon\a.png".
                m_lstReferenced.push_back(DeviceForm(std::string(
                    value.size() > kHomeApp.size() ? value.substr(kHomeApp.size()) : std::string_view())));
            }
        }
        return true;
    }

    bool AddPartnerReferences(const std::string& szPartner) {
        // Starts with the current file's names, so a header picture that file already names is not
        // added again for the partner.
        std::unordered_set<std::string> known(m_lstReferenced.begin(), m_lstReferenced.end());
        auto addNew = [&](const std::string& szName) {
            if (known.insert(szName).second) m_lstReferenced.push_back(szName);
        };
        if (std::string szHead = ReadMenuHeadPicture(szPartner); !szHead.empty()) addNew(szHead);
        for (const std::string& szName : ReadHeaderList(szPartner, kCursorList)) addNew(szName);
        for (const std::string& szName : ReadHeaderList(szPartner, kIconList)) addNew(szName);
        return ReadBitmapInfoPictures(szPartner, true, m_lstReferenced);
    }

    int Notice(const char* szTextUtf8) {
        AddRecord(GbkText(szTextUtf8));
        return kPicturesNotChecked;
    }

    void AddRecord(std::string szDetail) {
        CCheckResult result;
        result.m_iCode = kErrorPictureUsage;
        result.m_iCheckItem = kItemPictureUsage;
        // The record bears the current file's name even when the reference came from the partner.
        result.m_szFile = m_context.GetFileName();
        result.m_szDetail = std::move(szDetail);
        m_context.AddResult(std::move(result));
    }

    CCheckContext& m_context;
    const CPictureUsageOptions& m_options;
    std::vector<std::string> m_lstReferenced;
};

}  // namespace

std::vector<std::string> ListResourcePictures(const std::string& szRoot) {
    std::vector<std::string> out;
    for (const CPictureFolder& folder : kPictureFolders) {
        std::vector<std::string> names;
        std::error_code error;
        // A folder that is missing or cannot be opened sets the error and adds nothing, while the
        // other folders are still listed. An error while advancing ends that folder and keeps the
        // names read before it.
        for (std::filesystem::directory_iterator it(JoinPath(szRoot, folder.szFolder), error), end;
             !error && it != end; it.increment(error)) {
            std::string szName = it->path().filename().string();
            if (!szName.starts_with(".")) names.push_back(std::move(szName));
        }
        // Directory iteration has no defined order. The sort runs before the conversion to GBK, so
        // the order follows the names as the file system gives them.
        std::sort(names.begin(), names.end());
        for (const std::string& szName : names) out.push_back(folder.szDevicePrefix + Utf8ToGbk(szName));
    }
    return out;
}

bool ReadBitmapInfoPictures(const std::string& szPath, bool bSkipHeaders,
                            std::vector<std::string>& lstPictures) {
    std::string content;
    if (!ReadConfigFileContent(szPath, content)) return false;
    const int iFirst = std::max(FindLineInContent(content, "[bitmapinfo]"), 1);
    CLineCursor cursor(content);
    std::string_view line;
    // Lines past the end of the file read as empty lines, which name nothing.
    while (cursor.Next(line) && cursor.LineNumber() < iFirst + kBitmapInfoLines) {
        if (cursor.LineNumber() < iFirst || BeginsWithComment(line) ||
            (bSkipHeaders && line.starts_with("[")))
            continue;
        std::string_view text = line;
        while (!text.empty() && IsCfgSpace(text.back())) text.remove_suffix(1);
        // The ending is compared with letter case, so a line ending in ".PNG" is passed over.
        if (!text.ends_with(".png")) continue;
        const std::string szReference = DeviceForm("/sysres/bmp/" + std::string(ValueOf(text)));
        // "a.png,b.png" gives two references. The folder was put before the whole value, so the
        // second name needs it added again; only the first comma separates.
        const std::size_t nComma = szReference.find(',');
        if (nComma == std::string::npos) {
            lstPictures.push_back(szReference);
        } else {
            lstPictures.push_back(szReference.substr(0, nComma));
            lstPictures.push_back("\\sysres\\bmp\\" + szReference.substr(nComma + 1));
        }
    }
    return true;
}

int CheckPictureUsage(CCheckContext& context, const CPictureUsageOptions& options) {
    return CPictureUsageCheck(context, options).Run();
}
