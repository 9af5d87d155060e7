#pragma once
// What every run of the desktop program sets before its first window: name, icon, a font
// that has the Chinese glyphs, whatever else the machine has installed, and Qt's own dialogs in
// Chinese.

class QApplication;
class QString;

void SetUpApplication(QApplication& app);

// Where the help document lies: help/index.html beside the executable.
QString HelpDocumentPath();
