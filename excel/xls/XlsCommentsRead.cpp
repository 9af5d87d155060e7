#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/XlsComments.h"
#include "excel/xls/XlsSource.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

constexpr std::uint16_t kNote = 0x001C;
constexpr std::uint16_t kTxo = 0x01B6;
constexpr std::uint16_t kMsoDrawing = 0x00EC;
constexpr std::uint16_t kCommonObject = 0x0015;  // ftCmo, the first part of an OBJ record
constexpr std::uint16_t kNoteObject = 0x0019;    // its object type for a comment

// The text of a TXO record: in the CONTINUE records after it, each starting with its option
// byte (BIFF8), or code page bytes (BIFF5).
bool ReadTextObjectText(const std::vector<std::string_view>& lstSegments, std::uint32_t iChars,
                        int iBiffVersion, int iCodePage, std::string& out) {
    if (iChars == 0) return true;
    CBiffSegmentReader reader(lstSegments);
    if (iBiffVersion < 8) {
        std::string bytes;
        for (std::string_view seg : lstSegments) bytes.append(seg);
        AppendCodePageText(out, std::string_view(bytes).substr(0, iChars), iCodePage);
        return bytes.size() >= iChars;
    }
    std::uint8_t options = 0;
    return reader.ReadU8(options) && ReadBiffUnicodeChars(reader, iChars, (options & 1) != 0, out);
}

// The size in points of the box the last client anchor of a drawing record places, if any.
bool ReadAnchorSize(std::string_view szDrawing, double& dWidth, double& dHeight) {
    bool bFound = false;
    for (std::size_t at = 0; at + 8 <= szDrawing.size();) {
        const std::uint16_t iVersion = ReadU16(szDrawing.data() + at) & 0xF;
        const std::uint16_t iType = ReadU16(szDrawing.data() + at + 2);
        const std::uint32_t iLength = ReadU32(szDrawing.data() + at + 4);
        if (iType == 0xF010 && iLength >= 18 && szDrawing.size() - at - 8 >= 18) {
            const char* p = szDrawing.data() + at + 8;
            const double dColumns =
                ReadU16(p + 10) - ReadU16(p + 2) + (ReadU16(p + 12) - ReadU16(p + 4)) / 1024.0;
            const double dRows =
                ReadU16(p + 14) - ReadU16(p + 6) + (ReadU16(p + 16) - ReadU16(p + 8)) / 256.0;
            dWidth = dColumns * kAnchorColumnPixels * 0.75;
            dHeight = dRows * kAnchorRowPixels * 0.75;
            bFound = dWidth > 0 && dHeight > 0;
        }
        // Containers are entered, other records passed over.
        at += iVersion == 0xF ? 8 : 8 + std::size_t(iLength);
    }
    return bFound;
}

// A BIFF5 NOTE record: the text in the record, longer ones going on in NOTE records of row 0xFFFF.
void ReadBiff5Note(std::string_view szBody, int iCodePage, std::vector<CCellComment>& lst) {
    const char* p = szBody.data();
    const std::uint16_t iRow = ReadU16(p), iCol = ReadU16(p + 2);
    const std::uint16_t iChars = ReadU16(p + 4);
    std::string_view chars = szBody.substr(6, iChars);
    if (iRow == 0xFFFF) {
        if (!lst.empty()) AppendCodePageText(lst.back().szText, chars, iCodePage);
        return;
    }
    CCellComment comment;
    comment.iRow = iRow + 1;
    comment.iCol = iCol + 1;
    AppendCodePageText(comment.szText, chars, iCodePage);
    lst.push_back(std::move(comment));
}

// A BIFF8 NOTE record: the note's cell and author, and its object, whose TXO holds the text.
void ReadNote(std::string_view szBody, std::vector<CCellComment>& lst,
              std::vector<std::uint16_t>& lstObjectIds) {
    if (szBody.size() < 8) return;
    const char* p = szBody.data();
    CCellComment comment;
    comment.iRow = ReadU16(p) + 1;
    comment.iCol = ReadU16(p + 2) + 1;
    comment.bShown = (ReadU16(p + 4) & 0x0002) != 0;
    CBiffSegmentReader reader(szBody.substr(8));
    ReadBiffUnicodeString(reader, 2, comment.szAuthor);
    if (comment.szAuthor == " ") comment.szAuthor.clear();  // how files say "no author"
    lst.push_back(std::move(comment));
    lstObjectIds.push_back(ReadU16(p + 6));
}

}  // namespace

void ReadXlsComments(const CXlsSource& source, const CXlsSheetSource& sheetSource, int iCodePage,
                     CCellComments& comments) {
    const std::string_view stream = source.szStream;
    const std::vector<CBiffRecordRef>& kept = sheetSource.lstKept;
    auto bodyOf = [&](const CBiffRecordRef& rec) {
        return rec.iOffset + std::uint64_t(rec.iLength) <= stream.size()
                   ? stream.substr(rec.iOffset, rec.iLength)
                   : std::string_view();
    };
    std::map<std::uint16_t, std::string> mapTexts;                // by object id
    std::map<std::uint16_t, std::pair<double, double>> mapSizes;  // by object id
    std::pair<double, double> lastSize{0, 0};  // of the shape the last drawing record placed
    int iTextOf = -1;                          // the note object the next TXO belongs to
    std::vector<CCellComment> lst;
    std::vector<std::uint16_t> lstObjectIds;  // of lst's BIFF8 notes
    int iDepth = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const CBiffRecordRef& rec = kept[i];
        if (rec.iId == BiffId::kBof) ++iDepth;
        if (rec.iId == BiffId::kEof) --iDepth;
        if (iDepth != 1) continue;  // charts inside the sheet have objects of their own
        const std::string_view body = bodyOf(rec);
        const char* p = body.data();
        if (rec.iId == kMsoDrawing) {
            if (!ReadAnchorSize(body, lastSize.first, lastSize.second)) lastSize = {0, 0};
        } else if (rec.iId == BiffId::kObj) {
            iTextOf = -1;
            // BIFF5 objects are laid out otherwise, and its notes hold their text themselves.
            if (source.iBiffVersion >= 8 && body.size() >= 8 && ReadU16(p) == kCommonObject &&
                ReadU16(p + 4) == kNoteObject) {
                iTextOf = ReadU16(p + 6);
                mapSizes[static_cast<std::uint16_t>(iTextOf)] = lastSize;
            }
        } else if (rec.iId == kTxo) {
            std::vector<std::string_view> lstSegments;
            for (std::size_t k = i + 1; k < kept.size() && kept[k].iId == BiffId::kContinue; ++k)
                lstSegments.push_back(bodyOf(kept[k]));
            if (iTextOf >= 0 && body.size() >= 12) {
                std::string text;
                if (ReadTextObjectText(lstSegments, ReadU16(p + 10), source.iBiffVersion, iCodePage, text))
                    mapTexts[static_cast<std::uint16_t>(iTextOf)] = std::move(text);
            }
            iTextOf = -1;
        } else if (rec.iId == kNote && body.size() >= 6) {
            if (source.iBiffVersion < 8)
                ReadBiff5Note(body, iCodePage, lst);
            else
                ReadNote(body, lst, lstObjectIds);
        }
    }
    for (std::size_t i = 0; i < lstObjectIds.size(); ++i) {
        auto text = mapTexts.find(lstObjectIds[i]);
        if (text != mapTexts.end()) lst[i].szText = text->second;
        auto size = mapSizes.find(lstObjectIds[i]);
        if (size != mapSizes.end()) std::tie(lst[i].dWidth, lst[i].dHeight) = size->second;
    }
    for (CCellComment& c : lst)
        c.szText.erase(std::remove(c.szText.begin(), c.szText.end(), '\r'), c.szText.end());
    if (!lst.empty()) comments.Load(std::move(lst));
}
