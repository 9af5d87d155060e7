#pragma once
// The parts of a .xls formula's token array that reading and writing it share: the token
// numbers, their flags, and the error values. Internal to the engine.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The token numbers of the operand and operator tokens. Tokens from 0x20 on come in three
// classes (reference 0x20, value 0x40, array 0x60) and are named here by their 0x20 form.
enum EPtg : std::uint8_t {
    kPtgExp = 0x01,
    kPtgTbl = 0x02,
    kPtgAdd = 0x03,
    kPtgSub = 0x04,
    kPtgMul = 0x05,
    kPtgDiv = 0x06,
    kPtgPower = 0x07,
    kPtgConcat = 0x08,
    kPtgLt = 0x09,
    kPtgLe = 0x0A,
    kPtgEq = 0x0B,
    kPtgGe = 0x0C,
    kPtgGt = 0x0D,
    kPtgNe = 0x0E,
    kPtgIsect = 0x0F,
    kPtgUnion = 0x10,
    kPtgRange = 0x11,
    kPtgUplus = 0x12,
    kPtgUminus = 0x13,
    kPtgPercent = 0x14,
    kPtgParen = 0x15,
    kPtgMissArg = 0x16,
    kPtgStr = 0x17,
    kPtgAttr = 0x19,
    kPtgErr = 0x1C,
    kPtgBool = 0x1D,
    kPtgInt = 0x1E,
    kPtgNum = 0x1F,
    kPtgArray = 0x20,
    kPtgFunc = 0x21,
    kPtgFuncVar = 0x22,
    kPtgName = 0x23,
    kPtgRef = 0x24,
    kPtgArea = 0x25,
    kPtgMemArea = 0x26,
    kPtgMemErr = 0x27,
    kPtgMemNoMem = 0x28,
    kPtgMemFunc = 0x29,
    kPtgRefErr = 0x2A,
    kPtgAreaErr = 0x2B,
    kPtgRefN = 0x2C,
    kPtgAreaN = 0x2D,
    kPtgNameX = 0x39,
    kPtgRef3d = 0x3A,
    kPtgArea3d = 0x3B,
    kPtgRefErr3d = 0x3C,
    kPtgAreaErr3d = 0x3D,
};

// The bits of a ptgAttr token's second byte.
inline constexpr std::uint8_t kAttrSemiVolatile = 0x01;
inline constexpr std::uint8_t kAttrIf = 0x02;
inline constexpr std::uint8_t kAttrChoose = 0x04;
inline constexpr std::uint8_t kAttrGoto = 0x08;
inline constexpr std::uint8_t kAttrSum = 0x10;
inline constexpr std::uint8_t kAttrBaxcel = 0x20;  // an assignment in a macro sheet
inline constexpr std::uint8_t kAttrSpace = 0x40;

// The flags in the column word of a reference.
inline constexpr std::uint16_t kColRelative = 0x4000;
inline constexpr std::uint16_t kRowRelative = 0x8000;
inline constexpr std::uint16_t kColMask = 0x00FF;  // 256 columns in a .xls sheet

inline constexpr int kBiffRows = 65536;
inline constexpr int kBiffColumns = 256;
inline constexpr int kFuncVarUserDefined = 255;  // the function is named by its first argument

// Binary operators with the text written between their operands, and how tightly they bind:
// from the comparisons (0) to ^ (4); the reference operators (5) bind tightest.
struct CBiffOperator {
    std::uint8_t iPtg;
    std::string_view szText;
    int iLevel;
};
inline constexpr int kReferenceOperatorLevel = 5;
inline constexpr std::array kBinaryOperators = {
    CBiffOperator{kPtgEq, "=", 0},     CBiffOperator{kPtgNe, "<>", 0},   CBiffOperator{kPtgLe, "<=", 0},
    CBiffOperator{kPtgGe, ">=", 0},    CBiffOperator{kPtgLt, "<", 0},    CBiffOperator{kPtgGt, ">", 0},
    CBiffOperator{kPtgConcat, "&", 1}, CBiffOperator{kPtgAdd, "+", 2},   CBiffOperator{kPtgSub, "-", 2},
    CBiffOperator{kPtgMul, "*", 3},    CBiffOperator{kPtgDiv, "/", 3},   CBiffOperator{kPtgPower, "^", 4},
    CBiffOperator{kPtgIsect, " ", 5},  CBiffOperator{kPtgUnion, ",", 5}, CBiffOperator{kPtgRange, ":", 5},
};

// The error values by the byte the file stores for them.
struct CBiffErrorCode {
    std::uint8_t iCode;
    std::string_view szText;
};
inline constexpr std::array kBiffErrorCodes = {
    CBiffErrorCode{0x00, "#NULL!"}, CBiffErrorCode{0x07, "#DIV/0!"},       CBiffErrorCode{0x0F, "#VALUE!"},
    CBiffErrorCode{0x17, "#REF!"},  CBiffErrorCode{0x1D, "#NAME?"},        CBiffErrorCode{0x24, "#NUM!"},
    CBiffErrorCode{0x2A, "#N/A"},   CBiffErrorCode{0x2B, "#GETTING_DATA"},
};

inline std::uint8_t BaseOf(std::uint8_t iPtg) {
    return iPtg < 0x20 ? iPtg : static_cast<std::uint8_t>((iPtg & 0x1F) | 0x20);
}

// The text of an error value stored as iCode ("#N/A"); nullopt for a code the format lacks.
inline std::optional<std::string_view> BiffErrorText(std::uint8_t iCode) {
    for (const CBiffErrorCode& e : kBiffErrorCodes)
        if (e.iCode == iCode) return e.szText;
    return std::nullopt;
}

inline void AppendBiff16(std::string& sz, int v) {
    sz += static_cast<char>(v & 0xFF);
    sz += static_cast<char>((v >> 8) & 0xFF);
}
