#pragma once
// The user's folders (XDG), standing in for the shell's special folders.

#include <string>

std::string HomeFolder();       // $HOME, or the password database's entry
std::string ConfigFolder();     // $XDG_CONFIG_HOME or ~/.config
std::string DocumentsFolder();  // XDG_DOCUMENTS_DIR of user-dirs.dirs, or ~/Documents
std::string TemplatesFolder();  // XDG_TEMPLATES_DIR of user-dirs.dirs, or ~/Templates

// Opens a folder (or a file) in the desktop's file browser (xdg-open, started without a
// shell, not waited for). False when it could not be started.
bool OpenInFileBrowser(const std::string& szPath);
