// The main window on real widgets (offscreen): tabs, columns, commands,
// status bar, sorting, searching, painting and the command frame.
#include "app/W7TaskBar.h"
#include "app/uAbout.h"
#include "app/uApplication.h"
#include "app/uMain.h"
#include "app/uPreviewWindow.h"
#include "app/uStartup.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "common/uToolsGui.h"
#include "config/uSettings.h"
#include "monitor/uMonitorTimer.h"
#include "fixturelib/uFixtureLibrary.h"
#include "servicedouble/uServiceDouble.h"
#include "pane/uPicturePane.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uTMDB.h"
#include "support/uTestEnv.h"
#include "uAppTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <optional>
#include <set>

using namespace QuorTest;

namespace {

// Same helper as in the model tests: UTF-8 literals to a QStringList for direct comparison.
QStringList texts(std::initializer_list<const char *> values)
{
    QStringList list;
    for (const char *value : values)
        list.append(QString::fromUtf8(value));
    return list;
}

// HCA is the picture state that CountItems reads for the series list, so the status-bar tests
// control the M counter through this argument.
TDBData record(const char *id, const char *name = "", const char *hca = "")
{
    TDBData data;
    data.ID = QString::fromUtf8(id);
    data.Name = QString::fromUtf8(name);
    data.HCA = QString::fromUtf8(hca);
    return data;
}

// Builds on TWindowTest, whose Create() gives each test a fresh main window for the current
// settings.
class WindowTest : public TWindowTest
{
protected:

    // Switches on all six list groups, so a window created afterwards has every list tab.
    static void SwitchEverythingOn()
    {
        Series = Movies = MoviesCollections = Music = CleanSupport = ExtraData = true;
    }

    // Collects the indices of visible tabs. The tests compare them with TListTree values and cTab
    // constants, which share the tab numbering.
    static std::set<int> VisibleTabs(const TfrmMain &window)
    {
        std::set<int> tabs;
        for (int tab = 0; tab < window.Pages->count(); ++tab)
            if (window.Pages->isTabVisible(tab))
                tabs.insert(tab);
        return tabs;
    }

    // Lists the columns the view does not hide, in model order, for comparison with the expected
    // visible set.
    static std::vector<int> VisibleColumns(const TfrmMain &window, TListTree tree)
    {
        std::vector<int> columns;
        const TListView *view = window.Tree(tree);
        for (int column = 0; column < view->model()->columnCount(); ++column)
            if (!view->isColumnHidden(column))
                columns.push_back(column);
        return columns;
    }

    // Reads one column in view order, which is the order after the view's sort, as the user sees
    // it.
    static QStringList Shown(const TfrmMain &window, TListTree tree, int column)
    {
        QStringList shown;
        const QAbstractItemModel *model = window.Tree(tree)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.append(model->index(row, column).data().toString());
        return shown;
    }

    // Adds `item` to the list of `tree`, shows that tab and focuses the item.
    static TListView *FocusOn(TfrmMain &window, TListTree tree, const TDBData &item)
    {
        // The new item goes to the end of the list and is shown last until the next sort, so
        // rowCount() - 1 is the row it appears on.
        window.List(tree).Append(item);
        window.SetActiveTab(tree);
        TListView *view = window.Tree(tree);
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
        return view;
    }

    // Answers Clear's question with the button captioned `button` as soon
    // as it shows; `asked` and `listed` get its text and its list of files.
    static void AnswerClear(const QString &button, QString *asked, QString *listed = nullptr)
    {
        // A zero-delay timer runs on the next pass of the event loop. That pass is inside the
        // modal loop the triggered Clear command opens. If the active modal widget is not the
        // Clear box, nothing is answered and the caller's strings keep their values, which one
        // test relies on to detect that no box came up.
        QTimer::singleShot(0, [=] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QStringLiteral("ClearQuestionBox"))
                return;
            *asked = box->text();
            if (listed)
                *listed = box->detailedText();
            for (QAbstractButton *candidate : box->buttons())
                if (candidate->text() == button)
                    candidate->click();
        });
    }

    // Clicks the middle of the section on the header's viewport. That is where the header takes
    // mouse input, so sorting runs as it would for a user.
    static void ClickHeader(TListView *tree, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QHeaderView *header = tree->header();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), button, Qt::NoModifier, centre);
    }
};

// One visibility setup: how the settings are changed, the tabs that must be visible, and the
// visible columns expected for each named tree.
struct VisibilityCase {
    const char *situation;
    std::function<void()> configure;
    std::set<int> tabs;
    std::vector<std::pair<TListTree, std::vector<int>>> columns;
};

// Each case resets the settings and builds a new window. Columns 0 and 1 are always visible, and
// every other column follows one folder or switch. For example, series with SeriesFolder and
// SeriesCharFolder set shows 0, 1, 2 and 9.
TEST_F(WindowTest, TabsAndColumnsFollowTheSwitchesAndFolders)
{
    const std::vector<VisibilityCase> cases = {
        {"nothing switched on: the welcome tab alone", [] {}, {cTabWellcome}, {}},
        {"series with clear art and characters",
         [] {
             Series = true;
             SeriesFolder = QStringLiteral("/art/clearart");
             SeriesCharFolder = QStringLiteral("/art/character");
         },
         {ltSeries, cTabMonitoring},
         {{ltSeries, {0, 1, 2, 9}}}},
        {"movies with banners and fake discs",
         [] {
             Movies = true;
             MoviesBFolder = QStringLiteral("/art/banner");
             FakeCD = FakeCDMovies = true;
             FakeProgram = QStringLiteral("/usr/bin/convert");
         },
         {ltMovies, cTabMonitoring},
         {{ltMovies, {0, 1, 5, 8}}}},
        {"collections with discs and posters",
         [] {
             MoviesCollections = true;
             MoviesCollectionsCFolder = QStringLiteral("/art/cd");
             MoviesCollectionsPFolder = QStringLiteral("/art/poster");
         },
         {ltCollections, cTabMonitoring},
         {{ltCollections, {0, 1, 4, 10}}}},
        {"music with videos, backgrounds, discs and covers",
         [] {
             Music = Youtube = MusicAlbumCover = true;
             MusicFolder = QStringLiteral("/art/artist");
             MusicFolderBackground = QStringLiteral("/art/fanart/");
             MusicFolderAlbums = QStringLiteral("/art/album");
             ThumbsFolder = QStringLiteral("/thumbs");
         },
         {ltArtists, ltAlbums, cTabMonitoring},
         {{ltArtists, {0, 1, 2, 6, 7}}, {ltAlbums, {0, 1, 4, 9}}}},
        {"maintenance lists",
         [] { CleanSupport = ExtraData = true; },
         {ltClean, ltDBs, cTabMonitoring},
         {{ltClean, {0, 1, 2}}, {ltDBs, {0, 1, 2, 3}}}},
    };
    for (const VisibilityCase &c : cases) {
        ResetSettingsToDefaults();
        c.configure();
        const auto window = Create();
        EXPECT_EQ(VisibleTabs(*window), c.tabs) << c.situation;
        // The DB command must be hidden exactly when the welcome tab is among the visible tabs,
        // that is, when no list is switched on.
        EXPECT_EQ(window->actDB->isVisible(), !c.tabs.count(cTabWellcome)) << c.situation;
        for (const auto &[tree, columns] : c.columns)
            EXPECT_EQ(VisibleColumns(*window, tree), columns) << c.situation << " tree " << int(tree);
    }
}

// Reading a catalog file switches MoviesCollections off and leaves the collections list empty. The
// tab itself only goes away at the next InitTrees, which reads the settings again.
TEST_F(WindowTest, ACatalogHidesTheCollectionsTabAtTheNextInitTrees)
{
    Movies = MoviesCollections = true;
    MoviesDB = Path(QStringLiteral("MyFilms.XML"));
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("schemas/myfilms-catalog-sample.xml")), MoviesDB));
    const auto window = Create();
    EXPECT_GT(window->List(ltMovies).Count(), 0); // the movies come from the catalog
    EXPECT_FALSE(MoviesCollections);
    EXPECT_EQ(window->List(ltCollections).Count(), 0);
    EXPECT_TRUE(window->Pages->isTabVisible(ltCollections)); // until the next InitTrees
    window->InitTrees();
    EXPECT_FALSE(window->Pages->isTabVisible(ltCollections));
    EXPECT_TRUE(window->Pages->isTabVisible(ltMovies));
}

// Column 10 does not exist in the series tree, so the setter refuses it. One alarm names
// Header[10], and the next row (column 2 hidden) is still applied.
TEST_F(WindowTest, AColumnTheTreeDoesNotHaveRaisesTheAlarmAndTheRestIsApplied)
{
    Series = true;
    SeriesFolder = QStringLiteral("/art");
    const auto window = Create();
    const TSettingColumn rows[] = {
        {10, ltSeries, [] { return true; }}, // the series tree has no column 10
        {2, ltSeries, [] { return false; }},
    };
    ApplySettingColumns(rows, [&window](TListTree tree, int column, bool visible) {
        return window->SetSettingColumnVisible(tree, column, visible);
    });
    EXPECT_TRUE(window->Tree(ltSeries)->isColumnHidden(2));
    EXPECT_EQ(FileLines().filter(QStringLiteral("### ALARM ### Exception in Header[10] visible Block!")).size(), 1);
}

// One command-bar check: the tab, the caption the DB command must show there, and the expected
// visibility of eleven widgets.
struct CommandCase {
    int tab;
    const char *db;
    // DB, Download, Update, Clear, Preview, Youtube, Stop, Bevel1..4
    std::vector<bool> visible;
};

// Youtube and Bevel4 appear only on the artists tab. The maintenance tabs lack Download, Update,
// Preview and Bevel1. The monitoring tab shows only the DB command, captioned Start.
TEST_F(WindowTest, CommandsAndSeparatorsPerTab)
{
    SwitchEverythingOn();
    Youtube = true;
    const auto window = Create();
    const std::vector<CommandCase> cases = {
        {ltSeries, "DB", {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0}},
        {ltMovies, "DB", {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0}},
        {ltCollections, "DB", {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0}},
        {ltArtists, "DB", {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}},
        {ltAlbums, "DB", {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0}},
        {ltClean, "DB", {1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0}},
        {ltDBs, "DB", {1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0}},
        {cTabMonitoring, "Start", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const CommandCase &c : cases) {
        window->SetActiveTab(c.tab);
        const std::vector<bool> visible = {
            window->actDB->isVisible(),      window->actDownload->isVisible(), window->actUpdate->isVisible(),
            window->actClear->isVisible(),   window->actPreview->isVisible(),  window->actYoutube->isVisible(),
            window->actStop->isVisible(),    window->Bevel1->isVisible(),      window->Bevel2->isVisible(),
            window->Bevel3->isVisible(),     window->Bevel4->isVisible(),
        };
        EXPECT_EQ(visible, c.visible) << "tab " << c.tab;
        EXPECT_EQ(window->actDB->text(), QString::fromLatin1(c.db)) << "tab " << c.tab;
    }
    // the long hint of the DB command follows the tab too
    EXPECT_EQ(window->actDB->statusTip(), QStringLiteral("Start monitoring database ..."));
    window->SetActiveTab(ltSeries);
    EXPECT_EQ(window->actDB->statusTip(), QStringLiteral("Get data from current database ..."));

    // Without the Youtube setting the artists tab has no Youtube command and no fourth separator.
    Youtube = false;
    // Youtube is read when the tab becomes active, not when the window is created. Clearing it and
    // switching again hides the command and the fourth separator.
    window->SetActiveTab(ltArtists);
    EXPECT_FALSE(window->actYoutube->isVisible());
    EXPECT_FALSE(window->Bevel4->isVisible());
}

// One popup check per tab: the expected visibility of nine menu entries and separators, in the
// order named above.
struct PopupCase {
    int tab;
    // Update Fanart.tv picture, Preview, Set MBID, Get MBID, Set TMDB ID, Youtube video, Edit Music, separators 1, 2
    std::vector<bool> visible;
};

// ListPopupMenuPopup sets the entries for the active tab without showing the menu. Get MBID stays
// disabled on every tab checked here.
TEST_F(WindowTest, PopupItemsPerTab)
{
    SwitchEverythingOn();
    Youtube = true;
    const auto window = Create();
    const std::vector<PopupCase> cases = {
        {ltSeries, {1, 1, 0, 0, 0, 0, 0, 0, 0}},     {ltMovies, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {ltCollections, {1, 1, 0, 0, 1, 0, 0, 1, 0}}, {ltArtists, {1, 1, 1, 1, 0, 1, 1, 1, 1}},
        {ltAlbums, {1, 1, 1, 1, 0, 0, 0, 1, 0}},
    };
    for (const PopupCase &c : cases) {
        window->SetActiveTab(c.tab);
        window->ListPopupMenuPopup();
        const std::vector<bool> visible = {
            window->actSUpdate->isVisible(),   window->actPreview->isVisible(),         window->actMID->isVisible(),
            window->actGMID->isVisible(),      window->actSetTMDBID->isVisible(),       window->actYouTubeDownload->isVisible(),
            window->actEditMusic->isVisible(), window->mnuPopupSeparator1->isVisible(), window->mnuPopupSeparator2->isVisible(),
        };
        EXPECT_EQ(visible, c.visible) << "tab " << c.tab;
        EXPECT_FALSE(window->actGMID->isEnabled());
    }

    // A right click on a row of a media list opens the menu, set for its tab.
    window->List(ltCollections).Append(record("-", "Alien Collection"));
    window->SetActiveTab(ltCollections);
    TListView *tree = window->Tree(ltCollections);
    const QPoint onRow = tree->visualRect(tree->model()->index(0, 1)).center();
    // A context-menu event on the viewport at a row's centre is how the view receives a right
    // click. It must open the popup with the entries of the collections tab.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onRow, tree->viewport()->mapToGlobal(onRow));
    QApplication::sendEvent(tree->viewport(), &rightClick);
    EXPECT_TRUE(window->ListPopupMenu->isVisible());
    EXPECT_TRUE(window->actSetTMDBID->isVisible());
    EXPECT_FALSE(window->actMID->isVisible());
    window->ListPopupMenu->hide();
}

// Panels 0 to 3 are the A, M, D and C counters, and panel 4 is the text. For 12345 items where
// every fifth has HCA "OK", 2469 are OK (rows 0, 5, ... 12340) and M is 12345 - 2469 = 9876.
// KeepDoneAndCleared keeps D and C from CountDownloaded and CountCleared, while All sets them to
// 0.
TEST_F(WindowTest, StatusBarCountsTheActiveList)
{
    Series = CleanSupport = true;
    const auto window = Create();
    TStatusPanels *panels = window->Panels();
    const auto shown = [panels] {
        QStringList texts;
        for (int panel = 0; panel < TStatusBar::PanelCount; ++panel)
            texts.append(panels->PanelText(panel));
        return texts;
    };
    window->SetActiveTab(ltSeries);
    // the text panel says why the series list is empty
    const char *noDatabase = "No database is set for this list in the settings.";
    EXPECT_EQ(shown(), texts({"A:0000", "M:0000", "D:0000", "C:0000", noDatabase}));

    TItemList &list = window->List(ltSeries);
    // Bracketing the appends in one update keeps the model to a single reset instead of one row
    // insert per item.
    list.BeginUpdate();
    for (int i = 0; i < 12345; ++i)
        list.Append(record("1", "", i % 5 == 0 ? "OK" : "-"));
    list.EndUpdate();
    CountDownloaded = 7;
    CountCleared = 3;
    window->InitSBPanels(TResetCounters::KeepDoneAndCleared);
    EXPECT_EQ(shown(), texts({"A:12345", "M:9876", "D:0007", "C:0003", noDatabase}));
    window->InitSBPanels(TResetCounters::All);
    EXPECT_EQ(shown(), texts({"A:12345", "M:9876", "D:0000", "C:0000", noDatabase}));

    window->List(ltClean).Append(record("1"));
    window->SetActiveTab(ltClean);
    // The clean list shows only its A counter, and the monitoring tab shows no counters and no
    // text.
    EXPECT_EQ(shown(), texts({"A:0001", "", "", "", ""}));
    window->SetActiveTab(cTabMonitoring);
    EXPECT_EQ(shown(), texts({"", "", "", "", ""}));
}

// While ProcessRun is set, a tab switch must leave the job's counter globals alone. The panels
// then mix the two: A and M describe the new tab (2 items, 1 missing), while D and C still show
// the job's 6 and 1.
TEST_F(WindowTest, SwitchingTabsDuringACommandsJobKeepsTheJobsCounters)
{
    Series = Movies = true;
    const auto window = Create();
    window->SetActiveTab(ltSeries);
    window->List(ltMovies).Append(record("1", "Alien", "OK"));
    window->List(ltMovies).Append(record("2", "Aliens", "-"));
    const auto counters = [] { return std::vector<int>{CountAll, CountMissing, CountDownloaded, CountCleared}; };
    std::vector<int> afterTheSwitch;
    QStringList shownAfterTheSwitch;
    window->CommandFrame({}, [&] {
        ProcessRun = true;
        CountAll = 10; // what the job has counted so far
        CountMissing = 4;
        CountDownloaded = 6;
        CountCleared = 1;
        window->SetActiveTab(ltMovies); // the user looks at another list meanwhile
        afterTheSwitch = counters();
        for (int panel = 0; panel < 4; ++panel)
            shownAfterTheSwitch.append(window->Panels()->PanelText(panel));
        ProcessRun = false;
        return TFrameEnd::Restore;
    });
    EXPECT_EQ(afterTheSwitch, (std::vector<int>{10, 4, 6, 1}));
    EXPECT_EQ(shownAfterTheSwitch, texts({"A:0002", "M:0001", "D:0006", "C:0001"}));

    // Without a job a switch starts the counters anew.
    window->SetActiveTab(ltSeries);
    // With no job running, a switch sets all four counters to 0.
    EXPECT_EQ(counters(), (std::vector<int>{0, 0, 0, 0}));
}

// The series list starts descending, which on its inverted numbers shows the smallest first. A
// left click flips the direction and keeps the focused item. tree->FocusedRow() is used as a list
// index: "812" sits at view row 2 but at list row 1, and the list reports the same row.
TEST_F(WindowTest, HeaderClicksFlipTheDirectionAndKeepTheFocusedItem)
{
    Series = true;
    const auto window = Create();
    TItemList &list = window->List(ltSeries);
    for (const char *id : {"97", "812", "5"})
        list.Append(record(id, id));
    window->SortTrees(); // the series list starts descending: smallest id first
    EXPECT_EQ(Shown(*window, ltSeries, 0), texts({"5", "97", "812"}));

    TListView *tree = window->Tree(ltSeries);
    tree->setCurrentIndex(tree->model()->index(2, 0)); // "812"
    ClickHeader(tree, 0);
    EXPECT_EQ(Shown(*window, ltSeries, 0), texts({"812", "97", "5"}));
    // ascending on numbers: the largest first, and the arrow says so
    EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    ClickHeader(tree, 0);
    EXPECT_EQ(Shown(*window, ltSeries, 0), texts({"5", "97", "812"}));
    ClickHeader(tree, 0, Qt::RightButton); // only the left button sorts
    EXPECT_EQ(Shown(*window, ltSeries, 0), texts({"5", "97", "812"}));
    EXPECT_EQ(list.Item(tree->FocusedRow()).ID, QStringLiteral("812"));
    EXPECT_EQ(list.FocusedRow(), 1);

    // Another column starts from A to Z, smallest number first, whatever
    // the direction before: the same on every tab.
    ClickHeader(tree, 1);
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(Shown(*window, ltSeries, 1), texts({"5", "812", "97"}));
    ClickHeader(tree, 1);
    EXPECT_EQ(Shown(*window, ltSeries, 1), texts({"97", "812", "5"}));
    ClickHeader(tree, 0);
    EXPECT_EQ(Shown(*window, ltSeries, 0), texts({"5", "97", "812"}));

    // A text column on another tab: A to Z first as well.
    Movies = true;
    // Switching Movies on takes effect only through InitTrees, which adds the movies tab to the
    // open window.
    window->InitTrees();
    for (const char *id : {"tt0133093", "tt0111161"})
        window->List(ltMovies).Append(record(id, id));
    ClickHeader(window->Tree(ltMovies), 1);
    EXPECT_EQ(Shown(*window, ltMovies, 1), texts({"tt0111161", "tt0133093"}));
}

// Each check reads the display or tooltip text of one model cell, so it tests what a view would
// show without painting.
TEST_F(WindowTest, MarksAreExplainedAndEmptyTabsSayWhatFillsThem)
{
    SwitchEverythingOn();
    Youtube = true;
    const auto window = Create();
    const auto cell = [&window](TListTree tree, int row, int column, int role = Qt::DisplayRole) {
        return window->Tree(tree)->model()->index(row, column).data(role).toString();
    };

    // A series' disc is always a made one: the Fake column follows it.
    TDBData made = record("71663", "The Simpsons");
    made.HCD = cStateOK;
    TDBData none = record("80001", "Bones");
    none.HCD = cStateMissing;
    window->List(ltSeries).Append(made);
    window->List(ltSeries).Append(none);
    EXPECT_EQ(cell(ltSeries, 0, 5), QStringLiteral("Yes"));
    EXPECT_EQ(cell(ltSeries, 1, 5), QStringLiteral("-"));

    TDBData album = record("", "Pink Floyd - The Wall");
    album.HFA = QStringLiteral("2");
    window->List(ltAlbums).Append(album);
    EXPECT_TRUE(cell(ltAlbums, 0, 1, Qt::ToolTipRole).contains(QStringLiteral("2 discs"))) << qPrintable(cell(ltAlbums, 0, 1, Qt::ToolTipRole));
    TDBData artist = record("", "Muse");
    artist.HYT = cVideoDownload;
    window->List(ltArtists).Append(artist);
    EXPECT_TRUE(cell(ltArtists, 0, 6, Qt::ToolTipRole).startsWith(QStringLiteral("D: music videos are downloaded")));

    // Empty maintenance lists tell the user to press DB, and the empty log tells them to press
    // Start.
    for (TListTree tree : {ltClean, ltDBs}) {
        window->List(tree).Clear();
        EXPECT_TRUE(window->Tree(tree)->EmptyHint().startsWith(QStringLiteral("Press DB"))) << tree;
    }
    EXPECT_TRUE(window->MainLog->EmptyHint().startsWith(QStringLiteral("Press Start")));

    // The picture pane leaves the tabs without pictures to their lists.
    window->SetActiveTab(ltSeries);
    window->PicturePane->show();
    window->SetActiveTab(ltClean);
    EXPECT_TRUE(window->PicturePane->isHidden());
    window->SetActiveTab(cTabMonitoring);
    EXPECT_TRUE(window->PicturePane->isHidden());
    window->SetActiveTab(ltMovies);
    EXPECT_FALSE(window->PicturePane->isHidden());
    // one the user closed stays closed
    window->PicturePane->hide();
    window->SetActiveTab(ltDBs);
    window->SetActiveTab(ltSeries);
    EXPECT_TRUE(window->PicturePane->isHidden());
}

// The banner file has a picture's name but is not an image, so the preview must list it and report
// it as unopenable rather than skip it. The clear art is 500 by 281 and must be shown at that
// size.
TEST_F(WindowTest, PreviewShowsTheItemsPicturesInOneWindowAndSaysWhatCannotBeOpened)
{
    Series = true;
    SeriesFolder = IncludeTrailingPathDelimiter(Path(QStringLiteral("clearart")));
    SeriesBFolder = IncludeTrailingPathDelimiter(Path(QStringLiteral("banner")));
    QDir().mkpath(SeriesFolder);
    QDir().mkpath(SeriesBFolder);
    QImage art(500, 281, QImage::Format_ARGB32);
    art.fill(Qt::darkGreen);
    ASSERT_TRUE(art.save(SeriesFolder + QStringLiteral("81189.png"), "PNG"));
    WriteFile(SeriesBFolder + QStringLiteral("81189.png"), "not a picture, though named as one");
    const auto window = Create();
    TDBData item = record("81189", "Breaking Bad", "OK");
    item.HBP = cStateOK;
    FocusOn(*window, ltSeries, item);

    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    window->actPreview->trigger();
    TPreviewWindow *preview = window->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    // Both pictures share one preview window; only one top-level window is added.
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore + 1); // one window for every picture
    ASSERT_EQ(preview->Count(), 2);
    EXPECT_EQ(preview->Problem(), QString());
    EXPECT_EQ(preview->lblPicture->pixmap().size(), QSize(500, 281)); // full size

    QTest::keyClick(preview, Qt::Key_Right);
    EXPECT_EQ(preview->Current(), 1);
    EXPECT_TRUE(preview->Problem().startsWith(QStringLiteral("This picture cannot be opened: "))) << qPrintable(preview->Problem());
    // The right arrow stops at the last picture instead of wrapping to the first.
    QTest::keyClick(preview, Qt::Key_Right); // the last stays
    EXPECT_EQ(preview->Current(), 1);
    QTest::keyClick(preview, Qt::Key_Left);
    EXPECT_EQ(preview->Current(), 0);

    // An item without pictures: the window says so instead of doing nothing.
    FocusOn(*window, ltSeries, record("80001", "Bones"));
    window->actPreview->trigger();
    EXPECT_EQ(window->PreviewWindow(), preview);
    EXPECT_EQ(preview->Count(), 0);
    EXPECT_TRUE(preview->Problem().startsWith(QStringLiteral("No picture of Bones"))) << qPrintable(preview->Problem());
}

// The artists sort by name, A to Z ignoring case: ABBA, Air, Alice in Chains, Blur. "al" skips
// Air, whose second letter is i, and finds Alice in Chains. After a pause longer than the keyboard
// input interval, the search starts over, so "b" finds Blur.
TEST_F(WindowTest, TypingSearchesNamesInTheMediaListsOnly)
{
    Music = CleanSupport = true;
    const auto window = Create();
    for (const char *name : {"Blur", "ABBA", "Alice in Chains", "Air"})
        window->List(ltArtists).Append(record("-", name));
    window->SortTrees();
    window->SetActiveTab(ltArtists);
    TListView *artists = window->Tree(ltArtists);
    artists->setFocus();
    QTest::keyClicks(artists, QStringLiteral("al"));
    ASSERT_GE(artists->FocusedRow(), 0);
    EXPECT_EQ(window->List(ltArtists).Item(artists->FocusedRow()).Name, QStringLiteral("Alice in Chains"));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(artists, QStringLiteral("b"));
    EXPECT_EQ(window->List(ltArtists).Item(artists->FocusedRow()).Name, QStringLiteral("Blur"));

    // On the clean list typing searches nothing. Row 0 (id 1, shown first because numbers start
    // smallest first) keeps the focus.
    window->List(ltClean).Append(record("1", "Blur"));
    window->List(ltClean).Append(record("2", "Alice"));
    window->SortTrees();
    window->SetActiveTab(ltClean);
    TListView *clean = window->Tree(ltClean);
    clean->setCurrentIndex(clean->model()->index(0, 0));
    clean->setFocus();
    QTest::keyClicks(clean, QStringLiteral("al"));
    EXPECT_EQ(window->List(ltClean).Item(clean->FocusedRow()).Name, QStringLiteral("Blur"));
}

// The sort column and odd rows are painted with DarkenColor(base, 3). Each pixel is sampled 2
// pixels inside its cell, away from grid lines. Column 0 is the movies sort column, so row 0 there
// is shaded while row 0 of column 2 is not.
TEST_F(WindowTest, SortColumnAndOddRowsAreShaded)
{
    Movies = true;
    MoviesFolder = QStringLiteral("/art");
    const auto window = Create();
    for (const char *id : {"tt1", "tt2", "tt3"})
        window->List(ltMovies).Append(record(id));
    window->SortTrees();
    window->SetActiveTab(ltMovies);
    TListView *tree = window->Tree(ltMovies);
    // Lets pending layout and paint events run, so the grab shows the sorted rows.
    QApplication::processEvents();
    const QImage image = tree->viewport()->grab().toImage();
    const auto colourAt = [&](int row, int column) {
        const QRect cell = tree->visualRect(tree->model()->index(row, column));
        return QColor(image.pixel(cell.left() + 2, cell.top() + 2));
    };
    const QColor base = tree->palette().color(QPalette::Base);
    const QColor shaded = DarkenColor(base, 3);
    ASSERT_NE(base, shaded);
    EXPECT_EQ(colourAt(0, 2), base);   // even row, not the sort column
    EXPECT_EQ(colourAt(1, 2), shaded); // odd row
    EXPECT_EQ(colourAt(0, 0), shaded); // sort column
    EXPECT_EQ(colourAt(2, 2), base);
}

// The job loop checks ProcessRun before each item. The Stop click is queued at row 2 and runs
// inside that row's ProcessMessages, so rows 0, 1 and 2 are walked and the loop ends before row 3.
TEST_F(WindowTest, StopEndsAJobAtItsNextItemAndTheCommandsComeBack)
{
    Series = true;
    const auto window = Create();
    TItemList &list = window->List(ltSeries);
    for (int i = 0; i < 10; ++i)
        list.Append(record("1"));
    auto *stopButton = window->Buttons->widgetForAction(window->actStop);
    ASSERT_NE(stopButton, nullptr);

    int walked = 0;
    bool commandsOffDuringJob = false;
    TTaskBarProgressState stateAfterStop = tbpsNone;
    window->CommandFrame({}, [&] {
        // a job as every job walks its list
        ProcessBusy = ProcessRun = true;
        // Read inside the frame: during a job the commands are disabled, Stop and its button are
        // visible, and the taskbar shows an indeterminate state.
        commandsOffDuringJob = !window->actDB->isEnabled() && !window->actPreview->isEnabled()
                               && !window->actMID->isEnabled() && !window->actSetTMDBID->isEnabled()
                               && !window->actSettings->isEnabled() && !window->actEditMusic->isEnabled()
                               && window->actStop->isVisible() && stopButton->isVisible()
                               && TaskbarProgress().state == tbpsIndeterminate;
        for (int row = 0; row < list.Count(); ++row) {
            if (!ProcessRun)
                break;
            ++walked;
            if (row == 2)
                QTimer::singleShot(0, stopButton, [stopButton] { QTest::mouseClick(stopButton, Qt::LeftButton); });
            ProcessMessages();
        }
        // Right after Stop the taskbar is in the error state. Once the frame returns Restore it is
        // back to none.
        stateAfterStop = TaskbarProgress().state;
        ProcessRun = ProcessBusy = false;
        return TFrameEnd::Restore;
    });
    EXPECT_TRUE(commandsOffDuringJob);
    EXPECT_EQ(walked, 3);
    EXPECT_EQ(stateAfterStop, tbpsError);
    EXPECT_EQ(TaskbarProgress().state, tbpsNone);
    EXPECT_FALSE(window->actStop->isVisible());
    for (QAction *action : {window->actDB, window->actClear, window->actPreview, window->actMID, window->actSetTMDBID,
                            window->actYouTubeDownload, window->actSettings, window->actEditMusic})
        EXPECT_TRUE(action->isEnabled()) << qPrintable(action->text());
    for (QAction *action : {window->actDownload, window->actUpdate, window->actSUpdate})
        EXPECT_TRUE(action->isEnabled()) << qPrintable(action->text());
}

// The end-of-job text goes to the tab that was active when the job ran. Another tab shows its own
// text, and the first tab shows the job's text again on return.
TEST_F(WindowTest, TheStatusBarSaysHowTheLastJobEndedOnItsTab)
{
    Series = Movies = true;
    const auto window = Create();
    const auto panel = [&window] { return window->Panels()->PanelText(TStatusBar::TextPanel); };
    window->SetActiveTab(ltSeries);

    // A service that could not be reached: the error line is on the
    // "Monitoring" tab; the tab the user works on says so.
    window->CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::KeepDoneAndCleared}, [&] {
        ProcessBusy = ProcessRun = true;
        CountDownloaded = 2;
        // A level-3 log line counts as an error. The ending text then points to the log on the
        // monitoring tab.
        WriteLog(3, QStringLiteral("- HTTP Exception for 1 Alien Collection [connection refused by 127.0.0.1:9]"));
        ProcessRun = ProcessBusy = false;
        return TFrameEnd::Restore;
    });
    EXPECT_TRUE(panel().startsWith(QStringLiteral("Done: downloaded 2, missing "))) << qPrintable(panel());
    EXPECT_TRUE(panel().endsWith(QStringLiteral(" - 1 error, listed in the log on the \"Monitoring\" tab.")))
        << qPrintable(panel());
    // it belongs to that tab only
    window->SetActiveTab(ltMovies);
    EXPECT_FALSE(panel().startsWith(QStringLiteral("Done"))) << qPrintable(panel());
    window->SetActiveTab(ltSeries);
    EXPECT_TRUE(panel().startsWith(QStringLiteral("Done: "))) << qPrintable(panel());

    // The second job logs nothing and is stopped, so its text starts with "Stopped" and does not
    // mention errors from the earlier job.
    window->CommandFrame({TFrameOptions::TPump::Pump, TFrameOptions::TRefresh::KeepDoneAndCleared}, [&] {
        ProcessBusy = ProcessRun = true;
        window->actStop->trigger();
        ProcessRun = ProcessBusy = false;
        return TFrameEnd::Restore;
    });
    EXPECT_TRUE(panel().startsWith(QStringLiteral("Stopped: downloaded "))) << qPrintable(panel());
    EXPECT_FALSE(panel().contains(QStringLiteral("error"))) << qPrintable(panel());
}

// The close is queued at item 4 and runs inside that item's ProcessMessages, which ends the job.
// Items 0 to 4 make five walked.
TEST_F(WindowTest, ClosingTheWindowEndsARunningJobAtItsNextItem)
{
    Series = true;
    const auto window = Create();
    int walked = 0;
    window->CommandFrame({}, [&] {
        ProcessBusy = ProcessRun = true;
        for (int item = 0; item < 100; ++item) {
            if (!ProcessRun)
                break;
            ++walked;
            if (item == 4)
                QTimer::singleShot(0, window.get(), [&window] { window->close(); });
            ProcessMessages();
        }
        ProcessRun = ProcessBusy = false;
        return TFrameEnd::Restore;
    });
    EXPECT_EQ(walked, 5);
    EXPECT_FALSE(window->isVisible());
}

// Every picture command is enabled on a new window. Its status tip is the long hint, while its
// text is the caption.
TEST_F(WindowTest, PictureCommandsShowTheirCaptionsAndHints)
{
    SwitchEverythingOn();
    const auto window = Create();
    const std::vector<std::tuple<QAction *, const char *, const char *>> cases = {
        {window->actDownload, "Download", "Download pictures from fanart.tv"},
        {window->actUpdate, "Update", "Download missing pictures from fanart.tv"},
        {window->actClear, "Clear", "Clear unused pictures"},
        {window->actSUpdate, "Update Fanart.tv picture", "Download Fanart.tv pictures..."},
    };
    for (const auto &[action, caption, hint] : cases) {
        EXPECT_TRUE(action->isEnabled()) << caption;
        EXPECT_EQ(action->text(), QString::fromLatin1(caption));
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(hint));
    }
    // the long hint goes to panel 4 when the pointer rests on a command
    window->actDownload->showStatusText(window.get());
    EXPECT_EQ(window->Panels()->PanelText(TStatusBar::TextPanel), QStringLiteral("Download pictures from fanart.tv"));
}

TEST_F(WindowTest, DBOnTheMaintenanceTabsFillsTheirListsAndRestores)
{
    CleanSupport = ExtraData = true;
    DBFolder = DBsFolder = Path(QStringLiteral("database")) + QLatin1Char('/');
    const auto window = Create();
    EXPECT_EQ(window->List(ltClean).Count(), 0);
    WriteFile(DBFolder + QStringLiteral("dvdart.db3"), QByteArray());
    WriteFile(DBFolder + QStringLiteral("dvdart.db3-journal"), QByteArray());
    window->SetActiveTab(ltClean);
    window->actDB->trigger();
    ASSERT_EQ(window->List(ltClean).Count(), 1);
    EXPECT_EQ(window->List(ltClean).Item(0).Name, QStringLiteral("dvdart.db3"));
    EXPECT_TRUE(window->actDB->isEnabled());
    EXPECT_TRUE(window->actClear->isEnabled());
    EXPECT_FALSE(window->actStop->isVisible());

    // Extra entries: a TVSeries database with fan art rows of unknown series.
    {
        QuorFixture::TTVSeriesDB tv(DBsFolder + QStringLiteral("TVSeriesDatabase4.db3"));
        tv.AddSeries(80348, QStringLiteral("Chuck"), QStringLiteral("2007-09-24"));
        // Fan art rows 2 and 3 point to a series that does not exist, so the extras list gets one
        // entry for the two unknown rows.
        tv.Exec(QStringLiteral("INSERT INTO Fanart (id, seriesID) VALUES (1, 80348), (2, 99999), (3, 99999)"));
    }
    window->SetActiveTab(ltDBs);
    window->actDB->trigger();
    ASSERT_EQ(window->List(ltDBs).Count(), 1);
    EXPECT_EQ(window->List(ltDBs).Item(0).Name, QStringLiteral("TVSeriess DB 2 extra fanarts"));
    EXPECT_FALSE(ProcessBusy);
}

// Only the picture of the series read from the database (80348) is kept. The question gives the
// count and says where the files go, and its detailed text lists the one file to delete. Cancel
// deletes nothing.
TEST_F(WindowTest, ClearShowsWhatGoesAndDeletesOnlyWhenTheUserSaysSo)
{
    Series = true;
    RecycleBin = true;
    SeriesFolder = Path(QStringLiteral("Thumbs/ClearArt/Series")) + QLatin1Char('/');
    SeriesDB = Path(QStringLiteral("TVSeriesDatabase4.db3"));
    {
        QuorFixture::TTVSeriesDB tv(SeriesDB);
        tv.AddSeries(80348, QStringLiteral("Chuck"), QStringLiteral("2007-09-24"));
        tv.Close();
    }
    WriteFile(SeriesFolder + QStringLiteral("80348.png"), "kept: Chuck's");
    WriteFile(SeriesFolder + QStringLiteral("12345.png"), "no item's");
    const auto window = Create();
    window->SetActiveTab(ltSeries);

    QString asked;
    QString listed;
    AnswerClear(QStringLiteral("Cancel"), &asked, &listed);
    window->actClear->trigger();
    EXPECT_EQ(asked, QStringLiteral("Clear will delete 1 picture that no item uses. It goes to the recycle bin."));
    EXPECT_TRUE(listed.endsWith(QStringLiteral("12345.png"))) << qPrintable(listed);
    EXPECT_FALSE(listed.contains(QStringLiteral("80348"))) << qPrintable(listed);
    EXPECT_TRUE(QFile::exists(SeriesFolder + QStringLiteral("12345.png"))) << "Cancel deletes nothing";

    // Delete removes only the unused picture, and the ending text reports it as moved to the
    // recycle bin.
    AnswerClear(QStringLiteral("Delete"), &asked);
    window->actClear->trigger();
    EXPECT_FALSE(QFile::exists(SeriesFolder + QStringLiteral("12345.png")));
    EXPECT_TRUE(QFile::exists(SeriesFolder + QStringLiteral("80348.png")));
    const QString ending = window->Panels()->PanelText(TStatusBar::TextPanel);
    EXPECT_TRUE(ending.contains(QStringLiteral("cleared 1 (moved to the recycle bin)"))) << qPrintable(ending);

    // Nothing unused: no question, the status bar says so.
    asked.clear();
    AnswerClear(QStringLiteral("Delete"), &asked);
    window->actClear->trigger();
    // With nothing unused no box opens. The queued answer finds no Clear box and leaves the string
    // empty, and the status text says there is nothing to delete.
    QTest::qWait(50);
    EXPECT_EQ(asked, QString());
    EXPECT_TRUE(window->Panels()->PanelText(TStatusBar::TextPanel).contains(QStringLiteral("nothing to delete")));
}

// Only with both FakeCD and FakeCDSeries on does Clear also look in the seasons folder. The one
// season of the series read (Add "1") does not cover the season picture of an unknown series. Both
// files are written again for each case, so every case starts with the same two files.
TEST_F(WindowTest, ClearOnTheSeriesTabAddsTheSeasonsOnlyWithFakeDiscsForSeries)
{
    Series = true;
    SeriesFolder = Path(QStringLiteral("Thumbs/ClearArt/Series")) + QLatin1Char('/');
    SeasonCFolder = Path(QStringLiteral("Thumbs/CDArt/Seasons")) + QLatin1Char('/');
    SeriesDB = Path(QStringLiteral("TVSeriesDatabase4.db3"));
    {
        QuorFixture::TTVSeriesDB tv(SeriesDB);
        tv.AddSeries(80348, QStringLiteral("Chuck"), QStringLiteral("2007-09-24"));
        tv.AddEpisode(80348, 1, 1);
        tv.Close();
    }
    const auto window = Create();
    ASSERT_EQ(window->List(ltSeries).Count(), 1);
    ASSERT_EQ(window->List(ltSeries).Item(0).Add, QStringLiteral("1"));
    window->SetActiveTab(ltSeries);
    const struct {
        bool fakeCD;
        bool fakeCDSeries;
        bool seasonsCleared;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << "FakeCD " << row.fakeCD << ", FakeCDSeries " << row.fakeCDSeries);
        WriteFile(SeriesFolder + QStringLiteral("12345.png"), "x");
        WriteFile(SeasonCFolder + QStringLiteral("12345_s1.png"), "x");
        FakeCD = row.fakeCD;
        FakeCDSeries = row.fakeCDSeries;
        QString asked;
        AnswerClear(QStringLiteral("Delete"), &asked);
        window->actClear->trigger();
        EXPECT_TRUE(asked.startsWith(row.seasonsCleared
                                         ? QStringLiteral("Clear will delete 2 pictures that no item uses. They go")
                                         : QStringLiteral("Clear will delete 1 picture that no item uses. It goes")))
            << qPrintable(asked);
        EXPECT_FALSE(QFile::exists(SeriesFolder + QStringLiteral("12345.png")));
        EXPECT_EQ(QFile::exists(SeasonCFolder + QStringLiteral("12345_s1.png")), !row.seasonsCleared);
        // The C panel reads C:0001 in all four cases, including the one where two pictures go.
        EXPECT_EQ(window->Panels()->PanelText(3), QStringLiteral("C:0001"));
        EXPECT_TRUE(window->actClear->isEnabled());
    }
}

// Creating the window leaves the taskbar and the status-bar progress idle. The text panel only
// explains the empty series list, and the title and About box show the same version text with the
// same suffix.
TEST_F(WindowTest, CreationLeavesNoProgressAndTheTrayHintPlain)
{
    Series = true;
    const auto window = Create();
    EXPECT_EQ(TaskbarProgress().state, tbpsNone);
    EXPECT_FALSE(window->Panels()->ProgressBar()->isVisible());
    EXPECT_EQ(window->TrayIcon()->toolTip(), QStringLiteral("Quor Tools"));
    // no reading text left, only why the series list is empty
    EXPECT_EQ(window->Panels()->PanelText(TStatusBar::TextPanel),
              QStringLiteral("No database is set for this list in the settings."));
    // the version in one form: the title, the About box
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quor Tools ") + VersionText() + QStringLiteral(" [M-O]"));
    const TfrmAbout about(window.get());
    EXPECT_TRUE(about.lblVersion->text().contains(VersionText() + QStringLiteral(" [M-O]"))) << qPrintable(about.lblVersion->text());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" [M-O]")));
}

// Three of four maps to 750, so the bar runs on a 0 to 1000 scale. The indeterminate state sets
// maximum to 0, which is Qt's busy animation. None hides the bar.
TEST_F(WindowTest, TheStatusBarMirrorsTheTaskbarProgress)
{
    Series = true;
    const auto window = Create();
    QProgressBar *bar = window->Panels()->ProgressBar();
    SetTaskbarState(tbpsNormal);
    SetTaskbarProgress(3, 4);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 750);
    SetTaskbarState(tbpsIndeterminate);
    EXPECT_EQ(bar->maximum(), 0); // the busy animation
    SetTaskbarState(tbpsNone);
    EXPECT_FALSE(bar->isVisible());
}

// With MoniMode set at creation, the window opens on the monitoring tab with monitoring running.
// Only that tab is visible, Stop is shown and DB is disabled.
TEST_F(WindowTest, RunModesAtCreation)
{
    Series = true;
    MoniMode = true;
    {
        const auto window = Create();
        EXPECT_EQ(window->ActiveTab(), cTabMonitoring);
        EXPECT_EQ(window->actDB->text(), QStringLiteral("Start"));
        EXPECT_EQ(FileLines().filter(QStringLiteral("Start monitoring, interval 5 min...")).size(), 1);
        EXPECT_TRUE(window->TimerMonitor->IsRunning());
        EXPECT_EQ(VisibleTabs(*window), (std::set<int>{cTabMonitoring}));
        EXPECT_TRUE(window->actStop->isVisible());
        EXPECT_FALSE(window->actDB->isEnabled());
    }
    MoniMode = false;
    AutoMode = true;
    // In AutoMode the four commands are still disabled and Stop visible when Create returns. The
    // series clear job refuses to clear because the list could not be read from the missing
    // database, and it logs that refusal.
    SAuto = SClear = true; // the series clear job runs, and refuses the unread list
    SeriesDB = Path(QStringLiteral("gone/TVSeriesDatabase4.db3"));
    const auto window = Create();
    for (QAction *action : {window->actDB, window->actUpdate, window->actDownload, window->actClear})
        EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(window->actStop->isVisible());
    EXPECT_EQ(FileLines().filter(QStringLiteral("so no picture is cleared.")).size(), 1);
    EXPECT_FALSE(window->TimerMonitor->IsRunning());
}

// MonitorInt 2 gives a timer interval of 2 * 60 * 1000 = 120000 ms. Stop brings back tabs 0 to 6
// and the monitoring tab, even though only Series is switched on.
TEST_F(WindowTest, StartAndStopOnTheMonitoringTab)
{
    Series = true; // one list tab: Stop brings back all seven
    MonitorInt = 2;
    const auto window = Create();
    window->SetActiveTab(cTabMonitoring);
    window->actDB->trigger();

    EXPECT_TRUE(MoniMode);
    EXPECT_TRUE(window->TimerMonitor->IsRunning());
    EXPECT_EQ(window->TimerMonitor->IntervalMs(), 120000);
    EXPECT_EQ(VisibleTabs(*window), (std::set<int>{cTabMonitoring}));
    EXPECT_TRUE(window->actStop->isVisible());
    for (QAction *action : {window->actDB, window->actDownload, window->actUpdate, window->actClear, window->actPreview})
        EXPECT_FALSE(action->isEnabled()) << qPrintable(action->objectName());
    ASSERT_GE(window->LogModel().Count(), 2);
    EXPECT_EQ(window->LogModel().Item(window->LogModel().Count() - 1).MsgText, QStringLiteral("Waiting for changes in DBs ..."));

    window->actStop->trigger();
    EXPECT_FALSE(MoniMode);
    EXPECT_FALSE(window->TimerMonitor->IsRunning());
    EXPECT_EQ(VisibleTabs(*window), (std::set<int>{0, 1, 2, 3, 4, 5, 6, cTabMonitoring}));
    EXPECT_FALSE(window->actStop->isVisible());
    EXPECT_TRUE(window->actDB->isEnabled());
    EXPECT_EQ(window->LogModel().Item(window->LogModel().Count() - 1).MsgText, QStringLiteral("Stop monitoring..."));
}

// The timer fires while the constructor pumps events. At that point frmMain is still null, and it
// is set once the constructor has returned.
TEST_F(WindowTest, TheWindowBecomesTheMainWindowOnlyOnceItIsBuilt)
{
    Series = true;
    std::optional<bool> setDuringCreation;
    QTimer::singleShot(0, [&setDuringCreation] { setDuringCreation = frmMain != nullptr; });
    const auto window = std::make_unique<TfrmMain>();
    ASSERT_TRUE(setDuringCreation.has_value()); // the creation let events run
    EXPECT_FALSE(*setDuringCreation);
    EXPECT_EQ(frmMain, window.get());
}

// An automation request in an idle window logs its receipt, reads the lists again and runs the
// jobs as a command. When it completes, the commands come back and Stop is hidden.
TEST_F(WindowTest, AnAutomationRequestRunsInTheOpenWindowAndWhileMonitoringAndWaitsForARunningJob)
{
    Series = true;
    const auto window = Create();
    const auto lines = [this](const char *text) { return FileLines().filter(QLatin1String(text)).size(); };

    // The open window runs the jobs as a command, on lists read afresh, and
    // gives the commands back afterwards.
    window->ReceiveMessage(QStringLiteral("RUN::AUTO"));
    ASSERT_EQ(window->LogModel().Count(), 1);
    EXPECT_EQ(window->LogModel().Item(0).MsgText, QStringLiteral("Automation flag recieved..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines("Automatic run complete.") == 1; }, 3000));
    EXPECT_EQ(lines("Get data from DBs for automation mode..."), 1);
    EXPECT_EQ(lines("Start automation..."), 1);
    EXPECT_FALSE(window->actStop->isVisible());
    EXPECT_TRUE(window->actDB->isEnabled());
    const int before = window->LogModel().Count();

    // The message is trimmed, since spaces around it still count as the request. While ProcessBusy
    // is set, the receipt is logged at once but the run waits. Monitoring resumes only after
    // ProcessBusy clears.
    MoniMode = true;
    ProcessBusy = true; // a job pumps events while the request comes in
    window->ReceiveMessage(QStringLiteral("  RUN::AUTO  "));
    ASSERT_EQ(window->LogModel().Count(), before + 1);
    EXPECT_EQ(window->LogModel().Item(before).MsgText, QStringLiteral("Automation flag recieved..."));
    EXPECT_EQ(window->LogModel().Item(before).iD, llInfo);
    QTest::qWait(100);
    EXPECT_EQ(lines("Resume monitoring..."), 0);
    ProcessBusy = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines("Resume monitoring...") == 1; }, 3000));
}

// With quitOnLastWindowClosed off, closing a parentless modal box must not end the event loop. The
// loop ends only at window.close(), and RunMainWindow returns 0. The guard timer quits after 10 s
// so a hang fails the test instead of blocking the suite, and the application setting is restored
// afterwards.
TEST_F(WindowTest, ClosingAParentlessBoxLeavesAProgramInTheTrayRunning)
{
    Series = true;
    MoniMode = true; // the window is never shown
    const bool quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false); // as the program runs
    TfrmMain window;
    bool runningAfterTheBox = false;
    QTimer::singleShot(0, &window, [&window, &runningAfterTheBox] {
        // The user closes the box (the count warning has no parent).
        QTimer::singleShot(100, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        QMessageBox::warning(nullptr, cAppTitle, QStringLiteral("Too many entries"));
        QTimer::singleShot(200, &window, [&window, &runningAfterTheBox] {
            runningAfterTheBox = true;
            window.close(); // the way the program ends
        });
    });
    QTimer guard; // never hang the suite
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::quit(); });
    guard.start(10000);
    EXPECT_EQ(RunMainWindow(window), 0);
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(runningAfterTheBox);
}

// The automation run must wait for a command's job (ProcessRun without ProcessBusy) and for an
// open modal dialog. Its "Resume monitoring..." line must therefore come after the line written
// when each of them ends.
TEST_F(WindowTest, AnAutomationRequestWaitsForACommandsJobAndAModalDialog)
{
    Series = true;
    const auto window = Create();
    MoniMode = true;
    // The last line ending with `text`, or -1.
    const auto lineOf = [this](const QString &text) {
        const QStringList lines = FileLines();
        for (int i = int(lines.size()) - 1; i >= 0; --i)
            if (lines[i].endsWith(text))
                return i;
        return -1;
    };
    const QString automation = QStringLiteral("Resume monitoring...");
    // Sends the request, lets events run for a while as a job or a dialog
    // does, then writes `closing`.
    const auto requestDuring = [&window](const QString &closing) {
        window->ReceiveMessage(QStringLiteral("RUN::AUTO"));
        QTest::qWait(300);
        WriteLog(1, closing);
    };

    const QString jobEnd = QStringLiteral("The command's job ends.");
    window->CommandFrame({}, [&] {
        ProcessRun = true; // a job of a command, not a reader: ProcessBusy stays clear
        requestDuring(jobEnd);
        ProcessRun = false;
        return TFrameEnd::Restore;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineOf(automation) >= 0; }, 3000));
    EXPECT_GT(lineOf(automation), lineOf(jobEnd));

    const int firstRun = lineOf(automation);
    const QString dialogEnd = QStringLiteral("The About box closes.");
    QTimer::singleShot(0, window.get(), [&] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        requestDuring(dialogEnd);
        QApplication::activeModalWidget()->close();
    });
    window->actAbout->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineOf(automation) > firstRun; }, 3000));
    EXPECT_GT(lineOf(automation), lineOf(dialogEnd));
}

// Answers the next input dialog: checks what it asks, then types `answer` and
// confirms, or cancels when `answer` is empty.
void answerInputDialog(const QString &expectedLabel, const QString &expectedText, const QString &answer)
{
    // Polls until an input dialog is the active modal widget, then checks its label and preset
    // text. An empty answer rejects the dialog, and any other answer is typed in and accepted.
    QTimer::singleShot(0, [=] {
        QInputDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ(dialog->labelText(), expectedLabel);
        EXPECT_EQ(dialog->textValue(), expectedText);
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setTextValue(answer);
            dialog->accept();
        }
    });
}

// Start on the monitoring tab reads the lists again before it takes its baseline. A series added
// to the database after the window was created is in the list afterwards (2 items).
TEST_F(WindowTest, StartOnTheMonitoringTabReadsTheListsBeforeTheBaseline)
{
    ASSERT_TRUE(StartQuorDB());
    Series = true;
    SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
    QuorFixture::TTVSeriesDB tv(SeriesDB);
    tv.AddSeries(97, QStringLiteral("The Simpsons"), QStringLiteral("1989-12-17"));
    const auto window = Create();
    ASSERT_EQ(window->List(ltSeries).Count(), 1);
    // added while the window was open, before monitoring starts
    tv.AddSeries(812, QStringLiteral("Twin Peaks"), QStringLiteral("1990-04-08"));
    window->SetActiveTab(cTabMonitoring);
    window->actDB->trigger();
    EXPECT_TRUE(MoniMode);
    EXPECT_EQ(window->List(ltSeries).Count(), 2);
    window->actStop->trigger();
    EXPECT_FALSE(MoniMode);
}

class StoreWindowTest : public WindowTest
{
protected:
    // Every picture command in these tests talks to the service double started here, never to a
    // real service. The recycle bin is off, so deletions remove files directly.
    void SetUp() override
    {
        WindowTest::SetUp();
        RecycleBin = false;
        ASSERT_TRUE(StartQuorDB());
        // The picture commands talk to the double, never to the real services.
        ASSERT_TRUE(server.IsRunning());
        server.UseInSettings();
    }
    // The paths of the recorded requests starting with `prefix`, without queries, in recorded
    // order.
    QStringList Requested(const QString &prefix) const
    {
        QStringList paths;
        for (const TRecordedRequest &request : server.RequestsTo(prefix))
            paths.append(request.path);
        return paths;
    }

    TServiceDouble server;
    // Writes a placeholder file at folder/name and returns its path, so a test can later check
    // whether a command deleted or replaced it.
    QString Picture(const QString &folder, const QString &name)
    {
        const QString path = Path(folder) + QLatin1Char('/') + name;
        WriteFile(path, "picture");
        return path;
    }
};

// The Youtube flag is stored in the artist's id row. SetMID creates that row first; without it,
// nothing could be stored. Each click on column 6 switches the list item, the cell text and the
// stored flag between skip and download. A click on column 1 does nothing.
TEST_F(StoreWindowTest, ClickingTheYoutubeCellTogglesAndStoresTheArtistsFlag)
{
    Music = Youtube = true;
    // the flag lives in the artist's id row
    SetMID(QStringLiteral("Kasabian"), QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9"), gdbMusic);
    const auto window = Create();
    TDBData artist = record("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9", "Kasabian");
    artist.HYT = cVideoSkip;
    window->List(ltArtists).Append(artist);
    window->SetActiveTab(ltArtists);
    TListView *tree = window->Tree(ltArtists);
    ASSERT_FALSE(tree->isColumnHidden(6));
    const auto clickFlag = [tree] {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualRect(tree->model()->index(0, 6)).center());
    };
    clickFlag();
    EXPECT_EQ(window->List(ltArtists).Item(0).HYT, cVideoDownload);
    EXPECT_EQ(tree->model()->index(0, 6).data().toString(), cVideoDownload);
    EXPECT_TRUE(GetDownload(QStringLiteral("Kasabian"), false, gdbMusic));
    clickFlag();
    EXPECT_EQ(window->List(ltArtists).Item(0).HYT, cVideoSkip);
    EXPECT_FALSE(GetDownload(QStringLiteral("Kasabian"), true, gdbMusic));
    // another column does nothing
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(tree->model()->index(0, 1)).center());
    EXPECT_EQ(window->List(ltArtists).Item(0).HYT, cVideoSkip);
}

// An artist without an id row keeps its flag on click, nothing is stored, and the log names the
// artist as having no id row.
TEST_F(StoreWindowTest, TheYoutubeCellOfAnArtistWithoutAnIdRowKeepsItsFlag)
{
    Music = Youtube = true;
    const auto window = Create();
    TDBData artist = record("", "Nobody Knows");
    artist.HYT = cVideoSkip;
    window->List(ltArtists).Append(artist);
    window->SetActiveTab(ltArtists);
    TListView *tree = window->Tree(ltArtists);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(tree->model()->index(0, 6)).center());
    EXPECT_EQ(window->List(ltArtists).Item(0).HYT, cVideoSkip);
    EXPECT_FALSE(GetDownload(QStringLiteral("Nobody Knows"), false, gdbMusic));
    EXPECT_FALSE(FileLines().filter(NoIDRowText(QStringLiteral("Nobody Knows"))).isEmpty());
}

// Cancel changes nothing. An accepted id goes into the list, the cell and the store. The artist's
// old clear art is deleted and a single download for the new id fetches a replacement, so the file
// exists again with different content.
TEST_F(StoreWindowTest, SetMusicbrainzIDStoresTheAnswerAndDeletesTheArtistsPictures)
{
    Music = true;
    MusicFolder = Path(QStringLiteral("clearart"));
    const QString clearArt = Picture(QStringLiteral("clearart"), QStringLiteral("Kasabian.png"));
    const auto window = Create();
    TListView *tree = FocusOn(*window, ltArtists, record("42", "Kasabian"));
    const QString mbid = QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9");

    // Cancelled: nothing stored, nothing deleted.
    answerInputDialog(QStringLiteral("ID for Kasabian"), QStringLiteral("42"), QString());
    window->actMID->trigger();
    EXPECT_EQ(window->List(ltArtists).Item(0).ID, QStringLiteral("42"));
    EXPECT_EQ(GetMID(QStringLiteral("Kasabian"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    EXPECT_TRUE(QFile::exists(clearArt));

    answerInputDialog(QStringLiteral("ID for Kasabian"), QStringLiteral("42"), mbid);
    window->actMID->trigger();
    EXPECT_EQ(window->List(ltArtists).Item(0).ID, mbid);
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), mbid);
    EXPECT_EQ(GetMID(QStringLiteral("Kasabian"), QStringLiteral("-"), gdbMusic), mbid);
    // The old picture went, and the single download brought the new id's one.
    EXPECT_EQ(Requested(QStringLiteral("/fanart")), QStringList{QStringLiteral("/fanart/v3/music/") + mbid});
    EXPECT_TRUE(QFile::exists(clearArt));
    EXPECT_NE(ReadFile(clearArt), QByteArray("picture"));
    EXPECT_EQ(FileLines().filter(QStringLiteral("- Metod: Single")).size(), 1);

    // The next time the dialog offers the stored id; a short answer is shown
    // but not stored.  The single download then searches an id for the
    // short one (the services here know none) and ends without a picture.
    server.Serve(QStringLiteral("/audiodb/api/v1/json/") + AudioDBAPIKey + QStringLiteral("/search.php"), {},
                 TCannedReply{200, R"({"artists":null})", "application/json", {}});
    server.Serve(QStringLiteral("/musicbrainz/ws/2/artist/"), {},
                 TCannedReply{200, R"(<metadata><artist-list count="0" offset="0"/></metadata>)", "application/xml", {}});
    answerInputDialog(QStringLiteral("ID for Kasabian"), mbid, QStringLiteral("12345678"));
    window->actMID->trigger();
    EXPECT_EQ(window->List(ltArtists).Item(0).ID, QStringLiteral("12345678"));
    EXPECT_EQ(FileLines().filter(QStringLiteral("- Musicbrainz ID for Kasabian not found...")).size(), 1);
    EXPECT_EQ(GetMID(QStringLiteral("Kasabian"), QStringLiteral("-"), gdbMusic), mbid);
    EXPECT_TRUE(window->actMID->isEnabled());
}

// The id goes into Add, not ID. Column 0 shows Add because ID is "-", following the TreeGetText
// rule. The poster is deleted, and the single download asks for the new id.
TEST_F(StoreWindowTest, SetTMDBIDStoresTheCollectionsIdAndDeletesItsPictures)
{
    MoviesCollections = true;
    MoviesCollectionsPFolder = Path(QStringLiteral("poster"));
    const QString poster = Picture(QStringLiteral("poster"), QStringLiteral("Alien CollectionL.jpg"));
    const auto window = Create();
    TListView *tree = FocusOn(*window, ltCollections, record("-", "Alien Collection"));
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("-"));

    answerInputDialog(QStringLiteral("ID for Alien Collection"), QString(), QStringLiteral("8091"));
    window->actSetTMDBID->trigger();
    EXPECT_EQ(window->List(ltCollections).Item(0).Add, QStringLiteral("8091"));
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("8091")); // shown as the id
    EXPECT_EQ(GetTMDBID(QStringLiteral("Alien Collection"), QString()), QStringLiteral("8091"));
    EXPECT_FALSE(QFile::exists(poster));
    // The single download asked for the new id (the double knows no such collection).
    EXPECT_EQ(Requested(QStringLiteral("/fanart")), QStringList{QStringLiteral("/fanart/v3/movies/8091")});
}

// Download on each list tab fetches the pictures of the recorded replies into
// the configured folder; Update right after has nothing to fetch.
TEST_F(StoreWindowTest, DownloadOnEachListTabSavesThePicturesAndUpdateAfterItAsksNothing)
{
    // Each case points at its own switch and folder globals, so one loop can configure all five
    // tabs before the window exists. Albums report success in HCD and the others in HCA.
    struct TCase {
        TListTree tab;
        bool *onOff;
        QString *folder;
        TDBData item;
        const char *file;
    };
    TDBData album = record("2187d248-1a3b-35d0-a4ec-bead586ff547", "Fallen", "-");
    album.Add = QStringLiteral("Evanescence|Fallen");
    album.HCD = cStateMissing;
    TDBData collection = record("-", "The Lord of the Rings Collection", "-");
    collection.Add = QStringLiteral("86311");
    const TCase cases[] = {
        {ltSeries, &Series, &SeriesFolder, record("75682", "Bones", "-"), "75682.png"},
        {ltMovies, &Movies, &MoviesFolder, record("120", "The Fellowship of the Ring", "-"), "120.png"},
        {ltCollections, &MoviesCollections, &MoviesCollectionsFolder, collection, "The Lord of the Rings Collection.png"},
        {ltArtists, &Music, &MusicFolder, record("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9", "Kasabian", "-"), "Kasabian.png"},
        {ltAlbums, &Music, &MusicFolderAlbums, album, "Fallen.png"},
    };
    // All switches are set before Create, so every list tab is built with its folder.
    for (const TCase &c : cases) {
        *c.onOff = true;
        *c.folder = IncludeTrailingPathDelimiter(Path(QStringLiteral("pictures/%1").arg(c.tab)));
    }
    const auto window = Create();
    for (const TCase &c : cases) {
        FocusOn(*window, c.tab, c.item);
        // Requests are cleared for each tab, so every count covers only that tab's Download.
        // Exactly one service request per item is expected.
        server.ClearRequests();
        window->actDownload->trigger();
        const QString file = *c.folder + QLatin1String(c.file);
        EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);
        const TDBData &item = window->List(c.tab).Item(0);
        EXPECT_EQ(c.tab == ltAlbums ? item.HCD : item.HCA, cStateOK) << c.tab;
        EXPECT_EQ(Requested(QStringLiteral("/fanart")).size(), 1) << c.tab;
        EXPECT_EQ(window->Panels()->PanelText(2), QStringLiteral("D:0001")) << c.tab;
        EXPECT_TRUE(window->actDownload->isEnabled());
        EXPECT_FALSE(window->actStop->isVisible());

        server.ClearRequests();
        // Update right after Download finds nothing missing and sends no request. The five "Skip:
        // True" log lines match the five cases.
        window->actUpdate->trigger();
        EXPECT_TRUE(server.Requests().isEmpty()) << c.tab;
    }
    EXPECT_EQ(FileLines().filter(QStringLiteral("- Skip: True")).size(), 5);
}

TEST_F(StoreWindowTest, AfterStopTheFocusStaysOnTheLastItemTheJobWorkedOn)
{
    // Each job on its tab with three items; Stop is pressed while the job
    // works on the second: for a web job while the request about it is under
    // way, for a local one as it takes the item up.
    const QString artists[] = {QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9"),
                               QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234"),
                               QStringLiteral("a74b1b7f-71a5-4011-9441-d0b5e4122711")};
    // `command` is a pointer to the action member of the window, so one loop can trigger each job.
    // Empty `items` keeps the list the window read (three database files on the clean tab).
    struct TCase {
        const char *job;
        TListTree tab;
        QAction *TfrmMain::*command;
        std::function<void()> setUp;
        QList<TDBData> items;  // empty: the tab's list as the window reads it
        QString stopOnRequest; // the request about the second item; empty: stop as it is taken up
    };
    const QString folder = Path(QStringLiteral("clean")) + QLatin1Char('/');
    const TCase cases[] = {
        {"Download", ltSeries, &TfrmMain::actDownload,
         [this] {
             Series = true;
             SeriesFolder = IncludeTrailingPathDelimiter(Path(QStringLiteral("series")));
         },
         {record("75682", "Bones", "-"), record("73739", "Lost", "-"), record("81189", "Breaking Bad", "-")},
         QStringLiteral("/fanart/v3/tv/73739")},
        {"Update", ltSeries, &TfrmMain::actUpdate, [] {},
         {record("75682", "Bones", "-"), record("73739", "Lost", "-"), record("81189", "Breaking Bad", "-")},
         QStringLiteral("/fanart/v3/tv/73739")},
        {"Youtube", ltArtists, &TfrmMain::actYoutube,
         [this] {
             Music = Youtube = YoutubeADB = true;
             YoutubeTopTracks = YoutubeSimilar = YoutubeUpdate = false;
             YoutubeFolder = Path(QStringLiteral("videos"));
         },
         {record(artists[0].toLatin1(), "Evanescence", "-"), record(artists[1].toLatin1(), "Coldplay", "-"),
          record(artists[2].toLatin1(), "Muse", "-")},
         QStringLiteral("mvid-mb.php?i=") + artists[1]},
        {"Clean thumbs", ltClean, &TfrmMain::actClear,
         [this, folder] {
             CleanSupport = true;
             DBFolder = folder;
             ThFolder = Path(QStringLiteral("thumbs"));
             for (const char *name : {"DVDArt.db3", "FanartHandler.db3", "MovingPictures.db3"})
                 WriteFile(folder + QLatin1String(name), QByteArray());
         },
         {}, QString()},
    };
    for (const TCase &c : cases)
        c.setUp();
    const auto window = Create();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.job);
        TItemList &list = window->List(c.tab);
        if (!c.items.isEmpty()) {
            list.Clear();
            for (const TDBData &item : c.items)
                list.Append(item);
        }
        window->SetActiveTab(c.tab);
        ASSERT_EQ(list.Count(), 3);

        QAction *stop = window->actStop;
        QMetaObject::Connection taken;
        if (c.stopOnRequest.isEmpty()) {
            // For the local job, Stop fires the moment the list moves its focus to row 1 while a
            // job runs, so the job has just taken up the second item.
            taken = QObject::connect(&list, &TItemList::FocusedRowChanged, stop, [stop](int row) {
                if (row == 1 && ProcessRun)
                    stop->trigger();
            });
        } else {
            const QString wanted = c.stopOnRequest;
            // For a web job, the responder queues Stop when the request for the second item
            // arrives. Returning false lets the double send its usual reply, and the queued Stop
            // runs on the next pass of the event loop.
            server.SetResponder([stop, wanted](const TRecordedRequest &request, TCannedReply &) {
                if ((request.path + QLatin1Char('?') + request.query).contains(wanted))
                    QMetaObject::invokeMethod(stop, &QAction::trigger, Qt::QueuedConnection);
                return false; // the usual reply
            });
        }
        (window.get()->*c.command)->trigger();
        // When the web path was used, `taken` was never connected and the disconnect simply
        // returns false. The responder is cleared so the next case starts without it.
        QObject::disconnect(taken);
        server.SetResponder({});

        // Whatever kind of job it was, the list and the view both keep the focus on row 1, the
        // last item the job worked on.
        EXPECT_EQ(list.FocusedRow(), 1) << "focused: " << qPrintable(list.FocusedRow() >= 0 ? list.Item(list.FocusedRow()).Name : QString());
        // the list view shows it as its current row
        EXPECT_EQ(window->Tree(c.tab)->FocusedRow(), 1);
        EXPECT_TRUE(window->Panels()->PanelText(TStatusBar::TextPanel).startsWith(QStringLiteral("Stopped")))
            << qPrintable(window->Panels()->PanelText(TStatusBar::TextPanel));
        EXPECT_FALSE(window->actStop->isVisible());
    }
}

// Without a current index, Set MBID must return before opening its dialog. Nothing is answering a
// dialog here, so the test would otherwise wait on it.
TEST_F(StoreWindowTest, PopupCommandsWithoutAFocusedItemDoNothing)
{
    Music = true;
    const auto window = Create();
    FocusOn(*window, ltArtists, record("42", "Kasabian"))->setCurrentIndex(QModelIndex());
    window->actMID->trigger(); // no dialog comes up: the test would hang on it otherwise
    EXPECT_EQ(window->List(ltArtists).Item(0).ID, QStringLiteral("42"));
    EXPECT_EQ(GetMID(QStringLiteral("Kasabian"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
}

// The database is created only after the window, so the list starts empty. DB reads it again and
// sorts: ids show smallest first (5, 97, 812), names carry the year, and A shows 3. The override
// cursor is removed afterwards.
TEST_F(StoreWindowTest, DBReadsTheListOfTheActiveTabAnewAndSortsIt)
{
    Series = true;
    SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
    const auto window = Create(); // no database yet: an empty list
    EXPECT_EQ(window->List(ltSeries).Count(), 0);
    {
        QuorFixture::TTVSeriesDB tv(SeriesDB);
        tv.AddSeries(97, QStringLiteral("The Simpsons"), QStringLiteral("1989-12-17"));
        tv.AddSeries(812, QStringLiteral("Twin Peaks"), QStringLiteral("1990-04-08"));
        tv.AddSeries(5, QStringLiteral("Babylon 5"), QStringLiteral("1993-02-22"));
        tv.Close();
    }
    window->SetActiveTab(ltSeries);
    window->actDB->trigger();
    EXPECT_EQ(Shown(*window, ltSeries, 0), texts({"5", "97", "812"}));
    EXPECT_EQ(Shown(*window, ltSeries, 1), texts({"Babylon 5 (1993)", "The Simpsons (1989)", "Twin Peaks (1990)"}));
    EXPECT_EQ(window->Panels()->PanelText(0), QStringLiteral("A:0003"));
    EXPECT_TRUE(window->actDB->isEnabled());
    EXPECT_FALSE(window->actStop->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Reading the catalog switched collections off. DB on the collections tab then keeps the item
// already in the list instead of emptying it.
TEST_F(StoreWindowTest, DBOnTheCollectionsTabOfACatalogKeepsTheList)
{
    Movies = MoviesCollections = true;
    MoviesDB = Path(QStringLiteral("films.xml"));
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("schemas/myfilms-catalog-sample.xml")), MoviesDB));
    const auto window = Create();
    window->List(ltCollections).Append(record("-", "Alien Collection"));
    window->SetActiveTab(ltCollections);
    window->actDB->trigger();
    EXPECT_EQ(Shown(*window, ltCollections, 1), texts({"Alien Collection"}));
}

} // namespace
