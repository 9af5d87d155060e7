#pragma once
// The look of a cell: what a caller reads back (CCellStyle) and what it asks to change
// (CStyleChange, only the fields that are set). Colours are 24-bit 0xRRGGBB.

#include <cstdint>
#include <optional>
#include <string>

inline constexpr std::int32_t kNoColour = -1;  // no fill / automatic colour

enum class EHorizontalAlignment : std::uint8_t {
    General,
    Left,
    Center,
    Right,
    Fill,
    Justify,
    CenterContinuous,
    Distributed
};
enum class EVerticalAlignment : std::uint8_t { Bottom, Top, Center, Justify, Distributed };
enum class EUnderline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };
enum class EFontScript : std::uint8_t { Normal, Superscript, Subscript };
// Fill patterns, numbered as a .xls file numbers them.
enum class EFillPattern : std::uint8_t {
    None,
    Solid,
    MediumGray,
    DarkGray,
    LightGray,
    DarkHorizontal,
    DarkVertical,
    DarkDown,
    DarkUp,
    DarkGrid,
    DarkTrellis,
    LightHorizontal,
    LightVertical,
    LightDown,
    LightUp,
    LightGrid,
    LightTrellis,
    Gray125,
    Gray0625,
};
// Text rotation that stacks the letters top to bottom instead of turning them.
inline constexpr int kVerticalText = 255;
enum class EBorderStyle : std::uint8_t {
    None,
    Thin,
    Medium,
    Dashed,
    Dotted,
    Thick,
    Double,
    Hair,
    MediumDashed,
    DashDot,
    MediumDashDot,
    DashDotDot,
    MediumDashDotDot,
    SlantDashDot,
};

struct CBorderLine {
    EBorderStyle eStyle = EBorderStyle::None;
    std::int32_t iColour = kNoColour;  // kNoColour: automatic (black)
    bool operator==(const CBorderLine&) const = default;
};

struct CCellStyle {
    std::string szNumberFormat = "General";
    std::string szFontName = "Calibri";
    double dFontSize = 11;
    bool bBold = false;
    bool bItalic = false;
    bool bStrikeout = false;
    EUnderline eUnderline = EUnderline::None;
    EFontScript eScript = EFontScript::Normal;
    std::int32_t iFontColour = kNoColour;  // kNoColour: automatic (black)
    std::int32_t iFillColour = kNoColour;  // solid fill colour, or kNoColour
    // Any fill: Solid with iFillColour, or a pattern drawn in iPatternColour over
    // iPatternBackground (kNoColour: automatic black over white).
    EFillPattern eFillPattern = EFillPattern::None;
    std::int32_t iPatternColour = kNoColour;
    std::int32_t iPatternBackground = kNoColour;
    bool bGradientFill = false;  // a gradient, which only a .xlsx file can hold
    CBorderLine left, right, top, bottom;
    CBorderLine diagonal;        // drawn in the directions below
    bool bDiagonalUp = false;    // bottom left to top right
    bool bDiagonalDown = false;  // top left to bottom right
    EHorizontalAlignment eHorizontal = EHorizontalAlignment::General;
    EVerticalAlignment eVertical = EVerticalAlignment::Bottom;
    bool bWrapText = false;
    bool bShrinkToFit = false;
    int iRotation = 0;  // degrees: 0..90 up, 91..180 down by (value - 90); kVerticalText
    int iIndent = 0;    // steps of about three characters
    // Cell protection, in force while the sheet is protected.
    bool bLocked = true;
    bool bFormulaHidden = false;
    bool operator==(const CCellStyle&) const = default;
};

// A change of some style fields; the others keep what each cell had.
struct CStyleChange {
    std::optional<std::string> szNumberFormat;
    std::optional<std::string> szFontName;
    std::optional<double> dFontSize;
    std::optional<bool> bBold;
    std::optional<std::int32_t> iFontColour;  // kNoColour: automatic
    std::optional<std::int32_t> iFillColour;  // kNoColour removes the fill
    std::optional<CBorderLine> borders;       // all four edges
    std::optional<EHorizontalAlignment> eHorizontal;
    std::optional<EVerticalAlignment> eVertical;
    std::optional<bool> bWrapText;
};
