#include "cli/TsvText.h"

void AppendTsvField(std::string& line, std::string_view text) {
    // Most texts have nothing to escape and are appended whole.
    std::size_t iPlain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\t' && c != '\n' && c != '\r' && c != '\\') continue;
        line.append(text.data() + iPlain, i - iPlain);
        line += '\\';
        line += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        iPlain = i + 1;
    }
    line.append(text.data() + iPlain, text.size() - iPlain);
}
