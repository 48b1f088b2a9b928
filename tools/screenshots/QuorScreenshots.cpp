// Pictures of the main window for reviewing its look, saved as PNG: the screen
// as the window opens on it, every visible tab, the list popup menu, the ID
// dialog, the Preview window, Clear's question, a status panel's tooltip, the tray menu, a list whose database
// cannot be read, the About box, the notice about a settings file that could
// not be read (when it could not), every page of the settings dialog and the
// music ID editor; with --fake-cd also a fake disc picture, made by the
// program's own fake CD maker and QuorFakeCD for the first series without a
// disc picture (before the tabs are taken, so the series list shows it).
// With --service the web services are the service double at that address: the
// Download command runs on every list tab first, a picture of the tab is taken
// when it has ended, and the Update command runs right after it; the double's
// request counts before and after each command go to stdout and to
// <prefix>-requests.txt (an Update after a Download should ask for nothing).
//
//   QuorScreenshots --out <folder> [--prefix <name>] [--fake-cd <QuorFakeCD>]
//                   [--service <address of the service double>]
//
// The settings are the program's own settings file, so the caller points
// XDG_CONFIG_HOME at the library's configuration.  Program files (log, local
// database) go to <folder>/bin, never beside a real installation.
#include "app/uAbout.h"
#include "app/uApplication.h"
#include "app/uMain.h"
#include "app/uPreviewWindow.h"
#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "config/uSettingsDialog.h"
#include "editor/uEditor.h"
#include "pane/uPicturePane.h"
#include "fakecd/uFakeCD.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include <cstdio>
#include <functional>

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

// A fan art of the kind users keep for their series: a wide picture with a
// landscape and the show's name.
QImage DemoFanArt(const QString &title)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(18, 32, 74));
    sky.setColorAt(0.55, QColor(214, 112, 58));
    sky.setColorAt(1, QColor(250, 206, 120));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(960, 600), 260);
    sun.setColorAt(0, QColor(255, 240, 190));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    painter.fillRect(image.rect(), sun);
    QPainterPath hills(QPointF(0, 1080));
    hills.lineTo(0, 760);
    hills.cubicTo(420, 620, 760, 900, 1120, 740);
    hills.cubicTo(1440, 610, 1700, 780, 1920, 700);
    hills.lineTo(1920, 1080);
    painter.fillPath(hills, QColor(40, 36, 44));
    QFont font;
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 230));
    painter.drawText(QRect(420, 180, 1080, 300), Qt::AlignCenter | Qt::TextWordWrap, title);
    return image;
}

// Makes the fake disc of the first series without one; saves the disc as
// made and shown on a dark and on a chequered ground.
bool ShootFakeCD(TfrmMain &window, const QString &maker, const QString &out, const QString &prefix)
{
    TItemList &series = window.List(ltSeries);
    int row = 0;
    while (row < series.Count() && series.Item(row).HCD == cStateOK)
        ++row;
    if (row == series.Count() || SeriesCFolder.isEmpty()) {
        std::fprintf(stderr, "no series without a disc picture, or no SeriesCFolder\n");
        return false;
    }
    const QString source = out + QStringLiteral("/bin/fanart");
    QDir().mkpath(source);
    DemoFanArt(series.Item(row).Name).save(source + QStringLiteral("/") + series.Item(row).ID + QStringLiteral("-1.jpg"));
    FakeCD = FakeCDSeries = true;
    FakeCDSeriesSource = source;
    FakeProgram = maker;
    const bool made = MakeFakeCD(gdbSeries, series, row, TStateField(series, row, &TDBData::HCD), QString());
    if (!made) {
        std::fprintf(stderr, "the fake disc was not made (see %s/bin/QuorTools.log)\n", qPrintable(out));
        return false;
    }
    const QImage disc(IncludeTrailingPathDelimiter(SeriesCFolder) + series.Item(row).ID + QStringLiteral(".png"));
    bool ok = disc.save(QStringLiteral("%1/%2-fake-cd.png").arg(out, prefix));
    QImage shown(2 * disc.width() + 60, disc.height() + 40, QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.fillRect(QRect(0, 0, shown.width() / 2, shown.height()), QColor(32, 32, 36));
    for (int y = 0; y < shown.height(); y += 20)
        for (int x = shown.width() / 2; x < shown.width(); x += 20)
            painter.fillRect(x, y, 20, 20, ((x + y) / 20) % 2 ? QColor(200, 200, 200) : QColor(255, 255, 255));
    painter.drawImage(20, 20, disc);
    painter.drawImage(disc.width() + 40, 20, disc);
    painter.end();
    ok = shown.save(QStringLiteral("%1/%2-fake-cd-shown.png").arg(out, prefix)) && ok;
    std::printf("%s fake disc of %s\n", ok ? "saved" : "FAILED", qPrintable(series.Item(row).Name));
    return ok;
}

// Every web service address at the service double at `base`.
void UseServiceDouble(const QString &base)
{
    FanartURL = base + QStringLiteral("/fanart");
    TMDBURL = base + QStringLiteral("/tmdb");
    TMDBImageURL = base + QStringLiteral("/tmdbimage/t/p/w780");
    AudioDBURL = base + QStringLiteral("/audiodb");
    MusicBrainzURL = base + QStringLiteral("/musicbrainz");
    LastFMURL = base + QStringLiteral("/lastfm");
    LastFMSiteURL = base + QStringLiteral("/lastfmsite");
    TheTVDBURL = base + QStringLiteral("/thetvdb");
    YouTubeURL = base + QStringLiteral("/youtube");
}

// How many requests the service double has had so far; -1 when it does not say.
int RequestCount(const QString &base)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(base + QStringLiteral("/double/requests"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    bool ok = false;
    const int count = reply->error() == QNetworkReply::NoError ? reply->readAll().trimmed().toInt(&ok) : -1;
    delete reply;
    return ok ? count : -1;
}

// Download on every visible list tab through the window's command, a picture
// of the tab once it has ended (the pane showing the pictures just fetched),
// then Update, with the double's request counts around both.
bool ShootDownloads(TfrmMain &window, const QString &base, const std::function<QString(const QString &)> &picture,
                    const QString &report)
{
    QFile file(report);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    const auto tell = [&file](const QString &line) {
        std::printf("%s\n", qPrintable(line));
        file.write(line.toUtf8() + '\n');
    };
    for (int tab = 0; tab < cMediaTreeCount; ++tab) {
        if (!window.Pages->isTabVisible(tab))
            continue;
        window.SetActiveTab(tab);
        window.Tree(TListTree(tab))->setCurrentIndex(window.Tree(TListTree(tab))->model()->index(0, 0));
        settle();
        const QString name = window.Pages->tabText(tab);
        const int before = RequestCount(base);
        window.actDownload->trigger(); // returns when the job has ended
        const int afterDownload = RequestCount(base);
        const QString downloaded = window.Panels()->PanelText(2);
        settle();
        for (int wait = 0; wait < 25 && !window.PicturePane->AllShown(); ++wait)
            settle();
        ok = save(&window, picture(QStringLiteral("download-%1-%2").arg(tab).arg(fileName(name)))) && ok;
        window.actUpdate->trigger();
        const int afterUpdate = RequestCount(base);
        tell(QStringLiteral("%1: Download %2 requests (%3 -> %4), %5; Update right after: %6 requests (%4 -> %7), %8")
                 .arg(name)
                 .arg(afterDownload - before)
                 .arg(before)
                 .arg(afterDownload)
                 .arg(downloaded)
                 .arg(afterUpdate - afterDownload)
                 .arg(afterUpdate)
                 .arg(window.Panels()->PanelText(1)));
        ok = before >= 0 && afterUpdate >= 0 && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("prefix"), QStringLiteral("Prefix of the picture names."), QStringLiteral("prefix")});
    parser.addOption({QStringLiteral("fake-cd"), QStringLiteral("QuorFakeCD, to make and show a fake disc picture."),
                      QStringLiteral("program")});
    parser.addOption({QStringLiteral("service"),
                      QStringLiteral("Address of a running service double: Download and Update on every list first."),
                      QStringLiteral("address")});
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
    const QString service = parser.value(QStringLiteral("service"));
    if (!service.isEmpty())
        UseServiceDouble(service);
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
        window.PicturePane->show(); // the focused item's pictures beside every list
        settle();
        ok = saveScreen(picture(QStringLiteral("screen"))) && ok;
        TellSettingsProblem(window);
        if (QWidget *box = window.findChild<QMessageBox *>(QStringLiteral("SettingsProblemBox"))) {
            settle();
            ok = saveScreen(picture(QStringLiteral("settings-problem"))) && ok;
            box->close();
        }
        if (parser.isSet(QStringLiteral("fake-cd")))
            ok = ShootFakeCD(window, parser.value(QStringLiteral("fake-cd")), out, prefix) && ok;
        if (!service.isEmpty())
            ok = ShootDownloads(window, service, picture, QStringLiteral("%1/%2-requests.txt").arg(out, prefix)) && ok;
        for (int tab = 0; tab < window.Pages->count(); ++tab) {
            if (!window.Pages->isTabVisible(tab))
                continue;
            window.SetActiveTab(tab);
            settle();
            for (int wait = 0; wait < 25 && !window.PicturePane->AllShown(); ++wait)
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

        // Preview: one window with the focused item's pictures at full size.
        for (int tab = 0; tab < cMediaTreeCount; ++tab) {
            TListView *tree = window.Tree(TListTree(tab));
            if (!window.Pages->isTabVisible(tab) || tree->model()->rowCount() == 0)
                continue;
            window.SetActiveTab(tab);
            tree->setCurrentIndex(tree->model()->index(0, 0));
            window.actPreview->trigger();
            settle();
            if (QWidget *preview = window.PreviewWindow()) {
                ok = save(preview, picture(QStringLiteral("preview"))) && ok;
                preview->hide();
            }
            break;
        }

        // Clear's question before anything is deleted, with its list of
        // files shown; answered with Cancel, so nothing goes.
        bool asked = false;
        for (int tab = 0; tab < cMediaTreeCount && !asked; ++tab) {
            if (!window.Pages->isTabVisible(tab))
                continue;
            window.SetActiveTab(tab);
            settle();
            QTimer::singleShot(300, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || box->objectName() != QStringLiteral("ClearQuestionBox"))
                    return;
                asked = true;
                for (QAbstractButton *button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::ActionRole)
                        button->click(); // "Show Details..."
                QTimer::singleShot(300, [&, box] {
                    ok = saveScreen(picture(QStringLiteral("clear-question")), box->frameGeometry()) && ok;
                    box->button(QMessageBox::Cancel)->click();
                });
            });
            window.actClear->trigger(); // returns when the question is answered
            // Nothing to clear on this tab: the look for the question passes.
            settle();
            settle();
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
