/*
 * Turns one merged text into the texts of two output files and writes them, with a backup of each
 * file replaced. The merged text is scanned for geometry once, and both outputs are then built in
 * memory by walking its lines and consulting the scan's line indexes, so the scan and the line
 * splitter must count lines alike, from 0. The output whose header the merged file lacks is then
 * patched from a source file or with screen values. Writing comes last, so a failure in the
 * earlier steps leaves the out folder untouched.
 */
#include "tools/SplitConfig.h"

#include <cstring>
#include <map>

#include "cfg/CfgFileRead.h"
#include "cfg/ConfigWriter.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "platform/WriteError.h"
#include "tools/PartnerFile.h"
#include "tools/SplitSources.h"

namespace {

// Both views point into the text that was split, which must stay alive and unchanged while the
// lines are used.
struct CRawLine {
    std::string_view text;     // without its line end
    std::string_view lineEnd;  // "\r\n", "\n" or "" for a last line without one
};

// Joining text and line end of the lines in order gives the content back byte for byte.
// "a=1\r\nb=2" becomes "a=1" with "\r\n" and "b=2" with an empty end. A final line end does not
// produce an extra empty line, and empty content gives no lines.
std::vector<CRawLine> SplitRawLines(std::string_view content) {
    std::vector<CRawLine> lines;
    lines.reserve(content.size() / 24 + 1);
    std::size_t pos = 0;
    while (pos < content.size()) {
        const char* begin = content.data() + pos;
        const char* nl = static_cast<const char*>(std::memchr(begin, '\n', content.size() - pos));
        std::size_t len = nl ? static_cast<std::size_t>(nl - begin) : content.size() - pos;
        std::size_t endLen = nl ? 1 : 0;
        // Only a carriage return directly before the line feed belongs to the line end; one
        // elsewhere stays in the text.
        if (nl && len > 0 && begin[len - 1] == '\r') {
            --len;
            ++endLen;
        }
        lines.push_back({content.substr(pos, len), content.substr(pos + len, endLen)});
        pos += len + endLen;
    }
    return lines;
}

std::string MovedLineWarning(const CStrayGeometryLine& stray) {
    // The stored index counts from 0, the number shown to the user from 1.
    return GbkText("第") + std::to_string(stray.iLine + 1) + GbkText("行的") + stray.szKey +
           GbkText("位于段") + stray.szSection + GbkText("末尾，不再属于控件") + stray.szControl +
           GbkText("，已移到该控件的位置行之后；") + GbkText("再次合并时该行的位置会不同");
}

}  // namespace

void BuildSplitTexts(std::string_view content, const CMergedGeometry& geometry, std::string (&texts)[2]) {
    const std::vector<CRawLine> lines = SplitRawLines(content);
    // Both lists are in line order.
    std::multimap<int, const CStrayGeometryLine*> movedAfter;
    // Moved lines are looked up by the line they follow, because that line can come long before
    // the place where the walk meets the stray line itself. Equal keys keep their insertion order,
    // so several lines moved to one control stay in their original order.
    for (const CStrayGeometryLine& stray : geometry.lstStray)
        if (stray.bMoved) movedAfter.emplace(stray.iAfterLine, &stray);
    for (int side = 0; side < 2; ++side) {
        std::string& out = texts[side];
        out.clear();
        out.reserve(content.size());
        // Both iterators only move forward and wait for their own line, so an entry out of line
        // order would hold up those behind it.
        auto rewrite = geometry.lstRewrites.begin();
        auto stray = geometry.lstStray.begin();
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const CRawLine& line = lines[i];
            if (rewrite != geometry.lstRewrites.end() && rewrite->iLine == i) {
                // Keeps the key and "=" and replaces the rest: "NAME_x=10,20" becomes "NAME_x=10"
                // in one text and "NAME_x=20" in the other.
                out.append(line.text.substr(0, line.text.find('=') + 1));
                out += rewrite->szValues[side];
                out.append(line.lineEnd);
                ++rewrite;
            } else if (stray != geometry.lstStray.end() && stray->iLine == i) {
                ++stray;  // dropped here; a moved one is written after its control
            } else {
                out.append(line.text);
                out.append(line.lineEnd);
            }
            // Runs whichever branch handled the line, so a moved line also follows a line that was
            // rewritten.
            auto [first, last] = movedAfter.equal_range(i);
            for (auto it = first; it != last; ++it) {
                const CStrayGeometryLine& moved = *it->second;
                // A moved line keeps its own line end. If it was the unterminated last line, it
                // gets CR LF, as it would otherwise run into the line after it.
                const std::string_view lineEnd = lines[moved.iLine].lineEnd;
                out += moved.szKey + "=" + moved.szValues[side];
                out.append(lineEnd.empty() ? std::string_view("\r\n") : lineEnd);
            }
        }
    }
}

EGeometrySide SideWithoutHeader(const std::string& szMergedPath) {
    return HeaderSideOf(szMergedPath) == kSideVga ? kSideCvbs : kSideVga;
}

std::string SplitOutputPath(const std::string& szFolder, EGeometrySide side) {
    return JoinPath(szFolder, side == kSideCvbs ? kCvbsFileName : kVgaFileName);
}

CSplitResult SplitMergedFile(const CSplitRequest& request, CProgressState& progress) {
    CSplitResult result;
    // Returns a copy of the result as filled so far. If the second output fails, the path and
    // backup of the first are still in it, which tells the caller what has already changed on
    // disk.
    auto fail = [&](ESplitStatus status, std::string szMessage) {
        result.status = status;
        result.szMessage = std::move(szMessage);
        progress.SetPercentage(100);
        return result;
    };
    progress.SetPercentage(0);
    std::string content;
    std::string szWhy;
    switch (ReadConfigFile(request.szMergedPath, content, szWhy)) {
        case EReadResult::Ok:
            break;
        case EReadResult::TooLarge:
            return fail(ESplitStatus::ReadFailed, szWhy);
        case EReadResult::Failed:
            return fail(ESplitStatus::ReadFailed,
                        GbkText("无法读取配置文件:") + Utf8ToGbk(request.szMergedPath));
    }
    progress.SetPercentage(20);
    const CMergedGeometry geometry = ScanMergedGeometry(content);
    // Either sign is enough: a file named "gui.cfg" without a single pair is still split.
    if (!geometry.bHasPairs && !IsMergedFileName(FileNameOf(request.szMergedPath)))
        return fail(ESplitStatus::NotMerged, GbkText("非新版本配置文件，无法拆分"));
    progress.SetPercentage(40);
    std::string texts[2];
    BuildSplitTexts(content, geometry, texts);
    const EGeometrySide side = SideWithoutHeader(request.szMergedPath);
    result.sourceSide = side;
    const std::string szName(side == kSideCvbs ? kCvbsFileName : kVgaFileName);
    const std::string szOtherName(side == kSideCvbs ? kVgaFileName : kCvbsFileName);
    // Only the text of the side without a header is changed; the other keeps the header lines of
    // the merged file.
    if (!request.szSourcePath.empty()) {
        if (!RestoreFromSource(texts[side], request.szMergedPath, request.szSourcePath))
            return fail(ESplitStatus::ReadFailed, GbkText("无法读取文件头来源（不是可读的配置文件）:") +
                                                      Utf8ToGbk(request.szSourcePath));
    } else {
        SetScreenValues(texts[side], side);
        result.lstWarnings.push_back(
            szName +
            GbkText(
                "的文件头无从恢复：[screeninfo]的width、height、output已按该输出写入，其余文件头内容（字体大小、菜单尺寸、注释等）和提示控件的位置沿用") +
            szOtherName + GbkText("的值，请核对"));
    }
    progress.SetPercentage(50);
    // The last look at the cancel flag. Once the loop below starts, a cancel no longer has an
    // effect, so it cannot leave one output replaced and the other old.
    if (progress.IsCancelRequested()) return fail(ESplitStatus::Cancelled, GbkText("用户选择了取消"));
    // The index doubles as the side, so texts, paths and backups share one numbering.
    for (int i = 0; i < 2; ++i) {
        const std::string szPath = SplitOutputPath(request.szOutFolder, static_cast<EGeometrySide>(i));
        if (FileExists(szPath)) {
            const std::string szBackup = BackupPathOf(szPath);
            // A failed backup ends the split before the existing file is touched.
            if (!CopyFileTo(szPath, szBackup))
                return fail(ESplitStatus::WriteFailed,
                            GbkText("无法备份文件:") + Utf8ToGbk(szPath) + LastWriteErrorRemark());
            // Stored before the write, so the caller learns of the backup even when the write
            // fails.
            result.szBackups[i] = szBackup;
        }
        if (!WriteFileAtomically(szPath, texts[i]))
            return fail(ESplitStatus::WriteFailed,
                        GbkText("无法写入文件:") + Utf8ToGbk(szPath) + LastWriteErrorRemark());
        result.szPaths[i] = szPath;
        progress.SetPercentage(75 + i * 25);
    }
    // Added only after both files are written, so a failed or cancelled split reports no moved
    // lines.
    for (const CStrayGeometryLine& stray : geometry.lstStray)
        if (stray.bMoved) result.lstWarnings.push_back(MovedLineWarning(stray));
    return result;
}
