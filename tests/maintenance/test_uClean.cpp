// The thumbnail cleaner on a fixture media centre: plugin databases built from
// the real schemas in a database folder, pictures in a thumbnail tree, all
// below a temporary folder.
#include "library/uReaderTest.h"

#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureDB.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "maintenance/uClean.h"
#include "maintenance/uClear.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <chrono>

using namespace QuorTest;
using QuorFixture::TFixtureDB;

namespace {

// Adds a database folder and a thumbnail folder, both below the private test folder, to the reader
// fixture. The cleaner globals are set the same way for every test. The clean list and the text
// status bar are kept as members so that the helpers and the assertions all see the same run.
class CleanTest : public TReaderTest
{
protected:
    void SetUp() override
    {
        TReaderTest::SetUp();
        // With CleanSupport off, LoadCleanList returns false and lists nothing, as the second test
        // shows; it is turned on here so that every other test has a list to clean.
        CleanSupport = true;
        RecycleBin = false;
        // DBFolder keeps a trailing '/' so that Database() can append a file name directly, while
        // ThFolder has none and Thumb() adds the separator.
        DBFolder = Dir(QStringLiteral("mp/database")) + QLatin1Char('/');
        ThFolder = Dir(QStringLiteral("mp/Thumbs"));
    }
    void TearDown() override
    {
        // NewArtistBackdrops is a global that the FanartHandler test turns on; resetting it here
        // keeps it from skipping the FanartHandler step in later tests.
        NewArtistBackdrops = false;
        TReaderTest::TearDown();
    }

    QString Database(const QString &name) const { return DBFolder + name; }
    QString Thumb(const QString &relative) const { return ThFolder + QLatin1Char('/') + relative; }
    void Place(const QString &relative) const { QuorFixture::PlacePicture(Thumb(relative)); }
    bool Has(const QString &relative) const { return QFileInfo::exists(Thumb(relative)); }

    // Every file below the thumbnail folder, relative to it.
    QStringList Files() const
    {
        QStringList files;
        // Hidden files are included so that a hidden leftover still shows up in the comparison.
        // Only files are listed, which is why the tests check emptied folders separately.
        QDirIterator it(ThFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(ThFolder).relativeFilePath(it.next());
        // Sorting makes the comparison with the sorted expected list independent of the order in
        // which the directory is traversed.
        files.sort();
        return files;
    }

    // Places the pictures of `kept` and `gone` that are not there yet,
    // cleans, and expects exactly `gone` deleted, in `deletions` deletes (by
    // default one per file).
    void ExpectCleaned(const QStringList &kept, const QStringList &gone, int deletions = -1)
    {
        // Files already on disk, for example from the first run in a test that runs twice, are not
        // written again.
        for (const QString &file : kept + gone)
            if (!Has(file))
                Place(file);
        // LoadCleanList fills the list with one node per database before CleanThumbs walks it;
        // CleanThumbs is given the list it has to work on.
        EXPECT_TRUE(LoadCleanList(list));
        EXPECT_TRUE(CleanThumbs(list, bar));
        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(Files(), expected);
        // A negative count means one delete per gone file. The TVSeries test passes 4 for three
        // files, because the emptied folder counts as well.
        EXPECT_EQ(CountCleared, deletions < 0 ? gone.size() : deletions);
    }

    // Returns the HCA field of the node whose Name is db, which holds the state the cleaner left
    // for that database. "<no node>" makes a missing node fail the comparison instead of matching
    // an empty state.
    QString Status(const QString &db) const
    {
        for (int row = 0; row < list.Count(); ++row)
            if (list.Item(row).Name == db)
                return list.Item(row).HCA;
        return QStringLiteral("<no node>");
    }

    TItemList list;
    TTextStatusBar bar;
};

// The age is turned into negative seconds from now; Days(101) = 2424 h = 8,726,400 s back. The
// ASSERT only leaves this helper, not the calling test.
void SetWritten(const QString &path, std::chrono::hours ago)
{
    ASSERT_TRUE(SetModified(path, QDateTime::currentDateTime().addSecs(-std::chrono::seconds(ago).count())))
        << qPrintable(path);
}

// Days(100, 5) = 100 × 24 + 5 = 2405 hours.
constexpr std::chrono::hours Days(int days, int hours = 0)
{
    return std::chrono::hours(days * 24 + hours);
}

// ---------------------------------------------------------------------------

TEST_F(CleanTest, QueriesAreThePluginsTextsCharacterForCharacter)
{
    // Each row pairs a member of TCleanQueries with the exact text expected for it. The raw
    // strings keep every backslash and double quote as they are.
    const struct {
        QString TCleanQueries::*query;
        const char *text;
    } cases[] = {
        {&TCleanQueries::dvdArt, R"(SELECT "fullsize\"||imdb_id||".png" FROM processed_movies WHERE imdb_id is not null and Trim(imdb_id) <> "" UNION ALL SELECT "thumbs\"||imdb_id||".png" FROM processed_movies WHERE imdb_id is not null and Trim(imdb_id) <> "" UNION ALL SELECT "fullsize\"||thetvdb_id||".png" FROM processed_series WHERE thetvdb_id is not null and Trim(thetvdb_id) <> "" UNION ALL SELECT "thumbs\"||thetvdb_id||".png" FROM processed_series WHERE thetvdb_id is not null and Trim(thetvdb_id) <> "")"},
        {&TCleanQueries::version, R"(SELECT Version FROM Version)"},
        {&TCleanQueries::fanartHandler2, R"(SELECT Disk_Image FROM Game_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Movie_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Music_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Picture_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Plugin_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Scorecenter_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM TV_Fanart WHERE Disk_Image is not null)"},
        {&TCleanQueries::fanartHandler, R"(SELECT FullPath FROM Image WHERE FullPath is not null AND DummyItem = "False" UNION ALL SELECT SubStr(FullPath,1,InStr(Lower(FullPath),".jpg")-2) || ".jpg" FROM Image WHERE FullPath is not null and (Category = "MusicArtistThumbScraped" or Category = "MusicAlbumThumbScraped") AND DummyItem = "False")"},
        {&TCleanQueries::labels, R"(SELECT DISTINCT name FROM Label;)"},
        {&TCleanQueries::movingPictures, R"(SELECT trim(trim(trim(Covers),"|")) FROM ( SELECT alternatecovers as Covers FROM movie_info WHERE alternatecovers is not null and trim(alternatecovers) <> "" UNION ALL SELECT backdropfullpath as Covers FROM movie_info WHERE backdropfullpath is not null and trim(backdropfullpath) <> "" UNION ALL SELECT coverfullpath as Covers FROM movie_info WHERE coverfullpath is not null and trim(coverfullpath) <> "" UNION ALL SELECT coverthumbfullpath as Covers FROM movie_info WHERE coverthumbfullpath is not null and trim(coverthumbfullpath) <> "" ))"},
        {&TCleanQueries::mvCentral, R"(SELECT alternatearts FROM album_info WHERE alternatearts is not null and Trim(alternatearts) <> "" UNION ALL SELECT artfullpath FROM album_info WHERE artfullpath is not null and Trim(artfullpath) <> "" UNION ALL SELECT artthumbfullpath FROM album_info WHERE artthumbfullpath is not null and Trim(artthumbfullpath) <> "" UNION ALL SELECT alternatearts FROM artist_info WHERE alternatearts is not null and Trim(alternatearts) <> "" UNION ALL SELECT artfullpath FROM artist_info WHERE artfullpath is not null and Trim(artfullpath) <> "" UNION ALL SELECT artthumbfullpath FROM artist_info WHERE artthumbfullpath is not null and Trim(artthumbfullpath) <> "" UNION ALL SELECT alternatearts FROM track_info WHERE alternatearts is not null and Trim(alternatearts) <> "" UNION ALL SELECT artfullpath FROM track_info WHERE artfullpath is not null and Trim(artfullpath) <> "" UNION ALL SELECT artthumbfullpath FROM track_info WHERE artthumbfullpath is not null and Trim(artthumbfullpath) <> "")"},
        {&TCleanQueries::tvSeries, R"(SELECT BannerFileNames FROM online_series WHERE BannerFileNames is not null and Trim(BannerFileNames) <> "" UNION ALL SELECT PosterFileNames FROM online_series WHERE PosterFileNames is not null and Trim(PosterFileNames) <> "" UNION ALL SELECT thumbFilename FROM online_episodes WHERE thumbFilename is not null and Trim(thumbFilename) <> "" UNION ALL SELECT BannerFileNames FROM season WHERE BannerFileNames is not null and Trim(BannerFileNames) <> "")"},
        {&TCleanQueries::tvFanart, R"(SELECT LocalPath FROM Fanart WHERE Trim(LocalPath) <> "" UNION ALL SELECT BannerPath FROM Fanart WHERE Trim(BannerPath) <> "" UNION ALL SELECT ThumbnailPath FROM Fanart WHERE Trim(ThumbnailPath) <> "" UNION ALL SELECT VignettePath FROM Fanart WHERE Trim(VignettePath) <> "")"},
        {&TCleanQueries::video, R"(select strTitle||".jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "" union all select strTitle||"L.jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "" union all select strTitle||"{"||idMovie||"}.jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "" union all select strTitle||"{"||idMovie||"}L.jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "")"},
    };
    // Compares every query of the object that CleanQueries() returns against its text.
    for (const auto &row : cases)
        EXPECT_EQ(CleanQueries().*row.query, QString::fromUtf8(row.text));
}

TEST_F(CleanTest, CleanListHoldsTheDatabaseFilesAndTheCorruptedThumbsEntry)
{
    // Only three of these are expected as nodes: the journal, the ".bak" file and the folder named
    // "folder.db3" are not, while the upper-case ".DB3" extension is.
    for (const char *file : {"dvdart.db3", "dvdart.db3-journal", "TVSeriesDatabase4.DB3", "VideoDatabaseV5.db3.bak",
                             "FanartHandler.db3"})
        WriteFile(Database(QLatin1String(file)), "x");
    QDir().mkpath(Database(QStringLiteral("folder.db3")));

    const struct {
        bool cleanSupport;
        bool corruptDelete;
        bool result;
        QStringList names;
    } cases[] = {
        {false, true, false, {}},
        {true, false, true, {"dvdart.db3", "FanartHandler.db3", "TVSeriesDatabase4.DB3"}},
        {true, true, true, {"dvdart.db3", "FanartHandler.db3", "TVSeriesDatabase4.DB3", "Corrupted thumbs"}},
    };
    for (const auto &row : cases) {
        CleanSupport = row.cleanSupport;
        CorruptDelete = row.corruptDelete;
        // The stray empty item added before each load makes the comparison show that LoadCleanList
        // replaces the list's old contents.
        list.Append({});
        EXPECT_EQ(LoadCleanList(list), row.result);
        std::vector<TDBData> expected;
        for (const QString &name : row.names) {
            TDBData node;
            // Expected IDs count from 1 in list order, and every node starts in cStateMissing
            // before any cleaning.
            node.ID = QString::number(expected.size() + 1);
            node.Name = name;
            node.HCA = cStateMissing;
            expected.push_back(node);
        }
        EXPECT_EQ(Items(list), expected);
    }
    EXPECT_TRUE(Logged().contains(QStringLiteral("I Clean: future not enabled in settings.")));
    EXPECT_TRUE(Logged().contains(QStringLiteral("  - DB found: Corrupted thumbs")));
    // With ThFolder empty, CleanThumbs returns false even though the list is loaded.
    ThFolder.clear();
    EXPECT_FALSE(CleanThumbs(list, bar)) << "the job needs ThFolder";
}

TEST_F(CleanTest, DVDArtKeepsThePicturesOfProcessedMoviesAndSeries)
{
    // The thumbs folder as the user of each system writes it: the log line
    // names it as set and joins the rest with the system's delimiter.
    ThFolder = QDir::toNativeSeparators(ThFolder);
    // TFixtureDB creates the database from the schema file "dvdart.sql", so the query runs against
    // the plugin's real tables.
    TFixtureDB db(Database(QStringLiteral("dvdart.db3")), QStringLiteral("dvdart.sql"));
    db.Insert(QStringLiteral("processed_movies"), {QStringLiteral("imdb_id")}, {QStringLiteral("tt0111161")});
    db.Insert(QStringLiteral("processed_series"), {QStringLiteral("thetvdb_id")}, {QStringLiteral("80348")});
    db.Close();
    // Not a picture, so it stays even though no row names it.
    WriteFile(Thumb(QStringLiteral("MovingPictures/DVDArt/fullsize/notes.txt")), "not a picture");

    // The upper-case "TT0111161.PNG" is kept, so listed names match without regard to letter case.
    // "tt0000001.png" has no row, and 12345 is no known series, so both go.
    ExpectCleaned({QStringLiteral("MovingPictures/DVDArt/fullsize/notes.txt"),
                   QStringLiteral("MovingPictures/DVDArt/fullsize/tt0111161.png"),
                   QStringLiteral("MovingPictures/DVDArt/thumbs/TT0111161.PNG"),
                   QStringLiteral("TVSeries/ClearLogo/fullsize/80348.png")},
                  {QStringLiteral("MovingPictures/DVDArt/fullsize/tt0000001.png"),
                   QStringLiteral("TVSeries/ClearLogo/thumbs/12345.png")});
    EXPECT_EQ(Status(QStringLiteral("dvdart.db3")), QStringLiteral("Complete."));
    // Panel 3 shows the cleared count padded to four digits: 2 becomes "C:0002".
    EXPECT_EQ(bar.PanelText(3), QStringLiteral("C:0002"));
    const QStringList log = Logged();
    EXPECT_TRUE(log.contains(QStringLiteral("I DB: dvdart.db3")));
    // The deleted path is logged with the platform's separators, whichever form ThFolder was given
    // in.
    EXPECT_TRUE(log.contains(QStringLiteral("    -- Clean.Files: Delete ")
                             + QDir::toNativeSeparators(Thumb(QStringLiteral("MovingPictures/DVDArt/fullsize/tt0000001.png")))
                             + QStringLiteral(" with result 0.")))
        << qPrintable(log.join('\n'));
    // The per-database line and the total both count the two deletions of this first run.
    EXPECT_TRUE(log.contains(QStringLiteral("I     Clear complete. Cleared: 2")));
    EXPECT_TRUE(log.contains(QStringLiteral("I Clean pictures for DBs complete. Total cleared: 2")));

    // A second run finds nothing more to delete.
    ExpectCleaned({QStringLiteral("MovingPictures/DVDArt/fullsize/notes.txt"),
                   QStringLiteral("MovingPictures/DVDArt/fullsize/tt0111161.png"),
                   QStringLiteral("MovingPictures/DVDArt/thumbs/TT0111161.PNG"),
                   QStringLiteral("TVSeries/ClearLogo/fullsize/80348.png")},
                  {});
}

TEST_F(CleanTest, ADatabaseThatGivesNoListDeletesNothing)
{
    const QStringList pictures = {QStringLiteral("MovingPictures/DVDArt/fullsize/tt0000001.png"),
                                  QStringLiteral("TVSeries/ClearArt/thumbs/12345.png")};
    const struct {
        const char *situation;
        std::function<void(const QString &)> build;
    } cases[] = {
        {"not a database", [](const QString &path) { WriteFile(path, QByteArray(4096, 'x')); }},
        {"no rows", [](const QString &path) { TFixtureDB db(path, QStringLiteral("dvdart.sql")); }},
        {"a table the plugin has not made yet",
         [](const QString &path) {
             // An empty QString schema gives a database with no tables; only processed_movies is
             // created, so the query's processed_series part has no table to read.
             TFixtureDB db(path, QString());
             db.Exec(QStringLiteral("CREATE TABLE processed_movies(imdb_id TEXT);"
                                    "INSERT INTO processed_movies VALUES ('tt0111161');"));
         }},
        {"blank ids only",
         [](const QString &path) {
             TFixtureDB db(path, QStringLiteral("dvdart.sql"));
             // Only whitespace, so the query's Trim filter drops the row and the result is empty.
             db.Exec(QStringLiteral("INSERT INTO processed_movies VALUES ('  ');"));
         }},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.situation);
        // Removed first so that each build starts from no file rather than from the previous
        // case's database.
        QFile::remove(Database(QStringLiteral("dvdart.db3")));
        row.build(Database(QStringLiteral("dvdart.db3")));
        ExpectCleaned(pictures, {});
        // The node stays in cStateMissing instead of "Complete.", and the exception line names the
        // database.
        EXPECT_EQ(Status(QStringLiteral("dvdart.db3")), cStateMissing);
        EXPECT_TRUE(Logged().contains(QStringLiteral("  Flag exception detected :) [dvdart.db3]")));
    }
}

TEST_F(CleanTest, ThumbRootFoundInTheDatabasePathsOrNothingIsDeleted)
{
    // Paths are stored as Windows paths under D:\MP\Thumbs, while the fixture's ThFolder ends in
    // "mp/Thumbs"; the kept pictures show the cleaner finding them under ThFolder from the
    // "Thumbs" folder onward.
    TFixtureDB db(Database(QStringLiteral("movingpictures.db3")), QStringLiteral("movingpictures.sql"));
    // alternatecovers holds names between '|' delimiters; keeping "Alien [2].jpg" shows that the
    // value is split and trimmed.
    db.Insert(QStringLiteral("movie_info"),
              {QStringLiteral("coverfullpath"), QStringLiteral("alternatecovers"), QStringLiteral("backdropfullpath")},
              {QStringLiteral("D:\\MP\\Thumbs\\MovingPictures\\Covers\\FullSize\\Alien.jpg"),
               QStringLiteral("|D:\\MP\\Thumbs\\MovingPictures\\Covers\\FullSize\\Alien [2].jpg|"),
               QStringLiteral("D:\\MP\\Thumbs\\MovingPictures\\Backdrops\\FullSize\\Alien.jpg")});
    db.Close();
    const QStringList kept = {QStringLiteral("MovingPictures/Backdrops/FullSize/Alien.jpg"),
                              QStringLiteral("MovingPictures/Covers/FullSize/Alien [2].jpg"),
                              QStringLiteral("MovingPictures/Covers/FullSize/Alien.jpg")};
    // Neither name appears in any row, and one of them is in a folder that no row mentions at all.
    const QStringList gone = {QStringLiteral("MovingPictures/Covers/FullSize/Gone.jpg"),
                              QStringLiteral("MovingPictures/Backdrops/Thumbs/Gone.jpg")};

    ExpectCleaned(kept, gone);

    // The same pictures below a folder that is not called Thumbs (a share
    // mounted under another name): no database path can be matched.
    for (const QString &file : Files())
        QFile::remove(Thumb(file));
    // Only the folder's name changes, so no stored path has a "Thumbs" part to line up with it,
    // and the cleaner leaves all five pictures in place.
    ThFolder = Dir(QStringLiteral("mp/thumbs-share"));
    ExpectCleaned(kept + gone, {});
    EXPECT_EQ(Status(QStringLiteral("movingpictures.db3")), cStateMissing);
    // The warning names ThFolder as the path ends in "thumbs-share", joined with the platform's
    // separator.
    EXPECT_TRUE(Logged().contains(QStringLiteral("W     No picture of movingpictures.db3 lies below ")
                                  + QDir::separator() + QStringLiteral("thumbs-share: nothing is deleted for it.")))
        << qPrintable(Logged().join('\n'));
}

TEST_F(CleanTest, TVSeriesKeepsListedBannersTheirFoldersAndActors)
{
    // BannerFileNames lists several names between '|' with a trailing '|', and PosterFileNames
    // mixes '\' and '/'; both forms have to resolve under MPTVSeriesBanners.
    TFixtureDB db(Database(QStringLiteral("TVSeriesDatabase4.db3")), QStringLiteral("tvseries.sql"));
    db.Insert(QStringLiteral("online_series"),
              {QStringLiteral("ID"), QStringLiteral("BannerFileNames"), QStringLiteral("PosterFileNames")},
              {80348, QStringLiteral("graphical\\80348-g.jpg|graphical\\80348-g2.jpg|"),
               QStringLiteral("Chuck\\-langen-posters/80348-1.jpg")});
    db.Insert(QStringLiteral("Fanart"), {QStringLiteral("id"), QStringLiteral("seriesID"), QStringLiteral("LocalPath")},
              {1, 80348, QStringLiteral("fanart\\original\\80348-1.jpg")});
    db.Close();

    // Pictures in the actors folders are listed nowhere, yet the expected result keeps them. The
    // Fanart row's LocalPath resolves under "Fan Art".
    ExpectCleaned({QStringLiteral("Fan Art/fanart/original/80348-1.jpg"),
                   QStringLiteral("MPTVSeriesBanners/Chuck/-langen-posters/80348-1.jpg"),
                   QStringLiteral("MPTVSeriesBanners/Lost/actors/73739-1.jpg"),
                   QStringLiteral("MPTVSeriesBanners/actors/5.jpg"),
                   QStringLiteral("MPTVSeriesBanners/graphical/80348-g.jpg"),
                   QStringLiteral("MPTVSeriesBanners/graphical/80348-g2.jpg")},
                  {QStringLiteral("Fan Art/fanart/original/11111-1.jpg"),
                   QStringLiteral("MPTVSeriesBanners/Old Series/graphical/1.jpg"),
                   QStringLiteral("MPTVSeriesBanners/graphical/99999-g.jpg")},
                  4); // and the folder "Old Series"
    // The folder of the deleted series goes once it is empty.
    EXPECT_FALSE(QFileInfo::exists(Thumb(QStringLiteral("MPTVSeriesBanners/Old Series"))));
    EXPECT_TRUE(QFileInfo::exists(Thumb(QStringLiteral("MPTVSeriesBanners/Lost"))))
        << "a folder with actors below it stays";
    EXPECT_TRUE(Logged().contains(QStringLiteral("I     Clear complete. Cleared: 4"))) << qPrintable(Logged().join('\n'));
}

// The FanartHandler version picks the query and decides whether record-label logos are cleaned.
// 2.5 and 3.6 clean artists only. 3.7, "3,9" (read with a decimal comma) and 4.9 also clean stale
// label logos. With NewArtistBackdrops on, the whole step is skipped and nothing goes.
TEST_F(CleanTest, FanartHandlerVersionChoosesTheQueryAndTheRecordLabelStep)
{
    const QStringList artists = {QStringLiteral("Music/Artists/Coldplay.jpg"), QStringLiteral("Music/Artists/Gone.jpg")};
    const QStringList labels = {QStringLiteral("Skin Fanart/Media/Logos/RecordLabels/AC_DC Records.png"),
                                QStringLiteral("Skin Fanart/Media/Logos/RecordLabels/Stale.png")};
    const struct {
        const char *schema;
        const char *version;
        bool newBackdrops;
        QStringList gone;
    } cases[] = {
        {"fanarthandler-v2.sql", "2.5", false, {artists[1]}},
        {"fanarthandler-v3.sql", "3.6", false, {artists[1]}},
        {"fanarthandler-v3.sql", "3.7", false, {artists[1], labels[1]}},
        {"fanarthandler-v3.sql", "3,9", false, {artists[1], labels[1]}},
        {"fanarthandler-v3.sql", "3.7", true, {}},
        // 4.x keeps its flags as 0/1 and its version in Params
        {"fanarthandler-v4.sql", "4.9", false, {artists[1], labels[1]}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.version);
        // Every case starts from an empty thumbnail tree, so ExpectCleaned places all four
        // pictures again.
        for (const QString &file : Files())
            QFile::remove(Thumb(file));
        const bool version4 = QLatin1String(row.schema) == QLatin1String("fanarthandler-v4.sql");
        // The 4.x schema cannot be laid over the file the 3.x rows left behind, so that file is
        // deleted first.
        if (version4) // its Version is a view, not the table the other rows left
            QFile::remove(Database(QStringLiteral("FanartHandler.db3")));
        TFixtureDB db(Database(QStringLiteral("FanartHandler.db3")), QLatin1String(row.schema));
        if (version4)
            db.Exec(QStringLiteral("INSERT INTO Params (Param, Value) VALUES ('Version', '%1');").arg(QLatin1String(row.version)));
        else
            db.Insert(QStringLiteral("Version"), {QStringLiteral("Version")}, {QLatin1String(row.version)});
        // The stored root is a lower-case "thumbs" under another drive, and the picture is
        // expected to be kept under the fixture's "Thumbs".
        const QString coldplay = QStringLiteral("C:\\ProgramData\\Team MediaPortal\\MediaPortal\\thumbs\\Music\\Artists\\Coldplay.jpg");
        if (QLatin1String(row.schema) == QLatin1String("fanarthandler-v2.sql")) {
            db.Insert(QStringLiteral("Music_Fanart"), {QStringLiteral("Artist"), QStringLiteral("Disk_Image")},
                      {QStringLiteral("Coldplay"), coldplay});
        } else {
            db.Insert(QStringLiteral("Image"),
                      {QStringLiteral("Id"), QStringLiteral("Category"), QStringLiteral("Key1"), QStringLiteral("FullPath"),
                       QStringLiteral("DummyItem")},
                      {QStringLiteral("1"), QStringLiteral("MusicArtistThumbScraped"), QStringLiteral("Coldplay"), coldplay,
                       version4 ? QVariant(0) : QVariant(QStringLiteral("False"))});
            if (version4) // the names moved to RecordLabel
                db.Insert(QStringLiteral("RecordLabel"), {QStringLiteral("mbid"), QStringLiteral("name")},
                          {QStringLiteral("m"), QStringLiteral("AC/DC Records")});
            else
                db.Insert(QStringLiteral("Label"), {QStringLiteral("mbid"), QStringLiteral("name"), QStringLiteral("ambid")},
                          {QStringLiteral("m"), QStringLiteral("AC/DC Records"), QStringLiteral("a")});
        }
        db.Close();
        NewArtistBackdrops = row.newBackdrops;
        // Whatever a case does not list as gone has to stay.
        QStringList kept = artists + labels;
        for (const QString &file : row.gone)
            kept.removeAll(file);
        ExpectCleaned(kept, row.gone);
        EXPECT_EQ(Status(QStringLiteral("FanartHandler.db3")), QStringLiteral("Complete."));
        EXPECT_TRUE(Logged().contains(row.newBackdrops
                                          ? QStringLiteral("I     Skipped due obtaining new artist backdrops.")
                                          : QStringLiteral("I     DB: FanartHandler.db3 Version: ") + QLatin1String(row.version)));
    }
}

// The FanartHandler database does not know what this program downloaded
// into the thumbs folder: the pictures the lists' items own and the listed
// artists' backgrounds stay.  The plugin's folder names are its Windows
// spelling; on disk they may be in another letter case.
TEST_F(CleanTest, FanartHandlerKeepsWhatTheListsOwnAndFindsFoldersInAnyCase)
{
    // The music switches and MusicFolderBackground are set so that PicturesTheListsExpect includes
    // artist, album and background pictures for the lists' items.
    ThumbsFolder = ThFolder;
    MusicArtist = MusicAlbumCover = Music = true;
    MusicFolderBackground = Thumb(QStringLiteral("Skin FanArt/Scraper/Music/"));
    {
        TFixtureDB db(Database(QStringLiteral("FanartHandler.db3")), QStringLiteral("fanarthandler-v3.sql"));
        db.Insert(QStringLiteral("Version"), {QStringLiteral("Version")}, {QStringLiteral("3.6")});
        db.Insert(QStringLiteral("Image"),
                  {QStringLiteral("Id"), QStringLiteral("Category"), QStringLiteral("Key1"), QStringLiteral("FullPath"),
                   QStringLiteral("DummyItem")},
                  {QStringLiteral("1"), QStringLiteral("MusicArtistThumbScraped"), QStringLiteral("Coldplay"),
                   QStringLiteral("C:\\MP\\Thumbs\\Music\\Artists\\Coldplay.jpg"), QStringLiteral("False")});
    }
    TItemList artists;
    // Only the artists list and the album list have items; every other kind gets the empty list.
    artists.Append({.Name = QStringLiteral("Muse")});
    TItemList albums;
    // Add "Muse|Drones" gives the album picture name "Muse-Drones", and also its "L" variant.
    albums.Append({.Name = QStringLiteral("Muse - Drones"), .Add = QStringLiteral("Muse|Drones")});
    TItemList none;

    // "Muse (123).jpg" stays as a background of Muse, but "Museum (7).jpg" goes: the name before
    // the number has to equal the artist, not just begin with it.
    const QStringList keep = {QStringLiteral("Music/Artists/Coldplay.jpg"), QStringLiteral("Music/Artists/Muse.jpg"),
                              QStringLiteral("Music/Artists/MuseL.jpg"), QStringLiteral("Music/Albums/Muse-Drones.jpg"),
                              QStringLiteral("Music/Albums/Muse-DronesL.jpg"),
                              QStringLiteral("Skin FanArt/Scraper/Music/Muse (123).jpg"),
                              QStringLiteral("Skin FanArt/Scraper/Music/Muse.jpg")};
    const QStringList gone = {QStringLiteral("Music/Artists/Stale.jpg"), QStringLiteral("Music/Albums/Stale-Album.jpg"),
                              QStringLiteral("Skin FanArt/Scraper/Music/Stale (5).jpg"),
                              QStringLiteral("Skin FanArt/Scraper/Music/Museum (7).jpg")};
    for (const QString &file : keep + gone)
        Place(file);
    // as the Clean command and automation take them when the job starts
    const QSet<QString> kept = PicturesTheListsExpect([&](TGetDB kind) -> const TItemList & {
        return kind == gdbMusic ? artists : kind == gdbMusicAlbums ? albums : none;
    });
    EXPECT_TRUE(LoadCleanList(list));
    // Pictures in the set are kept even though no FanartHandler row names them.
    EXPECT_TRUE(CleanThumbs(list, bar, kept));
    QStringList left = keep;
    left.sort();
    EXPECT_EQ(Files(), left);
    EXPECT_EQ(CountCleared, gone.size());
}

TEST_F(CleanTest, VideoTitlesAreComparedAsSafeFileNames)
{
    // The title is expected to match "AC_DC_ Live", so both '/' and ':' are taken as '_'.
    TFixtureDB db(Database(QStringLiteral("VideoDatabaseV5.db3")), QStringLiteral("videodatabase.sql"));
    db.Insert(QStringLiteral("movieinfo"), {QStringLiteral("idMovie"), QStringLiteral("strTitle")},
              {7, QStringLiteral("AC/DC: Live")});
    db.Close();
    // The lower-case "ac_dc_ live{7}L.jpg" is kept, so the match ignores letter case. "{8}" goes
    // because only idMovie 7 has a row.
    ExpectCleaned({QStringLiteral("Videos/Title/AC_DC_ Live.jpg"), QStringLiteral("Videos/Title/AC_DC_ LiveL.jpg"),
                   QStringLiteral("Videos/Title/AC_DC_ Live{7}.jpg"), QStringLiteral("Videos/Title/ac_dc_ live{7}L.jpg")},
                  {QStringLiteral("Videos/Title/AC_DC_ Live{8}.jpg")});
}

TEST_F(CleanTest, OldFilesAndFoldersGoAfterOldAgeWholeDays)
{
    {
        // The two databases are created so that LoadCleanList finds them; the block closes both
        // before the cleaner runs.
        const TFixtureDB music(Database(QStringLiteral("MusicDatabaseV13.db3")), QStringLiteral("musicdatabase.sql"));
        // Nothing of the picture database is read: an empty database stands for it.
        const TFixtureDB pictures(Database(QStringLiteral("PictureDatabase.db3")), QString());
    }
    const struct {
        const char *file;
        std::chrono::hours age;
        bool old;
    } files[] = {
        {"Youtube.Fm/Cache/a/101 days.jpg", Days(101), true},
        {"Youtube.Fm/Cache/100 days 5 hours.jpg", Days(100, 5), false},
        {"Pictures/2019/101 days.png", Days(101), true},
        {"Pictures/new.png", Days(1), false},
    };
    const struct {
        const char *folder;
        std::chrono::hours age;
        bool old;
    } folders[] = {
        {"RockStar/Albums/Old Album", Days(101), true},
        {"RockStar/Albums/New Album", Days(100, 5), false},
        {"RockStar/Artists/Old Artist", Days(300), true},
    };
    // With an age limit of 100 days, 101 days counts as old but 100 days 5 hours does not; only
    // whole days are counted against the limit.
    OldAge = 100;
    // The first pass, with OldDelete off, must delete no old file or folder; the second pass, with
    // it on, deletes the ones marked old.
    for (const bool oldDelete : {false, true}) {
        SCOPED_TRACE(oldDelete);
        OldDelete = oldDelete;
        for (const auto &row : files) {
            // Each pass places the pictures again and resets their ages, so the second pass sees
            // the same tree as the first.
            Place(QLatin1String(row.file));
            SetWritten(Thumb(QLatin1String(row.file)), row.age);
        }
        // A 400-day-old file that is not a picture, which the cleaner is expected to leave in any
        // pass.
        WriteFile(Thumb(QStringLiteral("Youtube.Fm/Cache/old.txt")), "not a picture");
        SetWritten(Thumb(QStringLiteral("Youtube.Fm/Cache/old.txt")), Days(400));
        for (const auto &row : folders) {
            Place(QLatin1String(row.folder) + QStringLiteral("/cover.jpg"));
            // The folder's time is set after the cover is written, since writing a file into it
            // would make the folder new again.
            SetWritten(Thumb(QLatin1String(row.folder)), row.age);
        }
        ASSERT_TRUE(LoadCleanList(list));
        ASSERT_TRUE(CleanThumbs(list, bar));
        for (const auto &row : files)
            EXPECT_EQ(Has(QLatin1String(row.file)), !(oldDelete && row.old)) << row.file;
        for (const auto &row : folders)
            EXPECT_EQ(Has(QLatin1String(row.folder)), !(oldDelete && row.old)) << row.folder;
        EXPECT_TRUE(Has(QStringLiteral("Youtube.Fm/Cache/old.txt")));
    }
    // Two old files and two old folders are deleted, all in the second pass.
    EXPECT_EQ(CountCleared, 4);
    const QStringList log = Logged();
    EXPECT_TRUE(log.contains(QStringLiteral("I     Delete files older than 100 days..")));
    // The old-file line shows the file's name, its timestamp, its age in whole days (101) and its
    // folder.
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("  OF: Found 101 days.jpg    TS:")) && line.contains(QStringLiteral("    Age:101    Dir:"));
    })) << qPrintable(log.join('\n'));
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(),
                            [](const QString &line) { return line.startsWith(QStringLiteral("  OD: Found Old Album    TS:")); }));
}

TEST_F(CleanTest, CorruptedAndTinyPicturesAnywhereBelowTheThumbsAreDeleted)
{
    // With CorruptDelete on, the list gets the "Corrupted thumbs" node, which checks pictures
    // anywhere below ThFolder.
    CorruptDelete = true;
    QDir().mkpath(Thumb(QStringLiteral("Music/Artists")));
    // A real 5 × 5 PNG: readable, but small enough to be expected as deleted.
    ASSERT_TRUE(QImage(5, 5, QImage::Format_RGB32).save(Thumb(QStringLiteral("Music/Artists/tiny.png"))));
    // 200 bytes that are no image under a ".jpg" name.
    WriteFile(Thumb(QStringLiteral("Skin Fanart/broken.jpg")), QByteArray(200, 'x'));
    // Not a picture, so it is left however small it is.
    WriteFile(Thumb(QStringLiteral("Skin Fanart/readme.txt")), QByteArray(3, 'x'));

    // PlacePicture writes PNG bytes: a valid PNG saved under ".jpg" stays.
    ExpectCleaned({QStringLiteral("Music/Artists/good.png"), QStringLiteral("Music/Artists/Muse.jpg"),
                   QStringLiteral("Music/Artists/MuseL.jpg"), QStringLiteral("Skin Fanart/readme.txt")},
                  {QStringLiteral("Music/Artists/tiny.png"), QStringLiteral("Skin Fanart/broken.jpg")});
    // The corrupted-thumbs node ends "Complete." like a database node.
    EXPECT_EQ(Status(QStringLiteral("Corrupted thumbs")), QStringLiteral("Complete."));
    const QStringList log = Logged();
    EXPECT_TRUE(log.contains(QStringLiteral("     Corrupted thumb found tiny.png and deleted.")));
    // The count line gives the number deleted in one folder (only tiny.png in Music/Artists), with
    // the folder ending in a delimiter.
    EXPECT_TRUE(log.contains(QStringLiteral("  Corrupdet thumbs deleted 1 in ")
                             + IncludeTrailingPathDelimiter(Thumb(QStringLiteral("Music/Artists")))))
        << qPrintable(log.join('\n'));
}

} // namespace
