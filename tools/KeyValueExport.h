#pragma once
// Translators work on plain lists rather than on configuration files: the key file lists every
// window name and control name, the value file every window name and one caption per control.
// Both are plain text with CR LF line ends, one item per line, nothing else; a value file is
// itself a file the value import reads back.

#include <string>

class CCfgFile;

// Each window's name, then the names of its controls.
std::string ComposeKeyFile(const CCfgFile& reference);

// Each window's name, then its controls' values: English captions when given the reference
// (caption mode 1), Chinese captions or a language file's value lines when given the file under
// check (caption mode 0). A control without that caption gives an empty line.
std::string ComposeValueFile(const CCfgFile& source);

// Writes an exported text whole (temporary file and rename); false when it cannot be written.
bool WriteExportFile(const std::string& szPath, const std::string& szText);
