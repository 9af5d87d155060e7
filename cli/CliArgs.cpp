#include "cli/CliArgs.h"

#include <charconv>

#include "platform/CodePage.h"

namespace {

// "--name=value" -> name and value; "--name" -> name alone.
std::pair<std::string, std::optional<std::string>> SplitOption(const std::string& word) {
    std::size_t eq = word.find('=');
    if (eq == std::string::npos) return {word, std::nullopt};
    return {word.substr(0, eq), word.substr(eq + 1)};
}

}  // namespace

bool ParseInvocation(const std::vector<std::string>& words, CCliInvocation& invocation,
                     std::string& szError) {
    bool bOptionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        auto [name, inlineValue] = SplitOption(word);
        if (!bOptionsEnded && (name == "--settings" || name == "--format")) {
            std::string value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < words.size()) {
                value = words[++i];
            } else {
                szError = "option " + name + " needs a value";
                return false;
            }
            (name == "--settings" ? invocation.szSettingsPath : invocation.szFormat) = value;
        } else if (!bOptionsEnded && (word == "--help" || word == "-h")) {
            invocation.bHelp = true;
        } else if (!bOptionsEnded && word == "--version") {
            invocation.bVersion = true;
        } else if (invocation.szCommand.empty() && !word.starts_with("-")) {
            invocation.szCommand = word;
        } else {
            if (word == "--") bOptionsEnded = true;
            invocation.lstArgs.push_back(word);
        }
    }
    return true;
}

bool CCliArgs::Parse(const std::vector<std::string>& words, std::initializer_list<COptionSpec> specs,
                     std::string& szError) {
    bool bOptionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (bOptionsEnded || !word.starts_with("-") || word == "-") {
            m_lstPositionals.push_back(word);
            continue;
        }
        if (word == "--") {
            bOptionsEnded = true;
            continue;
        }
        auto [name, inlineValue] = SplitOption(word);
        const COptionSpec* spec = nullptr;
        for (const COptionSpec& s : specs)
            if (s.szName == name) spec = &s;
        if (!spec) {
            szError = "unknown option " + name;
            return false;
        }
        if (!spec->bTakesValue) {
            if (inlineValue) {
                szError = "option " + name + " takes no value";
                return false;
            }
            m_values[name] = "";
        } else if (inlineValue) {
            m_values[name] = *inlineValue;
        } else if (i + 1 < words.size()) {
            m_values[name] = words[++i];
        } else {
            szError = "option " + name + " needs a value";
            return false;
        }
    }
    return true;
}

std::optional<std::string> CCliArgs::Value(std::string_view szName) const {
    auto it = m_values.find(szName);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

bool ParseCodePageOption(const std::optional<std::string>& value, int iDefault, int& iCodePage) {
    if (!value) {
        iCodePage = iDefault;
        return true;
    }
    const char* first = value->data();
    const char* last = first + value->size();
    auto [end, error] = std::from_chars(first, last, iCodePage);
    return error == std::errc() && end == last && IconvNameOfCodePage(iCodePage) != nullptr;
}
