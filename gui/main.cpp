// tolvaquist-gui: the desktop program of the configuration and translation tool.

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

#include "app/CommandIds.h"
#include "app/SettingsStore.h"
#include "gui/AppSetup.h"
#include "gui/GuiText.h"
#include "gui/QtMainWindow.h"
#include "gui/Skin.h"
#include "platform/Path.h"
#include "platform/ProcessMemory.h"
#include "platform/WriteError.h"

int main(int argc, char** argv) {
    // Comes before QApplication, which removes the options it recognises from argv; here the
    // command line is still complete.
    RestartWithLargeMemoryPages(argv);
    QApplication app(argc, argv);
    SetUpApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks and edits the GUI configuration files of an embedded device and works on "
                       "their translation workbooks."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("Settings file (default: $TOLVAQUIST_SETTINGS, else "
                       "~/.config/tolvaquist/SysCfg.ini)."),
        QStringLiteral("FILE"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Press \"start check\" once the window is up."));
    const QCommandLineOption grabOption(
        QStringLiteral("grab"),
        QStringLiteral("Save a picture of the window to PNG after the file and the "
                       "check, then quit."),
        QStringLiteral("PNG"));
    parser.addOption(settingsOption);
    parser.addOption(checkOption);
    parser.addOption(grabOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A configuration file, taken as if dropped on the window."));
    // Handles --help, --version and unknown options by ending the process, so nothing below runs
    // for them.
    parser.process(app);

    // Declared before the window, so it is destroyed after it.
    CSettingsStore settings(CSettingsStore::ResolvePath(ToPath(parser.value(settingsOption))));
    // Applied before the window is built, so its widgets are styled from the start. The result is
    // ignored: without a usable style sheet the program runs unskinned.
    ApplySkin(app, settings.ReadString(EStringSetting::SkinPath));

    CQtMainWindow window(settings);
    if (parser.isSet(settingsOption))
        window.SetRestartArguments({QStringLiteral("--settings"), parser.value(settingsOption)});
    window.show();

    QStringList files;
    // Relative names are resolved against the current directory at start.
    for (const QString& file : parser.positionalArguments()) files << QFileInfo(file).absoluteFilePath();
    if (!files.isEmpty() || parser.isSet(checkOption) || parser.isSet(grabOption)) {
        // Runs once exec has started, because exit has no effect before the event loop runs. The
        // order matters: files are dropped first, then checked, then pictured. Capturing by
        // reference works because main's locals outlive exec.
        QTimer::singleShot(0, &window, [&] {
            if (!files.isEmpty()) window.DropFiles(files);
            if (parser.isSet(checkOption)) window.RunCommand(kCmdStartCheck);
            if (parser.isSet(grabOption)) {
                // Encoded in memory and written whole, as every file the program replaces.
                QByteArray png;
                QBuffer buffer(&png);
                const bool bEncoded = buffer.open(QIODevice::WriteOnly) && window.grab().save(&buffer, "PNG");
                const std::string szPath = ToPath(parser.value(grabOption));
                const bool bSaved =
                    bEncoded &&
                    WriteFileAtomically(
                        szPath, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
                // Only a failed write is reported with the write error's text; a failed encoding
                // shows in the exit code alone.
                if (bEncoded && !bSaved)
                    std::fprintf(stderr, "tolvaquist-gui: %s could not be written: %s\n", szPath.c_str(),
                                 LastWriteErrorText().c_str());
                // Ends exec below, whose return value becomes the exit status: 0 for a saved
                // picture, 1 otherwise.
                QCoreApplication::exit(bSaved ? 0 : 1);
            }
        });
    }
    // Without --grab this runs until the program is closed.
    return QApplication::exec();
}
