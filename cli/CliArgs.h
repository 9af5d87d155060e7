#pragma once
// Command-line words: the global options (accepted before and after the command) and each
// command's own options and file arguments.

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum EExitCode {
    kExitClean = 0,     // no error or warning row
    kExitFindings = 1,  // at least one error or warning row
    kExitFailed = 2,    // the command could not run
};

struct CCliInvocation {
    std::string szCommand;
    std::vector<std::string> lstArgs;  // the command's words, global options taken out
    std::string szSettingsPath;        // --settings FILE
    std::string szFormat;              // --format NAME ("" when not given)
    bool bHelp = false;
    bool bVersion = false;
};

// Takes the global options out of argv wherever they stand; false with a message on error.
bool ParseInvocation(const std::vector<std::string>& words, CCliInvocation& invocation, std::string& szError);

struct COptionSpec {
    std::string_view szName;  // "--caption-mode"
    bool bTakesValue;
};

// A command's own options ("--name VALUE", "--name=VALUE", flags) and positional words.
class CCliArgs {
  public:
    bool Parse(const std::vector<std::string>& words, std::initializer_list<COptionSpec> specs,
               std::string& szError);

    std::optional<std::string> Value(std::string_view szName) const;
    bool Flag(std::string_view szName) const { return m_values.contains(szName); }
    const std::vector<std::string>& Positionals() const { return m_lstPositionals; }

  private:
    std::map<std::string, std::string, std::less<>> m_values;
    std::vector<std::string> m_lstPositionals;
};

// The value of a --code-page option: a code page of the language table; iDefault when absent.
// False for anything else.
bool ParseCodePageOption(const std::optional<std::string>& value, int iDefault, int& iCodePage);
