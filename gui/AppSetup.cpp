/*
 * Applies process-wide Qt settings and locates the help file; both functions need a QApplication
 * to exist already.
 */
#include "gui/AppSetup.h"

#include <QApplication>
#include <QDir>
#include <QFont>

#include "gui/QtTranslations.h"
#include "gui/StatusImages.h"

void SetUpApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Tolvaquist"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVAQUIST_VERSION));
    QApplication::setWindowIcon(ProgramIcon());
    // Starting from the current default font keeps its size and weight; just the family is
    // replaced.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
    QApplication::setFont(font);
    InstallQtTranslations(app);
}

QString HelpDocumentPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html"));
}
