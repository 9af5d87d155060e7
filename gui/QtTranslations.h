#pragma once
// Qt's own dialogs (file chooser, colour dialog, their buttons and messages) speak the program's
// language: Chinese, in the script of the user's locale where that is Chinese, Simplified else.

#include <QLocale>

class QCoreApplication;

// The language the program speaks for a given system locale.
QLocale ProgramLocale(const QLocale& system);

// Makes the program's locale the default and installs Qt's translations for it; false when the
// translations are not installed (the dialogs then stay in English).
bool InstallQtTranslations(QCoreApplication& app);
