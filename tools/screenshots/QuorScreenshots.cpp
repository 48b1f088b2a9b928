// Pictures of the main window for reviewing its look: every visible tab, the
// list popup menu, the About box, every page of the settings dialog and the
// music ID editor, saved as PNG.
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
#include "config/uSettingsDialog.h"
#include "editor/uEditor.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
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

// The editor lists the artists of an old identifier file; a run without one
// gets a few, written as the former program wrote them (UTF-16, CR LF).
void writeSampleOldIds()
{
    const QString file = OldMIDFile(gdbMusic);
    if (QFile::exists(file))
        return;
    const QString text = QStringLiteral(
        "[pink floyd]\r\nMID=83d91898-7763-47d7-b03b-b92132375c47\r\nDownload=1\r\n"
        "[radiohead]\r\nMID=a74b1b7f-71a5-4011-9441-d0b5e4122711\r\n"
        "[daft punk]\r\nMID=056e4f3e-d505-4dad-8ec1-d04f521cbb56\r\nDownload=1\r\n"
        "[kasabian]\r\nMID=f4a31f0a-51dd-4fa7-986d-3095c40c5ed9\r\n"
        "[an artist without id]\r\n");
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write("\xFF\xFE", 2);
        out.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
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
        about.hide();

        // Every page of the settings dialog, the one shown only with the
        // clean switch on as well.
        TfrmSettings settings(&window);
        FillSettingsDialog(settings);
        settings.show();
        settle();
        std::printf("settings dialog %dx%d (logical pixels)\n", settings.width(), settings.height());
        for (int page = 0; page < settings.Pages->count(); ++page) {
            settings.Pages->setTabVisible(page, true);
            settings.Pages->setCurrentIndex(page);
            settle();
            ok = save(&settings, QStringLiteral("%1/%2-settings-%3-%4.png")
                                     .arg(out, prefix)
                                     .arg(page)
                                     .arg(fileName(settings.Pages->tabText(page))))
                 && ok;
        }
        settings.hide();

        writeSampleOldIds();
        TfrmEditor editor(&window);
        editor.FillEditorTree(gdbMusic);
        editor.show();
        editor.EditorTree->setCurrentIndex(editor.EditorTree->model()->index(1, 0));
        settle();
        ok = save(&editor, QStringLiteral("%1/%2-editor.png").arg(out, prefix)) && ok;
    }
    StopLog();
    return ok ? 0 : 1;
}
