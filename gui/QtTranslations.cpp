#include "gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QLocale ProgramLocale(const QLocale& system) {
    // Qt ships "zh_CN" and "zh_TW"; Hong Kong and Macao read the traditional script too.
    if (system.language() == QLocale::Chinese && system.script() == QLocale::TraditionalChineseScript)
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    // The program's own texts are Simplified Chinese, so any other locale gets that too.
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool InstallQtTranslations(QCoreApplication& app) {
    const QLocale locale = ProgramLocale(QLocale::system());
    // Dates and sizes in the file chooser follow the language of its texts.
    QLocale::setDefault(locale);
    auto* pTranslator = new QTranslator(&app);
    if (!pTranslator->load(QStringLiteral("qtbase_") + locale.name(),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete pTranslator;
        return false;
    }
    QCoreApplication::installTranslator(pTranslator);
    return true;
}
