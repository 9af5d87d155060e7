#include "tools/ReverseRtl.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "cfg/CfgFileRead.h"
#include "platform/Path.h"

namespace {

constexpr std::string_view kLogDetailHeader = "[logdetail]";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFullWidthCloseBracket = "\xA3\xA9";  // "）" in GBK

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsPrintable(char c) {
    return static_cast<unsigned char>(c) >= 32;
}

// "." and "/" join letters only, so dotted names and pairs such as a/b stay whole words while
// the number 1.5 falls apart into two.
bool IsLatinWordByte(std::string_view line, std::size_t i) {
    const char c = line[i];
    if (IsAsciiLetter(c) || IsDigit(c) || c == '-') return true;
    if (c != '.' && c != '/') return false;
    return i > 0 && i + 1 < line.size() && IsAsciiLetter(line[i - 1]) && IsAsciiLetter(line[i + 1]);
}

// Each Latin word is reversed where it stands, so that the reversal of the whole line puts its
// letters back in reading order.
void PreReverseLatinWords(std::string& line) {
    std::vector<bool> isWord(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) isWord[i] = IsLatinWordByte(line, i);
    for (std::size_t i = 0; i < line.size();) {
        if (!isWord[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && isWord[end]) ++end;
        std::reverse(line.begin() + i, line.begin() + end);
        i = end;
    }
}

// Control bytes (tabs) keep their places; the runs between them are reversed.
void ReversePrintableRuns(std::string& line) {
    for (std::size_t i = 0; i < line.size();) {
        if (!IsPrintable(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && IsPrintable(line[end])) ++end;
        std::reverse(line.begin() + i, line.begin() + end);
        i = end;
    }
}

// Puts a reversed time-zone label at i back in reading order; false when i holds no label
// that can be repaired. Bytes the repair would put beyond the line's end are left out.
bool RepairTimeZone(std::string& line, std::size_t i) {
    const std::size_t n = line.size();
    std::array<char, 10> label{};
    std::size_t first = 0;
    if (i + 3 < n && line[i + 3] == '-' && i > 2) {
        // reversed "(mm:GMT-hh" reads "(GMT-hh:mm)" again
        if (i + 5 >= n) return true;  // the hours are not on the line: leave it as it is
        label = {'G', 'M', 'T', '-', line[i + 4], line[i + 5], line[i - 1], line[i - 3], line[i - 2], ')'};
        first = i - 3;
    } else if (i > 5 && line[i - 1] == '+') {
        // reversed "mm:hh+GMT" reads "GMT+hh:mm)" again
        label = {'G', 'M', 'T', '+', line[i - 3], line[i - 2], ':', line[i - 6], line[i - 5], ')'};
        first = i - 6;
    } else {
        return false;
    }
    for (std::size_t k = 0; k < label.size() && first + k < n; ++k) line[first + k] = label[k];
    return true;
}

bool IsSpecifierLetter(char c) {
    return c == 's' || c == 'd' || c == 'x' || c == 'u';
}

void RepairReversedLine(std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        char& c = line[i];
        if (c == '(' || c == ')') {
            c = c == '(' ? ')' : '(';
        } else if (c == '[' || c == ']') {
            c = c == '[' ? ']' : '[';
            continue;
        }
        if (i + 2 < line.size() && line.compare(i, 3, "GMT") == 0 && RepairTimeZone(line, i)) return;
        if (c == '%' && i > 0 && IsSpecifierLetter(line[i - 1])) std::swap(line[i - 1], line[i]);
    }
}

// Replaces the first occurrence of `from` by `to` where all of `to` fits into the line.
void ReplaceFirstInPlace(std::string& line, std::string_view from, std::string_view to) {
    const std::size_t pos = line.find(from);
    if (pos == std::string::npos || pos + to.size() > line.size()) return;
    line.replace(pos, to.size(), to);
}

bool IsAsciiLine(std::string_view line) {
    return std::none_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 128; });
}

}  // namespace

std::string ReverseRtlLine(std::string_view text) {
    std::string line(text);
    PreReverseLatinWords(line);
    ReversePrintableRuns(line);
    RepairReversedLine(line);
    ReplaceFirstInPlace(line, "%x0x", "0x%x");
    ReplaceFirstInPlace(line, "GB %", "%d GB");
    return line;
}

std::string ReverseRtlText(std::string_view content, std::vector<int>* pBracketLines) {
    std::string out;
    out.reserve(content.size() + content.size() / 16);
    bool bInLogDetail = false;
    int iLine = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        ++iLine;
        const std::size_t lf = content.find('\n', pos);
        const bool bHasEnd = lf != std::string_view::npos;
        std::size_t textEnd = bHasEnd ? lf : content.size();
        if (bHasEnd && textEnd > pos && content[textEnd - 1] == '\r') --textEnd;
        std::string_view text = content.substr(pos, textEnd - pos);
        pos = bHasEnd ? lf + 1 : content.size();

        // A line is taken in pieces as a fixed line buffer would take it: the line end uses
        // one byte of the last piece.
        for (;;) {
            const bool bLastPiece = text.size() + (bHasEnd ? 1 : 0) <= kReverseLinePiece;
            const std::string_view piece = bLastPiece ? text : text.substr(0, kReverseLinePiece);
            text.remove_prefix(piece.size());

            const bool bHeader = !piece.empty() && piece.front() == '[';
            if (bHeader) bInLogDetail = piece.starts_with(kLogDetailHeader);
            if (bHeader || (bInLogDetail && IsAsciiLine(piece))) {
                out += piece;
            } else {
                const std::string converted = ReverseRtlLine(piece);
                if (pBracketLines && !converted.empty() && converted.front() == '[')
                    pBracketLines->push_back(iLine);
                out += converted;
            }
            if (bLastPiece) {
                if (bHasEnd) out += kLineEnd;
                break;
            }
        }
    }
    return out;
}

CReverseRtlResult ReverseRtlFile(const std::string& szInputPath, const std::string& szOutputPath) {
    CReverseRtlResult result;
    std::string content;
    switch (ReadConfigFile(szInputPath, content, result.szMessage)) {
        case EReadResult::Ok:
            break;
        case EReadResult::TooLarge:
            result.outcome = EReverseRtlOutcome::InputTooLarge;
            return result;
        case EReadResult::Failed:
            result.outcome = EReverseRtlOutcome::InputNotOpened;
            return result;
    }
    const std::string converted = ReverseRtlText(content, &result.lstBracketLines);
    if (!WriteFileAtomically(szOutputPath, converted)) {
        result.outcome = EReverseRtlOutcome::OutputNotWritten;
        result.eWriteError = LastWriteError();
        result.lstBracketLines.clear();
    }
    return result;
}

std::string ProposeReversedFileName(std::string_view firstLine) {
    std::string_view middle;
    const std::size_t bracket = firstLine.find(kFullWidthCloseBracket);
    if (bracket != std::string_view::npos) {
        const std::size_t start = bracket + kFullWidthCloseBracket.size();
        const std::size_t underscore = firstLine.find('_', start);
        if (underscore != std::string_view::npos) middle = firstLine.substr(start, underscore - start);
    }
    return "gui_value" + std::string(middle) + ".cfg";
}
