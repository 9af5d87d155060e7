// tolvaquist info FILE: what the loader makes of a configuration file.

#include <ostream>
#include <string>

#include "cfg/CfgFile.h"
#include "cli/CliCommand.h"
#include "cli/JsonText.h"
#include "platform/CodePage.h"
#include "tools/LanguageFileCodePage.h"

namespace {

struct CTextDecoder {
    int iCodePage;
    std::string operator()(const std::string& bytes) const { return CodePageToUtf8(iCodePage, bytes); }
};

void PrintJson(const CCfgFile& file, const CTextDecoder& text, std::ostream& out) {
    out << "{\"loaded\": " << (file.IsLoaded() ? "true" : "false")
        << ", \"kind\": " << (file.IsMainFile() ? "\"main\"" : "\"language\"")
        << ", \"lineCount\": " << file.GetLineCount()
        << ", \"controlNumDefineTotal\": " << file.GetControlNumDefineTotal()
        << ", \"pictureNumDefineTotal\": " << file.GetPictureNumDefineTotal()
        << ", \"controlTotal\": " << file.GetControlTotal()
        << ", \"pictureTotal\": " << file.GetPictureTotal() << ", \"sections\": [";
    CSection section;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        out << (i ? ",\n  " : "\n  ") << "{\"name\": " << JsonString(text(section.m_szSectionName))
            << ", \"line\": " << section.m_iLineNum << ", \"controlNum\": " << section.m_iControlNum
            << ", \"pictureNum\": " << section.m_iPictureNum
            << ", \"controlNumDefine\": " << section.m_iControlNumDefine
            << ", \"pictureNumDefine\": " << section.m_iPictureNumDefine
            << ", \"controlOverflow\": " << section.m_iControlOverflow << ", \"pictures\": [";
        for (std::size_t p = 0; p < section.m_lstPictures.size(); ++p)
            out << (p ? ", " : "") << JsonString(text(section.m_lstPictures[p]));
        out << "], \"controls\": [";
        for (int j = 0; j < section.m_iControlNum; ++j) {
            const CControl& c = section.SlotAt(j);
            out << (j ? ",\n    " : "\n    ") << "{\"name\": " << JsonString(text(c.m_szCaption))
                << ", \"type\": " << JsonString(text(c.m_szType))
                << ", \"value\": " << JsonString(text(c.m_szValue)) << ", \"line\": " << c.m_iCtrlLineNum
                << ", \"rect\": [" << c.m_rcRect.left << ", " << c.m_rcRect.top << ", " << c.m_rcRect.right
                << ", " << c.m_rcRect.bottom << "], \"hasRect\": " << (c.m_bHasRect ? "true" : "false")
                << "}";
        }
        out << "]}";
    }
    out << "]}\n";
}

void PrintText(const CCfgFile& file, const CTextDecoder& text, std::ostream& out) {
    out << "file: " << file.GetPath() << "\n"
        << "kind: " << (file.IsMainFile() ? "main configuration file" : "language file") << "\n"
        << "content lines: " << file.GetLineCount() << "\n"
        << "windows: " << file.GetSectionCount() << "\n"
        << "controls: " << file.GetControlTotal() << " (declared " << file.GetControlNumDefineTotal() << ")\n"
        << "pictures: " << file.GetPictureTotal() << " (declared " << file.GetPictureNumDefineTotal()
        << ")\n";
    CSection section;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        out << "\n"
            << text(section.m_szSectionName) << "  line " << section.m_iLineNum << ", "
            << section.m_iControlNum << " controls (declared " << section.m_iControlNumDefine << "), "
            << section.m_iPictureNum << " pictures (declared " << section.m_iPictureNumDefine << ")";
        if (section.m_iControlOverflow)
            out << ", " << section.m_iControlOverflow << " controls beyond 400 not read";
        out << "\n";
        for (const std::string& picture : section.m_lstPictures) out << "  picture " << text(picture) << "\n";
        for (int j = 0; j < section.m_iControlNum; ++j) {
            const CControl& c = section.SlotAt(j);
            out << "  " << c.m_iCtrlLineNum << ": ";
            if (file.IsMainFile()) out << text(c.m_szCaption) << " (" << text(c.m_szType) << ") ";
            out << "\"" << text(c.m_szValue) << "\"";
            if (c.m_bHasRect)
                out << "  [" << c.m_rcRect.left << ", " << c.m_rcRect.top << ", " << c.m_rcRect.right << ", "
                    << c.m_rcRect.bottom << "]";
            out << "\n";
        }
    }
}

}  // namespace

int RunInfoCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--caption-mode", true}, {"--code-page", true}})) return kExitFailed;
    if (args.Positionals().size() != 1) return context.Fail("give exactly one configuration file");
    const std::string szMode = args.Value("--caption-mode").value_or("0");
    if (szMode != "0" && szMode != "1") return context.Fail("--caption-mode must be 0 or 1");
    const std::string& szFormat = context.invocation.szFormat;
    if (!szFormat.empty() && szFormat != "text" && szFormat != "json")
        return context.Fail("--format must be text or json");

    const std::string& szPath = args.Positionals()[0];
    CCfgFile file(szPath, szMode == "1" ? kCaptionEnglish : kCaptionChinese);
    // A language file's values are shown in the code page its first line names, unless told.
    int iCodePage = kCodePageGbk;
    const int iDefault =
        file.IsLoaded() && !file.IsMainFile() ? GuessLanguageFileCodePage(szPath) : kCodePageGbk;
    if (!ParseCodePageOption(args.Value("--code-page"), iDefault, iCodePage))
        return context.Fail("unknown code page (--code-page)");
    const CTextDecoder text{iCodePage};
    if (szFormat == "json") {
        PrintJson(file, text, context.out);
    } else if (file.IsLoaded()) {
        PrintText(file, text, context.out);
    }
    if (!file.IsLoaded()) return context.Fail("the configuration file could not be loaded: " + szPath);
    return kExitClean;
}
