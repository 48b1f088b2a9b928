// Pictures of the main window for reviewing its look, saved as PNG: the screen
// as the window opens on it, every visible tab, the list popup menu, the ID
// dialog, a status panel's tooltip, the tray menu, a list whose database
// cannot be read, the About box, and the notice about a settings file that
// could not be read (when it could not).
//
//   QuorScreenshots --out <folder> [--prefix <name>]
//
// The settings are the program's own settings file, so the caller points
// XDG_CONFIG_HOME at the library's configuration.  Program files (log, local
// database) go to <folder>/bin, never beside a real installation.
#include "app/uAbout.h"
#include "app/uApplication.h"
#include "app/uMain.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "store/uQuorDB.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include <cstdio>

namespace {

// Lets the window settle (layouts, deferred hides) before a picture.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget *widget, const QString &path)
{
    const bool saved = widget->grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

// The screen, or the part `area` of it: what a widget picture cannot show
// (where the window lies, tooltips, boxes over the window).
bool saveScreen(const QString &path, const QRect &area = QRect())
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect part = area.isNull() ? screen->geometry() : area.intersected(screen->geometry());
    const bool saved = screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

QString fileName(const QString &caption)
{
    QString name = caption.toLower();
    for (QChar &c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return name;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("prefix"), QStringLiteral("Prefix of the picture names."), QStringLiteral("prefix")});
    parser.addHelpOption();
    parser.process(application);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        std::fprintf(stderr, "QuorScreenshots --out <folder> [--prefix <name>]\n");
        return 2;
    }
    QDir().mkpath(out + QStringLiteral("/bin"));
    Platform::SetExecutablePathForTesting(out + QStringLiteral("/bin/QuorTools"));
    LoadSettings();
    StartLog();
    LogSettingsProblems();
    StartQuorDB();

    const QString prefix = parser.value(QStringLiteral("prefix")).isEmpty()
                               ? QStringLiteral("window")
                               : parser.value(QStringLiteral("prefix"));
    const auto picture = [&out, &prefix](const QString &name) {
        return QStringLiteral("%1/%2-%3.png").arg(out, prefix, name);
    };
    bool ok = true;
    {
        // As the program opens it: its own size and place on this screen,
        // the first row of the list focused.
        TfrmMain window;
        window.show();
        window.activateWindow();
        settle();
        ok = saveScreen(picture(QStringLiteral("screen"))) && ok;
        TellSettingsProblem(window);
        if (QWidget *box = window.findChild<QMessageBox *>(QStringLiteral("SettingsProblemBox"))) {
            settle();
            ok = saveScreen(picture(QStringLiteral("settings-problem"))) && ok;
            box->close();
        }
        for (int tab = 0; tab < window.Pages->count(); ++tab) {
            if (!window.Pages->isTabVisible(tab))
                continue;
            window.SetActiveTab(tab);
            settle();
            ok = save(&window, picture(QStringLiteral("%1-%2").arg(tab).arg(fileName(window.Pages->tabText(tab))))) && ok;
        }

        // The popup menu of the first list tab that has items, opened below
        // its rows; the ID dialog of the artists.
        for (int tab = 0; tab < cMediaTreeCount; ++tab) {
            TListView *tree = window.Tree(TListTree(tab));
            if (!window.Pages->isTabVisible(tab) || tree->model()->rowCount() == 0)
                continue;
            window.SetActiveTab(tab);
            window.ListPopupMenu->popup(tree->viewport()->mapToGlobal(QPoint(80, tree->viewport()->height() - 40)));
            settle();
            ok = save(window.ListPopupMenu, picture(QStringLiteral("popup-%1").arg(tab))) && ok;
            window.ListPopupMenu->hide();
        }
        if (window.Pages->isTabVisible(ltArtists) && window.Tree(ltArtists)->model()->rowCount() > 0) {
            window.SetActiveTab(ltArtists);
            QTimer::singleShot(300, [&] {
                if (QWidget *dialog = QApplication::activeModalWidget()) {
                    ok = save(dialog, picture(QStringLiteral("id-dialog"))) && ok;
                    dialog->close();
                }
            });
            window.actMID->trigger();
        }

        // What explains itself: a status panel's tooltip, the tray menu.
        if (QWidget *panel = window.Panels()->findChild<QLabel *>(QStringLiteral("StatusPanel1"))) {
            QToolTip::showText(panel->mapToGlobal(QPoint(4, 4)), panel->toolTip(), panel);
            settle();
            ok = saveScreen(picture(QStringLiteral("panel-tooltip")), window.frameGeometry().adjusted(0, 0, 200, 60)) && ok;
            QToolTip::hideText();
        }
        window.TrayMenu->popup(window.mapToGlobal(QPoint(40, 40)));
        settle();
        ok = save(window.TrayMenu, picture(QStringLiteral("tray-menu"))) && ok;
        window.TrayMenu->hide();

        // A list whose database is not one: why, in panel 4 and in the log.
        if (window.Pages->isTabVisible(ltMovies)) {
            const QString broken = out + QStringLiteral("/bin/not-a-database.db3");
            QFile file(broken);
            if (file.open(QIODevice::WriteOnly))
                file.write("a text file where the movie database should be\n");
            file.close();
            const QString moviesDB = MoviesDB;
            MoviesDB = broken;
            window.SetActiveTab(ltMovies);
            window.actDB->trigger();
            settle();
            ok = save(&window, picture(QStringLiteral("unreadable-list"))) && ok;
            window.SetActiveTab(cTabMonitoring);
            settle();
            ok = save(&window, picture(QStringLiteral("unreadable-list-log"))) && ok;
            MoviesDB = moviesDB;
        }

        TfrmAbout about(&window);
        about.show();
        settle();
        ok = save(&about, picture(QStringLiteral("about"))) && ok;
    }
    StopLog();
    return ok ? 0 : 1;
}
