#include "cli/RowPrinter.h"

#include <algorithm>
#include <ostream>

#include "cli/JsonText.h"
#include "cli/TsvText.h"
#include "platform/CodePage.h"

namespace {

struct CRowText {
    int iImage;
    std::string szItem, szStatus, szFile, szRemark;  // UTF-8
};

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Line breaks of a remark become blanks in the table.
std::string OneLine(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

void Pad(std::ostream& out, const std::string& text, int iWidth) {
    out << text;
    for (int i = DisplayWidth(text); i < iWidth; ++i) out << ' ';
}

}  // namespace

int DisplayWidth(std::string_view utf8) {
    int iWidth = 0;
    for (char32_t c : Utf8ToUtf16(utf8)) {
        if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair was counted
        iWidth += (c >= 0xD800 && c <= 0xDBFF) ? 2 : (IsWide(c) ? 2 : 1);
    }
    return iWidth;
}

bool ParseRowFormat(std::string_view szName, ERowFormat& format) {
    if (szName.empty() || szName == "table")
        format = ERowFormat::Table;
    else if (szName == "json")
        format = ERowFormat::Json;
    else if (szName == "tsv")
        format = ERowFormat::Tsv;
    else
        return false;
    return true;
}

void PrintRows(const std::vector<CResultRow>& rows, bool bWithFile, ERowFormat format, std::ostream& out) {
    std::vector<CRowText> texts;
    for (const CResultRow& row : rows)
        texts.push_back({row.iImage, GbkToUtf8(row.szItem), GbkToUtf8(row.szStatus), GbkToUtf8(row.szFile),
                         GbkToUtf8(row.szRemark)});
    switch (format) {
        case ERowFormat::Json:
            out << "[";
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const CRowText& t = texts[i];
                out << (i ? ",\n " : "\n ") << "{\"image\": " << t.iImage
                    << ", \"item\": " << JsonString(t.szItem) << ", \"status\": " << JsonString(t.szStatus)
                    << ", \"file\": " << JsonString(t.szFile) << ", \"remark\": " << JsonString(t.szRemark)
                    << "}";
            }
            out << (texts.empty() ? "]\n" : "\n]\n");
            return;
        case ERowFormat::Tsv:
            for (const CRowText& t : texts) {
                std::string line = std::to_string(t.iImage);
                for (const std::string* pText : {&t.szItem, &t.szStatus, &t.szFile, &t.szRemark}) {
                    line += '\t';
                    AppendTsvField(line, *pText);
                }
                out << line << '\n';
            }
            return;
        case ERowFormat::Table:
            break;
    }
    CRowText header{0, "项目", "描述", "文件名", "备注"};
    int iItemWidth = DisplayWidth(header.szItem), iStatusWidth = DisplayWidth(header.szStatus);
    int iFileWidth = DisplayWidth(header.szFile);
    for (const CRowText& t : texts) {
        iItemWidth = std::max(iItemWidth, DisplayWidth(t.szItem));
        iStatusWidth = std::max(iStatusWidth, DisplayWidth(t.szStatus));
        iFileWidth = std::max(iFileWidth, DisplayWidth(t.szFile));
    }
    auto line = [&](const CRowText& t) {
        Pad(out, t.szStatus, iStatusWidth + 2);
        Pad(out, t.szItem, iItemWidth + 2);
        if (bWithFile) Pad(out, t.szFile, iFileWidth + 2);
        out << OneLine(t.szRemark) << "\n";
    };
    line(header);
    for (const CRowText& t : texts) line(t);
}
