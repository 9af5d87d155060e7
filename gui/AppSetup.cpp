#include "gui/AppSetup.h"

#include <QApplication>
#include <QDir>
#include <QFont>

#include "gui/QtTranslations.h"
#include "gui/StatusImages.h"

void SetUpApplication(QApplication& app) {
    app.setApplicationName(QStringLiteral("Tolvaquist"));
    app.setApplicationVersion(QStringLiteral(TOLVAQUIST_VERSION));
    app.setWindowIcon(ProgramIcon());
    QFont font = app.font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
    app.setFont(font);
    InstallQtTranslations(app);
}

QString HelpDocumentPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html"));
}
