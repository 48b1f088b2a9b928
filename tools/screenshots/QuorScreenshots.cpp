// Pictures of the main window for reviewing its look: every visible tab, the
// list popup menu and the About box, saved as PNG.
//
//   QuorScreenshots --out <folder> [--prefix <name>]
//
// The settings are the program's own settings file, so the caller points
// XDG_CONFIG_HOME at the library's configuration.  Program files (log, local
// database) go to <folder>/bin, never beside a real installation.
#include "app/uAbout.h"
#include "app/uMain.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QEventLoop>
#include <QTimer>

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

    const QString prefix = parser.value(QStringLiteral("prefix")).isEmpty()
                               ? QStringLiteral("window")
                               : parser.value(QStringLiteral("prefix"));
    bool ok = true;
    {
        TfrmMain window;
        window.resize(1100, 640);
        window.show();
        settle();
        for (int tab = 0; tab < window.Pages->count(); ++tab) {
            if (!window.Pages->isTabVisible(tab))
                continue;
            window.SetActiveTab(tab);
            if (tab < cListTreeCount) {
                TListView *tree = window.Tree(TListTree(tab));
                if (tree->model()->rowCount() > 1)
                    tree->setCurrentIndex(tree->model()->index(1, 0));
            }
            settle();
            ok = save(&window, QStringLiteral("%1/%2-%3-%4.png")
                                   .arg(out, prefix)
                                   .arg(tab)
                                   .arg(fileName(window.Pages->tabText(tab))))
                 && ok;
        }

        // The popup menu of the first list tab that has items.
        for (int tab = 0; tab < cMediaTreeCount; ++tab) {
            TListView *tree = window.Tree(TListTree(tab));
            if (!window.Pages->isTabVisible(tab) || tree->model()->rowCount() == 0)
                continue;
            window.SetActiveTab(tab);
            tree->setCurrentIndex(tree->model()->index(0, 0));
            window.ListPopupMenu->popup(tree->viewport()->mapToGlobal(QPoint(80, 20)));
            settle();
            ok = save(window.ListPopupMenu, QStringLiteral("%1/%2-popup-%3.png").arg(out, prefix).arg(tab)) && ok;
            window.ListPopupMenu->hide();
        }

        TfrmAbout about(&window);
        about.show();
        settle();
        ok = save(&about, QStringLiteral("%1/%2-about.png").arg(out, prefix)) && ok;
    }
    StopLog();
    return ok ? 0 : 1;
}
