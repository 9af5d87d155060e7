#pragma once
// Walking the lines of a configuration file held in memory, and where its content ends.

#include <cstring>
#include <string_view>

// Gives the lines of a buffer one by one, without their LF or CR LF.
class CLineCursor {
  public:
    explicit CLineCursor(std::string_view content, int iFirstLineNumber = 1, std::size_t nStart = 0)
        : m_content(content), m_nPos(nStart), m_iNextLine(iFirstLineNumber) {}

    bool Next(std::string_view& line) {
        if (m_nPos >= m_content.size()) return false;
        const char* begin = m_content.data() + m_nPos;
        const std::size_t left = m_content.size() - m_nPos;
        const char* nl = static_cast<const char*>(std::memchr(begin, '\n', left));
        std::size_t len = nl ? static_cast<std::size_t>(nl - begin) : left;
        m_nPos += nl ? len + 1 : len;
        if (nl && len > 0 && begin[len - 1] == '\r') --len;
        line = std::string_view(begin, len);
        m_iLine = m_iNextLine++;
        return true;
    }
    int LineNumber() const { return m_iLine; }     // of the line last given
    std::size_t Offset() const { return m_nPos; }  // just after the line last given

  private:
    std::string_view m_content;
    std::size_t m_nPos;
    int m_iNextLine;
    int m_iLine = 0;
};

// Content ends before the first run of this many empty lines (the file's end counts as an
// endless run); nothing after it is read.
inline constexpr int kContentEndEmptyRun = 101;

struct CContentExtent {
    int iLineCount = 0;          // N: lines up to the last non-empty line before the run
    std::size_t nEndOffset = 0;  // byte offset just after line N
};

CContentExtent MeasureContent(std::string_view content);

// The offset at which the first line that is exactly "[preview]" starts (the end of the header
// area); npos when the text has none.
std::size_t PreviewLineOffset(std::string_view content);
