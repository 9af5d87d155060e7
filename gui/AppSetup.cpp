#include "gui/AppSetup.h"

#include <QApplication>
#include <QDir>
#include <QFont>

#include "gui/StatusImages.h"

void SetUpApplication(QApplication& app) {
    app.setApplicationName(QStringLiteral("Tolvaquist"));
    app.setApplicationVersion(QStringLiteral(TOLVAQUIST_VERSION));
    app.setWindowIcon(ProgramIcon());
    QFont font = app.font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
    app.setFont(font);
}

QString HelpDocumentPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html"));
}
