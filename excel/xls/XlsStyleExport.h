#pragma once
// The model's cell formats as a .xls file stores them: FONT, FORMAT and XF records, and the
// 56-colour palette that every colour of those records goes through. Internal to the engine.
//
//   CXlsStyleExport styles(*book.m_pStyles);
//   styles.StartNew();                      // or StartFromFile(source) for a .xls file read
//   int iXf = styles.AddCellXf(iStyle);     // -1: more formats than a .xls file holds
//   out += styles.FontRecords(); out += styles.XfRecords(); ...

#include "excel/CellStyle.h"

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CStyleTable;
class CXlsSource;

// Palette slots 8..63 and the rules for giving a colour a slot: an equal colour is reused,
// otherwise a slot nothing refers to takes the colour, otherwise the nearest colour serves.
// A slot that something refers to is never given another colour.
class CXlsPalette {
  public:
    CXlsPalette();  // the default colours, no slot in use
    explicit CXlsPalette(const std::array<std::int32_t, 56>& colours);

    // Something of the file refers to slot iIndex (8..63): it keeps its colour.
    void MarkUsed(int iIndex);
    // The slot (8..63) that stands for the colour, chosen by the rules above.
    int IndexOf(std::int32_t iColour);
    // True when a slot was given a new colour: the file then needs a PALETTE record.
    bool IsChanged() const { return m_bChanged; }
    // Colours that found no slot and are shown as the nearest one.
    int ApproximatedCount() const { return static_cast<int>(m_setApproximated.size()); }
    const std::array<std::int32_t, 56>& Colours() const { return m_colours; }

  private:
    std::array<std::int32_t, 56> m_colours;
    std::array<bool, 56> m_used{};
    bool m_bChanged = false;
    std::set<std::int32_t> m_setApproximated;
};

// The palette a file without a PALETTE record has (indexes 8..63).
std::array<std::int32_t, 56> DefaultBiffPalette();

class CXlsStyleExport {
  public:
    explicit CXlsStyleExport(const CStyleTable& styles) : m_styles(styles) {}

    // A new workbook: the four default fonts (from model format 0) and the 15 style XFs.
    void StartNew();
    // A .xls file read: its fonts, number formats and palette are reused and its XF records
    // stay as they are; what is added comes after them.
    void StartFromFile(const CXlsSource& source);

    // Appends a cell XF for model format iStyle (with its font and number format when they
    // are new) and gives its index; -1 when the file would hold more XFs than allowed.
    int AddCellXf(std::uint32_t iStyle);
    std::uint32_t XfCount() const { return m_iXfCount; }
    // The FONT index of a look's font (its record added when new): for rich-text runs.
    int FontIndexOf(const CCellStyle& style) { return FontFor(style); }

    // The records added, each a sequence of whole records (header and body).
    const std::string& FontRecords() const { return m_szFonts; }
    const std::string& FormatRecords() const { return m_szFormats; }
    const std::string& XfRecords() const { return m_szXfs; }
    // The STYLE record of a new workbook's Normal style.
    std::string StyleRecords() const;
    // A whole PALETTE record; meaningful when Palette().IsChanged().
    std::string PaletteRecord() const;
    const CXlsPalette& Palette() const { return m_palette; }
    // Looks a .xls file cannot hold as they were: indents beyond 15 steps, codes beyond 255
    // characters (cut), counted over the formats added.
    int CutIndentCount() const { return m_iCutIndents; }
    int CutFormatCount() const { return m_iCutFormats; }
    CXlsPalette& Palette() { return m_palette; }

  private:
    // What a FONT record says, as far as the model's look goes.
    struct CFontKey {
        std::string szName;
        int iTwips = 0;  // size in 1/20 point
        bool bBold = false;
        bool bItalic = false;
        bool bStrikeout = false;
        int iUnderline = 0;    // the record's underline code
        int iColour = 0x7FFF;  // palette index; 0x7FFF automatic
        int iScript = 0;       // 0 none, 1 superscript, 2 subscript
        // clang-tidy 14 takes the comparison category's literal 0 for a null pointer.
        auto operator<=>(const CFontKey&) const = default;  // NOLINT(modernize-use-nullptr)
    };
    CFontKey FontKeyOf(const CCellStyle& style);
    int FontFor(const CCellStyle& style);
    int FormatFor(const std::string& szCode);
    int ColourIndexOf(std::int32_t iColour, int iAutomatic);
    void AppendFont(const CFontKey& key);
    void AppendXf(const CCellStyle& style, int iFont, int iFormat, bool bStyleXf,
                  std::uint8_t iUsedAttributes);

    const CStyleTable& m_styles;
    CXlsPalette m_palette;
    std::map<CFontKey, int> m_mapFont;
    std::map<std::string, int> m_mapFormat;
    std::uint32_t m_iFontRecords = 0;  // FONT records so far (index 4 does not exist)
    int m_iNextFormat = 164;           // the first id of custom number formats
    std::uint32_t m_iXfCount = 0;
    int m_iCutIndents = 0;
    int m_iCutFormats = 0;
    std::string m_szFonts, m_szFormats, m_szXfs;
};

// The most XF records a .xls file may hold.
inline constexpr std::uint32_t kMaxXfCount = 4050;
