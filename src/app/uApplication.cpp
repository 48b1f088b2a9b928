#include "app/uApplication.h"

#include "app/uMain.h"
#include "app/uOneHinst.h"
#include "app/uStartup.h"
#include "common/uConst.h"
#include "common/uEnvReport.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "platform/uSingleInstance.h"
#include "store/uQuorDB.h"
#include "store/uQuorDBGui.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void printUsage()
{
    std::printf("Usage: QuorTools [/auto | /moni]\n"
                "Keeps the artwork of a MediaPortal media centre's libraries complete.\n\n"
                "  (none)   open the main window\n"
                "  /auto    run the configured jobs once without a window, then exit\n"
                "  /moni    watch the media centre's databases from the tray\n"
                "  -h, --help     show this text\n"
                "  --version      show the program's version\n\n"
                "Only the first argument counts; letter case does not matter.\n"
                "A second copy hands its request to the running one and exits.\n");
}

enum class TDisplay { Available, Offscreen, Missing };

// A headless machine (a server, a scheduled task) still runs automation, on
// Qt's offscreen platform; the window and the tray need a real display.
TDisplay prepareDisplay(TRunMode mode)
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return TDisplay::Available;
    if (mode == TRunMode::Automation) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return TDisplay::Offscreen;
    }
    return TDisplay::Missing;
#else
    Q_UNUSED(mode);
    return TDisplay::Available;
#endif
}

} // namespace

int RunMainWindow(TfrmMain &window)
{
    if (MoniMode) {
        // 11. tray only, until the user opens the window from it
        window.setWindowState(Qt::WindowMinimized);
    } else {
        window.show();
    }
    // 12. the message loop runs until the main window closes: its closeEvent
    // ends it.  Nothing else may: with the window hidden in the tray, closing
    // a message box or the About box closes the last visible window.
    return QApplication::exec();
}

int RunQuorTools(int argc, char **argv)
{
    const QStringList arguments = argumentsOf(argc, argv);
    const QString first = arguments.isEmpty() ? QString() : arguments.first().toLower();
    if (first == QStringLiteral("-h") || first == QStringLiteral("--help")) {
        printUsage();
        return 0;
    }
    if (first == QStringLiteral("--version")) {
        std::printf("Quor Tools %s\n", qPrintable(VersionText()));
        return 0;
    }

    // Before anything else: a second copy hands its request over and ends.
    if (OneHinstCheck(arguments) == TInstanceRole::Second)
        return 0;

    const TRunMode mode = RunModeFromArguments(arguments);
    if (prepareDisplay(mode) == TDisplay::Missing) {
        std::fprintf(stderr, "QuorTools: no display is available (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                             "Run it on a desktop, or use \"QuorTools /auto\" to run the configured jobs without one.\n");
        return 2;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(cAppTitle);
    QApplication::setQuitOnLastWindowClosed(false);
    // Installed before anything else can take time, so a SIGTERM during the
    // start never kills the program half-way; it ends the normal way instead.
    static bool terminationRequested = false;
    Platform::InstallTerminationHandler([] {
        terminationRequested = true;
        ProcessRun = false;
        if (frmMain)
            frmMain->close();
        QApplication::quit();
    });

    // 1-2. version text, settings, log
    LoadSettings();
    StartLog();
    LogSettingsProblems();
    // 3. banner
    WriteLog(9, BannerLine());
    // 4. what the program runs on
    WriteEnvironmentReport();
    // 5. the local database
    InstallSQLCountWarningBox();
    StartQuorDB();
    // 6. old data files, 7. start-up log rotation
    ConvertOldDataFiles();
    CheckLogRotation();
    // 8. command line
    ReadCommandLine(arguments);

    // Requests of later copies are taken from here on.  The window's creation
    // reads every list (and runs automation), which can take long; what
    // arrives meanwhile waits for the window instead of being lost.
    Platform::TSingleInstance instance;
    QStringList earlyRequests;
    QObject::connect(&instance, &Platform::TSingleInstance::MessageReceived, &application,
                     [&earlyRequests](const QString &text) {
                         if (frmMain)
                             frmMain->ReceiveMessage(text);
                         else
                             earlyRequests.append(text);
                     });
    instance.Listen(Platform::ExecutablePath());

    // 9. the main window
    TfrmMain window;
    for (const QString &text : std::as_const(earlyRequests))
        window.ReceiveMessage(text);

    int exitCode = 0;
    if (AutoMode) {
        // 10. the configured jobs ran inside the window's creation; the
        // window is never shown
        WriteLog(9, QStringLiteral("# Automatic mode complete..."));
    } else if (!terminationRequested) {
        exitCode = RunMainWindow(window);
    }
    // 13.
    StopLog();
    return exitCode;
}
