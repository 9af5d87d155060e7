#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffWriter.h"
#include "excel/CellAddress.h"
#include "excel/xls/XlsComments.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint16_t kMsoDrawingGroup = 0x00EB;
constexpr std::uint16_t kMsoDrawing = 0x00EC;
constexpr std::uint16_t kNote = 0x001C;
constexpr std::uint16_t kTxo = 0x01B6;

constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr std::size_t kMaxComments = 0xFFFE;  // object ids are 16-bit, from 1
constexpr std::size_t kMaxTextUnits = 32767;
constexpr std::uint32_t kShapesPerCluster = 1024;

// Sizes of the drawing records of one comment's shape.
constexpr std::uint32_t kGroupShapeBytes = 8 + 24 + 16;  // container: group coordinates, shape
constexpr std::uint32_t kOptionCount = 8;
constexpr std::uint32_t kCommentShapeBody = 16 + (8 + 6 * kOptionCount) + (8 + 18) + 8 + 8;

// A drawing record header: version and instance, type, length of what follows.
void PutArtHeader(std::string& out, unsigned iVersion, unsigned iInstance, unsigned iType,
                  std::uint32_t iLength) {
    char p[8];
    CBiffWriter::Store16(p, static_cast<std::uint16_t>((iVersion & 0xF) | (iInstance << 4)));
    CBiffWriter::Store16(p + 2, static_cast<std::uint16_t>(iType));
    CBiffWriter::Store32(p + 4, iLength);
    out.append(p, 8);
}
void Put16(std::string& out, unsigned v) {
    char p[2];
    CBiffWriter::Store16(p, static_cast<std::uint16_t>(v));
    out.append(p, 2);
}
void Put32(std::string& out, std::uint32_t v) {
    char p[4];
    CBiffWriter::Store32(p, v);
    out.append(p, 4);
}

// The text as the file stores it: UTF-16, at most what a text box holds (false: shortened).
bool TextUnitsOf(const std::string& szText, CBiffText& text) {
    ConvertToBiffText(szText, text);
    if (text.szUnits.size() <= kMaxTextUnits) return true;
    std::size_t n = kMaxTextUnits;
    if (n > 0 && text.szUnits[n - 1] >= 0xD800 && text.szUnits[n - 1] < 0xDC00) --n;  // no half pair
    text.szUnits.resize(n);
    return false;
}

// The box's place: right of the cell and a row above it, as large as the comment says.
void PutAnchor(std::string& out, const CCellComment& c) {
    const double dWidth = (c.dWidth > 0 ? c.dWidth : kDefaultCommentWidth) / 0.75;
    const double dHeight = (c.dHeight > 0 ? c.dHeight : kDefaultCommentHeight) / 0.75;
    const int iLeft = std::min(c.iCol, kMaxColumns - 1), iTop = std::max(0, c.iRow - 2);
    const double dRight = 15 + dWidth, dBottom = 10 + dHeight;
    const int iRight = std::min(iLeft + static_cast<int>(dRight / kAnchorColumnPixels), kMaxColumns - 1);
    const int iBottom = std::min(iTop + static_cast<int>(dBottom / kAnchorRowPixels), kMaxRows - 1);
    Put16(out, 0x0003);  // moves and sizes with the cells
    Put16(out, static_cast<unsigned>(iLeft));
    Put16(out, static_cast<unsigned>(std::lround(15 * 1024 / kAnchorColumnPixels)));
    Put16(out, static_cast<unsigned>(iTop));
    Put16(out, static_cast<unsigned>(std::lround(10 * 256 / kAnchorRowPixels)));
    Put16(out, static_cast<unsigned>(iRight));
    Put16(out, static_cast<unsigned>(
                   std::lround(std::fmod(dRight, kAnchorColumnPixels) * 1024 / kAnchorColumnPixels)));
    Put16(out, static_cast<unsigned>(iBottom));
    Put16(out,
          static_cast<unsigned>(std::lround(std::fmod(dBottom, kAnchorRowPixels) * 256 / kAnchorRowPixels)));
}

// A comment's shape container up to its client data; the text box record that closes it goes
// in a drawing record of its own, after the OBJ record.
std::string CommentShape(const CCellComment& c, std::uint32_t iShapeId) {
    std::string out;
    PutArtHeader(out, 0xF, 0, 0xF004, kCommentShapeBody);
    PutArtHeader(out, 2, 202, 0xF00A, 8);  // a text box
    Put32(out, iShapeId);
    Put32(out, 0x0A00);  // has an anchor and a shape type
    PutArtHeader(out, 3, kOptionCount, 0xF00B, 6 * kOptionCount);
    const std::pair<unsigned, std::uint32_t> lstOptions[kOptionCount] = {
        {0x0080, 0},           // text id
        {0x00BF, 0x00080008},  // text fits the shape
        {0x0181, 0x00E1FFFF},  // fill: the pale yellow of notes (blue, green, red from the top)
        {0x0183, 0x00E1FFFF},
        {0x01BF, 0x00100010},                            // filled
        {0x01C0, 0x00000000},                            // black line
        {0x023F, 0x00030003},                            // shadow
        {0x03BF, c.bShown ? 0x00020000u : 0x00020002u},  // hidden unless shown
    };
    for (const auto& [iId, iValue] : lstOptions) {
        Put16(out, iId);
        Put32(out, iValue);
    }
    PutArtHeader(out, 0, 0, 0xF010, 18);
    PutAnchor(out, c);
    PutArtHeader(out, 0, 0, 0xF011, 0);  // client data: the OBJ record follows
    return out;
}

void WriteObject(CBiffWriter& w, std::uint32_t iDrawingId, std::uint16_t iObjectId) {
    w.BeginRecord(BiffId::kObj);
    w.PutU16(0x0015);  // common part: a note with its id, locked, printed
    w.PutU16(0x0012);
    w.PutU16(0x0019);
    w.PutU16(iObjectId);
    w.PutU16(0x4011);
    w.PutZeros(12);
    w.PutU16(0x000D);  // note part: an id of its own, no shared note
    w.PutU16(0x0016);
    std::uint32_t iMix = (iDrawingId << 16) ^ iObjectId ^ 0x9E3779B9u;
    for (int i = 0; i < 4; ++i) {
        iMix = iMix * 1664525u + 1013904223u;
        w.PutU32(iMix);
    }
    w.PutZeros(6);
    w.PutU16(0);  // end
    w.PutU16(0);
    w.EndRecord();
}

// TXO, then its text in CONTINUE records (each starting with its option byte), then the
// formatting runs: one font from the first character to the end.
void WriteTextObject(CBiffWriter& w, const CBiffText& text) {
    const std::size_t iUnits = text.szUnits.size();
    w.PutHeader(kTxo, 18);
    w.PutU16(0x0212);  // left, top, locked text
    w.PutU16(0);       // not rotated
    w.PutZeros(6);
    w.PutU16(static_cast<unsigned>(iUnits));
    w.PutU16(iUnits ? 16 : 0);
    w.PutU16(0);  // font of an empty box
    w.PutU16(0);  // no formula
    if (iUnits == 0) return;
    const std::size_t iPerRecord = (kBiffMaxBody - 1) / (text.bCompressed ? 1 : 2);
    for (std::size_t at = 0; at < iUnits; at += iPerRecord) {
        const std::size_t n = std::min(iPerRecord, iUnits - at);
        w.BeginRecord(BiffId::kContinue);
        w.PutU8(text.bCompressed ? 0 : 1);
        for (std::size_t i = at; i < at + n; ++i) {
            if (text.bCompressed)
                w.PutU8(text.szUnits[i]);
            else
                w.PutU16(text.szUnits[i]);
        }
        w.EndRecord();
    }
    w.PutHeader(BiffId::kContinue, 16);
    w.PutU16(0);
    w.PutU16(0);
    w.PutU32(0);
    w.PutU16(static_cast<unsigned>(iUnits));
    w.PutU16(0);
    w.PutU32(0);
}

}  // namespace

CXlsCommentDrawings::CXlsCommentDrawings(const std::vector<const CCellComments*>& lstSheets) {
    std::uint32_t iCluster = 1, iNextDrawing = 1;
    for (const CCellComments* pComments : lstSheets) {
        if (!pComments || pComments->IsEmpty()) continue;
        CDrawing drawing;
        drawing.pComments = pComments;
        const std::vector<CCellComment>& lst = pComments->List();
        for (std::size_t i = 0; i < lst.size() && drawing.lstWritten.size() < kMaxComments; ++i)
            if (lst[i].iRow <= kMaxRows && lst[i].iCol <= kMaxColumns) drawing.lstWritten.push_back(i);
        if (drawing.lstWritten.empty()) {
            m_lstDrawings.push_back(std::move(drawing));  // its comments are named as not carried
            continue;
        }
        drawing.iDrawingId = iNextDrawing++;
        drawing.iFirstShapeId = iCluster * kShapesPerCluster;
        const auto iShapes = static_cast<std::uint32_t>(drawing.lstWritten.size() + 1);
        iCluster += (iShapes + kShapesPerCluster - 1) / kShapesPerCluster;
        m_lstDrawings.push_back(std::move(drawing));
    }
}

void CXlsCommentDrawings::WriteDrawingGroup(CBiffWriter& w) const {
    // The clusters of shape ids, each with the drawing it belongs to and how many it uses.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lstClusters;
    std::uint32_t iShapesSaved = 0, iDrawings = 0, iMaxId = 0;
    for (const CDrawing& d : m_lstDrawings) {
        if (!d.iDrawingId) continue;
        ++iDrawings;
        std::uint32_t iShapes = static_cast<std::uint32_t>(d.lstWritten.size() + 1);
        iShapesSaved += iShapes;
        iMaxId = d.iFirstShapeId + iShapes - 1;
        for (; iShapes > 0; iShapes -= std::min(iShapes, kShapesPerCluster))
            lstClusters.emplace_back(d.iDrawingId, std::min(iShapes, kShapesPerCluster));
    }
    if (!iDrawings) return;
    std::string body;
    const auto iClusterBytes = static_cast<std::uint32_t>(16 + 8 * lstClusters.size());
    constexpr std::uint32_t kDefaultsBytes = 8 + 18;
    PutArtHeader(body, 0xF, 0, 0xF000, 8 + iClusterBytes + kDefaultsBytes);
    PutArtHeader(body, 0, 0, 0xF006, iClusterBytes);
    Put32(body, iMaxId);
    Put32(body, static_cast<std::uint32_t>(lstClusters.size() + 1));
    Put32(body, iShapesSaved);
    Put32(body, iDrawings);
    for (const auto& [iDrawing, iUsed] : lstClusters) {
        Put32(body, iDrawing);
        Put32(body, iUsed);
    }
    // Defaults for new shapes: text fits, the usual fill and line colours.
    PutArtHeader(body, 3, 3, 0xF00B, 18);
    Put16(body, 0x00BF);
    Put32(body, 0x00080008);
    Put16(body, 0x0181);
    Put32(body, 0x08000041);
    Put16(body, 0x01C0);
    Put32(body, 0x08000040);
    w.WriteRecord(kMsoDrawingGroup, body);
}

void CXlsCommentDrawings::WriteSheetRecords(CBiffWriter& w, const CCellComments& comments,
                                            const std::string& szSheetName,
                                            std::vector<std::string>& lstNotCarried) const {
    auto commentOn = [&](const CCellComment& c) {
        return "The comment on " + CellNameOf(c.iRow, c.iCol) + " of worksheet \"" + szSheetName + "\"";
    };
    auto found = std::find_if(m_lstDrawings.begin(), m_lstDrawings.end(),
                              [&](const CDrawing& d) { return d.pComments == &comments; });
    if (found == m_lstDrawings.end()) return;
    const CDrawing& d = *found;
    const std::vector<CCellComment>& lst = comments.List();
    for (std::size_t i = 0, k = 0; i < lst.size(); ++i) {
        if (k < d.lstWritten.size() && d.lstWritten[k] == i)
            ++k;
        else
            lstNotCarried.push_back(commentOn(lst[i]) +
                                    " is not saved: a .xls file holds comments up to row "
                                    "65,536 and column IV, and " +
                                    std::to_string(kMaxComments) + " a sheet.");
    }
    if (d.lstWritten.empty()) return;

    const auto iShapes = static_cast<std::uint32_t>(d.lstWritten.size());
    const std::uint32_t iGroupBytes = kGroupShapeBytes + iShapes * (8 + kCommentShapeBody);
    CBiffText text;
    for (std::uint32_t n = 0; n < iShapes; ++n) {
        const CCellComment& c = lst[d.lstWritten[n]];
        std::string drawing;
        if (n == 0) {
            // The sheet's drawing: its counts, then the group all shapes belong to.
            PutArtHeader(drawing, 0xF, 0, 0xF002, 16 + 8 + iGroupBytes);
            PutArtHeader(drawing, 0, d.iDrawingId, 0xF008, 8);
            Put32(drawing, iShapes + 1);
            Put32(drawing, d.iFirstShapeId + iShapes);
            PutArtHeader(drawing, 0xF, 0, 0xF003, iGroupBytes);
            PutArtHeader(drawing, 0xF, 0, 0xF004, kGroupShapeBytes - 8);
            PutArtHeader(drawing, 1, 0, 0xF009, 16);
            drawing.append(16, '\0');
            PutArtHeader(drawing, 2, 0, 0xF00A, 8);
            Put32(drawing, d.iFirstShapeId);
            Put32(drawing, 0x0005);  // the group that holds the sheet's shapes
        }
        drawing += CommentShape(c, d.iFirstShapeId + 1 + n);
        w.WriteRecord(kMsoDrawing, drawing);
        WriteObject(w, d.iDrawingId, static_cast<std::uint16_t>(n + 1));
        std::string box;
        PutArtHeader(box, 0, 0, 0xF00D, 0);  // the text box: the TXO record follows
        w.WriteRecord(kMsoDrawing, box);
        if (!TextUnitsOf(c.szText, text))
            lstNotCarried.push_back(commentOn(c) + " is shortened to the " + std::to_string(kMaxTextUnits) +
                                    " characters a .xls comment holds.");
        WriteTextObject(w, text);
    }
    for (std::uint32_t n = 0; n < iShapes; ++n) {
        const CCellComment& c = lst[d.lstWritten[n]];
        // A note names an author; a single space stands for none, as spreadsheets write it.
        ConvertToBiffText(c.szAuthor.empty() ? std::string(" ") : c.szAuthor.substr(0, std::size_t{255} * 4),
                          text);
        if (text.szUnits.size() > 255) text.szUnits.resize(255);
        w.BeginRecord(kNote);
        w.PutU16(static_cast<unsigned>(c.iRow - 1));
        w.PutU16(static_cast<unsigned>(c.iCol - 1));
        w.PutU16(c.bShown ? 0x0002 : 0);
        w.PutU16(n + 1);
        PutUnicodeString(w, text);
        w.PutU8(0);
        w.EndRecord();
    }
}
