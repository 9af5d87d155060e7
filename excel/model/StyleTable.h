#pragma once
// The cell formats of a workbook (its styles part), kept as the file wrote them. Cells refer
// to a format by index; changing a cell's look appends a new format and never renumbers or
// rewrites the existing ones, so every sheet we do not touch stays valid.

#include "excel/CellStyle.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CStyleTable {
  public:
    CStyleTable();
    CStyleTable(const CStyleTable&) = delete;
    CStyleTable& operator=(const CStyleTable&) = delete;

    // A new workbook's formats: one font, the two fills every file must start with, one border.
    void InitDefault();
    // Takes the styles part's XML; false (and szError) when it is no stylesheet.
    bool Load(std::string_view szXml, std::string& szError);
    void SetThemeColours(std::vector<std::int32_t> lstColours) { m_lstThemeColour = std::move(lstColours); }
    const std::vector<std::int32_t>& ThemeColours() const { return m_lstThemeColour; }

    std::uint32_t FormatCount() const { return static_cast<std::uint32_t>(m_lstXf.size()); }
    // The number format code of cell format i ("General" when it names none).
    const std::string& NumberFormatOf(std::uint32_t iXf) const;
    bool IsGeneral(std::uint32_t iXf) const { return iXf >= m_lstXfGeneral.size() || m_lstXfGeneral[iXf]; }
    CCellStyle Resolve(std::uint32_t iXf) const;
    // A font element (or the properties of a rich-text run) laid over style's font fields.
    void ApplyFont(pugi::xml_node font, CCellStyle& style) const;

    // The format that is iXf with the change applied (appended once, then reused).
    std::uint32_t Derive(std::uint32_t iXf, const CStyleChange& change);
    // Format iXf of another workbook, brought into this one.
    std::uint32_t Import(const CStyleTable& from, std::uint32_t iXf);

    bool IsChanged() const { return m_bChanged; }
    std::string Serialize() const;

  private:
    pugi::xml_node Container(std::string_view szLocal);  // created in schema order when missing
    pugi::xml_node NewChild(pugi::xml_node parent, std::string_view szLocal);
    void IndexDocument();
    void CacheXf(std::uint32_t iXf);
    std::string CodeOfNumberFormatId(int iId) const;
    int NumberFormatIdFor(const std::string& szCode);
    std::uint32_t FontFor(std::uint32_t iFont, const CStyleChange& change);
    std::uint32_t FillFor(std::int32_t iColour);
    std::uint32_t BorderFor(const CBorderLine& line);
    std::uint32_t AppendCopy(std::vector<pugi::xml_node>& lst, std::string_view szContainer,
                             pugi::xml_node source);
    std::int32_t ColourOf(pugi::xml_node colour) const;      // with its tint applied
    std::int32_t BaseColourOf(pugi::xml_node colour) const;  // rgb, indexed or theme
    void EnsureFirstFills();

    pugi::xml_document m_doc;
    pugi::xml_node m_root;
    std::string m_szPrefix;
    std::vector<pugi::xml_node> m_lstFont, m_lstFill, m_lstBorder, m_lstXf;
    std::map<int, std::string> m_mapNumberFormat;  // custom codes by id
    std::vector<std::string> m_lstXfFormat;
    std::vector<bool> m_lstXfGeneral;
    std::vector<std::int32_t> m_lstThemeColour;
    std::map<std::string, std::uint32_t> m_mapDerived;
    std::map<std::pair<const CStyleTable*, std::uint32_t>, std::uint32_t> m_mapImported;
    std::map<std::int32_t, std::uint32_t> m_mapFill;
    bool m_bChanged = false;
};

// True for the built-in number formats every reader shows alike (ids 0..4, 9..22, 37..40,
// 45..49); the others (currencies, East Asian dates) show as the reader's locale has them, so a
// code equal to one of those is still written as a format of its own.
bool IsFixedBuiltinFormat(int iId);

// The name a styles part gives a border line style, and the style a name stands for (None for a
// name it does not know).
std::string_view BorderStyleName(EBorderStyle eStyle);
EBorderStyle BorderStyleNamed(std::string_view szName);

// The colour of a legacy palette index (0..63), or kNoColour.
std::int32_t PaletteColour(int iIndex);
// A colour lightened (tint > 0) or darkened (tint < 0) the way the spreadsheet does.
std::int32_t TintedColour(std::int32_t iColour, double dTint);
