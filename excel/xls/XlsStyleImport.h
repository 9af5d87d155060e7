#pragma once
// The cell formats of a .xls workbook (its FONT, FORMAT, XF, PALETTE records) turned into the
// styles XML the model's style table reads, so that model format i is XF record i of the file.
// Internal to the engine.
//
//   CXlsStyleImport styles(8, 1200);
//   styles.AddFont(body); styles.AddFormat(body); styles.AddXf(body); styles.SetPalette(body);
//   book.m_pStyles->Load(styles.BuildStylesXml(), why);

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CXlsStyleImport {
  public:
    CXlsStyleImport(int iBiffVersion, int iCodePage) : m_iBiffVersion(iBiffVersion), m_iCodePage(iCodePage) {}

    // Each takes one record body (with its CONTINUE bodies joined, where it has any); a record
    // too short for its fields is skipped.
    void AddFont(std::string_view szBody);
    void AddFormat(std::string_view szBody);
    void AddXf(std::string_view szBody);
    void SetPalette(std::string_view szBody);
    void SetCodePage(int iCodePage) { m_iCodePage = iCodePage; }

    // numFmts, fonts, fills, borders and one cellXfs entry per XF record, in record order.
    std::string BuildStylesXml() const;

    // The properties (rPr) of a rich-text run in FONT record iFont (as cells number fonts).
    std::string RunPropertiesXml(std::uint16_t iFont) const;

    std::uint32_t FontCount() const { return static_cast<std::uint32_t>(m_lstFont.size()); }
    std::uint32_t XfCount() const { return static_cast<std::uint32_t>(m_lstXf.size()); }
    // Colours of indexes 8..63 (the file's PALETTE, else the default ones), 0xRRGGBB.
    const std::array<std::int32_t, 56>& Palette() const { return m_palette; }
    bool HasCustomPalette() const { return m_bCustomPalette; }
    // The colour of a colour index through this palette; -1 for automatic/system colours.
    std::int32_t ColourOfIndex(int iIndex) const;

  private:
    struct CFont {
        std::string szName;
        double dSize = 10;
        bool bBold = false, bItalic = false, bStrike = false;
        std::uint8_t iUnderline = 0;
        std::uint16_t iEscapement = 0;
        std::uint16_t iColour = 0x7FFF;
        std::uint8_t iFamily = 0, iCharSet = 0;
    };
    struct CXf {
        std::uint16_t iFont = 0, iFormat = 0;
        std::uint8_t iHorizontal = 0, iVertical = 2, iRotation = 0, iIndent = 0;
        bool bWrap = false, bShrink = false, bLocked = true, bHidden = false;
        std::uint8_t iPattern = 0;
        std::uint16_t iForeColour = 64, iBackColour = 65;
        std::uint8_t iLeft = 0, iRight = 0, iTop = 0, iBottom = 0;
        std::uint16_t iLeftColour = 64, iRightColour = 64, iTopColour = 64, iBottomColour = 64;
        std::uint8_t iDiagonal = 0, iDiagonals = 0;  // line style; 1 down, 2 up
        std::uint16_t iDiagonalColour = 64;
    };
    std::string FontXml(const CFont& font) const;
    std::string FillXml(const CXf& xf) const;
    std::string BorderXml(const CXf& xf) const;
    // The cellXfs entry of xf, with the indexes of its font, fill and border.
    static void AppendCellXf(std::string& out, const CXf& xf, std::size_t iFont, std::size_t iFill,
                             std::size_t iBorder);
    void AppendColour(std::string& out, std::string_view szElement, int iIndex) const;

    int m_iBiffVersion;
    int m_iCodePage;
    std::vector<CFont> m_lstFont;
    std::map<int, std::string> m_mapFormat;
    std::vector<CXf> m_lstXf;
    std::array<std::int32_t, 56> m_palette = DefaultPalette();
    bool m_bCustomPalette = false;

    static std::array<std::int32_t, 56> DefaultPalette();
};
