// Pretty folders and series NFO files on a fixture library: TVSeries and music
// databases built from the plugins' schemas, real folders in a temporary tree
// below the PathMap roots, a MediaPortal.xml, and the service double.
#include "artwork/uWebTestEnv.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uStatusBar.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "maintenance/uFolder.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <ostream>

// Readable failures (texts: support/uTestEnv.h).
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}
// Lets gtest print a map line as name=value, so a failed comparison of two TFolderMap values shows
// which folder key or field differs rather than raw bytes.
inline void PrintTo(const TFolderMapLine &line, std::ostream *out)
{
    *out << line.name.toStdString() << '=' << line.value.toStdString();
}

using namespace QuorTest;
using QuorFixture::TMusicDB;
using QuorFixture::TTVSeriesDB;

namespace {

// These are the ids the tests expect for the artist Evanescence, the album Fallen and the artist
// Coldplay. They are what GetMID returns after a search, what the fanart.tv paths end in, and part
// of the recorded reply's file name.
const QString cEvanescenceMID = QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9");
const QString cFallenMID = QStringLiteral("2187d248-1a3b-35d0-a4ec-bead586ff547");
const QString cColdplayMID = QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234");

// Bytes of a thumbs-folder picture: the copies are compared with them.  A
// real JPEG (only pictures are copied), its colour made from the name, so the
// pictures tell one another apart.
QByteArray Thumb(const QString &name)
{
    // Small 16x16 RGB32 image, so each fixture picture costs only a few bytes to write and
    // compare. The same name gives the same bytes each time within a run, so the expected maps
    // call Thumb again instead of reading back the written file.
    QImage image(16, 16, QImage::Format_RGB32);
    // The 0xffffff mask keeps only the red, green and blue bits of the hash. QColor::fromRgb makes
    // the colour opaque, so two names differ only where their hashes differ in those 24 bits.
    image.fill(QColor::fromRgb(QRgb(qHash(name) & 0xffffff)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return bytes;
}

// Each test starts from one fixture. SetUp points the settings globals at a temporary tree, writes
// the series and music databases plus their files on disk and thumbs, and copies the music section
// configuration into place. The tests then run the folder jobs against it and read the log, the
// status bar and the files left below the media tree.
class FolderTest : public TWebTest
{
protected:
    void SetUp() override
    {
        TWebTest::SetUp();
        // The program database is moved to a file of its own before DBInit. TearDown puts back
        // cDBFileName, so the next test opens the normal name again.
        DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
        // If the database cannot be set up, the ASSERT in SetUp aborts the test before any job
        // runs on a half-built fixture.
        ASSERT_TRUE(DBInit());
        PathMap = QuorFixture::PathMapFor(Path(QStringLiteral("media"))) + QStringLiteral(";M:\\=")
                  + Path(QStringLiteral("media")) + QStringLiteral("/M/");
        ThumbsFolder = Path(QStringLiteral("thumbs"));
        DBsFolder = Path(QStringLiteral("mp/database"));
        SeriesDB = DBsFolder + QStringLiteral("/TVSeriesDatabase4.db3");
        MusicDB = DBsFolder + QStringLiteral("/MusicDatabaseV13.db3");
        // The run flag starts cleared. The jobs and TJobRun deal with it, and several tests check
        // that it is cleared again when a job ends.
        ProcessRun = false;
        BuildSeries();
        BuildMusic();
        // MediaPortalConfigFile() is expected to resolve to this copy, and ReadMusicShares takes
        // the music shares from it. One test deletes it to check that music work is then skipped.
        QFile::copy(FixturePath(QStringLiteral("schemas/mediaportal-music-section.xml")), ConfigFile());
    }
    void TearDown() override
    {
        // Restores the database name changed in SetUp before the base class tears down the rest of
        // the environment.
        DBFileName = cDBFileName;
        TWebTest::TearDown();
    }

    // Import path D:\TV.  Bones: two season folders, both season banners in the
    // thumbs folder.  Lost: its season banner is missing; the database names
    // the series folder "lost", the disk "Lost".  The Wheel of Time: episodes
    // directly in the series folder.  Breaking Bad: no poster, so the
    // statement leaves it out.  Drama holds no episodes: a folder above series.
    void BuildSeries()
    {
        // Builds a TVSeries database with the plugin's schema at SeriesDB. LoadFolderMap later
        // reads it through the statement checked in the first test.
        TTVSeriesDB db(SeriesDB);
        // The import path is the first field of every series map value. After path mapping it
        // becomes Media("D/TV/").
        db.AddImportPath(QStringLiteral("D:\\TV"));
        db.AddSeries(75682, QStringLiteral("Bones"), QStringLiteral("2005-09-13"));
        db.AddEpisode(75682, 1, 1, QStringLiteral("D:\\TV\\Drama\\Bones\\Season 1\\Bones S01E01.mkv"));
        db.AddEpisode(75682, 1, 2, QStringLiteral("D:\\TV\\Drama\\Bones\\Season 1\\Bones S01E02.mkv"));
        db.AddEpisode(75682, 2, 1, QStringLiteral("D:\\TV\\Drama\\Bones\\Season 2\\Bones S02E01.mkv"));
        // The stored banner names mix '\\' and '/'. The files below are written with '/' only, so
        // a lookup has to accept both forms to find them.
        db.SetPoster(75682, QStringLiteral("Bones\\-langen-posters/75682-1.jpg"));
        db.SetSeasonBanner(75682, 1, QStringLiteral("Bones\\-langen-seasons/75682-1.jpg"));
        db.SetSeasonBanner(75682, 2, QStringLiteral("Bones\\-langen-seasons/75682-2.jpg"));
        db.AddSeries(73739, QStringLiteral("Lost"), QStringLiteral("2004-09-22"));
        // The database spells the folder "lost" while the disk says "Lost". The map keys are
        // lower-cased, which is how the two still meet.
        db.AddEpisode(73739, 1, 1, QStringLiteral("D:\\TV\\Drama\\lost\\Season 1\\Lost S01E01.mkv"));
        db.SetPoster(73739, QStringLiteral("Lost\\-langen-posters/73739-1.jpg"));
        db.SetSeasonBanner(73739, 1, QStringLiteral("Lost\\-langen-seasons/73739-1.jpg"));
        // The series has no season banner and no season folder. Its episodes lie in the series
        // folder, which therefore gets the poster as folder.jpg.
        db.AddSeries(355730, QStringLiteral("The Wheel of Time"), QStringLiteral("2021-11-19"));
        db.AddEpisode(355730, 1, 1, QStringLiteral("D:\\TV\\The Wheel of Time\\The Wheel of Time S01E01.mkv"));
        db.SetPoster(355730, QStringLiteral("The Wheel of Time\\-langen-posters/355730-1.jpg"));
        // The series has no poster, so the WHERE clause drops it. Its folders on disk get neither
        // folder.jpg nor tvshow.nfo.
        db.AddSeries(81189, QStringLiteral("Breaking Bad"), QStringLiteral("2008-01-20"));
        db.AddEpisode(81189, 1, 1, QStringLiteral("D:\\TV\\Breaking Bad\\Season 1\\Breaking Bad S01E01.mkv"));
        // The database is closed before the tests open it through the code under test.
        db.Close();
        // Only folders that exist on disk are walked. Lost is created here with a capital L,
        // unlike its database path.
        for (const char *folder : {"D/TV/Drama/Bones/Season 1", "D/TV/Drama/Bones/Season 2", "D/TV/Drama/Lost/Season 1",
                                   "D/TV/The Wheel of Time", "D/TV/Breaking Bad/Season 1"})
            QDir().mkpath(Media(QLatin1String(folder)));
        // Every picture named in the database is written except Lost's season banner. That gap
        // makes the job fall back to the series poster for Lost's season folder.
        for (const char *banner : {"Bones/-langen-posters/75682-1.jpg", "Bones/-langen-seasons/75682-1.jpg",
                                   "Bones/-langen-seasons/75682-2.jpg", "Lost/-langen-posters/73739-1.jpg",
                                   "The Wheel of Time/-langen-posters/355730-1.jpg"})
            WriteFile(Banner(QLatin1String(banner)), Thumb(QLatin1String(banner)));
    }

    // Share M:\Music: Evanescence with the albums Fallen and Origin, and Simon &
    // Garfunkel (two album artists, one folder).  The second share of the
    // sample configuration, \\nas\music\Albums, does not exist on disk.
    void BuildMusic()
    {
        // Builds the music database at MusicDB with the plugin's schema.
        TMusicDB db(MusicDB);
        // Every track uses its album artists as its artists too. Title, year and track number are
        // fixed, since the folder map reads only the album artist, album and path.
        const auto track = [&db](const QStringList &albumArtists, const QString &album, const QString &file) {
            db.AddTrack({albumArtists, albumArtists, album, QStringLiteral("Track"), 2003, 1, file});
        };
        track({QStringLiteral("Evanescence")}, QStringLiteral("Fallen"),
              QStringLiteral("M:\\Music\\Evanescence\\Fallen\\01 Going Under.flac"));
        track({QStringLiteral("Evanescence")}, QStringLiteral("Fallen"),
              QStringLiteral("M:\\Music\\Evanescence\\Fallen\\02 Bring Me to Life.flac"));
        track({QStringLiteral("Evanescence")}, QStringLiteral("Origin"),
              QStringLiteral("M:\\Music\\Evanescence\\Origin\\01 Origin.flac"));
        // Two album artists share one folder. The map spells them "Simon _ Garfunkel", and no
        // thumb exists under that name, so this album logs one missing cover and gets no artist
        // picture.
        track({QStringLiteral("Simon"), QStringLiteral("Garfunkel")}, QStringLiteral("Bookends"),
              QStringLiteral("M:\\Music\\Simon & Garfunkel\\Bookends\\01 Mrs. Robinson.flac"));
        db.Close();
        // Only these three album folders and their parents exist on disk, which gives the five
        // folders the share walk counts.
        for (const char *folder : {"M/Music/Evanescence/Fallen", "M/Music/Evanescence/Origin",
                                   "M/Music/Simon & Garfunkel/Bookends"})
            QDir().mkpath(Media(QLatin1String(folder)));
        // Thumbs are written for Evanescence only. Simon & Garfunkel has none at all.
        for (const char *picture : {"Artists/EvanescenceL.jpg", "Albums/Evanescence-FallenL.jpg",
                                    "Albums/Evanescence-OriginL.jpg"})
            WriteFile(MusicThumb(QLatin1String(picture)), Thumb(QLatin1String(picture)));
    }

    // Returns an absolute path below the media tree with no trailing delimiter. Folder() adds the
    // delimiter for paths that must match the walk's form.
    QString Media(const QString &relative) const { return Path(QStringLiteral("media/") + relative); }
    // A real folder as the walk lists it, with its trailing delimiter.
    QString Folder(const QString &relative) const { return Media(relative) + QLatin1Char('/'); }
    // A picture in the TVSeries banner tree of the thumbs folder. The relative name may hold '/'
    // and, in one test, "..".
    QString Banner(const QString &relative) const
    {
        return ThumbsFolder + QStringLiteral("/MPTVSeriesBanners/") + relative;
    }
    // A picture in the Music tree of the thumbs folder, named like "Artists/<artist>L.jpg" or
    // "Albums/<artist>-<album>L.jpg".
    QString MusicThumb(const QString &relative) const { return ThumbsFolder + QStringLiteral("/Music/") + relative; }
    // The configuration file lives beside the database folder, below "mp".
    QString ConfigFile() const { return Path(QStringLiteral("mp/MediaPortal.xml")); }

    // Every file of a kind below the media tree: relative path -> bytes.
    QMap<QString, QByteArray> FilesNamed(const QString &name) const
    {
        // Keys are relative to the media root with '/' separators, and QMap keeps them sorted. So
        // the whole tree compares with an expected map regardless of the order in which the disk
        // was walked.
        QMap<QString, QByteArray> files;
        // The name is a wildcard filter. Tests pass "*" for every file, "tvshow.nfo", or
        // "*.part-*" to look for leftovers.
        QDirIterator it(Path(QStringLiteral("media")), {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(Path(QStringLiteral("media"))).relativeFilePath(path), ReadFile(path));
        }
        return files;
    }
    // Every file below the media tree with its time of change.
    QMap<QString, QDateTime> Stamps() const
    {
        QMap<QString, QDateTime> stamps;
        // Keys here are absolute paths. A second run that rewrites any file, even with the same
        // bytes, changes its time and fails the comparison.
        QDirIterator it(Path(QStringLiteral("media")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            stamps.insert(path, QFileInfo(path).lastModified());
        }
        return stamps;
    }
    QStringList LinesStartingWith(const QString &prefix) const
    {
        // The prefix is escaped and anchored, so it matches literally at the start of a line. The
        // result keeps log order, which the tests compare as a sequence.
        return LogTexts().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
    }

    // A status bar that keeps its panel texts, so a test can read the count panel and the text
    // panel after a job.
    TTextStatusBar bar;
};

// A map made by hand in the order LoadFolderMap gives.
void SortByName(TFolderMap &map)
{
    // Sorts with a plain case-sensitive comparison of the keys. The keys are lower-cased already,
    // so the order follows the lower-cased paths, e.g. ".../dexter/season 1/disc 1/" before
    // ".../disc 2/" before ".../fargo/".
    std::sort(map.begin(), map.end(), [](const TFolderMapLine &a, const TFolderMapLine &b) { return a.name < b.name; });
}

// ---------------------------------------------------------------------------
// The statements and the folder map

TEST_F(FolderTest, StatementsAreTheMediaCentresTextsWithTheirRunsOfBlanks)
{
    // The statements are compared character for character, runs of spaces included. Reformatting
    // the SQL fails this check even if SQLite would read the text the same way.
    EXPECT_EQ(FolderMapSQL(gdbSeries),
              QStringLiteral(R"(SELECT DISTINCT e.SeriesID,e.SeasonIndex,Path,RTRIM(EpisodeFilename,REPLACE(EpisodeFilename,"\","")),LTRIM(s.PosterBannerFileName,"\") as SeriesBannerFileName,        CASE WHEN (TRIM(n.CurrentBannerFileName)="" OR n.CurrentBannerFileName=NULL) THEN LTRIM(s.PosterBannerFileName,"\") ELSE n.CurrentBannerFileName END as SeasonBannerFileName FROM ImportPathes JOIN local_episodes e ON REPLACE(EpisodeFilename,Path,"") <> EpisodeFilename                   JOIN online_series s ON e.SeriesID = s.ID                   JOIN season n ON e.SeriesID = n.SeriesID AND e.SeasonIndex = n.SeasonIndex WHERE Trim(SeriesBannerFileName) <> "" ORDER BY e.SeriesID,e.SeasonIndex)"));
    EXPECT_EQ(FolderMapSQL(gdbMusic),
              QStringLiteral(R"(SELECT t.[NAME], t.[ALBUM], t.[PATH] FROM (SELECT DISTINCT trim(trim(trim(strAlbumArtist),"|")) as NAME, strAlbum as ALBUM, RTRIM(strPath,REPLACE(strPath,"\","")) as PATH       FROM tracks       WHERE (strAlbum is not null and Trim(strAlbum) <> "") AND (strAlbumArtist is not null and Trim(strAlbumArtist) <> "")) t ORDER BY NAME, ALBUM)"));
}

// Loads each kind and use from the fixture databases and compares the whole map. Breaking Bad has
// no poster and Drama has no episodes, so neither gets a line.
TEST_F(FolderTest, FolderMapHoldsMappedLowerCasedFoldersAndTheirFields)
{
    const QString tv = Media(QStringLiteral("D/TV/"));
    // A map key is built from the real folder path. The expected keys therefore already carry the
    // path mapping, the lower-casing and the trailing '/'.
    const auto key = [this](const char *folder) { return FolderKey(Media(QLatin1String(folder))); };
    const struct {
        TGetDB kind;
        TFolderMapUse use;
        TFolderMap lines;
    } cases[] = {
        {gdbSeries, TFolderMapUse::Pictures,
         {{key("D/TV/Drama/Bones/Season 1"),
           tv + "|Bones\\-langen-posters/75682-1.jpg|Bones\\-langen-seasons/75682-1.jpg"},
          {key("D/TV/Drama/Bones/Season 2"),
           tv + "|Bones\\-langen-posters/75682-1.jpg|Bones\\-langen-seasons/75682-2.jpg"},
          {key("D/TV/Drama/lost/Season 1"),
           tv + "|Lost\\-langen-posters/73739-1.jpg|Lost\\-langen-seasons/73739-1.jpg"},
          // No season banner stored: the statement gives none.
          {key("D/TV/The Wheel of Time"), tv + "|The Wheel of Time\\-langen-posters/355730-1.jpg|"}}},
        {gdbSeries, TFolderMapUse::NFO,
         {{key("D/TV/Drama/Bones/Season 1"), tv + "|75682"},
          {key("D/TV/Drama/Bones/Season 2"), tv + "|75682"},
          {key("D/TV/Drama/lost/Season 1"), tv + "|73739"},
          {key("D/TV/The Wheel of Time"), tv + "|355730"}}},
        {gdbMusic, TFolderMapUse::Pictures,
         {{key("M/Music/Evanescence/Fallen"),
           QStringLiteral("Evanescence\\Fallen|Artists\\EvanescenceL.jpg|Albums\\Evanescence-FallenL.jpg")},
          {key("M/Music/Evanescence/Origin"),
           QStringLiteral("Evanescence\\Origin|Artists\\EvanescenceL.jpg|Albums\\Evanescence-OriginL.jpg")},
          {key("M/Music/Simon & Garfunkel/Bookends"),
           QStringLiteral("Simon _ Garfunkel\\Bookends|Artists\\Simon _ GarfunkelL.jpg"
                          "|Albums\\Simon _ Garfunkel-BookendsL.jpg")}}},
    };
    for (const auto &c : cases) {
        // The map starts with a stale line, so the comparison also proves that LoadFolderMap
        // clears the map before filling it.
        TFolderMap map{{QStringLiteral("left over"), QStringLiteral("from before")}};
        LoadFolderMap(c.kind, map, c.use);
        // The message names the case: the database kind plus the use.
        EXPECT_EQ(map, c.lines) << "kind " << c.kind << (c.use == TFolderMapUse::NFO ? " NFO" : " pictures");
    }
    // This is the key form: a mapped path, all lower case, with '/' separators and a trailing '/'.
    // That is why "lost" from the database and "Lost" on disk reach the same key.
    EXPECT_TRUE(key("D/TV/Drama/lost/Season 1").endsWith(QStringLiteral("/d/tv/drama/lost/season 1/")));
    // Reading the series database logs that it was found before any data is fetched.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Database: ") + SeriesDB
                                    + QStringLiteral(" found. Getting data for pretty folders.")));
}

// Each case breaks one precondition and checks two things: the map stays empty, and exactly the
// listed lines are logged. A thumbs folder of only a blank and a switched-off kind log nothing,
// while a missing file and a non-SQLite file log what failed.
TEST_F(FolderTest, FolderMapStaysEmptyWithoutItsSettingsOrDatabase)
{
    // Removing the music database serves the "music database missing" case. The other cases do not
    // read it.
    QFile::remove(MusicDB);
    // A plain text file with a database name. It is "found" but fails to open as SQLite.
    WriteFile(Path(QStringLiteral("not-a-database.db3")), "plain text, not SQLite");
    const struct {
        const char *situation;
        TGetDB kind;
        std::function<void()> set;
        QStringList lines; // what it logs
    } cases[] = {
        {"no thumbs folder", gdbSeries, [] { ThumbsFolder = QStringLiteral(" "); }, {}},
        {"series switched off", gdbSeries, [] { FolderSeries = false; }, {}},
        {"music switched off", gdbMusic, [] { FolderMusic = false; }, {}},
        {"music database missing", gdbMusic, [] {},
         {QStringLiteral("Database: ") + MusicDB + QStringLiteral(" not found.")}},
        {"not a database", gdbSeries,
         [this] { SeriesDB = Path(QStringLiteral("not-a-database.db3")); },
         {QStringLiteral("Database: ") + Path(QStringLiteral("not-a-database.db3"))
              + QStringLiteral(" found. Getting data for pretty folders."),
          QStringLiteral("Open ") + Path(QStringLiteral("not-a-database.db3"))
              + QStringLiteral(" failed ESQLite3Error SQLite3 error: file is not a database")}},
    };
    for (const auto &c : cases) {
        const QString thumbs = ThumbsFolder;
        const QString seriesDB = SeriesDB;
        // Remembers how many lines were logged before, so only this case's lines are compared.
        const qsizetype logged = LogTexts().size();
        // Changes the one setting for this case. The lambdas capture nothing of the loop, so each
        // changes only the named global.
        c.set();
        TFolderMap map;
        LoadFolderMap(c.kind, map, TFolderMapUse::Pictures);
        // The map started empty here, so an empty result means that nothing was added.
        EXPECT_TRUE(map.isEmpty()) << c.situation;
        EXPECT_EQ(LogTexts().mid(logged), c.lines) << c.situation;
        // The changed settings are put back after every case, so each case meets the fixture's
        // settings rather than the previous case's change.
        ThumbsFolder = thumbs;
        SeriesDB = seriesDB;
        FolderSeries = FolderMusic = true;
    }
}

// ---------------------------------------------------------------------------
// Folders on disk

TEST_F(FolderTest, SubFoldersComeInNameOrderEachBeforeItsOwnAndLinksOnce)
{
    // Builds a small tree with mixed-case names, a name with a space, a plain file and a link back
    // to the root. Only the real folders must come out.
    const QString root = Path(QStringLiteral("walk"));
    for (const char *folder : {"b", "A/x", "A/c", "A/sample", "C D"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
    // A file in the root is not a folder and must never appear in the list.
    WriteFile(root + QStringLiteral("/a file"), "not a folder");
    // A link back to the start folder would walk for ever.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/A/loop")));

    // The list starts with "kept", which shows that ListSubFolders appends to what is there. The
    // root prefix is then stripped so the expected lists stay short.
    const auto walked = [&root](const QString &exclude) {
        QStringList list{QStringLiteral("kept")};
        ListSubFolders(root, list, exclude);
        for (QString &entry : list)
            entry.remove(root + QLatin1Char('/'));
        return list;
    };
    // The order ignores case: A before b before C. Each folder comes before its own subfolders,
    // every entry ends in '/', and neither the plain file nor the link "A/loop" is listed.
    EXPECT_EQ(walked(QString()),
              (QStringList{"kept", "A/", "A/c/", "A/sample/", "A/x/", "b/", "C D/"}));
    // An exclude of "SAMP" drops "A/sample/", even though the folder name is in lower case.
    EXPECT_EQ(walked(QStringLiteral("SAMP")), (QStringList{"kept", "A/", "A/c/", "A/x/", "b/", "C D/"}));
    // A folder that does not exist and an empty path both add nothing and do not fail.
    QStringList none;
    ListSubFolders(Path(QStringLiteral("no such folder")), none);
    ListSubFolders(QString(), none);
    EXPECT_TRUE(none.isEmpty());
}

// Three configurations. The sample yields both share paths and returns true; a missing file and a
// truncated XML return false with an empty list.
TEST_F(FolderTest, MusicSharesAreTheNonBlankSharePathsOfTheMusicSection)
{
    // The XML ends inside an open section, so the reader fails while parsing and logs an "Open ...
    // failed" line.
    WriteFile(Path(QStringLiteral("broken.xml")), "<profile><section name=\"music\">");
    const struct {
        const char *situation;
        QString file;
        bool read;
        QStringList shares;
        QString line;
    } cases[] = {
        {"the sample configuration", ConfigFile(), true,
         {QStringLiteral("M:\\Music"), QStringLiteral("\\\\nas\\music\\Albums")},
         QStringLiteral("XML File: ") + ConfigFile() + QStringLiteral(" found.")},
        {"missing", Path(QStringLiteral("none.xml")), false, {},
         QStringLiteral("XML File: ") + Path(QStringLiteral("none.xml")) + QStringLiteral(" not found.")},
        {"cut off", Path(QStringLiteral("broken.xml")), false, {},
         QStringLiteral("Open ") + Path(QStringLiteral("broken.xml")) + QStringLiteral(" failed Exception ")},
    };
    for (const auto &c : cases) {
        const qsizetype logged = LogTexts().size();
        QStringList shares;
        // The return value says whether the file was read; the list holds only the shares found.
        EXPECT_EQ(ReadMusicShares(c.file, shares), c.read) << c.situation;
        EXPECT_EQ(shares, c.shares) << c.situation;
        // Only the start of the last line is checked, since the exception's own text follows the
        // fixed part.
        EXPECT_TRUE(LogTexts().mid(logged).last().startsWith(c.line)) << c.situation;
    }
    // The configuration path the program would use resolves to the file SetUp copied.
    EXPECT_EQ(MediaPortalConfigFile(), ConfigFile());
}

// ---------------------------------------------------------------------------
// folder.jpg for series

TEST_F(FolderTest, SeriesSeasonAndAboveFoldersGetTheirPicturesAndASecondRunChangesNothing)
{
    // With music switched off, only the series half of the job runs, and every file and log line
    // below comes from series folders.
    FolderMusic = false;
    // The user's own picture in a season folder stays.
    WriteFile(Media(QStringLiteral("D/TV/Drama/Bones/Season 2/folder.jpg")), "the user's own picture");

    // The job returns true even though some pictures are missing or skipped.
    EXPECT_TRUE(CreatePrettyFolders(bar, FastOptions()));

    // Drama is above two series and gets the first one's poster, which is Bones'. The Wheel of
    // Time folder holds its episodes and gets the poster. Lost's season folder has no banner on
    // disk and falls back to the poster. The Breaking Bad folders get nothing.
    const QMap<QString, QByteArray> expected = {
        {"D/TV/Drama/folder.jpg", Thumb("Bones/-langen-posters/75682-1.jpg")},
        {"D/TV/Drama/Bones/folder.jpg", Thumb("Bones/-langen-posters/75682-1.jpg")},
        {"D/TV/Drama/Bones/Season 1/folder.jpg", Thumb("Bones/-langen-seasons/75682-1.jpg")},
        {"D/TV/Drama/Bones/Season 2/folder.jpg", "the user's own picture"},
        {"D/TV/Drama/Lost/folder.jpg", Thumb("Lost/-langen-posters/73739-1.jpg")},
        {"D/TV/Drama/Lost/Season 1/folder.jpg", Thumb("Lost/-langen-posters/73739-1.jpg")},
        {"D/TV/The Wheel of Time/folder.jpg", Thumb("The Wheel of Time/-langen-posters/355730-1.jpg")},
    };
    EXPECT_EQ(FilesNamed(QStringLiteral("*")), expected);

    const QString bonesPoster = Banner(QStringLiteral("Bones/-langen-posters/75682-1.jpg"));
    const QString lostPoster = Banner(QStringLiteral("Lost/-langen-posters/73739-1.jpg"));
    const auto created = [](const QString &target, const QString &source) {
        return QStringLiteral("Pretty: Series: Successfully created - ") + target + QStringLiteral(" [") + source
               + QLatin1Char(']');
    };
    const auto skipped = [](const QString &target) {
        return QStringLiteral("Pretty: Series: Skip, already exists - ") + target;
    };
    // Log paths use the walk's form of a folder, ending in '/', followed by the file name.
    const QString drama = Folder(QStringLiteral("D/TV/Drama")) + QStringLiteral("folder.jpg");
    const QString bones = Folder(QStringLiteral("D/TV/Drama/Bones")) + QStringLiteral("folder.jpg");
    // Trace of the walk: Drama is tried once for each of the three map lines below it (Bones 1,
    // Bones 2, Lost 1); the first creates its picture and the other two log a skip. Bones is tried
    // once per season (created, skipped), Season 2 meets the user's file, and Lost's season logs
    // the missing banner before taking the poster.
    EXPECT_EQ(LinesStartingWith(QStringLiteral("Pretty: Series")),
              (QStringList{
                  created(drama, bonesPoster), skipped(drama), skipped(drama),
                  created(bones, bonesPoster), skipped(bones),
                  created(Folder(QStringLiteral("D/TV/Drama/Bones/Season 1")) + QStringLiteral("folder.jpg"),
                          Banner(QStringLiteral("Bones/-langen-seasons/75682-1.jpg"))),
                  skipped(Folder(QStringLiteral("D/TV/Drama/Bones/Season 2")) + QStringLiteral("folder.jpg")),
                  created(Folder(QStringLiteral("D/TV/Drama/Lost")) + QStringLiteral("folder.jpg"), lostPoster),
                  QStringLiteral("Pretty: Series: Season posters not found - Lost/-langen-seasons/73739-1.jpg try to "
                                 "use the poster for series."),
                  created(Folder(QStringLiteral("D/TV/Drama/Lost/Season 1")) + QStringLiteral("folder.jpg"),
                          lostPoster),
                  created(Folder(QStringLiteral("D/TV/The Wheel of Time")) + QStringLiteral("folder.jpg"),
                          Banner(QStringLiteral("The Wheel of Time/-langen-posters/355730-1.jpg"))),
              }));
    const QStringList texts = LogTexts();
    // Worked count: one import path, four map lines (Bones 1, Bones 2, Lost 1, The Wheel of Time),
    // and nine real folders. The nine are Breaking Bad, its season, Drama, Bones, its two seasons,
    // Lost, its season, and The Wheel of Time.
    EXPECT_TRUE(texts.contains(QStringLiteral("Series: Path,DB/Real folders count: [1],[4]/[9]")));
    EXPECT_EQ(texts.at(1), QStringLiteral("Start creating folder.jpg for Music, Series and Season folders..."));
    EXPECT_EQ(texts.last(), QStringLiteral("Complete creating folder.jpg for Music, Series and Season folders..."));
    // Panel 2 shows "D:" with the count of created pictures padded to four digits. Here six
    // "Successfully created" lines give "D:0006".
    EXPECT_EQ(bar.PanelText(2), QStringLiteral("D:0006"));
    // The text panel, which shows progress during the walk, is cleared when the job ends.
    EXPECT_TRUE(bar.PanelText(TStatusBar::TextPanel).isEmpty());
    // After the job, neither the busy flag nor the run flag is left set.
    EXPECT_FALSE(ProcessBusy);
    EXPECT_FALSE(ProcessRun);

    // Second run: the same files, unchanged change times and no "Successfully" line. Existing
    // pictures are neither rewritten nor counted again.
    const QMap<QString, QDateTime> before = Stamps();
    const qsizetype logged = LogTexts().size();
    EXPECT_TRUE(CreatePrettyFolders(bar, FastOptions()));
    EXPECT_EQ(FilesNamed(QStringLiteral("*")), expected);
    EXPECT_EQ(Stamps(), before);
    EXPECT_TRUE(LogTexts().mid(logged).filter(QStringLiteral("Successfully")).isEmpty());
}

TEST_F(FolderTest, AMissingPictureIsNamedOnceAndLocalPathsInTheSystemsForm)
{
    // The checks below look for the absence of '\\', which only makes sense where the system
    // separator is '/'.
    if (QDir::separator() != QLatin1Char('/'))
        GTEST_SKIP() << "the paths below are checked in their '/' form";
    // Breaking Bad anew: a poster name and three season banners in the
    // database, none of the files in the thumbs folder, and a folder above
    // the series ("Crime") that takes the poster too.
    ASSERT_TRUE(QFile::remove(SeriesDB));
    {
        TTVSeriesDB db(SeriesDB);
        db.AddImportPath(QStringLiteral("D:\\TV"));
        db.AddSeries(81189, QStringLiteral("Breaking Bad"), QStringLiteral("2008-01-20"));
        db.SetPoster(81189, QStringLiteral("Breaking Bad\\poster.jpg"));
        // Three seasons, each with one episode below Crime\Breaking Bad, a banner name and a real
        // folder. The poster is then looked up for Crime, the series folder and each season.
        for (int season = 1; season <= 3; ++season) {
            db.AddEpisode(81189, season, 1,
                          QStringLiteral("D:\\TV\\Crime\\Breaking Bad\\Season %1\\Breaking Bad %1x01.mkv").arg(season));
            db.SetSeasonBanner(81189, season, QStringLiteral("Breaking Bad\\season %1.jpg").arg(season));
            QDir().mkpath(Media(QStringLiteral("D/TV/Crime/Breaking Bad/Season %1").arg(season)));
        }
    }
    // Music: the cover of Fallen missing.
    QFile::remove(MusicThumb(QStringLiteral("Albums/Evanescence-FallenL.jpg")));

    // Each job that names local files, with the lines that name them.
    const struct {
        const char *job;
        std::function<bool()> run;
        QStringList prefixes;
    } jobs[] = {
        {"pretty folders",
         [this] { return CreatePrettyFolders(bar, FastOptions()); },
         {QStringLiteral("Pretty: Series: not found - "), QStringLiteral("Pretty: Series: Season posters not found - "),
          QStringLiteral("Pretty: Music: not found - "), QStringLiteral("Pretty: Music: Successfully created"),
          QStringLiteral("Database: "), QStringLiteral("XML File: "), QStringLiteral("Music: Path folders count: ")}},
        {"NFO files",
         [this] { return CreateSeriesNFO(bar, FastOptions()); },
         {QStringLiteral("NFO: Series: Successfully created - ")}},
    };
    // Each job must log at least one line per prefix. None of those lines may contain '\\', so
    // database-style names are turned into the system's form before they are logged.
    for (const auto &job : jobs) {
        SCOPED_TRACE(job.job);
        const qsizetype before = LogTexts().size();
        EXPECT_TRUE(job.run());
        const QStringList lines = LogTexts().mid(before);
        for (const QString &prefix : job.prefixes) {
            // The same anchored, literal prefix match as LinesStartingWith, applied only to this
            // job's lines.
            const QStringList named = lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
            EXPECT_FALSE(named.isEmpty()) << prefix.toStdString();
            for (const QString &line : named)
                EXPECT_FALSE(line.contains(QLatin1Char('\\'))) << line.toStdString();
        }
    }

    // The poster was looked for by the folder above, the series folder and
    // each season folder, nine looks in all: it is named missing once.
    const QStringList texts = LogTexts();
    // Exactly one line for the poster, even though it was looked for nine times. So a missing file
    // is reported the first time only.
    EXPECT_EQ(texts.count(QStringLiteral("Pretty: Series: not found - ") + Banner(QStringLiteral("Breaking Bad/poster.jpg"))),
              1);
    // Each season banner is reported once, by its stored relative name with '\\' turned into '/'.
    for (int season = 1; season <= 3; ++season)
        EXPECT_EQ(texts.count(QStringLiteral("Pretty: Series: Season posters not found - Breaking Bad/season %1.jpg "
                                             "try to use the poster for series.")
                                  .arg(season)),
                  1)
            << season;
}

// The stop flag is cleared from inside the status bar, the moment the walk shows its third folder.
// In walk order that is Drama, after Breaking Bad and its season.
TEST_F(FolderTest, StopEndsTheFolderWalkAtTheNextFolder)
{
    // Stop arrives while the third folder (Drama) is shown.
    class TStoppingBar : public TTextStatusBar
    {
    public:
        // Passes the text on first, so the panel still shows it, then clears ProcessRun when the
        // progress text for folder 3 of 9 appears.
        void SetPanelText(int panel, const QString &text) override
        {
            TTextStatusBar::SetPanelText(panel, text);
            if (panel == TextPanel && text.startsWith(QStringLiteral("Pretty: Series [3/9] ")))
                ProcessRun = false;
        }
    } stopping;
    // A stopped job still returns true.
    EXPECT_TRUE(CreatePrettyFolders(stopping, FastOptions()));
    // Drama's own work finishes after the stop. Bones is never reached, and no music folder gets a
    // picture either.
    EXPECT_EQ(FilesNamed(QStringLiteral("*")).keys(), QStringList{QStringLiteral("D/TV/Drama/folder.jpg")});
    EXPECT_FALSE(ProcessBusy);
}

// ---------------------------------------------------------------------------
// folder.jpg for music

TEST_F(FolderTest, AlbumFoldersGetTheCoverAndTheArtistFolderTheThumbOnce)
{
    // With series switched off, only music is done. The NAS share does not exist, so all work
    // happens below M:\Music.
    FolderSeries = false;
    EXPECT_TRUE(CreatePrettyFolders(bar, FastOptions()));

    // Evanescence's artist folder gets the artist thumb, and each album folder gets its own cover.
    // Simon & Garfunkel gets nothing.
    EXPECT_EQ(FilesNamed(QStringLiteral("*")),
              (QMap<QString, QByteArray>{
                  {"M/Music/Evanescence/folder.jpg", Thumb("Artists/EvanescenceL.jpg")},
                  {"M/Music/Evanescence/Fallen/folder.jpg", Thumb("Albums/Evanescence-FallenL.jpg")},
                  {"M/Music/Evanescence/Origin/folder.jpg", Thumb("Albums/Evanescence-OriginL.jpg")},
              }));
    const QString artist = Folder(QStringLiteral("M/Music/Evanescence")) + QStringLiteral("folder.jpg");
    const QString fallen = Folder(QStringLiteral("M/Music/Evanescence/Fallen")) + QStringLiteral("folder.jpg");
    const QString origin = Folder(QStringLiteral("M/Music/Evanescence/Origin")) + QStringLiteral("folder.jpg");
    // The artist picture is created at Fallen and skipped at Origin, so it is copied once. The
    // missing artist thumb of Simon & Garfunkel logs nothing; only the missing cover is named.
    EXPECT_EQ(LinesStartingWith(QStringLiteral("Pretty: Music")),
              (QStringList{
                  QStringLiteral("Pretty: Music: Successfully created for Artist - ") + artist + QStringLiteral(" [")
                      + MusicThumb(QStringLiteral("Artists/EvanescenceL.jpg")) + QLatin1Char(']'),
                  QStringLiteral("Pretty: Music: Successfully created for Album - ") + fallen + QStringLiteral(" [")
                      + MusicThumb(QStringLiteral("Albums/Evanescence-FallenL.jpg")) + QLatin1Char(']'),
                  QStringLiteral("Pretty: Music: Skip, already exists - ") + artist,
                  QStringLiteral("Pretty: Music: Successfully created for Album - ") + origin + QStringLiteral(" [")
                      + MusicThumb(QStringLiteral("Albums/Evanescence-OriginL.jpg")) + QLatin1Char(']'),
                  // Simon & Garfunkel: no artist thumb (nothing said), no cover.
                  QStringLiteral("Pretty: Music: not found - ")
                      + MusicThumb(QStringLiteral("Albums/Simon _ Garfunkel-BookendsL.jpg")),
              }));
    // The NAS share does not exist: it adds no folder.
    const QStringList texts = LogTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("XML File: ") + ConfigFile() + QStringLiteral(" found.")));
    // The folder count is a running total over the shares. M:\Music gives five folders
    // (Evanescence, Fallen, Origin, Simon & Garfunkel, Bookends), and the NAS share leaves it at
    // five.
    EXPECT_TRUE(texts.contains(QStringLiteral("Music: Path folders count: [5] ") + Media(QStringLiteral("M/Music"))));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Music: Path folders count: [5] ") + Media(QStringLiteral("NAS/music/Albums"))));
    // Totals: two shares, three music map lines and five real folders.
    EXPECT_TRUE(texts.contains(QStringLiteral("Music: Total Path,DB/Real folders count: [2],[3]/[5]")));
}

// Without the configuration file there is no share to walk. The job returns false and writes
// nothing.
TEST_F(FolderTest, WithoutTheMediaCentresConfigurationThereIsNoMusicWork)
{
    FolderSeries = false;
    QFile::remove(ConfigFile());
    EXPECT_FALSE(CreatePrettyFolders(bar, FastOptions()));
    EXPECT_TRUE(FilesNamed(QStringLiteral("*")).isEmpty());
    const QStringList texts = LogTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("XML File: ") + ConfigFile() + QStringLiteral(" not found.")));
    // The database is still read (three lines), but zero shares yield zero folders.
    EXPECT_TRUE(texts.contains(QStringLiteral("Music: Total Path,DB/Real folders count: [0],[3]/[0]")));
}

TEST_F(FolderTest, MissingMusicPicturesAreFetchedFromFanartTvIntoTheFolders)
{
    // Fetching from the services is switched on, and all three thumbs are removed. Only what the
    // service double returns can end up as folder pictures.
    FolderSeries = false;
    FolderMusicFanArt = true;
    for (const char *picture : {"Artists/EvanescenceL.jpg", "Albums/Evanescence-FallenL.jpg",
                                "Albums/Evanescence-OriginL.jpg"})
        QFile::remove(MusicThumb(QLatin1String(picture)));

    // The job fetches pictures for the artist and both albums, writing into the folders below
    // M:\Music.
    EXPECT_TRUE(CreatePrettyFolders(bar, FastOptions()));

    // Artist and Fallen from fanart.tv; Origin is unknown to the services.
    const QByteArray picture = server.Picture(QStringLiteral("jpg"));
    // Each saved picture is the double's JPEG. Origin gets nothing, and neither does Simon &
    // Garfunkel.
    EXPECT_EQ(FilesNamed(QStringLiteral("*")), (QMap<QString, QByteArray>{
                                                   {"M/Music/Evanescence/folder.jpg", picture},
                                                   {"M/Music/Evanescence/Fallen/folder.jpg", picture},
                                               }));
    // After the run, the ids found by searching are stored and can be read back with GetMID, for
    // the artist under gdbMusic and for the album under gdbMusicAlbums.
    EXPECT_EQ(GetMID(QStringLiteral("Evanescence"), QString(), gdbMusic), cEvanescenceMID);
    EXPECT_EQ(GetMID(QStringLiteral("Evanescence - Fallen"), QString(), gdbMusicAlbums), cFallenMID);

    QStringList searches;
    for (const TRecordedRequest &request : server.RequestsTo(QStringLiteral("/musicbrainz/")))
        searches << request.path + QLatin1Char('?') + request.Param(QStringLiteral("query"));
    // Only the first three searches are compared: artist, then each album in map order. Later
    // searches, such as Simon & Garfunkel's, are not checked.
    EXPECT_EQ(searches.mid(0, 3), (QStringList{
                                      "/musicbrainz/ws/2/artist/?artist:Evanescence",
                                      "/musicbrainz/ws/2/release-group/?artist:Evanescence - Fallen",
                                      "/musicbrainz/ws/2/release-group/?artist:Evanescence - Origin",
                                  }));
    const QList<TRecordedRequest> fanart = server.RequestsTo(QStringLiteral("/fanart/"));
    // Only ids that were found lead to a fanart.tv request: one for the artist, one for Fallen,
    // and none for Origin.
    ASSERT_EQ(fanart.size(), 2);
    EXPECT_EQ(fanart[0].path, QStringLiteral("/fanart/v3/music/") + cEvanescenceMID);
    EXPECT_EQ(fanart[1].path, QStringLiteral("/fanart/v3/music/albums/") + cFallenMID);
    // The requests carry the program's fanart.tv key as the api_key parameter and the MusicBrainz
    // referer as a header.
    EXPECT_EQ(fanart[0].Param(QStringLiteral("api_key")), FanartAPIKey);
    EXPECT_EQ(fanart[0].Header(QStringLiteral("Referer")), cRefererMusicBrainz);

    const QStringList texts = LogTexts();
    for (const QString &line : {
             QStringLiteral("Pretty: Music (Artists) mode:[V3]:"),
             QStringLiteral("- Random flag: True"),
             QStringLiteral("- HD flag: False"),
             QStringLiteral("- Musicbrainz ID for Evanescence unknown, try to search..."),
             QStringLiteral("- Musicbrainz ID found Evanescence - ") + cEvanescenceMID,
             QStringLiteral("- Get fanart.tv URLs for ") + cEvanescenceMID + QStringLiteral(" Evanescence"),
             QStringLiteral("  Fanart.tv ArtistThumb picture saved."),
             QStringLiteral("Pretty: Music (Albums) mode:[V3]:"),
             QStringLiteral("  Fanart.tv AlbumCover picture saved."),
             QStringLiteral("- Musicbrainz ID for Evanescence - Origin not found..."),
         })
        EXPECT_TRUE(texts.contains(line)) << qPrintable(line);
}

TEST_F(FolderTest, TheAudioDBThumbStandsInWhenFanartTvHasNone)
{
    // With ids already stored for both artists, FetchFolderPicture goes straight to fanart.tv
    // without a search.
    SetMID(QStringLiteral("Coldplay"), cColdplayMID, gdbMusic);
    const QString nofx = QStringLiteral("dcaa4f81-bfb7-44eb-8594-4e74f004b6e4");
    SetMID(QStringLiteral("NOFX"), nofx, gdbMusic);
    // TheAudioDB lookup by NOFX's id is answered with the recorded Coldplay reply. NOFX then gets
    // a thumb from it even though fanart.tv does not know the artist.
    server.Serve(QStringLiteral("/audiodb/api/v1/json/871906/artist-mb.php"), {{QStringLiteral("i"), nofx}},
                 {200, server.RecordedReply(QStringLiteral("compact/theaudiodb-artist-mb-") + cColdplayMID
                                            + QStringLiteral(".escaped.json")),
                  "application/json", {}});
    const struct {
        const char *situation;
        QString artist;
        bool audioDBThumb;
        bool saved;
    } cases[] = {
        // fanart.tv knows Coldplay, but has no thumb of them.
        {"no thumb at fanart.tv", QStringLiteral("Coldplay"), true, true},
        {"no thumb at fanart.tv, TheAudioDB not wanted", QStringLiteral("Coldplay"), false, false},
        // fanart.tv answers "not found" for NOFX.
        {"artist unknown to fanart.tv", QStringLiteral("NOFX"), true, true},
    };
    // Each case clears the recorded requests and the target file first. The request count and the
    // existence check then reflect this case alone.
    for (const auto &c : cases) {
        server.ClearRequests();
        // The TheAudioDB setting decides whether the second service is asked at all. With it off,
        // Coldplay's missing fanart.tv thumb leaves the folder without a picture.
        AudioDBThumb = c.audioDBThumb;
        const QString target = Path(QStringLiteral("music/") + c.artist + QStringLiteral("/folder.jpg"));
        QFile::remove(target);
        QDir().mkpath(QFileInfo(target).path());

        EXPECT_EQ(FetchFolderPicture(gdbMusic, c.artist, target, FastOptions()), c.saved) << c.situation;

        EXPECT_EQ(QFileInfo::exists(target), c.saved) << c.situation;
        if (c.saved) {
            EXPECT_EQ(ReadFile(target), server.Picture(QStringLiteral("jpg"))) << c.situation;
        }
        // TheAudioDB is asked exactly once when allowed and never otherwise, whether or not
        // fanart.tv knew the artist.
        EXPECT_EQ(server.RequestsTo(QStringLiteral("/audiodb/api/")).size(), c.audioDBThumb ? 1 : 0) << c.situation;
    }
    const QStringList texts = LogTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("  no fanart.tv ArtistThumb picture for Coldplay")));
    EXPECT_TRUE(texts.contains(QStringLiteral("  Fanart.tv [Audio.DB] ArtistThumb picture saved.")));
    const QString notFound = QStringLiteral("- HTTP Exception for ") + nofx + QStringLiteral(" NOFX [");
    EXPECT_FALSE(LogLinesOfType('E').filter(notFound).isEmpty());
}

TEST_F(FolderTest, AFolderPictureIsSavedOnlyFromAGoodReplyAndNeverOverAFile)
{
    // A separate folder holds only the target. After each case, its file list shows whether
    // anything but folder.jpg was left behind.
    const QString folder = Path(QStringLiteral("album"));
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/folder.jpg");
    const struct {
        const char *situation;
        QString url;
        QByteArray before; // a file already there; empty: none
        bool saved;
        QString line;
    } cases[] = {
        {"good picture", server.PictureURL(QStringLiteral("cover.jpg")), {}, true,
         QStringLiteral("  Fanart.tv AlbumCover picture saved.")},
        {"no address", QString(), {}, false, QStringLiteral("  no fanart.tv AlbumCover picture for Fallen")},
        {"failed request", server.BaseURL() + QStringLiteral("/trouble/status/404"), {}, false,
         QStringLiteral("  Fanart.tv AlbumCover picture saved with errors.")},
        // Half a JPEG still decodes: only the failed request keeps it out.
        {"cut off", server.BaseURL() + QStringLiteral("/trouble/cutoff.jpg"), {}, false,
         QStringLiteral("  Fanart.tv AlbumCover picture saved with errors.")},
        {"not a picture", server.BaseURL() + QStringLiteral("/trouble/html.png"), {}, false,
         QStringLiteral("  Fanart.tv AlbumCover picture saved with errors.")},
        // Another run made the file after this one looked.
        {"file made meanwhile", server.PictureURL(QStringLiteral("cover.jpg")), "made by another run", false,
         QStringLiteral("  Fanart.tv AlbumCover picture not saved, ") + target + QStringLiteral(" exists already.")},
    };
    // The target is removed before each case, and a file is written first only where the case has
    // content for it.
    for (const auto &c : cases) {
        QFile::remove(target);
        if (!c.before.isEmpty())
            WriteFile(target, c.before);
        // A fresh client per case, with the MusicBrainz referer, so no state from one case carries
        // into the next.
        const auto client = Client(cRefererMusicBrainz);

        // It returns true only for a good picture from a good reply. A missing address, a failed
        // request, content that is not a picture, and a target that already exists all return
        // false.
        EXPECT_EQ(SaveFolderPicture(QStringLiteral("AlbumCover"), *client, c.url, target, QStringLiteral("Fallen")),
                  c.saved)
            << c.situation;

        // Each case ends with exactly its one line. "saved with errors" covers both the failed
        // request and the non-picture, and the file is still not kept.
        EXPECT_EQ(LogTexts().last(), c.line) << c.situation;
        const QStringList left = QDir(folder).entryList(QDir::Files);
        if (c.saved) {
            EXPECT_EQ(ReadFile(target), server.Picture(QStringLiteral("jpg"))) << c.situation;
        } else if (!c.before.isEmpty()) {
            EXPECT_EQ(ReadFile(target), c.before) << c.situation;
        }
        // The folder holds folder.jpg only after a save or when the file existed before. A failed
        // download leaves no file at all, partial or temporary.
        EXPECT_EQ(left, (c.saved || !c.before.isEmpty()) ? QStringList{QStringLiteral("folder.jpg")} : QStringList())
            << c.situation;
    }
}

TEST_F(FolderTest, AudioDBThumbURLTakesTheLastThumbUnescaped)
{
    // TheAudioDB replies and the thumb address each should give. Empty or blank text and a null
    // artist list give an empty address.
    const struct {
        QString reply;
        QString url;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral(" \r\n"), QString()},
        {Reply(QStringLiteral("compact/theaudiodb-artist-mb-") + cColdplayMID + QStringLiteral(".escaped.json")),
         server.BaseURL() + QStringLiteral("/audiodb/images/media/artist/thumb/uxrqxy1347913147.jpg")},
        {QStringLiteral(
             R"({"artists":[{"strArtistThumb":"https:\/\/a\/1.jpg"},{"STRARTISTTHUMB":"https:\/\/b\/2.jpg"}]})"),
         QStringLiteral("https://b/2.jpg")},
        {QStringLiteral(R"({"artists":null})"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AudioDBThumbURL(c.reply), c.url) << qPrintable(c.reply.left(60));
}

// ---------------------------------------------------------------------------
// tvshow.nfo

TEST_F(FolderTest, SeriesFoldersGetTheFinalAddressOfTheirPageOnce)
{
    // The user's own file stays as it is, and its series is not asked for.
    WriteFile(Media(QStringLiteral("D/TV/Drama/Lost/tvshow.nfo")), "the user's own\n");

    EXPECT_TRUE(CreateSeriesNFO(bar, FastOptions()));

    // The file holds the address the double redirects to, ending in CRLF, rather than the
    // index.php address that was asked.
    const QByteArray bones = (server.BaseURL() + QStringLiteral("/thetvdb/series/75682\r\n")).toUtf8();
    // Drama holds two series: no show of its own.
    const QMap<QString, QByteArray> expected = {
        {"D/TV/Drama/Bones/tvshow.nfo", bones},
        {"D/TV/Drama/Lost/tvshow.nfo", "the user's own\n"},
    };
    EXPECT_EQ(FilesNamed(QStringLiteral("*")), expected);
    // Only Bones is asked for, once, even though two of its map lines lead to the same series
    // folder.
    const QList<TRecordedRequest> asked = server.RequestsTo(QStringLiteral("/thetvdb/index.php"));
    ASSERT_EQ(asked.size(), 1);
    for (const TRecordedRequest &request : asked)
        EXPECT_EQ(request.query, QStringLiteral("tab=series&id=75682"));

    const QString nfo = Folder(QStringLiteral("D/TV/Drama/Bones")) + QStringLiteral("tvshow.nfo");
    const QStringList texts = LogTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("NFO: Series: Successfully created - ") + nfo + QStringLiteral(" [")
                               + server.BaseURL() + QStringLiteral("/thetvdb/series/75682]")));
    EXPECT_TRUE(texts.contains(QStringLiteral("NFO: Series: Skip, already exists - ")
                               + Folder(QStringLiteral("D/TV/Drama/Lost")) + QStringLiteral("tvshow.nfo")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Series: Path,DB/Real folders count: [1],[4]/[9]")));
    EXPECT_EQ(texts.at(1), QStringLiteral("Start creating tvshow.nfo for Series folders..."));
    EXPECT_EQ(texts.last(), QStringLiteral("Complete creating tvshow.nfo for Series folders..."));
    // One created file gives "D:0001".
    EXPECT_EQ(bar.PanelText(2), QStringLiteral("D:0001"));

    // Second run: no request at all, and no file changed. Existing tvshow.nfo files are skipped
    // before anything is fetched.
    server.ClearRequests();
    const QMap<QString, QDateTime> before = Stamps();
    EXPECT_TRUE(CreateSeriesNFO(bar, FastOptions()));
    EXPECT_EQ(FilesNamed(QStringLiteral("*")), expected);
    EXPECT_EQ(Stamps(), before);
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(FolderTest, AnUnresolvedAddressWritesNoNFOAndTheNextRunTriesAgain)
{
    const QList<QPair<QString, QString>> lost = {{QStringLiteral("id"), QStringLiteral("73739")}};
    // The address lookup for Lost fails with a 500. That must leave no file, so the next run still
    // counts the folder as missing.
    server.Serve(QStringLiteral("/thetvdb/index.php"), lost, {500, "<html>down</html>", "text/html", {}});

    EXPECT_TRUE(CreateSeriesNFO(bar, FastOptions()));

    const QString nfo = Folder(QStringLiteral("D/TV/Drama/Lost")) + QStringLiteral("tvshow.nfo");
    EXPECT_FALSE(QFileInfo::exists(nfo));
    // The failure is logged as an error naming the target and the address asked, which is built
    // from TheTVDBURL.
    EXPECT_TRUE(LogLinesOfType('E').contains(QStringLiteral("NFO: Series: Address not resolved - ") + nfo
                                             + QStringLiteral(" [") + TheTVDBURL
                                             + QStringLiteral("/index.php?tab=series&id=73739]")));

    // Now the lookup redirects. The next run writes Lost's file with the redirect target, while
    // Bones is skipped as already present.
    server.Serve(QStringLiteral("/thetvdb/index.php"), lost,
                 {302, {}, "text/html", {{"Location", "/thetvdb/series/73739"}}});
    EXPECT_TRUE(CreateSeriesNFO(bar, FastOptions()));
    EXPECT_EQ(ReadFile(nfo), (server.BaseURL() + QStringLiteral("/thetvdb/series/73739\r\n")).toUtf8());
}

TEST_F(FolderTest, OnlyTheHighestFolderOfOneSeriesGetsAnNFO)
{
    // Below the import path "E": a genre folder with two series; Dexter's
    // season folder holds disc folders; Fargo's episodes lie in its folder.
    const QString import = Folder(QStringLiteral("E"));
    // The genre folder holds two series, Dexter's episodes lie two levels down in disc folders,
    // and Fargo's lie in the series folder itself.
    for (const char *folder : {"E/Crime/Dexter/Season 1/Disc 1", "E/Crime/Dexter/Season 1/Disc 2", "E/Crime/Fargo"})
        QDir().mkpath(Media(QLatin1String(folder)));
    const auto line = [&](const char *folder, const char *id) {
        return TFolderMapLine{FolderKey(Media(QLatin1String(folder))), import + QLatin1Char('|') + QLatin1String(id)};
    };
    // Map lines built by hand with the same key and value form as the NFO map: key of the episode
    // folder, then "import path|series id".
    TFolderMap map = {line("E/Crime/Dexter/Season 1/Disc 1", "79349"), line("E/Crime/Dexter/Season 1/Disc 2", "79349"),
                            line("E/Crime/Fargo", "269613")};
    SortByName(map);
    QStringList folders;
    ListSubFolders(import, folders);
    // Six folders: Crime, Dexter, Season 1, the two discs and Fargo. The ASSERT stops the test if
    // the tree was not built as meant.
    ASSERT_EQ(folders.size(), 6);
    // The make functions are called directly here, so a TJobRun is held for the whole test, as in
    // the other direct calls.
    const TJobRun run;
    EXPECT_TRUE(MakeNFOFiles(map, folders, bar, FastOptions()));
    // Dexter's file goes into Dexter, the highest folder holding only that series. Crime holds two
    // series, and Fargo's episodes lie in its own folder, so neither gets one.
    EXPECT_EQ(FilesNamed(QStringLiteral("tvshow.nfo")).keys(), QStringList{QStringLiteral("E/Crime/Dexter/tvshow.nfo")});
    const QList<TRecordedRequest> asked = server.RequestsTo(QStringLiteral("/thetvdb/index.php"));
    ASSERT_EQ(asked.size(), 1);
    // One lookup for Dexter's id, though both disc lines lead to it.
    EXPECT_EQ(asked[0].query, QStringLiteral("tab=series&id=79349"));
}

TEST_F(FolderTest, OnlyPicturesOfTheThumbsFolderBecomeFolderPictures)
{
    // Banner names as a database may hold them.
    WriteFile(Path(QStringLiteral("outside.jpg")), Thumb(QStringLiteral("outside")));
    // A file with a picture's name but text inside.
    WriteFile(Banner(QStringLiteral("Notes/-langen-posters/1.jpg")), "a text, not a picture");
    WriteFile(Banner(QStringLiteral("Good/-langen-posters/1.jpg")), Thumb(QStringLiteral("good")));
    const QString import = Folder(QStringLiteral("F"));
    struct Case {
        const char *folder;
        const char *banner;
        QString line; // the log line of the banner; empty: copied
    };
    // Banner(...) of "../../outside.jpg" is Path("outside.jpg"), so the first case names a real
    // picture. It is still refused, because it does not lie in the thumbs folder.
    const QList<Case> cases = {
        {"F/Outside", "..\\..\\outside.jpg",
         QStringLiteral("Pretty: Series: Picture outside the thumbs folder refused - ")
             + Banner(QStringLiteral("../../outside.jpg"))},
        {"F/Notes", "Notes\\-langen-posters/1.jpg",
         QStringLiteral("Pretty: Series: Not a picture, not copied - ") + Banner(QStringLiteral("Notes/-langen-posters/1.jpg"))},
        {"F/Good", "Good\\-langen-posters/1.jpg", QString()},
    };
    TFolderMap map;
    for (const Case &c : cases) {
        QDir().mkpath(Media(QLatin1String(c.folder)));
        // The banner name stands as both poster and season banner, so whichever field the folder
        // uses, the same file is tried.
        map.append({FolderKey(Media(QLatin1String(c.folder))),
                    import + QLatin1Char('|') + QLatin1String(c.banner) + QLatin1Char('|') + QLatin1String(c.banner)});
    }
    // The map is sorted like one from LoadFolderMap before it is handed to MakeFolderPictures.
    SortByName(map);
    QStringList folders;
    ListSubFolders(import, folders);
    const TJobRun run;
    EXPECT_TRUE(MakeFolderPictures(gdbSeries, map, folders, bar));
    // Only the good picture is copied. The other two folders stay empty.
    EXPECT_EQ(FilesNamed(QStringLiteral("*")),
              (QMap<QString, QByteArray>{{QStringLiteral("F/Good/folder.jpg"), Thumb(QStringLiteral("good"))}}));
    for (const Case &c : cases) {
        if (c.line.isEmpty())
            continue;
        // Each refusal is one error line, and its folder gets no folder.jpg.
        EXPECT_EQ(LogLinesOfType('E').filter(c.line).size(), 1) << c.folder;
        EXPECT_FALSE(QFileInfo::exists(Folder(QLatin1String(c.folder)) + QStringLiteral("folder.jpg"))) << c.folder;
    }
    // nothing left behind beside the folder pictures
    EXPECT_EQ(FilesNamed(QStringLiteral("*.part-*")), (QMap<QString, QByteArray>()));
}

TEST_F(FolderTest, StopEndsTheListingOfAShare)
{
    const QString root = Path(QStringLiteral("share"));
    // Names are padded to three digits, so name order equals number order, "000" to "699". The
    // first listing gives all 700.
    for (int i = 0; i < 700; ++i)
        QDir().mkpath(root + QStringLiteral("/%1").arg(i, 3, 10, QLatin1Char('0')));
    QStringList all;
    ListSubFolders(root, all);
    ASSERT_EQ(all.size(), 700);

    // Stop pressed while the listing runs: the listing lets the press in
    // and ends.
    const TJobRun run;
    // A zero-delay timer fires only when events are processed. The stop can only reach the listing
    // if the listing itself lets events in.
    QTimer::singleShot(0, [] { ProcessRun = false; });
    QStringList stopped;
    ListSubFolders(root, stopped);
    // The stopped listing is a non-empty, strict prefix of the full one: it stops between folders
    // and keeps what it had in order.
    EXPECT_GE(stopped.size(), 1);
    EXPECT_LT(stopped.size(), 700);
    EXPECT_EQ(stopped, all.mid(0, stopped.size()));
}

TEST_F(FolderTest, DiscFoldersCountTheirParentAsTheAlbumAndNoArtistPictureGoesIntoAShareRoot)
{
    // Share "S": Pink Floyd's The Wall on two discs; an album lying directly
    // in the share.
    const QString share = Folder(QStringLiteral("S"));
    // Two disc folders below the album, with names spelled differently ("CD1", "CD 2"), and one
    // album directly in the share root.
    for (const char *folder : {"S/Pink Floyd/The Wall/CD1", "S/Pink Floyd/The Wall/CD 2", "S/Greatest Hits"})
        QDir().mkpath(Media(QLatin1String(folder)));
    for (const char *picture : {"Artists/Pink FloydL.jpg", "Albums/Pink Floyd-The WallL.jpg", "Artists/VariousL.jpg",
                                "Albums/Various-Greatest HitsL.jpg"})
        WriteFile(MusicThumb(QLatin1String(picture)), Thumb(QLatin1String(picture)));
    // Builds a music map value like those LoadFolderMap gives:
    // "artist\\album|Artists\\<artist>L.jpg|Albums\\<artist>-<album>L.jpg".
    const auto line = [](const QString &folder, const char *artist, const char *album) {
        const QString a = QLatin1String(artist);
        const QString b = QLatin1String(album);
        return TFolderMapLine{FolderKey(folder), a + QLatin1Char('\\') + b + QStringLiteral("|Artists\\") + a
                                                     + QStringLiteral("L.jpg|Albums\\") + a + QLatin1Char('-') + b
                                                     + QStringLiteral("L.jpg")};
    };
    TFolderMap map = {line(Media(QStringLiteral("S/Pink Floyd/The Wall/CD1")), "Pink Floyd", "The Wall"),
                            line(Media(QStringLiteral("S/Pink Floyd/The Wall/CD 2")), "Pink Floyd", "The Wall"),
                            line(Media(QStringLiteral("S/Greatest Hits")), "Various", "Greatest Hits")};
    SortByName(map);
    QStringList folders;
    ListSubFolders(share, folders);
    const TJobRun run;
    EXPECT_TRUE(MakeFolderPictures(gdbMusic, map, folders, bar));
    // The disc folders make The Wall the album folder and Pink Floyd the artist folder. Greatest
    // Hits gets its cover, but the share root S gets no artist picture, though VariousL.jpg
    // exists.
    EXPECT_EQ(FilesNamed(QStringLiteral("*")),
              (QMap<QString, QByteArray>{
                  {QStringLiteral("S/Pink Floyd/folder.jpg"), Thumb(QStringLiteral("Artists/Pink FloydL.jpg"))},
                  {QStringLiteral("S/Pink Floyd/The Wall/folder.jpg"), Thumb(QStringLiteral("Albums/Pink Floyd-The WallL.jpg"))},
                  {QStringLiteral("S/Greatest Hits/folder.jpg"), Thumb(QStringLiteral("Albums/Various-Greatest HitsL.jpg"))},
              }));
}

TEST_F(FolderTest, AStoppedRequestIsNoError)
{
    // Stop pressed during a task: every request of the picture fetch is
    // refused unsent, for an artist with and without a known id.
    SetMID(QStringLiteral("Evanescence"), cEvanescenceMID, gdbMusic);
    const TJobRun run;
    // The run flag is cleared inside the job run, as a stop press would leave it.
    ProcessRun = false;
    for (const char *artist : {"Evanescence", "Unknown Artist"}) {
        const QString target = Folder(QStringLiteral("M/Music/Evanescence")) + QStringLiteral("folder.jpg");
        // Both fetches return false and write nothing, whichever request would have come first.
        EXPECT_FALSE(FetchFolderPicture(gdbMusic, QLatin1String(artist), target, FastOptions())) << artist;
        EXPECT_FALSE(QFileInfo::exists(target)) << artist;
    }
    // No request reached the double, and nothing was logged as an error. A stop is not reported as
    // a failure.
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(LogLinesOfType('E'), QStringList());
}

} // namespace
