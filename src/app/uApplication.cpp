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
#include "store/uSQLite3.h"

#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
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
                "With /auto the exit code is 0 when the jobs ran, 3 when the local database failed.\n"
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

// A settings file that could not be read is told on screen as well as in the
// log: the user's settings seem gone, and the user should learn why and that
// the file is safe.
void TellSettingsProblem(TfrmMain &window)
{
    const QString problem = SettingsStoreProblem();
    if (problem.isEmpty())
        return;
    if (MoniMode && window.TrayIcon()->isVisible()) {
        window.TrayIcon()->showMessage(cAppTitle, problem, QSystemTrayIcon::Warning);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, cAppTitle, problem, QMessageBox::Ok, &window);
    box->setObjectName(QStringLiteral("SettingsProblemBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open(); // the message loop runs on meanwhile
}

int RunMainWindow(TfrmMain &window)
{
    // A close during the window's creation (tray Exit, SIGTERM) could not end
    // a message loop that was not running yet; it ends the program now.
    if (window.CloseRequested())
        return 0;
    if (MoniMode) {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            // 11. tray only, until the user opens the window from it
            window.setWindowState(Qt::WindowMinimized);
        } else {
            // Hidden without a tray, the copy could be neither seen nor ended,
            // and every later start would hand its request to it.
            WriteLog(2, QStringLiteral("Monitoring: the desktop has no system tray; the window is shown minimised "
                                       "instead, so it can be reached from the task bar."));
            window.showMinimized();
        }
    } else {
        window.show();
    }
    TellSettingsProblem(window);
    // 12. the message loop runs until the main window closes: its closeEvent
    // ends it.  Nothing else may: with the window hidden in the tray, closing
    // a message box or the About box closes the last visible window.
    return QApplication::exec();
}

int RunQuorTools(int argc, char **argv)
{
    const QStringList arguments = argumentsOf(argc, argv);
    const QString first = arguments.isEmpty() ? QString() : arguments.first().toLower();
    // What follows may print: started from a console, it shows there.
    if (!first.isEmpty())
        Platform::UseParentConsole();
    if (first == QStringLiteral("-h") || first == QStringLiteral("--help")) {
        printUsage();
        return 0;
    }
    if (first == QStringLiteral("--version")) {
        std::printf("Quor Tools %s\n", qPrintable(VersionText()));
        return 0;
    }

    // Only the first argument counts; one that means nothing is told, so a
    // mistyped switch in a scheduled task is noticed instead of opening a window.
    if (!first.isEmpty() && RunModeFromArguments(arguments) == TRunMode::Interactive)
        std::fprintf(stderr, "QuorTools: unknown switch \"%s\" ignored; usage: QuorTools [/auto | /moni | --help | --version]\n",
                     qPrintable(arguments.first()));

    // Before anything else: a second copy hands its request over and ends.
    switch (OneHinstCheck(arguments)) {
    case TInstanceRole::First:
        break;
    case TInstanceRole::Second:
        return 0;
    case TInstanceRole::SecondUnheard:
        std::fprintf(stderr,
                     "Quor Tools: another copy is running, but it did not take the request \"%s\"\n"
                     "(it may still be starting, or it cannot receive requests; its log says why).\n",
                     qPrintable(InstanceRequestText(arguments)));
        return 1;
    }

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
        RequestStop();
        if (frmMain)
            frmMain->close();
        QApplication::quit();
    });

    // 1-2. version text, settings, log; relative folders are the program's
    UseProgramFolderAsWorkingFolder();
    LoadSettings();
    StartLog();
    // 3. banner, right after "Log started..."; what the settings load found follows it
    WriteLog(9, BannerLine());
    // 4. what the program runs on
    WriteEnvironmentReport(TSQLite3Database::LibraryVersion());
    // what the settings load found
    LogSettingsProblems();
    // 5. the local database
    InstallSQLCountWarningBox();
    const bool localDatabase = StartQuorDB();
    // 6. old data files, 7. start-up log rotation
    ConvertOldDataFiles();
    CheckLogRotation();
    // 8. command line
    ReadCommandLine(arguments);
    if (AutoMode && !localDatabase) {
        // The jobs keep identifiers, download flags and records there; a
        // scheduler learns from the exit code that nothing ran.
        WriteLog(3, QStringLiteral("Automation cannot start: the local database failed."));
        StopLog();
        return cExitNoLocalDatabase;
    }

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
    if (!instance.Listen(Platform::ExecutablePath()))
        WriteLog(3, QStringLiteral("Requests of later copies cannot be received: ") + instance.ErrorString());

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
