// Clearing unused pictures: real picture folders below a temporary folder,
// lists filled as the readers fill them (and by the reader itself where a
// reading fails).
#include "library/uReaderTest.h"

#include "common/uConst.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uDB.h"
#include "library/uItemList.h"
#include "maintenance/uClear.h"
#include "store/uFakeCDRecords.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace QuorTest;

namespace {

// Only ID, Name, Add and HFA are set; every other field keeps what TDBData's default constructor
// gives it. Add and HFA default to empty strings, so a call with two arguments leaves them empty.
TDBData Item(const QString &id, const QString &name, const QString &add = QString(), const QString &hfa = QString())
{
    TDBData item;
    item.ID = id;
    item.Name = name;
    item.Add = add;
    item.HFA = hfa;
    return item;
}

// "C:0012": the cleared counter as the status bar shows it.
QString CounterText(int count)
{
    // The count is padded with zeros to four digits in base ten, so 12 gives "C:0012" and 4 gives
    // "C:0004". A count with more digits is not cut: 12345 gives "C:12345".
    return QStringLiteral("C:") + QStringLiteral("%1").arg(count, 4, 10, QLatin1Char('0'));
}

// Fixture for the picture clear. Every folder setting points below a Thumbs folder in the test's
// temporary folder. One item list and one text status bar are handed to each ClearUnusedPictures
// call.
class ClearTest : public TReaderTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first; the assignments below overwrite the settings it leaves.
        TReaderTest::SetUp();
        // With RecycleBin off, the checks below count a cleared picture as gone from its folder.
        RecycleBin = false;
        // All four switches are on, so any target code can run.
        // NothingIsDeletedWithoutACompleteList turns Series off to show that the switch gates the
        // run.
        Series = Movies = MoviesCollections = Music = true;
        // ThumbsFolder has no trailing slash; Thumb() adds the separator itself.
        ThumbsFolder = Dir(QStringLiteral("Thumbs"));
        // The table pairs each folder setting with its path below Thumbs, so one loop fills them
        // all.
        const struct {
            QString *setting;
            const char *folder;
        } folders[] = {
            {&SeriesFolder, "ClearArt/Series"},
            {&SeriesLFolder, "ClearLogo/Series"},
            {&SeriesCFolder, "CDArt/Series"},
            {&SeriesBFolder, "Banner/Series"},
            {&SeriesCharFolder, "CharacterArt/Series"},
            {&SeasonCFolder, "CDArt/Seasons"},
            {&SeasonBFolder, "Banner/Seasons"},
            {&MoviesFolder, "ClearArt/Movies"},
            {&MoviesLFolder, "ClearLogo/Movies"},
            {&MoviesCFolder, "CDArt/Movies"},
            {&MoviesBFolder, "Banner/Movies"},
            {&MoviesCollectionsFolder, "ClearArt/MoviesCollections"},
            {&MoviesCollectionsLFolder, "ClearLogo/MoviesCollections"},
            {&MoviesCollectionsCFolder, "CDArt/MoviesCollections"},
            {&MoviesCollectionsBFolder, "Banner/MoviesCollections"},
            {&MoviesCollectionsPFolder, "Videos/Collection"},
            {&MusicFolder, "ClearArt/Music"},
            {&MusicFolderBanner, "Banner/Music"},
            {&MusicFolderAlbums, "CDArt/Music"},
        };
        // Each setting ends in a slash. The log test expects the folder and the file name joined
        // directly, as in folder + "Highway to Hell.png".
        for (const auto &row : folders)
            *row.setting = Dir(QStringLiteral("Thumbs/") + QLatin1String(row.folder)) + QLatin1Char('/');
        // The background folder is set apart from the table. The artists case places "Abba
        // (1).jpg" here and expects it kept.
        MusicFolderBackground = Dir(QStringLiteral("Thumbs/Skin FanArt/Scraper/Music")) + QStringLiteral("/");
    }

    // Thumb() joins with a slash, so Place and Has take paths such as "ClearArt/Series/80348.png".
    QString Thumb(const QString &relative) const { return ThumbsFolder + QLatin1Char('/') + relative; }
    void Place(const QString &relative) const { WriteFile(Thumb(relative), "picture"); }
    bool Has(const QString &relative) const { return QFileInfo::exists(Thumb(relative)); }

    // Every file below the thumbs folder, relative to it, sorted.
    QStringList Files() const
    {
        QStringList files;
        // Hidden and System are included, so a dot file such as ".hidden.png" shows up in the
        // comparison. Without them, a dot file left behind would go unnoticed.
        QDirIterator it(ThumbsFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(ThumbsFolder).relativeFilePath(it.next());
        // The iterator's order is not fixed, so the result is sorted before it is compared with
        // the sorted kept list.
        files.sort();
        return files;
    }

    // Places `kept` and `gone`, clears, and expects exactly `gone` deleted.
    void ExpectCleared(int code, const QStringList &kept, const QStringList &gone)
    {
        // Kept and gone files are placed together before the clear, so the clear itself must tell
        // them apart.
        for (const QString &file : kept + gone)
            Place(file);
        // A run that completes returns true; the failure cases in the other tests expect false.
        EXPECT_TRUE(ClearUnusedPictures(code, list, bar));
        QStringList left = kept;
        left.sort();
        // Equality checks both ways at once: nothing from gone survives, and nothing from kept was
        // deleted.
        EXPECT_EQ(Files(), left);
        EXPECT_EQ(CountCleared, gone.size());
        // Panel 3 must show the same number as CountCleared, formatted by CounterText.
        EXPECT_EQ(bar.PanelText(3), CounterText(int(gone.size())));
        // The text panel is expected to be empty once the run has finished.
        EXPECT_EQ(bar.PanelText(TStatusBar::TextPanel), QString());
        // Both process flags must be down after a clear, so the next job can start.
        EXPECT_FALSE(ProcessBusy);
        EXPECT_FALSE(ProcessRun);
    }

    // The list is shared by all cases of a test; the table test clears it before each case.
    TItemList list;
    TTextStatusBar bar;
};

// Each row names a target, the items of its list, the files that must stay and the files that must
// go.
TEST_F(ClearTest, EveryTargetKeepsTheNamesItsItemsOwnAndDeletesTheRest)
{
    const struct {
        const char *situation;
        int code;
        std::vector<TDBData> items;
        QStringList kept;
        QStringList gone;
    } cases[] = {
        {"series: the ID's picture stays in every series folder, letter case ignored",
         ccSeries,
         {Item(QStringLiteral("80348"), QStringLiteral("Chuck"))},
         {QStringLiteral("ClearArt/Series/80348.png"), QStringLiteral("ClearLogo/Series/80348.PNG"),
          QStringLiteral("CDArt/Series/80348.png"), QStringLiteral("Banner/Series/80348.png"),
          QStringLiteral("CharacterArt/Series/80348.png"), QStringLiteral("ClearArt/Series/notes.txt"),
          QStringLiteral("ClearArt/Series/80348.jpg"), QStringLiteral("CDArt/Seasons/99999_s1.png")},
         {QStringLiteral("ClearArt/Series/12345.png"), QStringLiteral("Banner/Series/12345.PNG"),
          QStringLiteral("CharacterArt/Series/.hidden.png")}},
        {"seasons: each season of Add, the folder kept even with FakeCDSeasons off and no banner folder",
         ccSeriesSeasons,
         {Item(QStringLiteral("80348"), QStringLiteral("Chuck"), QStringLiteral("0|1| 2 |"))},
         {QStringLiteral("CDArt/Seasons/80348_s0.png"), QStringLiteral("CDArt/Seasons/80348_s1.png"),
          QStringLiteral("CDArt/Seasons/80348_s2.png"), QStringLiteral("ClearArt/Series/12345.png")},
         {QStringLiteral("CDArt/Seasons/80348_s3.png"), QStringLiteral("CDArt/Seasons/12345_s1.png")}},
        {"movies: the ID made safe as a file name",
         ccMovies,
         {Item(QStringLiteral("tt0111161 "), QStringLiteral("The Shawshank Redemption"))},
         {QStringLiteral("ClearArt/Movies/tt0111161.png"), QStringLiteral("Banner/Movies/tt0111161.png")},
         {QStringLiteral("ClearArt/Movies/tt0000001.png"), QStringLiteral("CDArt/Movies/tt0111161 .png")}},
        {"collections: the name's pictures and, in the poster folder, its posters",
         ccMoviesCollections,
         {Item(QStringLiteral("-"), QStringLiteral("Alien Collection"))},
         {QStringLiteral("ClearArt/MoviesCollections/Alien Collection.png"),
          QStringLiteral("Videos/Collection/Alien Collection.jpg"),
          QStringLiteral("Videos/Collection/alien collectionL.jpg")},
         {QStringLiteral("ClearArt/MoviesCollections/Predator Collection.png"),
          QStringLiteral("Videos/Collection/Predator Collection.jpg")}},
        {"artists: the safe name, the artist thumbs, and never the backgrounds",
         ccMusicArtists,
         {Item(QStringLiteral("mbid"), QStringLiteral("AC/DC"))},
         {QStringLiteral("ClearArt/Music/AC_DC.png"), QStringLiteral("Music/Artists/AC_DCL.jpg"),
          QStringLiteral("Music/Artists/AC_DC.jpg"), QStringLiteral("Skin FanArt/Scraper/Music/Abba (1).jpg")},
         {QStringLiteral("Banner/Music/Abba.png"), QStringLiteral("Music/Artists/AbbaL.jpg")}},
        {"albums: cover as artist-album, every further disc, and cd.png",
         ccMusicAlbums,
         {Item(QStringLiteral("mbid"), QStringLiteral("Back in Black"), QStringLiteral("AC/DC|Back in Black"),
               QStringLiteral("2"))},
         {QStringLiteral("CDArt/Music/Back in Black.png"), QStringLiteral("CDArt/Music/back in black.CD1.png"),
          QStringLiteral("CDArt/Music/Back in Black.CD2.png"), QStringLiteral("CDArt/Music/cd.png"),
          QStringLiteral("Music/Albums/AC_DC-back in black.jpg"), QStringLiteral("Music/Albums/AC_DC-back in blackL.jpg")},
         {QStringLiteral("CDArt/Music/Back in Black.CD3.png"), QStringLiteral("CDArt/Music/Highway to Hell.png"),
          QStringLiteral("Music/Albums/AC_DC-highway to hell.jpg")}},
    };
    // The rows run in order on the one fixture, so any setting one row changes stays changed for
    // the rows after it.
    for (const auto &row : cases) {
        // SCOPED_TRACE adds the row's situation to any failure inside this iteration.
        SCOPED_TRACE(row.situation);
        // The whole Thumbs folder is removed, so files placed by an earlier row cannot appear in
        // this row's Files().
        QDir(ThumbsFolder).removeRecursively();
        // The list starts empty each time, so the items of one row never protect the pictures of
        // another.
        list.Clear();
        for (const TDBData &item : row.items)
            list.Append(item);
        // FakeCDSeasons is off for every row. The seasons row therefore shows that its folder is
        // still cleared without it.
        FakeCDSeasons = false;
        // Only the seasons row empties SeasonBFolder. The rows after it keep the empty setting,
        // but none of them uses it.
        if (row.code == ccSeriesSeasons)
            SeasonBFolder.clear();
        // Both music switches are on. The artists row then expects the Music/Artists thumbs
        // handled, and the albums row expects the same for Music/Albums.
        MusicArtist = MusicAlbumCover = true;
        ExpectCleared(row.code, row.kept, row.gone);
    }
}

// Each part below gives the clear a list it must not trust. The four pictures placed first must
// all survive every part.
TEST_F(ClearTest, NothingIsDeletedWithoutACompleteList)
{
    // There is one stray for the series, seasons and albums targets, plus the album folder's
    // cd.png.
    const QStringList pictures = {QStringLiteral("ClearArt/Series/12345.png"), QStringLiteral("CDArt/Music/cd.png"),
                                  QStringLiteral("CDArt/Music/Highway to Hell.png"),
                                  QStringLiteral("CDArt/Seasons/12345_s1.png")};
    for (const QString &file : pictures)
        Place(file);

    // An empty list: no folder of any target loses a picture (the album
    // target's cd.png does not make its expected list "non-empty").
    for (const int code : {ccSeries, ccSeriesSeasons, ccMovies, ccMoviesCollections, ccMusicArtists, ccMusicAlbums})
        ClearUnusedPictures(code, list, bar);
    // CountCleared is checked once, after all six runs.
    EXPECT_EQ(CountCleared, 0);

    // A reading that failed: the items read before the failure do not decide.
    SeriesDB = Path(QStringLiteral("TVSeriesDatabase4.db3"));
    WriteFile(SeriesDB, "this is not a database");
    // The failed load must leave its error on the list; the ASSERT stops the test if it does not.
    EXPECT_FALSE(LoadDBItems(gdbSeries, list, TReadPass::First));
    ASSERT_FALSE(list.ReadError().isEmpty());
    // An item appended after the failure does not clear the error, so the clear still refuses and
    // returns false.
    list.Append(Item(QStringLiteral("80348"), QStringLiteral("Chuck")));
    EXPECT_FALSE(ClearUnusedPictures(ccSeries, list, bar));
    // The refusal is logged exactly once, under the series target's name.
    EXPECT_TRUE(Logged().filter(QStringLiteral("Series: The list was not read completely")).size() == 1);

    // The same for a database that is not there.
    SeriesDB = Path(QStringLiteral("missing.db3"));
    EXPECT_FALSE(LoadDBItems(gdbSeries, list, TReadPass::First));
    list.Append(Item(QStringLiteral("80348"), QStringLiteral("Chuck")));
    EXPECT_FALSE(ClearUnusedPictures(ccSeries, list, bar));

    // The switch off: nothing runs, no flag is touched.
    list.Clear();
    list.Append(Item(QStringLiteral("80348"), QStringLiteral("Chuck")));
    // With Series off, the call returns false even though the list holds an item.
    Series = false;
    EXPECT_FALSE(ClearUnusedPictures(ccSeries, list, bar));
    // Series is switched back on for the stop part.
    Series = true;

    // Stop while the list is walked: the names are incomplete.
    for (int i = 0; i < 50; ++i)
        list.Append(Item(QString::number(90000 + i), QStringLiteral("Series")));
    // A zero-delay single shot runs only when events are processed, that is, inside the walk. It
    // drops ProcessRun, which the walk takes as a stop.
    QTimer::singleShot(0, [] { ProcessRun = false; });
    EXPECT_FALSE(ClearUnusedPictures(ccSeries, list, bar));
    // ProcessBusy must come down even when the run ends by a stop.
    EXPECT_FALSE(ProcessBusy);

    // Every picture placed at the start is still there after all five parts.
    for (const QString &file : pictures)
        EXPECT_TRUE(Has(file)) << file.toStdString();
    EXPECT_EQ(CountCleared, 0);
}

// The settings dialog (or automation) may read every list anew while a Clear
// walks one: what was gathered before belongs to another list.
TEST_F(ClearTest, AListReadAnewDuringTheWalkDecidesNothing)
{
    // Each of the 20 items gets its own picture, which the list protects. The stray 12345.png is
    // the only file a finished clear would delete.
    QStringList pictures = {QStringLiteral("ClearArt/Series/12345.png")};
    for (int i = 0; i < 20; ++i) {
        list.Append(Item(QString::number(90000 + i), QStringLiteral("Series")));
        pictures.append(QStringLiteral("ClearArt/Series/%1.png").arg(90000 + i));
    }
    for (const QString &file : pictures)
        Place(file);
    const struct {
        const char *situation;
        // Each reread changes the list in place while the clear is walking it.
        std::function<void(TItemList &)> reread;
    } cases[] = {
        {"read anew, fewer items", [](TItemList &l) {
             const TDBData first = l.Item(0);
             l.Clear();
             l.Append(first);
         }},
        {"read anew, the same items", [](TItemList &l) {
             std::vector<TDBData> items;
             for (int row = 0; row < l.Count(); ++row)
                 items.push_back(l.Item(row));
             l.Clear();
             for (const TDBData &item : items)
                 l.Append(item);
         }},
        {"the reading failed", [](TItemList &l) { l.SetReadError(QStringLiteral("Cannot read")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.situation);
        // A fresh copy of the 20 items is made for every case, so one case's reread never touches
        // the list the next case starts from.
        TItemList copy;
        for (int row = 0; row < list.Count(); ++row)
            copy.Append(list.Item(row));
        int ticks = 0;
        QTimer reader;
        // The third timeout lands well inside the walk; the reread runs once, then ticks keeps
        // counting.
        QObject::connect(&reader, &QTimer::timeout, [&] {
            if (++ticks == 3)
                c.reread(copy);
        });
        // A zero interval fires on every pass of the event loop while the clear runs. The timer is
        // local, so it stops at the end of the iteration.
        reader.start(0);
        ClearUnusedPictures(ccSeries, copy, bar);
        // Three ticks or more prove that the walk processes events. Without that, the reread could
        // never happen mid-walk.
        EXPECT_GE(ticks, 3) << "the walk lets events run";
        for (const QString &file : pictures)
            EXPECT_TRUE(Has(file)) << file.toStdString();
        // All three cases must leave the stray in place and clear nothing.
        EXPECT_EQ(CountCleared, 0);
    }
}

// The Clear command on the series page runs the series and then the seasons
// target; Stop during the first must not let the second start and delete.
TEST_F(ClearTest, StopEndsTheWholeCommandNotOnlyItsRunningJob)
{
    // FakeCDSeasons is on here, and the seasons banner stray is expected to go in the final run
    // below.
    FakeCDSeasons = true;
    // Each of the 20 series has seasons 1 and 2, so its season pictures would be kept; only the
    // 12345 strays are candidates.
    for (int i = 0; i < 20; ++i)
        list.Append(Item(QString::number(90000 + i), QStringLiteral("Series"), QStringLiteral("1|2")));
    const QStringList strays = {QStringLiteral("ClearArt/Series/12345.png"), QStringLiteral("CDArt/Seasons/12345_s1.png"),
                                QStringLiteral("Banner/Seasons/12345_s1.png")};
    for (const QString &file : strays)
        Place(file);
    {
        // The scope stands for one Clear command that spans both target runs.
        const TStopScope command;
        // The stop request fires at the first event pass, during the series walk.
        QTimer::singleShot(0, [] { RequestStop(); });
        EXPECT_FALSE(ClearUnusedPictures(ccSeries, list, bar));
        // The seasons run starts after the stop and must return false without deleting, because
        // the request still holds inside the scope.
        EXPECT_FALSE(ClearUnusedPictures(ccSeriesSeasons, list, bar));
        EXPECT_TRUE(StopRequested);
    }
    for (const QString &file : strays)
        EXPECT_TRUE(Has(file)) << file.toStdString();
    // Once the scope ends, StopRequested is down again.
    EXPECT_FALSE(StopRequested) << "the request ends with its command";

    // The next command runs again; a Stop outside any command is forgotten
    // with the job it stopped.
    RequestStop();
    EXPECT_FALSE(StopRequested);
    {
        const TStopScope command;
        // Only the seasons target runs here, so the series stray stays and both seasons strays go.
        EXPECT_TRUE(ClearUnusedPictures(ccSeriesSeasons, list, bar));
    }
    EXPECT_TRUE(Has(strays[0]));
    EXPECT_FALSE(Has(strays[1]));
    EXPECT_FALSE(Has(strays[2]));
}

TEST_F(ClearTest, OnlyFilesInsideTheTargetsOwnFoldersAreDeleted)
{
    // Only 80348 is listed, so 12345.png counts as unused in the series folders.
    list.Append(Item(QStringLiteral("80348"), QStringLiteral("Chuck")));
    // A link in a picture folder goes, what it points to stays; a folder stays.
    const QString outside = Path(QStringLiteral("outside/12345.png"));
    WriteFile(outside, "mine");
    // The link takes the name of an unused series picture inside a series folder.
    ASSERT_TRUE(QFile::link(outside, Thumb(QStringLiteral("ClearArt/Series/12345.png"))));
    // Here "old.png" is a folder with a picture inside. It matches the picture pattern but must
    // not be deleted.
    Place(QStringLiteral("ClearArt/Series/old.png/inside.png"));
    // The series logos share their folder with the movie logos: the movies'
    // pictures are not named by the series list, so that folder is left alone.
    MoviesLFolder = SeriesLFolder;
    Place(QStringLiteral("ClearLogo/Series/tt0111161.png"));

    EXPECT_TRUE(ClearUnusedPictures(ccSeries, list, bar));
    // The link is gone, and the check at the next step shows that the file it pointed to is not.
    EXPECT_FALSE(QFileInfo(Thumb(QStringLiteral("ClearArt/Series/12345.png"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(Has(QStringLiteral("ClearArt/Series/old.png/inside.png")));
    EXPECT_TRUE(Has(QStringLiteral("ClearLogo/Series/tt0111161.png")));
    // Only the link was cleared; the folder, its content and the shared logo folder count for
    // nothing.
    EXPECT_EQ(CountCleared, 1);
    EXPECT_EQ(bar.PanelText(3), CounterText(1));
    EXPECT_EQ(Logged().filter(QStringLiteral("another kind of picture is kept in this folder too")).size(), 1);
}

TEST_F(ClearTest, LogLinesAndForgottenFakeDiscs)
{
    // With both FakeCD switches on, the clear also looks at the recorded fake discs of the music
    // albums.
    FakeCD = true;
    FakeCDIgnore = true;
    RecordFakeCD(QStringLiteral("Highway to Hell"), gdbMusicAlbums);
    RecordFakeCD(QStringLiteral("Back in Black"), gdbMusicAlbums);
    // The only listed album is Back in Black, with HFA "2".
    list.Append(Item(QStringLiteral("mbid"), QStringLiteral("Back in Black"), QStringLiteral("AC/DC|Back in Black"),
                     QStringLiteral("2")));
    Place(QStringLiteral("CDArt/Music/Highway to Hell.png"));
    Place(QStringLiteral("CDArt/Music/Back in Black.png"));
    // With the cover switch off, the expected log searches only the CD art folder.
    MusicAlbumCover = false;

    EXPECT_TRUE(ClearUnusedPictures(ccMusicAlbums, list, bar));
    // The record of an album no longer in the list is removed; the listed album's record stays.
    EXPECT_FALSE(HasFakeCD(QStringLiteral("Highway to Hell"), gdbMusicAlbums));
    EXPECT_TRUE(HasFakeCD(QStringLiteral("Back in Black"), gdbMusicAlbums));

    // The settings value includes its trailing slash, so the expected lines append it directly.
    const QString folder = MusicFolderAlbums;
    const QStringList expected = {
        QStringLiteral("I Music (Albums): Clear folder for fanart.tv pictures..."),
        QStringLiteral("  Music (Albums): Load actual picture list..."),
        QStringLiteral("  Music (Albums): Albums: Back in Black Discs: 2"),
        QStringLiteral("  Music (Albums): Find 6 actual pictures ..."),
        QStringLiteral("  Music (Albums): Find pictures ... ") + folder,
        QStringLiteral("  Music (Albums): Find 2 pictures ..."),
        QStringLiteral("  Music (Albums): Delete pictures ... ") + folder,
        QStringLiteral("    -- Clear.Files: Delete ") + folder + QStringLiteral("Highway to Hell.png with result 0."),
        QStringLiteral("I Music (Albums): Clear folder for fanart.tv pictures complete. Cleared: 1"),
    };
    // Only lines of this target and of the file deletion are compared, so log lines from elsewhere
    // cannot break the order check.
    QStringList logged;
    for (const QString &line : Logged())
        if (line.contains(QStringLiteral("Music (Albums)")) || line.contains(QStringLiteral("Clear.Files")))
            logged << line;
    // The comparison is exact, so both the wording and the order of the lines are fixed.
    EXPECT_EQ(logged, expected);
}

} // namespace
