// The picture pane in the main window on real widgets (offscreen), over a
// generated demo library and real picture files.
#include "app/uMain.h"
#include "common/uConst.h"
#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "pane/uPicturePane.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"
#include "uPaneTest.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace QuorTest;

// Receives what the program hands to the desktop to open.
class TOpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Registering as the "file" handler sends QDesktopServices::openUrl calls for local files to
    // Open, so the test records them instead of launching anything.
    TOpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // The handler is removed on destruction, so later openUrl calls do not reach a destroyed
    // object.
    ~TOpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // The local paths received, in the order they were opened.
    QStringList files;

public Q_SLOTS:
    // The name must match the "Open" slot string given to setUrlHandler.
    void Open(const QUrl &url) { files.append(url.toLocalFile()); }
};

namespace {

// Fixture that builds a sample library and points the library, section and art folder settings at
// it before any window is made.
class PicturePaneTest : public TIsolatedTest
{
protected:
    void SetUp() override
    {
        TIsolatedTest::SetUp();
        const QuorFixture::TSampleLibrary library = QuorFixture::BuildSampleLibrary(Path(QStringLiteral("sample")), 2);
        PathMap = library.pathMap;
        // Turns all four sections on, so every list tab the tests use exists.
        Series = Movies = MoviesCollections = Music = true;
        SeriesDB = library.seriesDB;
        MoviesDB = library.movingPicturesDB;
        MusicDB = library.musicDB;
        int next = 0;
        for (QString *folder : {&SeriesFolder, &SeriesLFolder, &SeriesCFolder, &SeriesBFolder, &SeriesCharFolder,
                                &SeasonCFolder, &SeasonBFolder, &MoviesFolder, &MoviesLFolder, &MoviesCFolder,
                                &MoviesBFolder, &MoviesCollectionsFolder, &MoviesCollectionsLFolder,
                                &MoviesCollectionsCFolder, &MoviesCollectionsBFolder, &MoviesCollectionsPFolder,
                                &MusicFolder, &MusicFolderBanner, &MusicFolderAlbums}) {
            *folder = IncludeTrailingPathDelimiter(Path(QStringLiteral("art/%1").arg(next++)));
            // Unlike the path-only tests, these folders must exist: pictures are written into them
            // and the folder menu opens one.
            QDir().mkpath(*folder);
        }
        QDir().mkpath(Path(QStringLiteral("art/fanart")));
        MusicFolderBackground = Path(QStringLiteral("art/fanart/bg_"));
        ThumbsFolder = Path(QStringLiteral("thumbs"));
        // Album covers are switched on for these tests.
        MusicAlbumCover = true;
    }

    // A 1400-pixel width is wide enough for the pane to show by default. Waiting for exposure lets
    // painting and grab() see real content.
    static std::unique_ptr<TfrmMain> OpenWindow(int width = 1400)
    {
        auto window = std::make_unique<TfrmMain>();
        window->resize(width, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Focuses the item at list row `row` of a tab, as a click does.
    static void Focus(TfrmMain &window, TListTree tree, int row)
    {
        // The tab is made active first. The row is a list row, and RowOf gives the view row that
        // displays it.
        window.SetActiveTab(tree);
        TListView *view = window.Tree(tree);
        view->setCurrentIndex(view->model()->index(view->Model()->RowOf(row), 0));
    }

    static bool WaitShown(TfrmMain &window)
    {
        // Waits up to ten seconds and returns false on timeout, so callers can assert on it.
        return QTest::qWaitFor([&] { return window.PicturePane->AllShown(); }, 10000);
    }

    static QStringList Captions(const TfrmMain &window)
    {
        QStringList captions;
        for (const TPictureStrip::TTile &tile : window.PicturePane->Strip()->Tiles())
            captions.append(tile.picture.caption);
        return captions;
    }

    static QStringList Texts(const TfrmMain &window)
    {
        QStringList texts;
        const TPictureStrip *strip = window.PicturePane->Strip();
        // TileText gives "missing", "unreadable" or an empty string for a shown picture, as the
        // tests below expect.
        for (int tile = 0; tile < int(strip->Tiles().size()); ++tile)
            texts.append(strip->TileText(tile));
        return texts;
    }

    static const TPictureStrip::TTile &Tile(const TfrmMain &window, int tile)
    {
        // at() throws on a bad index, so a wrong tile number fails the test instead of reading
        // past the end.
        return window.PicturePane->Strip()->Tiles().at(size_t(tile));
    }

    // The colour the pane shows at a point of a tile's picture, relative to
    // its top left corner.
    static QColor ShownColour(const TfrmMain &window, int tile, const QPoint &offset)
    {
        TPictureStrip *strip = window.PicturePane->Strip();
        // grab() renders the strip as painted, checkerboard included. The offset is measured from
        // the tile's top left corner.
        return strip->grab().toImage().pixelColor(strip->TileRect(tile).topLeft() + offset);
    }
};

TEST_F(PicturePaneTest, TheDemoLibraryShowsTheArtNamesOfTheFocusedItemOnEveryListTab)
{
    const auto window = OpenWindow();
    ASSERT_TRUE(window->PicturePane->isVisible()); // a wide window shows it
    struct TCase {
        TListTree tree;
        QStringList captions; // before the seasons or further discs
        QStringList after;
    };
    // Albums list "Disc" first and "Cover" last. Any numbered discs go between them, added through
    // the after list.
    const TCase cases[] = {
        {ltSeries, {"ClearArt", "ClearLogo", "Disc", "Banner", "Character"}, {}},
        {ltMovies, {"ClearArt", "ClearLogo", "Disc", "Banner"}, {}},
        {ltCollections, {"ClearArt", "ClearLogo", "Disc", "Banner", "Poster"}, {}},
        {ltArtists, {"ClearArt", "Banner", "Background"}, {}},
        {ltAlbums, {"Disc"}, {"Cover"}},
    };
    for (const TCase &c : cases) {
        ASSERT_GT(window->List(c.tree).Count(), 0) << c.tree;
        Focus(*window, c.tree, 0);
        ASSERT_TRUE(WaitShown(*window)) << c.tree;
        const TDBData &item = window->List(c.tree).Item(0);
        QStringList expected = c.captions;
        if (c.tree == ltSeries) {
            const QStringList seasons = SeasonsOf(item);
            ASSERT_FALSE(seasons.isEmpty());
            // All season discs come before all season banners, because the kind is the outer loop.
            for (const char *kind : {"disc", "banner"})
                for (const QString &season : seasons)
                    expected.append(QStringLiteral("Season %1 %2").arg(season, QLatin1String(kind)));
        }
        // The condition adds numbered discs only for albums with more than one disc: a two-disc
        // album gets "Disc 1" and "Disc 2", while a one-disc album gets none.
        for (int disc = 1; c.tree == ltAlbums && DiscCountOf(item) > 1 && disc <= DiscCountOf(item); ++disc)
            expected.append(QStringLiteral("Disc %1").arg(disc));
        expected += c.after;
        EXPECT_EQ(Captions(*window), expected) << c.tree;
        // Nothing downloaded yet: every picture says so.
        EXPECT_EQ(Texts(*window), QStringList(expected.size(), QStringLiteral("missing"))) << c.tree;
    }
    // A tab without pictures gives the pane's room to its list.
    window->SetActiveTab(cTabMonitoring);
    EXPECT_TRUE(window->PicturePane->isHidden());
    window->SetActiveTab(ltMovies);
    EXPECT_FALSE(window->PicturePane->isHidden());
}

TEST_F(PicturePaneTest, PicturesShowTransparentOnACheckerboardAndMissingAndCorruptOnesSayWhy)
{
    const auto window = OpenWindow();
    window->SetActiveTab(ltMovies);
    const TDBData movie = window->List(ltMovies).Item(0);
    const QColor blue(0x20, 0x60, 0xC0);
    const QColor green(0x20, 0xA0, 0x40);
    // The clear art has transparency and is blue. The logo is text, so it should read as
    // unreadable. The disc is never written, so it stays missing. The banner is opaque and green.
    WritePicture(PicturePath(gdbMovies, QLatin1String("ClearArt"), movie), QSize(1000, 562), "PNG", true, blue);
    WriteFile(PicturePath(gdbMovies, QLatin1String("ClearLogo"), movie), "<html>not found</html>");
    WritePicture(PicturePath(gdbMovies, QLatin1String("Banner"), movie), QSize(1000, 185), "PNG", false, green);
    window->actDB->trigger(); // the list read anew: the states as the files are now
    const int row = [&] {
        // The reread may place the movie elsewhere, so its row is found again by ID. -1 means not
        // found and stops the test below.
        for (int row = 0; row < window->List(ltMovies).Count(); ++row)
            if (window->List(ltMovies).Item(row).ID == movie.ID)
                return row;
        return -1;
    }();
    ASSERT_GE(row, 0);
    Focus(*window, ltMovies, row);
    ASSERT_TRUE(WaitShown(*window));

    EXPECT_EQ(Captions(*window), (QStringList{"ClearArt", "ClearLogo", "Disc", "Banner"}));
    EXPECT_EQ(Texts(*window), (QStringList{"", "unreadable", "missing", ""}));
    EXPECT_EQ(int(Tile(*window, 0).state), int(TPictureState::Shown));
    EXPECT_EQ(int(Tile(*window, 3).state), int(TPictureState::Shown));
    const int width = window->PicturePane->Strip()->PictureWidth();
    // Read to the pane's width (in steps of 16 pixels, so that it is drawn as read), not the picture's.
    EXPECT_LE(Tile(*window, 0).image.width(), width);
    // For example, a pane 300 pixels wide gives a decoded width from 285 to 300.
    EXPECT_GT(Tile(*window, 0).image.width(), width - 16);

    // The transparent corner of the clear art shows the checkerboard, its
    // middle the picture; the opaque banner shows its own colour everywhere.
    const QColor corner = ShownColour(*window, 0, QPoint(2, 2));
    // The two checkerboard greys.
    EXPECT_TRUE(corner == QColor(0x9C, 0x9C, 0x9C) || corner == QColor(0x6A, 0x6A, 0x6A)) << corner.name().toStdString();
    // Two points 8 pixels apart on one row fall on different checkerboard squares.
    EXPECT_NE(ShownColour(*window, 0, QPoint(2, 2)), ShownColour(*window, 0, QPoint(10, 2)));
    const QRect clearArt = window->PicturePane->Strip()->TileRect(0);
    EXPECT_EQ(ShownColour(*window, 0, QPoint(clearArt.width() / 2, clearArt.height() / 3)), blue);
    // An opaque picture shows no checkerboard, even at its corner.
    EXPECT_EQ(ShownColour(*window, 3, QPoint(2, 2)), green);
}

TEST_F(PicturePaneTest, APictureSavedOrDeletedForTheFocusedItemShowsAtOnce)
{
    const auto window = OpenWindow();
    TItemList &list = window->List(ltSeries);
    Focus(*window, ltSeries, 0);
    ASSERT_TRUE(WaitShown(*window));
    ASSERT_EQ(Tile(*window, 0).picture.caption, QStringLiteral("ClearArt"));
    ASSERT_EQ(Texts(*window).at(0), QStringLiteral("missing"));
    // The path is taken from row 0, the same item focused above.
    const QString path = PicturePath(gdbSeries, QLatin1String("ClearArt"), list.Item(0));

    // A job saves the picture and sets the item's state, which refreshes its row.
    WritePicture(path, QSize(1000, 562));
    list.SetField(0, &TDBData::HCA, cStateOK);
    ASSERT_TRUE(WaitShown(*window));
    EXPECT_EQ(int(Tile(*window, 0).state), int(TPictureState::Shown));
    const QSizeF first = Tile(*window, 0).image.size();
    // The 1000 x 562 picture keeps its aspect ratio of about 1.78 when scaled.
    EXPECT_NEAR(first.width() / first.height(), 1000.0 / 562, 0.02);

    // A second download replaces it: the state stays "OK", the picture is new.
    WritePicture(path, QSize(500, 500));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moving the modification time 5 seconds ahead makes the rewrite look changed to the loader's
    // cache, even if it landed within the file system's timestamp resolution.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    // Setting the same "OK" state again must still reload the picture.
    list.SetField(0, &TDBData::HCA, cStateOK);
    ASSERT_TRUE(WaitShown(*window));
    // The 500 x 500 replacement is square, so equal sides prove it was read anew.
    EXPECT_EQ(Tile(*window, 0).image.width(), Tile(*window, 0).image.height());

    // Deleted: missing again.
    ASSERT_TRUE(QFile::remove(path));
    list.SetField(0, &TDBData::HCA, cStateMissing);
    ASSERT_TRUE(WaitShown(*window));
    EXPECT_EQ(Texts(*window).at(0), QStringLiteral("missing"));

    // Another item's change leaves the pane alone.
    const int decodes = window->PicturePane->Loader()->DecodeCount();
    list.SetField(1, &TDBData::HCA, cStateOK);
    QTest::qWait(50);
    EXPECT_TRUE(window->PicturePane->AllShown());
    EXPECT_EQ(window->PicturePane->Loader()->DecodeCount(), decodes);
}

TEST_F(PicturePaneTest, HoldingTheArrowDownShowsOnlyTheLastItemsPictures)
{
    const auto window = OpenWindow();
    TItemList &list = window->List(ltMovies);
    const int count = list.Count();
    // At least 8 movies, so holding the arrow passes through several items.
    ASSERT_GE(count, 8);
    // Every movie has a large clear art of its own colour.
    for (int row = 0; row < count; ++row)
        WritePicture(PicturePath(gdbMovies, QLatin1String("ClearArt"), list.Item(row)), QSize(1920, 1080), "PNG", false,
                     QColor::fromHsv(row * 300 / count, 200, 200));
    window->actDB->trigger();
    // SourceRow(0) is the list row shown first in the view, so the arrow presses start from the
    // top.
    Focus(*window, ltMovies, window->Tree(ltMovies)->Model()->SourceRow(0));
    ASSERT_TRUE(WaitShown(*window));

    // Whenever the pane says it is complete, it shows the focused item's pictures.
    int complete = 0;
    // Each completion is checked on the spot: the pane must never report done while showing an
    // earlier item's picture.
    QObject::connect(window->PicturePane, &TPicturePane::PicturesShown, window.get(), [&] {
        ++complete;
        const int focused = list.FocusedRow();
        EXPECT_EQ(Tile(*window, 0).picture.path, PicturePath(gdbMovies, QLatin1String("ClearArt"), list.Item(focused)));
    });
    TListView *view = window->Tree(ltMovies);
    view->setFocus();
    // count - 1 presses reach the last view row, which is checked next.
    for (int step = 1; step < count; ++step)
        QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().row(), count - 1);
    ASSERT_TRUE(WaitShown(*window));
    QTest::qWait(200); // any late result would arrive now
    const int last = list.FocusedRow();
    EXPECT_EQ(Tile(*window, 0).picture.path, PicturePath(gdbMovies, QLatin1String("ClearArt"), list.Item(last)));
    const QRect area = window->PicturePane->Strip()->TileRect(0);
    // The middle of the tile must carry the hue of the last focused row's colour.
    EXPECT_EQ(ShownColour(*window, 0, QPoint(area.width() / 2, 10)).hue(),
              QColor::fromHsv(last * 300 / count, 200, 200).hue());
    EXPECT_GE(complete, 1);
}

TEST_F(PicturePaneTest, DoubleClickOpensThePictureAndTheMenuItsFolder)
{
    const auto window = OpenWindow();
    TItemList &list = window->List(ltSeries);
    const QString path = PicturePath(gdbSeries, QLatin1String("ClearLogo"), list.Item(0));
    WritePicture(path, QSize(800, 310));
    // Setting the state to "OK" makes tile 1 show the written logo.
    list.SetField(0, &TDBData::HCL, cStateOK);
    Focus(*window, ltSeries, 0);
    ASSERT_TRUE(WaitShown(*window));
    ASSERT_EQ(Tile(*window, 1).picture.caption, QStringLiteral("ClearLogo"));

    TOpenedUrls opened;
    TPictureStrip *strip = window->PicturePane->Strip();
    QTest::mouseDClick(strip, Qt::LeftButton, {}, strip->TileRect(1).center());
    EXPECT_EQ(opened.files, QStringList{path});
    // A missing picture has nothing to open, but its folder is there.
    QTest::mouseDClick(strip, Qt::LeftButton, {}, strip->TileRect(0).center());
    EXPECT_EQ(opened.files, QStringList{path});

    // Builds the menu for the missing tile and finds its actions by object name.
    const std::unique_ptr<QMenu> menu = window->PicturePane->TileMenu(0);
    QAction *open = menu->findChild<QAction *>(QStringLiteral("mnuPictureOpen"));
    QAction *folder = menu->findChild<QAction *>(QStringLiteral("mnuPictureFolder"));
    ASSERT_TRUE(open && folder);
    EXPECT_EQ(folder->text(), QStringLiteral("Open folder"));
    EXPECT_FALSE(open->isEnabled());
    ASSERT_TRUE(folder->isEnabled());
    folder->trigger();
    ASSERT_EQ(opened.files.size(), 2);
    // Compared as QDir, so a trailing delimiter does not matter.
    EXPECT_EQ(QDir(opened.files.at(1)), QDir(SeriesFolder));
}

TEST_F(PicturePaneTest, AWideWindowShowsThePaneAndTheUsersChoiceIsRemembered)
{
    struct TStep {
        const char *situation;
        int width;
        bool expected;
        // Whether the user flips the pane before the window closes.
        bool userToggles; // before the window closes
    };
    const TStep steps[] = {
        {"nothing remembered, a wide window: shown; the user hides it", 1400, true, true},
        {"remembered hidden, a wide window: hidden; the user shows it", 1400, false, true},
        {"remembered shown, a narrow window: shown", 900, true, false},
    };
    {
        // 1000 pixels is narrow enough that, with nothing remembered, the pane stays hidden.
        const auto narrow = OpenWindow(1000); // destroyed without a close: nothing remembered
        EXPECT_FALSE(narrow->PicturePane->isVisible()) << "nothing remembered, a narrow window";
    }
    for (const TStep &step : steps) {
        const auto window = OpenWindow(step.width);
        EXPECT_EQ(window->PicturePane->isVisible(), step.expected) << step.situation;
        if (step.userToggles)
            window->PicturePane->toggleViewAction()->trigger();
        // Tracing the steps: the first is shown, toggled, and saved hidden. The second is hidden,
        // toggled, and saved shown. The third is shown at 900 pixels and saved shown. Hence the
        // true checked below.
        ASSERT_EQ(window->PicturePane->isVisible(), step.expected != step.userToggles) << step.situation;
        // Closing saves the pane's visibility for the next window.
        window->close();
    }
    EXPECT_EQ(LoadPicturePaneVisible(), std::optional<bool>(true));
}

TEST_F(PicturePaneTest, AWindowNeverShownOrAHiddenPaneReadsNoPicture)
{
    // A window that is never shown, as used without a screen.
    auto window = std::make_unique<TfrmMain>(); // as automation and monitoring create it
    TItemList &list = window->List(ltSeries);
    WritePicture(PicturePath(gdbSeries, QLatin1String("ClearArt"), list.Item(0)), QSize(400, 200));
    list.SetField(0, &TDBData::HCA, cStateOK);
    Focus(*window, ltSeries, 0);
    // Two focus changes, and still no read.
    Focus(*window, ltSeries, 1);
    QTest::qWait(100);
    EXPECT_EQ(window->PicturePane->Loader()->DecodeCount(), 0);

    // Remembered hidden, so the new window opens with the pane hidden.
    SavePicturePaneVisible(false);
    // Assigning destroys the unshown window before the new one is used.
    window = OpenWindow();
    ASSERT_FALSE(window->PicturePane->isVisible());
    WritePicture(PicturePath(gdbSeries, QLatin1String("ClearArt"), window->List(ltSeries).Item(0)), QSize(400, 200));
    Focus(*window, ltSeries, 0);
    QTest::qWait(100);
    EXPECT_EQ(window->PicturePane->Loader()->DecodeCount(), 0);
    // Shown again, it shows the focused item.
    window->PicturePane->toggleViewAction()->trigger();
    ASSERT_TRUE(WaitShown(*window));
    EXPECT_EQ(int(Tile(*window, 0).state), int(TPictureState::Shown));
}

} // namespace

#include "test_picturepane.moc"
