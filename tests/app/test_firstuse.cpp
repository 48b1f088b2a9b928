// The main window as a new user meets it (offscreen, real widgets): where it
// opens, what has the keyboard, what explains itself, what reaches the
// screen, and how it behaves at the edges of its life (a close during its
// creation, a desktop without a tray, a settings file it could not read).
#include "app/uApplication.h"
#include "app/uMain.h"
#include "pane/uPicturePane.h"
#include "app/uStartup.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "store/uQuorDB.h"
#include "support/uTestEnv.h"
#include "uAppTest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace QuorTest;

namespace {

const QString cMBID = QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9");

TDBData record(const QString &id, const QString &name)
{
    TDBData data;
    data.ID = id;
    data.Name = name;
    return data;
}

class FirstUseTest : public TWindowTest
{
protected:
    static QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Runs the program's message loop on `window` with `during` called once
    // the loop runs; a guard ends a loop that would not end.  Returns how
    // long the loop ran, in milliseconds.
    static qint64 RunWindow(TfrmMain &window, const std::function<void()> &during = {})
    {
        if (during)
            QTimer::singleShot(100, &window, during);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QApplication::quit(); });
        guard.start(10000);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(RunMainWindow(window), 0);
        const qint64 elapsed = timer.elapsed();
        // The program ends with its message loop, the tests go on in the same
        // process: the end of the loop may still be on its way and would end
        // the next test's dialogs at once.  A short loop of its own takes it.
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });
        QApplication::exec();
        return elapsed;
    }

    // Switches the series list on, on a database of three series in no order.
    void WriteThreeSeries()
    {
        Series = true;
        SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
        QuorFixture::TTVSeriesDB tv(SeriesDB);
        tv.AddSeries(97, QStringLiteral("The Simpsons"), QStringLiteral("1989-12-17"));
        tv.AddSeries(812, QStringLiteral("Twin Peaks"), QStringLiteral("1990-04-08"));
        tv.AddSeries(5, QStringLiteral("Babylon 5"), QStringLiteral("1993-02-22"));
        tv.Close();
    }

    static void SendContextMenu(QWidget *viewport, const QPoint &at)
    {
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &rightClick);
    }
};

TEST_F(FirstUseTest, TheWindowFitsTheScreenAndOpensWhereItWasLeft)
{
    Series = true;
    const QRect area = ScreenArea();
    const QRect left(area.topLeft() + QPoint(30, 40), area.size() - QSize(60, 120));
    {
        TfrmMain window; // its own size: 960 x 600, more than this screen offers
        EXPECT_TRUE(area.contains(window.frameGeometry())) << "in " << area.width() << "x" << area.height();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(left);
        window.close();
    }
    {
        TfrmMain window;
        EXPECT_EQ(window.geometry(), left);
        // left larger than the screen (another screen, a larger scale)
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(QRect(area.topLeft() + QPoint(200, 100), area.size() * 2));
        window.close();
    }
    TfrmMain window;
    EXPECT_TRUE(area.contains(window.frameGeometry()));
}

TEST_F(FirstUseTest, TheNameColumnGetsTheRoomBesideThePicturePane)
{
    ASSERT_TRUE(StartQuorDB());
    Series = true;
    // every picture column of the series tab shown
    for (QString *folder : {&SeriesFolder, &SeriesLFolder, &SeriesCFolder, &SeriesBFolder, &SeriesCharFolder})
        *folder = Path(QStringLiteral("thumbs/"));
    SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
    {
        QuorFixture::TTVSeriesDB tv(SeriesDB);
        tv.AddSeries(71663, QStringLiteral("The Simpsons"), QStringLiteral("1989-12-17"));
        tv.AddSeries(263365, QStringLiteral("Marvel's Agents of S.H.I.E.L.D."), QStringLiteral("2013-09-24"));
        tv.Close();
    }
    TfrmMain window; // its own size, with the picture pane
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.PicturePane->show();
    TListView *tree = window.Tree(ltSeries);
    QTest::qWait(50); // the columns fit once the list is in
    const QFontMetrics metrics = tree->fontMetrics();
    EXPECT_GE(tree->header()->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("The Simpsons")) + 8)
        << "Name cut at " << tree->header()->sectionSize(1) << " of " << tree->viewport()->width();
    // the ID whole, and no wider than it needs
    EXPECT_GE(tree->header()->sectionSize(0), metrics.horizontalAdvance(QStringLiteral("263365")));
    EXPECT_LT(tree->header()->sectionSize(0), tree->header()->sectionSize(1));
}

TEST_F(FirstUseTest, ARestartComesBackToTheTabSortAndItemTheUserLeft)
{
    ASSERT_TRUE(StartQuorDB());
    Movies = true;
    WriteThreeSeries();
    {
        const auto window = Create();
        TListView *tree = window->Tree(ltSeries);
        tree->TreeHeaderClick(1); // by name, A to Z
        tree->TreeHeaderClick(1); // Z to A
        ASSERT_TRUE(tree->model()->index(2, 1).data().toString().startsWith(QStringLiteral("Babylon 5")));
        tree->setCurrentIndex(tree->model()->index(2, 0));
        window->SetActiveTab(ltMovies);
        window->close();
    }
    const auto window = Create();
    EXPECT_EQ(window->ActiveTab(), ltMovies);
    TListView *tree = window->Tree(ltSeries);
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 1);
    EXPECT_TRUE(tree->model()->index(0, 1).data().toString().startsWith(QStringLiteral("Twin Peaks")));
    const TItemList &list = window->List(ltSeries);
    ASSERT_GE(list.FocusedRow(), 0);
    EXPECT_EQ(list.Item(list.FocusedRow()).Name, QStringLiteral("Babylon 5"));
}

TEST_F(FirstUseTest, AtStartTheListHasItsFirstRowAndTheKeyboard)
{
    ASSERT_TRUE(StartQuorDB());
    WriteThreeSeries();
    const auto window = Create();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TListView *tree = window->Tree(ltSeries);
    const TItemList &list = window->List(ltSeries);
    EXPECT_EQ(tree->currentIndex().row(), 0);
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_EQ(QApplication::focusWidget(), tree);
    ASSERT_GE(list.FocusedRow(), 0); // what Preview and the popup commands act on
    EXPECT_EQ(list.Item(list.FocusedRow()).Name, QStringLiteral("Babylon 5"));

    // Typing searches at once.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tw"));
    EXPECT_EQ(list.Item(list.FocusedRow()).Name, QStringLiteral("Twin Peaks"));

    // F5 reads the list anew; Ctrl+Q ends the program.
    QSignalSpy db(window->actDB, &QAction::triggered);
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(db.count(), 1);
    EXPECT_EQ(list.Count(), 3);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(window->CloseRequested());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FirstUseTest, AListThatCannotBeReadSaysWhyOnScreen)
{
    Series = Movies = true;
    SeriesDB = Path(QStringLiteral("TVSeriesDatabase4.db3"));
    WriteFile(SeriesDB, "a text file where the database should be\n");
    MoviesDB = Path(QStringLiteral("gone/VideoDatabaseV5.db3"));
    const auto window = Create();
    const auto panel = [&window] { return window->Panels()->PanelText(TStatusBar::TextPanel); };

    ASSERT_EQ(window->ActiveTab(), ltSeries);
    EXPECT_TRUE(panel().startsWith(QStringLiteral("Cannot read ") + SeriesDB + QStringLiteral(": "))) << qPrintable(panel());
    // the reader's error line is on screen too, as an error
    bool shown = false;
    for (int row = 0; row < window->LogModel().Count(); ++row) {
        const TLogItem &line = window->LogModel().Item(row);
        shown = shown || (line.iD == llError && line.MsgText.contains(SeriesDB));
    }
    EXPECT_TRUE(shown);

    window->SetActiveTab(ltMovies);
    EXPECT_EQ(panel(), QStringLiteral("Database not found: ") + MoviesDB);
    // A hint passes over the panel; then the reason is back.
    QStatusTipEvent hint(QStringLiteral("Download pictures from fanart.tv"));
    QApplication::sendEvent(window.get(), &hint);
    EXPECT_EQ(panel(), QStringLiteral("Download pictures from fanart.tv"));
    QStatusTipEvent gone{QString()};
    QApplication::sendEvent(window.get(), &gone);
    EXPECT_EQ(panel(), QStringLiteral("Database not found: ") + MoviesDB);
    window->SetActiveTab(cTabMonitoring);
    EXPECT_EQ(panel(), QString());
}

TEST_F(FirstUseTest, AStartByHandBringsTheWindowBackAndSoDoesTheTray)
{
    Series = true;
    const auto window = Create();
    const auto inFront = [&window] { return window->isVisible() && !window->isMinimized(); };

    window->hide(); // living in the tray
    window->ReceiveMessage(QStringLiteral("RUN::AUTO")); // a scheduled run: the jobs run, the window stays away
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !FileLines().filter(QStringLiteral("Automatic run complete.")).isEmpty(); }, 3000));
    EXPECT_FALSE(window->isVisible());
    window->ReceiveMessage(QStringLiteral("Is already running ..."));
    EXPECT_TRUE(inFront());

    window->showMinimized();
    const QList<QAction *> items = window->TrayMenu->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Show"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], window->actDownload); // then the menu as before
    items[0]->trigger();
    EXPECT_TRUE(inFront());
}

TEST_F(FirstUseTest, ThePopupMenuOpensAnywhereInTheList)
{
    Music = true;
    const auto window = Create();
    window->SetActiveTab(ltArtists);
    TListView *tree = window->Tree(ltArtists);
    window->List(ltArtists).Append(record(cMBID, QStringLiteral("Kasabian")));
    // below the last row
    SendContextMenu(tree->viewport(), QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 4));
    EXPECT_TRUE(window->ListPopupMenu->isVisible());
    EXPECT_TRUE(window->actMID->isVisible());
    window->ListPopupMenu->hide();
}

struct TIDDialogCase {
    const char *situation;
    TListTree tree;
    QString name;
};

TEST_F(FirstUseTest, TheIDDialogsShowTheNameAsItIsAndFitAWholeID)
{
    ASSERT_TRUE(StartQuorDB());
    Music = MoviesCollections = true;
    const auto window = Create();
    const std::vector<TIDDialogCase> cases = {
        {"a name that looks like markup", ltArtists, QStringLiteral("<b>Loud</b> & <i>Clear</i>")},
        {"a name longer than any screen", ltArtists, QStringLiteral("Very Long Name ").repeated(40)},
        {"a collection", ltCollections, QStringLiteral("Alien Collection")},
    };
    for (const TIDDialogCase &c : cases) {
        TItemList &list = window->List(c.tree);
        list.Clear();
        list.Append(record(c.tree == ltArtists ? cMBID : QStringLiteral("-"), c.name));
        window->SetActiveTab(c.tree);
        window->Tree(c.tree)->setCurrentIndex(window->Tree(c.tree)->model()->index(0, 0));

        bool inspected = false;
        QTimer::singleShot(0, [&] {
            QInputDialog *dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&dialog] {
                dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
                return dialog != nullptr;
            }));
            auto *label = dialog->findChild<QLabel *>();
            auto *edit = dialog->findChild<QLineEdit *>();
            ASSERT_TRUE(label && edit);
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.situation;
            EXPECT_TRUE(label->text().startsWith(QStringLiteral("ID for "))) << c.situation;
            if (c.name.size() > 100) {
                EXPECT_LT(label->text().size(), c.name.size()) << c.situation;
                EXPECT_TRUE(label->text().contains(QChar(0x2026))) << c.situation; // cut, with an ellipsis
            } else {
                EXPECT_EQ(label->text(), QStringLiteral("ID for ") + c.name) << c.situation;
            }
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(cMBID) + 8) << c.situation;
            EXPECT_GE(dialog->width(), dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + 100) << c.situation;
            EXPECT_LE(dialog->frameGeometry().width(), ScreenArea().width()) << c.situation;
            inspected = true;
            dialog->reject();
        });
        (c.tree == ltArtists ? window->actMID : window->actSetTMDBID)->trigger();
        EXPECT_TRUE(inspected) << c.situation;
    }
}

TEST_F(FirstUseTest, IDsFitTheirColumnAndArrowsAgreeAcrossColumns)
{
    Series = Music = true;
    const QFont normal = QApplication::font();
    for (const qreal scale : {1.0, 2.0}) {
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale); // the text of a 200% desktop
        QApplication::setFont(font);
        const auto window = Create();
        TListView *artists = window->Tree(ltArtists);
        window->List(ltArtists).Append(record(cMBID, QStringLiteral("Kasabian")));
        // the width the view's own delegate asks for the id
        const QAbstractItemView *view = artists;
        EXPECT_GE(artists->header()->sectionSize(0), view->sizeHintForColumn(0)) << "scale " << scale;

        // Both lists start smallest first (the series by their numeric ids,
        // the artists by name), and so both show the same arrow.
        TListView *series = window->Tree(ltSeries);
        EXPECT_EQ(series->header()->sortIndicatorOrder(), artists->header()->sortIndicatorOrder());
        series->TreeHeaderClick(0); // now the largest id first
        artists->TreeHeaderClick(1); // Z to A
        EXPECT_EQ(series->header()->sortIndicatorOrder(), artists->header()->sortIndicatorOrder());
    }
    QApplication::setFont(normal);
}

TEST_F(FirstUseTest, TheStatusPanelsAndTheWelcomeTabExplainThemselves)
{
    const auto window = Create(); // nothing switched on: the welcome tab
    const std::vector<std::pair<int, const char *>> panels = {
        {0, "all items"}, {1, "missing"}, {2, "downloaded"}, {3, "cleared"}};
    for (const auto &[panel, meaning] : panels) {
        const auto *label = window->Panels()->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(panel));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->toolTip().contains(QLatin1String(meaning))) << qPrintable(label->toolTip());
    }
    ASSERT_EQ(window->ActiveTab(), cTabWellcome);
    EXPECT_EQ(window->Pages->tabText(cTabWellcome), QStringLiteral("Wellcome"));
    const auto *button = window->Pages->widget(cTabWellcome)->findChild<QToolButton *>(QStringLiteral("btnSettings"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), window->actSettings);
    const auto *firstSteps = window->Pages->widget(cTabWellcome)->findChild<QLabel *>(QStringLiteral("lblFirstSteps"));
    ASSERT_NE(firstSteps, nullptr);
    EXPECT_TRUE(firstSteps->isVisible());
    EXPECT_GE(firstSteps->height(), firstSteps->heightForWidth(firstSteps->width())) << "the line is cut";
    for (const char *word : {"Settings", "database", "thumbs", "FILL"})
        EXPECT_TRUE(firstSteps->text().contains(QLatin1String(word))) << word;
}

TEST_F(FirstUseTest, TheWelcomeScreenSaysWhenTheDatabasesFolderHoldsNoDatabases)
{
    DBsFolder = Path(QStringLiteral("not the databases"));
    QDir().mkpath(DBsFolder);
    const auto window = Create(); // nothing switched on: the welcome tab
    const auto *firstSteps = window->Pages->widget(cTabWellcome)->findChild<QLabel *>(QStringLiteral("lblFirstSteps"));
    ASSERT_NE(firstSteps, nullptr);
    EXPECT_TRUE(firstSteps->text().startsWith(QStringLiteral("No media-centre databases found in ") + DBsFolder))
        << qPrintable(firstSteps->text());

    // the folder gets a database: the first steps again
    WriteFile(DBsFolder + QStringLiteral("/TVSeriesDatabase4.db3"), "");
    window->InitTrees();
    EXPECT_TRUE(firstSteps->text().startsWith(QStringLiteral("To begin, open Settings"))) << qPrintable(firstSteps->text());
}

TEST_F(FirstUseTest, BetweenMonitoringsChecksTheListCommandsWork)
{
    Music = MoviesCollections = true;
    const auto window = Create();
    // monitoring started: the work commands stay off, Stop stays
    window->CommandFrame({}, [] { return TFrameEnd::KeepDisabled; });
    EXPECT_FALSE(window->actDB->isEnabled());
    EXPECT_TRUE(window->actStop->isVisible());
    EXPECT_TRUE(window->actMID->isEnabled());
    EXPECT_TRUE(window->actSetTMDBID->isEnabled());

    // while a check runs they are off
    window->SetActiveTab(ltArtists);
    ProcessBusy = true;
    window->ListPopupMenuPopup();
    EXPECT_FALSE(window->actMID->isEnabled());
    ProcessBusy = false;
    window->ListPopupMenuPopup();
    EXPECT_TRUE(window->actMID->isEnabled());

    // a popup command's own frame leaves monitoring's hold in place
    window->CommandFrame({}, [] { return TFrameEnd::Restore; });
    EXPECT_FALSE(window->actDB->isEnabled());
    EXPECT_TRUE(window->actStop->isVisible());
    EXPECT_TRUE(window->actMID->isEnabled());
    window->ReleaseCommands(); // monitoring stopped
    EXPECT_TRUE(window->actDB->isEnabled());
    EXPECT_FALSE(window->actStop->isVisible());
}

TEST_F(FirstUseTest, MonitoringOnADesktopWithoutATrayShowsTheWindowMinimised)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a system tray";
    Series = true;
    MoniMode = true;
    TfrmMain window;
    bool minimisedInView = false;
    RunWindow(window, [&window, &minimisedInView] {
        minimisedInView = window.isVisible() && window.isMinimized();
        window.close();
    });
    EXPECT_TRUE(minimisedInView);
    EXPECT_EQ(FileLines().filter(QStringLiteral("the desktop has no system tray")).size(), 1);
}

TEST_F(FirstUseTest, ACloseDuringTheWindowsCreationEndsTheProgram)
{
    Series = true;
    // The tray's Exit, chosen while the window reads the lists.
    QTimer::singleShot(0, [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *widget : windows)
            if (auto *main = qobject_cast<TfrmMain *>(widget))
                main->actExit->trigger();
    });
    TfrmMain window;
    EXPECT_TRUE(window.CloseRequested());
    EXPECT_LT(RunWindow(window), 5000);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(FirstUseTest, ASettingsFileThatCannotBeReadIsToldOnScreen)
{
    const QString store = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/zkw Programs/Quor Tools.conf");
    WriteFile(store, "[General]\nSeries=1\njunk line\n");
    LoadSettings();
    ASSERT_TRUE(SettingsStoreUnreadable());
    TfrmMain window;
    QString told;
    RunWindow(window, [&window, &told] {
        if (const auto *box = window.findChild<QMessageBox *>(QStringLiteral("SettingsProblemBox")); box && box->isVisible())
            told = box->text();
        window.close();
    });
    EXPECT_TRUE(told.contains(store)) << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("line 3: \"junk line\""))) << qPrintable(told);
    // the line before the junk still counts
    EXPECT_TRUE(Series);
    // the hold on the store outlives the test otherwise: later tests could not save
    QFile::remove(store);
    LoadSettings();
    EXPECT_FALSE(SettingsStoreUnreadable());
}

} // namespace
