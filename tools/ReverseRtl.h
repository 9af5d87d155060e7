#pragma once
// Right-to-left language files in a single-byte code page (Hebrew) are stored in visual order:
// every value line reversed byte by byte, while Latin words, numbers, "%" specifiers, brackets
// and time-zone labels still read the right way. Section headers, and plain ASCII lines of the
// "[logdetail]" section, are kept as they are.
//
// Every routine works inside the line it is given: a repair that would reach past the line's
// last byte writes only what lies inside it and never touches the line end.

#include <string>
#include <string_view>
#include <vector>

#include "platform/WriteError.h"

// Lines are handled in pieces of at most this many bytes, the line end counted (a longer line
// becomes several pieces, each converted on its own).
inline constexpr std::size_t kReverseLinePiece = 1023;

// One value line, without its line end, in visual order: Latin words pre-reversed, the
// printable runs reversed, brackets, time-zone labels and "%" specifiers repaired, "%x0x"
// and "GB %" put back.
std::string ReverseRtlLine(std::string_view text);

enum class EReverseRtlOutcome {
    Written,
    InputNotOpened,
    InputTooLarge,  // over the size bound of configuration files; szMessage says so
    OutputNotWritten,
};

struct CReverseRtlResult {
    EReverseRtlOutcome outcome = EReverseRtlOutcome::Written;
    // 1-based input lines whose converted value begins with "[": the device would read them
    // as section headers, so the user is told about each.
    std::vector<int> lstBracketLines;
    std::string szMessage;                        // GBK
    EWriteError eWriteError = EWriteError::None;  // why the output was not written
};

// The whole text of a file: every line converted or kept, each written with CR LF (a last
// line without a line end stays without one).
std::string ReverseRtlText(std::string_view content, std::vector<int>* pBracketLines = nullptr);

// Converts the input file into the output file (which may be the input itself): the output is
// written whole or not at all.
CReverseRtlResult ReverseRtlFile(const std::string& szInputPath, const std::string& szOutputPath);

// The output name proposed for a raw file whose first line is given: "gui_value" + the text
// between the line's first "）" and the first "_" after it + ".cfg"; "gui_value.cfg" when the
// line has no such text.
std::string ProposeReversedFileName(std::string_view firstLine);
