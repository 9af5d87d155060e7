#pragma once
// The normalised text of a configuration file, built in memory from its loaded model and the
// file's text as it was on disk (which supplies the lines the model does not hold).

#include <string>
#include <string_view>

class CCfgFile;

// Main file: the original's lines up to and including the first "[preview]" line, then every
// window from the model; pReference supplies the English captions, control by control by
// index. Language file: the original's line 1, then every window's name and values
// (pReference is not used). Every line ends in CR LF.
// Gives false, with szText untouched, when a main file's original has no "[preview]" line:
// its header area cannot be told apart from the windows then.
bool ComposeConfigText(const CCfgFile& file, const CCfgFile* pReference, std::string_view szOriginal,
                       std::string& szText);
