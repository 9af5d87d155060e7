/*
 * Turns cell formats of the model into FONT, FORMAT and XF records, gathered in three strings that
 * grow as formats are asked for. A run begins with StartNew or StartFromFile, which set the
 * counters and lookup maps that later indexes are derived from; AddCellXf then resolves a style,
 * finds or appends its font and number format, and appends an XF that names both by index. Colours
 * met on the way go through one shared CXlsPalette, which may still give away free slots while
 * formats are added, so PaletteRecord has to be taken after the last of them.
 */
#include "excel/xls/XlsStyleExport.h"

#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/biff/BiffWriter.h"
#include "excel/numfmt/NumberFormat.h"
#include "excel/model/StyleTable.h"
#include "excel/xls/XlsSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The records count palette colours from 8 while the arrays of 56 start at 0: position 0 is index
// 8, position 55 is index 63.
constexpr int kFirstSlot = 8;
constexpr int kAutomaticColour = 64;  // the window text colour: borders and patterns
constexpr int kWindowBackground = 65;
constexpr int kFontAutomatic = 0x7FFF;

// Vertical alignment in the file's numbering, by the model's (bottom, top, center, justify,
// distributed).
constexpr std::uint8_t kVerticalOf[] = {2, 0, 1, 3, 4};

// Squared distance in RGB space; no root is taken since the values are just compared. Black to
// white gives the largest, 3 * 255 * 255 = 195075, which fits an int.
int Distance(std::int32_t a, std::int32_t b) {
    int dr = ((a >> 16) & 0xFF) - ((b >> 16) & 0xFF);
    int dg = ((a >> 8) & 0xFF) - ((b >> 8) & 0xFF);
    int db = (a & 0xFF) - (b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

std::array<std::int32_t, 56> DefaultBiffPalette() {
    std::array<std::int32_t, 56> colours{};
    for (int i = 0; i < 56; ++i) colours[static_cast<std::size_t>(i)] = PaletteColour(i + kFirstSlot);
    return colours;
}

CXlsPalette::CXlsPalette() : m_colours(DefaultBiffPalette()) {}

CXlsPalette::CXlsPalette(const std::array<std::int32_t, 56>& colours) : m_colours(colours) {}

// Indexes outside 8..63 are ignored, so callers can pass raw record fields: 0..7, 64, 65 and the
// font marker 0x7FFF have no slot here.
void CXlsPalette::MarkUsed(int iIndex) {
    if (iIndex >= kFirstSlot && iIndex < kFirstSlot + 56)
        m_used[static_cast<std::size_t>(iIndex - kFirstSlot)] = true;
}

// The answer depends on what earlier calls took, so slots the file refers to have to be marked
// before the first call; an unmarked one may be repainted.
int CXlsPalette::IndexOf(std::int32_t iColour) {
    // Bits above the 24 of the colour are dropped, so FFFF0000 matches a slot that holds FF0000.
    iColour &= 0xFFFFFF;
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        if (m_colours[i] == iColour) {
            // A match counts as use even if the slot was free until now; otherwise a later colour
            // could take it and repaint a format already written.
            m_used[i] = true;
            return static_cast<int>(i) + kFirstSlot;
        }
    }
    // A free slot: first those whose default colour repeats an earlier slot's (nothing is
    // lost by taking them), then the others from the end of the palette.
    const std::array<std::int32_t, 56> defaults = DefaultBiffPalette();
    int iFree = -1;
    for (std::size_t i = 0; i < m_colours.size() && iFree < 0; ++i) {
        if (m_used[i]) continue;
        // The test looks at the default colours, not the current ones: slot i qualifies when some
        // earlier slot k has the same default.
        for (std::size_t k = 0; k < i && iFree < 0; ++k)
            if (defaults[k] == defaults[i]) iFree = static_cast<int>(i);
    }
    // Runs from 55 down to 0, and not at all when the first pass found a slot. The test comes
    // before the decrement, so the wrapped index after 0 is not used.
    for (std::size_t i = m_colours.size(); i-- > 0 && iFree < 0;)
        if (!m_used[i]) iFree = static_cast<int>(i);
    if (iFree >= 0) {
        m_colours[static_cast<std::size_t>(iFree)] = iColour;
        m_used[static_cast<std::size_t>(iFree)] = true;
        m_bChanged = true;
        return iFree + kFirstSlot;
    }
    // Reached when all 56 slots are in use, so the slot returned needs no marking. Being a set, it
    // counts a colour once however many formats ask for it.
    m_setApproximated.insert(iColour);
    int iBest = 0;
    int iBestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        int d = Distance(m_colours[i], iColour);
        // Strictly less: of two equally near slots the lower index wins.
        if (d < iBestDistance) {
            iBestDistance = d;
            iBest = static_cast<int>(i);
        }
    }
    return iBest + kFirstSlot;
}

// Has to run before AddCellXf on a new workbook: it takes XF indexes 0..14, so the first cell
// format gets 15.
void CXlsStyleExport::StartNew() {
    CCellStyle normal = m_styles.Resolve(0);
    CFontKey key = FontKeyOf(normal);
    // Fonts 0..3 belong to the built-in styles; the next font written is index 5.
    for (int i = 0; i < 4; ++i) AppendFont(key);
    // The four records are alike, so one entry will do: a cell with this look gets font 0 and adds
    // no record.
    m_mapFont[key] = 0;
    // The Normal style and the 14 other style XFs every workbook starts with.
    const CCellStyle plain;
    static constexpr int kStyleFonts[15] = {0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 15; ++i) AppendXf(plain, kStyleFonts[i], 0, true, i == 0 ? 0x00 : 0xF4);
    m_iXfCount = 15;
}

// Walks the kept globals in file order to learn which fonts and codes can be shared. The file's
// XFs enter no lookup: their colours are marked as used and their count becomes the next XF index.
void CXlsStyleExport::StartFromFile(const CXlsSource& source) {
    m_palette = CXlsPalette(source.palette);
    std::uint32_t iFonts = 0;
    std::string szText;
    for (const CBiffRecordRef& rec : source.lstGlobals) {
        // A reference that reaches past the end of the stream is skipped, since the view below
        // would lie outside the string.
        if (rec.iOffset + rec.iLength > source.szStream.size()) continue;
        std::string_view body(source.szStream.data() + rec.iOffset, rec.iLength);
        if (rec.iId == BiffId::kFont && body.size() >= 14) {
            // FONT indexes leave out 4: the record at position 3 is font 3, the one at position 4
            // is font 5. The count goes up before the name is read, so a font with an unreadable
            // name still takes its number.
            const int iIndex = iFonts < 4 ? static_cast<int>(iFonts) : static_cast<int>(iFonts) + 1;
            ++iFonts;
            const std::uint16_t iGrbit = ReadU16(body.data() + 2);
            const std::uint16_t iColour = ReadU16(body.data() + 4);
            m_palette.MarkUsed(iColour);
            CBiffSegmentReader reader(body);
            szText.clear();
            if (!reader.Skip(14) || !ReadBiffUnicodeString(reader, 1, szText)) continue;
            // A font with more than the model knows (outline, shadow) is never taken for a
            // look the program asks for.
            const std::uint16_t iScript = ReadU16(body.data() + 8);
            const bool bModelled = (iGrbit & ~0x000Bu) == 0 && iScript <= 2;
            const int iAutomaticOrColour = iColour == 8 || iColour == 0 ? kFontAutomatic : iColour;
            // emplace keeps an entry that is already there, so of several fonts with the same look
            // the first one's index is handed out.
            if (bModelled)
                m_mapFont.emplace(CFontKey{szText, ReadU16(body.data()), ReadU16(body.data() + 6) >= 700,
                                           (iGrbit & 0x0002) != 0, (iGrbit & 0x0008) != 0,
                                           static_cast<std::uint8_t>(body[10]), iAutomaticOrColour, iScript},
                                  iIndex);
        } else if (rec.iId == BiffId::kFormat && body.size() >= 5) {
            const int iId = ReadU16(body.data());
            CBiffSegmentReader reader(body);
            szText.clear();
            if (!reader.Skip(2) || !ReadBiffUnicodeString(reader, 2, szText)) continue;
            m_mapFormat.emplace(szText, iId);
            // New ids must not meet the file's own: after 164 and 170 the next is 171. Ids below
            // 164 leave the start where it is.
            if (iId >= m_iNextFormat) m_iNextFormat = iId + 1;
        } else if (rec.iId == BiffId::kXf && body.size() >= 20) {
            const std::uint32_t iBorder1 = ReadU32(body.data() + 10);
            const std::uint32_t iBorder2 = ReadU32(body.data() + 14);
            const std::uint16_t iFill = ReadU16(body.data() + 18);
            // The colour fields are 7 bits wide: left, right, top, bottom, diagonal, then the
            // fill's foreground and background. Marking them stops IndexOf from giving their slots
            // away, which would recolour cells the file already has.
            for (std::uint32_t v :
                 {(iBorder1 >> 16) & 0x7F, (iBorder1 >> 23) & 0x7F, iBorder2 & 0x7F, (iBorder2 >> 7) & 0x7F,
                  (iBorder2 >> 14) & 0x7F, iFill & 0x7Fu, (iFill >> 7) & 0x7Fu})
                m_palette.MarkUsed(static_cast<int>(v));
        }
    }
    // The larger count wins, so that a font passed over above does not make a new one reuse an
    // index of the file.
    m_iFontRecords = std::max(iFonts, source.iFontCount);
    m_iXfCount = source.iXfCount;
}

// The limit is tested first, so a refused format leaves no font or number format behind. There is
// no lookup by iStyle: asking twice for the same style appends two XFs.
int CXlsStyleExport::AddCellXf(std::uint32_t iStyle) {
    if (m_iXfCount >= kMaxXfCount) return -1;
    CCellStyle style = m_styles.Resolve(iStyle);
    int iFont = FontFor(style);
    int iFormat = FormatFor(style.szNumberFormat);
    // The cell's own font, format, alignment, borders, fill and protection, not its style's.
    AppendXf(style, iFont, iFormat, false, 0xFC);
    return static_cast<int>(m_iXfCount++);
}

int CXlsStyleExport::FontFor(const CCellStyle& style) {
    CFontKey key = FontKeyOf(style);
    auto it = m_mapFont.find(key);
    if (it != m_mapFont.end()) return it->second;
    AppendFont(key);
    // AppendFont has already counted the record, so its position is the count less one: the fifth
    // record has position 4 and index 5.
    const int iIndex = static_cast<int>(m_iFontRecords) - 1;
    const int iFont = iIndex < 4 ? iIndex : iIndex + 1;
    m_mapFont.emplace(key, iFont);
    return iFont;
}

int CXlsStyleExport::FormatFor(const std::string& szCode) {
    if (szCode.empty() || szCode == "General" || szCode == "general") return 0;
    // As the .xlsx side does: the file's own codes first, then the built-in ones by their code.
    auto it = m_mapFormat.find(szCode);
    if (it != m_mapFormat.end()) return it->second;
    // A code equal to a fixed built-in one needs no record, since the id alone names it.
    for (int iId = 1; iId < 164; ++iId)
        if (IsFixedBuiltinFormat(iId) && BuiltinNumberFormat(iId) == szCode) return iId;
    const int iId = m_iNextFormat++;
    // Filed under the full code, before any cut, so the same long code asked for again finds this
    // id and is not counted twice.
    m_mapFormat.emplace(szCode, iId);
    CBiffWriter w(m_szFormats);
    w.BeginRecord(BiffId::kFormat);
    w.PutU16(static_cast<unsigned>(iId));
    CBiffText text;
    ConvertToBiffText(szCode, text);
    if (text.szUnits.size() > 255) {  // the longest code a file may hold
        text.szUnits.resize(255);
        ++m_iCutFormats;
    }
    PutUnicodeString(w, text);
    w.EndRecord();
    return iId;
}

// The test has to come before the palette: IndexOf masks its argument to 24 bits, so kNoColour
// would pass for a real colour and take a slot.
int CXlsStyleExport::ColourIndexOf(std::int32_t iColour, int iAutomatic) {
    return iColour == kNoColour ? iAutomatic : m_palette.IndexOf(iColour);
}

// Puts the look into the record's own units, so that fonts of the model and of the file compare
// equal: 10.5 points become 210. Building a key can take a palette slot, hence it is not const.
CXlsStyleExport::CFontKey CXlsStyleExport::FontKeyOf(const CCellStyle& style) {
    // The underline codes of a FONT record, by the model's underline.
    static constexpr std::uint8_t kUnderlineCodes[] = {0x00, 0x01, 0x02, 0x21, 0x22};
    return {style.szFontName,
            static_cast<int>(std::lround(style.dFontSize * 20)),
            style.bBold,
            style.bItalic,
            style.bStrikeout,
            kUnderlineCodes[static_cast<std::size_t>(style.eUnderline)],
            ColourIndexOf(style.iFontColour, kFontAutomatic),
            static_cast<int>(style.eScript)};
}

// Appends without looking for an equal font, which StartNew relies on for its four alike records;
// FontFor does the search.
void CXlsStyleExport::AppendFont(const CFontKey& key) {
    CBiffWriter w(m_szFonts);
    w.BeginRecord(BiffId::kFont);
    w.PutU16(static_cast<unsigned>(key.iTwips));
    // Bit 0 repeats the weight's boldness: older readers look there.
    w.PutU16((key.bStrikeout ? 0x0008u : 0u) | (key.bItalic ? 0x0002u : 0u) | (key.bBold ? 0x0001u : 0u));
    w.PutU16(static_cast<unsigned>(key.iColour));
    w.PutU16(key.bBold ? 700 : 400);
    w.PutU16(static_cast<unsigned>(key.iScript));
    w.PutU8(static_cast<unsigned>(key.iUnderline));
    w.PutU8(0);  // family
    w.PutU8(0);  // character set
    w.PutU8(0);
    CBiffText name;
    ConvertToBiffText(key.szName, name);
    // The record states the length of the name in one byte, so 255 units are the most it can hold.
    if (name.szUnits.size() > 255) name.szUnits.resize(255);
    PutShortUnicodeString(w, name);
    w.EndRecord();
    ++m_iFontRecords;
}

// Packs one look into a fixed body of 20 bytes. The XF count is left to the callers: AddCellXf
// raises it, StartNew sets it to 15.
void CXlsStyleExport::AppendXf(const CCellStyle& style, int iFont, int iFormat, bool bStyleXf,
                               std::uint8_t iUsedAttributes) {
    // An edge without a line gets colour 0 and does not ask the palette, so a colour that is not
    // drawn takes no slot.
    auto edge = [&](const CBorderLine& line, std::uint32_t& iStyle, std::uint32_t& iColour) {
        iStyle = static_cast<std::uint32_t>(line.eStyle) & 0x0F;
        iColour = line.eStyle == EBorderStyle::None
                      ? 0
                      : static_cast<std::uint32_t>(ColourIndexOf(line.iColour, kAutomaticColour));
    };
    std::uint32_t dgLeft, dgRight, dgTop, dgBottom, icvLeft, icvRight, icvTop, icvBottom;
    edge(style.left, dgLeft, icvLeft);
    edge(style.right, dgRight, icvRight);
    edge(style.top, dgTop, icvTop);
    edge(style.bottom, dgBottom, icvBottom);
    std::uint32_t dgDiagonal = 0, icvDiagonal = 0;
    // Bit 0 is down and bit 1 is up, so a cross is 3; both directions share one line style and
    // colour.
    const std::uint32_t iDiagonals = (style.bDiagonalDown ? 1u : 0u) | (style.bDiagonalUp ? 2u : 0u);
    if (iDiagonals) edge(style.diagonal, dgDiagonal, icvDiagonal);
    // A solid fill is drawn in its foreground colour; a pattern in both of its colours.
    std::uint32_t iPattern = static_cast<std::uint32_t>(style.eFillPattern) & 0x3F;
    std::uint32_t icvFore = kAutomaticColour, icvBack = kWindowBackground;
    // A fill colour without a pattern counts as solid, since pattern 0 would not show it.
    if (style.eFillPattern == EFillPattern::Solid || (iPattern == 0 && style.iFillColour != kNoColour)) {
        iPattern = 1;
        icvFore = static_cast<std::uint32_t>(ColourIndexOf(style.iFillColour, kAutomaticColour));
    } else if (iPattern != 0) {
        icvFore = static_cast<std::uint32_t>(ColourIndexOf(style.iPatternColour, kAutomaticColour));
        icvBack = static_cast<std::uint32_t>(ColourIndexOf(style.iPatternBackground, kWindowBackground));
    }
    // Rotation 0..180 (or 255, stacked letters) and an indent of at most 15 steps fit the record.
    const int iRotation = style.iRotation == kVerticalText || (style.iRotation >= 0 && style.iRotation <= 180)
                              ? style.iRotation
                              : 0;
    const int iIndent = std::clamp(style.iIndent, 0, 15);
    // An indent of 20 is written as 15 and counted; a negative one becomes 0 and is counted too.
    if (iIndent != style.iIndent) ++m_iCutIndents;

    // The length is stated up front, so the fields below must add up to it: 3 * 2 + 4 * 1 + 2 * 4
    // + 2 = 20.
    CBiffWriter w(m_szXfs);
    w.PutHeader(BiffId::kXf, 20);
    w.PutU16(static_cast<unsigned>(iFont));
    w.PutU16(static_cast<unsigned>(iFormat));
    // A style has no parent (0xFFF) and is always locked.
    w.PutU16(bStyleXf ? 0xFFF5 : (style.bLocked ? 0x0001u : 0u) | (style.bFormulaHidden ? 0x0002u : 0u));
    const auto iHorizontal = static_cast<std::uint8_t>(style.eHorizontal) & 0x07;
    const std::uint8_t iVertical = kVerticalOf[static_cast<std::size_t>(style.eVertical) % 5];
    w.PutU8(static_cast<unsigned>(iHorizontal | (style.bWrapText ? 0x08 : 0) | (iVertical << 4)));
    w.PutU8(static_cast<unsigned>(iRotation));
    w.PutU8(static_cast<unsigned>(iIndent | (style.bShrinkToFit ? 0x10 : 0)));
    w.PutU8(iUsedAttributes);
    // Line styles take 4 bits, colours 7, the directions the top 2. A left line of style 1 in
    // colour 64 and no other gives 0x00400001.
    w.PutU32(dgLeft | (dgRight << 4) | (dgTop << 8) | (dgBottom << 12) | (icvLeft << 16) | (icvRight << 23) |
             (iDiagonals << 30));
    w.PutU32(icvTop | (icvBottom << 7) | (icvDiagonal << 14) | (dgDiagonal << 21) | (iPattern << 26));
    // A solid fill in colour 10 keeps 65 as background: 10 + 65 * 128 = 8330.
    w.PutU16(icvFore | (icvBack << 7));
}

std::string CXlsStyleExport::StyleRecords() const {
    std::string out;
    CBiffWriter w(out);
    w.PutHeader(BiffId::kStyle, 4);
    w.PutU16(0x8000);  // built-in, XF 0
    w.PutU8(0);        // Normal
    w.PutU8(0xFF);
    return out;
}

// The record carries all 56 slots, changed or not. A colour is written as red, green, blue and a
// zero byte: 0x336699 becomes 33 66 99 00.
std::string CXlsStyleExport::PaletteRecord() const {
    std::string out;
    CBiffWriter w(out);
    w.PutHeader(BiffId::kPalette, 2 + 56 * 4);
    w.PutU16(56);
    for (std::int32_t c : m_palette.Colours()) {
        w.PutU8((static_cast<std::uint32_t>(c) >> 16) & 0xFF);
        w.PutU8((static_cast<std::uint32_t>(c) >> 8) & 0xFF);
        w.PutU8(static_cast<std::uint32_t>(c) & 0xFF);
        w.PutU8(0);
    }
    return out;
}
