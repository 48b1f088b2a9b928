// The database readers against fixture databases built from the plugins'
// real schemas, filled the way the plugins store their rows.

#include "library/uDB.h"

#include "common/uConst.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "library/uReaderTest.h"
#include "store/uFakeCDRecords.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uTMDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace QuorTest;
using namespace QuorFixture;

namespace {

class DBReaderTest : public TReaderTest
{
protected:
    // Joins a file name onto the fixture's "mc" folder with a forward slash. Most fixture
    // databases in these tests are built there; the TMyVideoDB files for the add pass go to "mpdb"
    // instead, because the reader looks for them through DBsFolder.
    QString DB(const QString &name) const { return Dir(QStringLiteral("mc")) + QLatin1Char('/') + name; }

    // Takes the items by value and returns them ordered by Name, then ID, then FName, so
    // expectations do not depend on read order. FName breaks the tie between the two "Lost" items
    // that differ only in folder. QString's operator< compares code units, so upper case sorts
    // first: "Coldplay", "Dido", "Madonna", "coldplay".
    static std::vector<TDBData> Sorted(std::vector<TDBData> items)
    {
        std::sort(items.begin(), items.end(), [](const TDBData &a, const TDBData &b) {
            // std::tie compares field by field, so ID and FName only matter when the names are
            // equal.
            return std::tie(a.Name, a.ID, a.FName) < std::tie(b.Name, b.ID, b.FName);
        });
        return items;
    }
};

// ---------------------------------------------------------------------------
// TV series

TEST_F(DBReaderTest, SeriesFromTVSeries)
{
    // The fixture rows are written first and the file is closed before the switches are set and
    // LoadDBItems opens it.
    TTVSeriesDB db(DB(QStringLiteral("TVSeriesDatabase4.db3")));
    // One import path has no trailing delimiter and the UNC one has one. The expected folders show
    // that both give "<import path>\<first folder>\".
    db.AddImportPath(QStringLiteral("D:\\TV"));
    db.AddImportPath(QStringLiteral("\\\\NAS\\Series\\"));
    // A name that looks like a number is stored as one ("String" columns).
    db.AddSeries(76290, QStringLiteral("24"), QStringLiteral("2001-11-06"));
    // Two episodes in different season folders of one series give a single item. Add lists the
    // seasons with "|" ("1|2"), and FName is the series folder, not a season folder.
    db.AddEpisode(76290, 1, 1, QStringLiteral("D:\\TV\\24\\Season 1\\24 S01E01.mkv"));
    db.AddEpisode(76290, 2, 1, QStringLiteral("D:\\TV\\24\\Season 2\\24 S02E01.mkv"));
    // Episodes below two import paths: one item per path.
    db.AddSeries(73739, QStringLiteral("Lost"), QStringLiteral("2004-09-22"));
    // These two episodes lie below different import paths, so "Lost" is listed twice with the same
    // ID and different FName. Each item's Add still holds both seasons ("1|2"), because seasons
    // are gathered per series, not per path.
    db.AddEpisode(73739, 1, 1, QStringLiteral("D:\\TV\\Lost\\S1\\Lost 1x01.mkv"));
    db.AddEpisode(73739, 2, 1, QStringLiteral("\\\\NAS\\Series\\Lost\\S2\\Lost 2x01.mkv"));
    // Known online, nothing on disk: listed with an empty folder.
    db.AddSeries(80001, QStringLiteral("Not On Disk"), QStringLiteral("1999-01-01"));
    // Episodes without a file give seasons "0|1" in Add and leave FName empty. Season 0 is kept.
    db.AddEpisode(80001, 0, 1);
    db.AddEpisode(80001, 1, 1);
    // No episodes at all: empty season list.
    db.AddSeries(80002, QStringLiteral("No Seasons"), QStringLiteral("2010-05-05"));
    // Episodes lying directly in the import path; a year of 0.
    db.AddSeries(80003, QStringLiteral("Loose Files"), QStringLiteral("0"));
    // An episode lying directly in the import path gives FName "D:\TV\", the import path itself.
    // The year "0" gives an empty Year.
    db.AddEpisode(80003, 1, 1, QStringLiteral("D:\\TV\\Loose Files 1x01.mkv"));
    // A year that is no number.
    db.AddSeries(80004, QStringLiteral(" Unknown Year "), QStringLiteral("unknown"));
    // Not matched online: negative ids are not listed.
    db.AddSeries(-1, QStringLiteral("Local Only"), QVariant());
    // From here the test reads the file back; the rows below it are the settings the reader
    // consults.
    db.Close();

    // These settings are what LoadDBItems reads for gdbSeries: the switch, the database path and
    // the three picture folders whose files decide the HCA, HCD and HAC states.
    Series = true;
    SeriesDB = db.Path();
    SeriesFolder = Dir(QStringLiteral("art/tv/clearart"));
    SeriesCFolder = Dir(QStringLiteral("art/tv/disc"));
    SeriesCharFolder = Dir(QStringLiteral("art/tv/character"));
    // Pictures are named by series id plus ".png". 76290 in the clear art folder makes HCA "OK"
    // for "24", and 73739 in the character folder makes HAC "OK" for both "Lost" items.
    PlacePicture(SeriesFolder + QStringLiteral("/76290.png"));
    PlacePicture(SeriesCharFolder + QStringLiteral("/73739.png"));

    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbSeries, list, TReadPass::First));

    const QString ok = QStringLiteral("OK"), missing = QStringLiteral("-");
    // The expected items are in Sorted order; "24" comes first because digits sort before letters.
    // The year is the leading part of the stored date (2001-11-06 gives 2001). " Unknown Year " is
    // trimmed and its non-numeric year gives no Year. "No Seasons" has an empty Add and no FName.
    // Series -1 is absent.
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("76290"), .Name = QStringLiteral("24"), .HCA = ok, .HCD = missing, .HAC = missing,
         .Add = QStringLiteral("1|2"), .Year = QStringLiteral("2001"), .FName = Local(QStringLiteral("D:\\TV\\24\\"))},
        {.ID = QStringLiteral("80003"), .Name = QStringLiteral("Loose Files"), .HCA = missing, .HCD = missing,
         .HAC = missing, .Add = QStringLiteral("1"), .FName = Local(QStringLiteral("D:\\TV\\"))},
        {.ID = QStringLiteral("73739"), .Name = QStringLiteral("Lost"), .HCA = missing, .HCD = missing, .HAC = ok,
         .Add = QStringLiteral("1|2"), .Year = QStringLiteral("2004"), .FName = Local(QStringLiteral("D:\\TV\\Lost\\"))},
        {.ID = QStringLiteral("73739"), .Name = QStringLiteral("Lost"), .HCA = missing, .HCD = missing, .HAC = ok,
         .Add = QStringLiteral("1|2"), .Year = QStringLiteral("2004"),
         .FName = Local(QStringLiteral("\\\\NAS\\Series\\Lost\\"))},
        {.ID = QStringLiteral("80002"), .Name = QStringLiteral("No Seasons"), .HCA = missing, .HCD = missing,
         .HAC = missing, .Year = QStringLiteral("2010")},
        {.ID = QStringLiteral("80001"), .Name = QStringLiteral("Not On Disk"), .HCA = missing, .HCD = missing,
         .HAC = missing, .Add = QStringLiteral("0|1"), .Year = QStringLiteral("1999")},
        {.ID = QStringLiteral("80004"), .Name = QStringLiteral("Unknown Year"), .HCA = missing, .HCD = missing,
         .HAC = missing},
    };
    // Items turns the list into TDBData values, and Sorted removes any dependence on the order in
    // which the reader walked the rows.
    EXPECT_EQ(Sorted(Items(list)), expected);
    // FName is the local folder the later jobs walk, below the mapped root
    // (on Windows the database's own delimiters stay below the root).
    EXPECT_EQ(QDir::fromNativeSeparators(Local(QStringLiteral("D:\\TV\\24\\"))), Path(QStringLiteral("media/D/TV/24/")));
    // One database read logs exactly these two lines, in this order, each with two leading spaces
    // and the full database path.
    EXPECT_EQ(Logged(), QStringList({QStringLiteral("  Database: ") + db.Path() + QStringLiteral(" found. Getting data..."),
                                     QStringLiteral("  Database: ") + db.Path() + QStringLiteral(" Load data complete.")}));
}

// A row for SeriesFolderOf: the import path, the folder of an episode and the series folder
// expected from them. An empty expected string stands for "no folder".
struct TFolderCase {
    const char *path;
    const char *episodeFolder;
    const char *expected; // Windows form; mapped before comparing
};

TEST_F(DBReaderTest, SeriesFolderIsTheFirstFolderBelowTheImportPath)
{
    // Worked cases: "D:\TV" with "D:\TV\Lost\Season 1\" gives "D:\TV\Lost\", and a trailing
    // delimiter on the import path changes nothing. An episode folder equal to the import path,
    // with or without the delimiter, gives the import path plus "\". A UNC path three levels deep
    // still stops at the first level. A different letter case or drive, or an empty argument,
    // gives nothing.
    const std::vector<TFolderCase> cases = {
        {"D:\\TV", "D:\\TV\\Lost\\Season 1\\", "D:\\TV\\Lost\\"},
        {"D:\\TV\\", "D:\\TV\\Lost\\", "D:\\TV\\Lost\\"},
        {"D:\\TV", "D:\\TV\\", "D:\\TV\\"},            // episodes directly in the import path
        {"D:\\TV", "D:\\TV", "D:\\TV\\"},
        {"\\\\NAS\\TV", "\\\\NAS\\TV\\A\\B\\C\\", "\\\\NAS\\TV\\A\\"},
        {"D:\\TV", "d:\\tv\\Lost\\", ""},              // the comparison keeps letter case
        {"D:\\TV", "E:\\Other\\", ""},
        {"", "D:\\TV\\Lost\\", ""},                      // no import path (no episodes)
        {"D:\\TV", "", ""},
    };
    for (const TFolderCase &c : cases) {
        // An empty expectation stays an empty QString and is not passed through Local. That keeps
        // the comparison with SeriesFolderOf's empty result exact.
        const QString expected = *c.expected ? Local(QString::fromUtf8(c.expected)) : QString();
        // On a failure the streamed pair names the case, because the loop itself gives no index.
        EXPECT_EQ(SeriesFolderOf(QString::fromUtf8(c.path), QString::fromUtf8(c.episodeFolder)), expected)
            << c.path << " + " << c.episodeFolder;
    }
}

TEST_F(DBReaderTest, StudiosInQuotes)
{
    // Only "|" splits the text. Each part is trimmed, double quotes inside it are removed and
    // empty parts are dropped. The rest are wrapped in quotes and joined by one blank. For example
    // "|Dream"Works| |" gives "DreamWorks" with the blank part gone, and a blank or null input
    // gives an empty QString.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("|Fox|Warner|"), QStringLiteral(R"("Fox" "Warner")")},
        {QStringLiteral("Fox | Warner Bros."), QStringLiteral(R"("Fox" "Warner Bros.")")},
        {QStringLiteral(R"(|Dream"Works| |)"), QStringLiteral(R"("DreamWorks")")},
        {QStringLiteral("Fox, Warner"), QStringLiteral(R"("Fox, Warner")")}, // only "|" separates
        {QStringLiteral(" "), QString()},
        {QString(), QString()},
    };
    // The studios text is streamed as std::string so a failing case shows its input.
    for (const auto &[studios, expected] : cases)
        EXPECT_EQ(QuotedStudios(studios), expected) << studios.toStdString();
}

// ---------------------------------------------------------------------------
// Movies

TEST_F(DBReaderTest, MoviesFromMovingPictures)
{
    // A TMovingPicturesDB fixture holding a complete movie, an unscanned one, a partly scanned one
    // and two without a usable IMDb id.
    TMovingPicturesDB db(DB(QStringLiteral("MovingPictures.db3")));
    TMPMovie alien;
    alien.imdb = QStringLiteral("tt0078748");
    alien.title = QStringLiteral("Alien");
    alien.year = 1979;
    alien.certification = QStringLiteral("R");
    alien.studios = {QStringLiteral("Brandywine"), QStringLiteral("Twentieth Century Fox")};
    // One media row with file, resolution, video codec, audio codec and channels. The file becomes
    // FName, and the other four values appear quoted in Add after the certification.
    alien.media = {{QStringLiteral("D:\\Movies\\Alien (1979)\\Alien.mkv"), QStringLiteral("1080p"), QStringLiteral("AVC"),
                    QStringLiteral("DTS"), QStringLiteral("5.1")}};
    db.AddMovie(alien);
    // Not scanned yet: no media rows at all; a studio with a quote in it.
    TMPMovie brazil;
    brazil.imdb = QStringLiteral("tt0088846");
    brazil.title = QStringLiteral("Brazil");
    // A year of 0 gives an empty Year. Without media rows there is no FName either.
    brazil.year = 0;
    brazil.certification = QStringLiteral("PG");
    // The quote inside the studio name is removed, so Add ends with "DreamWorks".
    brazil.studios = {QStringLiteral("Dream\"Works")};
    db.AddMovie(brazil);
    // Scanned, but part of the media info missing; title with blanks around.
    TMPMovie heat;
    heat.imdb = QStringLiteral("tt0113277");
    heat.title = QStringLiteral(" Heat ");
    // The year stored as text is still read as a year, giving "1995".
    heat.year = QStringLiteral("1995");
    heat.certification = QStringLiteral("R");
    // The video codec is null here. The expectation for Heat is five blank quoted fields with no
    // studios, so the certification "R" is blanked too when the media info is incomplete.
    heat.media = {{QStringLiteral("\\\\NAS\\Movies\\Heat.mkv"), QStringLiteral("720p"), QVariant(),
                   QStringLiteral("AC3"), QStringLiteral("stereo")}};
    db.AddMovie(heat);
    // Without an IMDb id a movie is not listed.
    TMPMovie noId;
    // A movie without an IMDb id, and then the same movie with an id of one blank, are both left
    // out of the list.
    noId.title = QStringLiteral("No Id");
    db.AddMovie(noId);
    noId.imdb = QStringLiteral(" ");
    db.AddMovie(noId);
    db.Close();

    Movies = true;
    MoviesDB = db.Path();
    // Movie pictures are named by IMDb id. Alien's clear art sets HCA "OK", and Heat's banner sets
    // HBP "OK".
    MoviesFolder = Dir(QStringLiteral("art/movies/clearart"));
    MoviesBFolder = Dir(QStringLiteral("art/movies/banner"));
    PlacePicture(MoviesFolder + QStringLiteral("/tt0078748.png"));
    PlacePicture(MoviesBFolder + QStringLiteral("/tt0113277.png"));

    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbMovies, list, TReadPass::First));

    const QString ok = QStringLiteral("OK"), missing = QStringLiteral("-");
    // Five quoted blanks, one for each of certification, resolution, codec, audio and channels.
    // Three characters each plus four separating blanks gives 5 × 3 + 4 = 19, which the assert
    // checks before the literal is used below.
    const QString noInfo = QStringLiteral(R"(" " " " " " " " " ")");
    ASSERT_EQ(noInfo.size(), 19);
    // The number before "|" in Add is 1, 2 and 3 here, the order in which the fixture added the
    // movies. Studios follow the five info fields, and " Heat " is trimmed to "Heat".
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("tt0078748"), .Name = QStringLiteral("Alien"), .HCA = ok, .HBP = missing,
         .Add = QStringLiteral(R"(1|"R" "1080p" "AVC" "DTS" "5.1" "Brandywine" "Twentieth Century Fox")"),
         .Year = QStringLiteral("1979"), .FName = Local(QStringLiteral("D:\\Movies\\Alien (1979)\\Alien.mkv"))},
        {.ID = QStringLiteral("tt0088846"), .Name = QStringLiteral("Brazil"), .HCA = missing, .HBP = missing,
         .Add = QStringLiteral("2|") + noInfo + QStringLiteral(R"( "DreamWorks")")},
        {.ID = QStringLiteral("tt0113277"), .Name = QStringLiteral("Heat"), .HCA = missing, .HBP = ok,
         .Add = QStringLiteral("3|") + noInfo, .Year = QStringLiteral("1995"),
         .FName = Local(QStringLiteral("\\\\NAS\\Movies\\Heat.mkv"))},
    };
    EXPECT_EQ(Sorted(Items(list)), expected);
}

TEST_F(DBReaderTest, MoviesFromMyVideo)
{
    // A TMyVideoDB fixture. Studios are one text joined by " / ", the file is a separate field,
    // and the media info has no file of its own.
    TMyVideoDB db(DB(QStringLiteral("VideoDatabaseV5.db3")));
    TMVMovie alien;
    alien.imdb = QStringLiteral("tt0078748");
    alien.title = QStringLiteral("Alien");
    alien.year = 1979;
    alien.mpaa = QStringLiteral("R");
    alien.studios = QStringLiteral("Brandywine / Twentieth Century Fox");
    alien.file = QStringLiteral("D:\\Movies\\Alien (1979)\\Alien (1979).mkv");
    // The empty first field means the media info has no file of its own; FName comes from
    // alien.file instead.
    alien.media = TMediaInfo{QString(), QStringLiteral("1080p"), QStringLiteral("AVC"), QStringLiteral("DTS"),
                             QStringLiteral("5.1")};
    db.AddMovie(alien);
    // No media info and MediaPortal's "unknown" for an empty rating.
    TMVMovie heat;
    heat.imdb = QStringLiteral("tt0113277");
    heat.title = QStringLiteral("Heat");
    heat.year = QStringLiteral("abc");
    heat.mpaa = QStringLiteral("unknown");
    heat.studios = QString();
    heat.file = QStringLiteral("\\\\NAS\\Movies\\Heat.mkv");
    db.AddMovie(heat);
    // A rating, but no media info.
    TMVMovie up;
    up.imdb = QStringLiteral("tt1049413");
    up.title = QStringLiteral("Up");
    up.year = 2009;
    up.mpaa = QStringLiteral("PG");
    up.studios = QStringLiteral("Pixar");
    db.AddMovie(up);
    // The ids "unknown", "" and " unknown " are all skipped, so the id is trimmed before it is
    // compared with "unknown".
    for (const QString &id : {QStringLiteral("unknown"), QStringLiteral(""), QStringLiteral(" unknown ")}) {
        db.AddMovie({.imdb = id, .title = QStringLiteral("Skipped")});
    }
    db.Close();

    Movies = true;
    MoviesDB = db.Path();
    // No picture folders are set for this read, so the expected items leave all picture state
    // fields empty.
    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbMovies, list, TReadPass::First));

    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("tt0078748"), .Name = QStringLiteral("Alien"),
         .Add = QStringLiteral(R"(1|"R" "1080p" "AVC" "DTS" "5.1" "Brandywine" "Twentieth Century Fox")"),
         .Year = QStringLiteral("1979"), .FName = Local(QStringLiteral("D:\\Movies\\Alien (1979)\\Alien (1979).mkv"))},
        {.ID = QStringLiteral("tt0113277"), .Name = QStringLiteral("Heat"),
         .Add = QStringLiteral(R"(2|" " " " " " " " " ")"), .FName = Local(QStringLiteral("\\\\NAS\\Movies\\Heat.mkv"))},
        {.ID = QStringLiteral("tt1049413"), .Name = QStringLiteral("Up"),
         .Add = QStringLiteral(R"(3|"PG" " " " " " " " " "Pixar")"), .Year = QStringLiteral("2009")},
    };
    EXPECT_EQ(Sorted(Items(list)), expected);
    // The local path joins the folder (no trailing delimiter) and the file
    // name (leading delimiter) as the media centre does.
    EXPECT_TRUE(QDir::fromNativeSeparators(list.Item(0).FName)
                    .endsWith(QStringLiteral("/D/Movies/Alien (1979)/Alien (1979).mkv")));
}

// ---------------------------------------------------------------------------
// Movie collections

TEST_F(DBReaderTest, CollectionsFromMovingPictures)
{
    // Each movie gets one raw collections value, stored as the fixture writes it, to show which
    // names survive.
    TMovingPicturesDB db(DB(QStringLiteral("movingpictures.db3")));
    // Expected outcome: "Alien Collection" and "Star Wars" are listed once each despite the
    // repeat, and "»Not hidden" is kept. "unknown", the blank entry, the name starting with "» ",
    // a single blank and null all yield no collection.
    const std::vector<QVariant> collections = {
        QStringLiteral("|Alien Collection|Star Wars|"),
        QStringLiteral("|Alien Collection|"), // used twice: listed once
        QStringLiteral("|unknown|"),
        QStringLiteral("| |"),
        QStringLiteral("|\u00BB Hidden|"), // begins with character 187 and a blank
        QStringLiteral("|\u00BBNot hidden|"),
        QStringLiteral(" "), // an empty list as Cornerstone stores it
        QVariant(),
    };
    int n = 0;
    for (const QVariant &value : collections) {
        TMPMovie movie;
        // The counter is incremented before use, so the ids run tt1 to tt8 and each movie row is
        // distinct.
        movie.imdb = QStringLiteral("tt%1").arg(++n);
        movie.title = QStringLiteral("Movie %1").arg(n);
        movie.collectionsRaw = value;
        db.AddMovie(movie);
    }
    db.Close();

    MoviesCollections = true;
    MoviesDB = db.Path();
    MoviesCollectionsFolder = Dir(QStringLiteral("art/mc/clearart"));
    MoviesCollectionsPFolder = Dir(QStringLiteral("art/mc/poster"));
    // Collection pictures are named by collection name. The clear art file sets HCA, and
    // "<name>L.jpg" in the poster folder sets HFC for "Star Wars".
    PlacePicture(MoviesCollectionsFolder + QStringLiteral("/Alien Collection.png"));
    PlacePicture(MoviesCollectionsPFolder + QStringLiteral("/Star WarsL.jpg"));

    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbMoviesCollections, list, TReadPass::First));
    const QString ok = QStringLiteral("OK"), missing = QStringLiteral("-");
    // Collections have no id of their own, so each item's ID is "-".
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Alien Collection"), .HCA = ok, .HFC = missing},
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Star Wars"), .HCA = missing, .HFC = ok},
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("\u00BBNot hidden"), .HCA = missing, .HFC = missing},
    };
    EXPECT_EQ(Sorted(Items(list)), expected);
}

// Collections come both from the movie's own list and from bare collection rows. "Heat" has no
// movie yet is still listed. The repeated name is listed once, "unknown", blank and null are
// dropped, and " Heat " is trimmed.
TEST_F(DBReaderTest, CollectionsFromMyVideo)
{
    TMyVideoDB db(DB(QStringLiteral("VideoDatabaseV5.db3")));
    TMVMovie movie;
    movie.imdb = QStringLiteral("tt0078748");
    movie.title = QStringLiteral("Alien");
    movie.collections = {QStringLiteral("Alien Collection")};
    db.AddMovie(movie);
    for (const QVariant &name : {QVariant(QStringLiteral("Alien Collection")), QVariant(QStringLiteral("unknown")),
                                 QVariant(QStringLiteral("  ")), QVariant(), QVariant(QStringLiteral(" Heat "))})
        db.AddCollection(name);
    db.Close();

    MoviesCollections = true;
    MoviesDB = db.Path();
    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbMoviesCollections, list, TReadPass::First));
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Alien Collection")},
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Heat")},
    };
    EXPECT_EQ(Sorted(Items(list)), expected);
}

// ---------------------------------------------------------------------------
// Music

struct TArtistCase {
    // A label for the failure messages, the MusicAddArtist and Youtube settings for the read, and
    // the items expected from them.
    const char *situation;
    bool addArtist;
    bool youtube;
    std::vector<TDBData> expected;
};

TEST_F(DBReaderTest, ArtistsFromTheMusicDatabase)
{
    TMusicDB db(DB(QStringLiteral("MusicDatabaseV13.db3")));
    // Blank, empty and null album artists are dropped, and "  Madonna  " is trimmed. The expected
    // IDs follow insertion order per table: Coldplay 1 and Madonna 2 here, then coldplay 2 and
    // Dido 3 in the artists table.
    for (const QVariant &name : {QVariant(QStringLiteral("Coldplay")), QVariant(QStringLiteral("  Madonna  ")),
                                 QVariant(QStringLiteral("")), QVariant(), QVariant(QStringLiteral("   "))})
        db.AddAlbumArtist(name);
    // "Coldplay" repeats an album artist and adds nothing. "coldplay" differs only in case and
    // becomes a separate item.
    for (const char *name : {"Coldplay", "coldplay", "Dido"})
        db.AddArtist(QString::fromUtf8(name));
    db.Close();

    Music = true;
    MusicDB = db.Path();
    MusicMVC = false;
    MusicFolder = Dir(QStringLiteral("art/music/clearart"));
    // The background folder ends in "/" because it is a prefix to which the artist name is
    // appended, as the "bg_" prefix in a later test shows.
    MusicFolderBackground = Dir(QStringLiteral("art/music/backgrounds")) + QStringLiteral("/");
    PlacePicture(MusicFolder + QStringLiteral("/Coldplay.png"));
    // Coldplay's count is 2, from "Coldplay (1).jpg" and "coldplay (2).JPG". "Coldplay.png" does
    // not count, "Madonna.jpg" counts 1, and "Didone.txt" leaves Dido at 0. Since the count
    // ignores case on every file system, "coldplay" also gets 2.
    for (const char *file : {"Coldplay (1).jpg", "coldplay (2).JPG", "Coldplay.png", "Madonna.jpg", "Didone.txt"})
        PlacePicture(MusicFolderBackground + QString::fromUtf8(file));

    const QString ok = QStringLiteral("OK"), missing = QStringLiteral("-"), d = QStringLiteral("D");
    // "coldplay" finds the picture of "Coldplay" where file names ignore case.
    const QString lowerCaseClearArt = FileNamesIgnoreCase(MusicFolder) ? ok : missing;
    // Without MusicAddArtist only the album artist table is read. With it, names from the artists
    // table are added, and Youtube set to true gives each item HYT "D".
    const std::vector<TArtistCase> cases = {
        {"album artists only", false, false,
         {{.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay"), .HCA = ok, .HFA = QStringLiteral("2")},
          {.ID = QStringLiteral("2"), .Name = QStringLiteral("Madonna"), .HCA = missing, .HFA = QStringLiteral("1")}}},
        {"with the artists table; download flags on", true, true,
         {{.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay"), .HCA = ok, .HFA = QStringLiteral("2"), .HYT = d},
          {.ID = QStringLiteral("3"), .Name = QStringLiteral("Dido"), .HCA = missing, .HFA = QStringLiteral("0"), .HYT = d},
          {.ID = QStringLiteral("2"), .Name = QStringLiteral("Madonna"), .HCA = missing, .HFA = QStringLiteral("1"), .HYT = d},
          {.ID = QStringLiteral("2"), .Name = QStringLiteral("coldplay"), .HCA = lowerCaseClearArt, .HFA = QStringLiteral("2"), .HYT = d}}},
    };
    // The same database is read once per case with the switches changed in between, each into a
    // fresh list.
    for (const TArtistCase &c : cases) {
        MusicAddArtist = c.addArtist;
        Youtube = c.youtube;
        TItemList list;
        EXPECT_TRUE(LoadDBItems(gdbMusic, list, TReadPass::First)) << c.situation;
        EXPECT_EQ(Sorted(Items(list)), c.expected) << c.situation;
    }
}

TEST_F(DBReaderTest, KindsSharingAFolderShowTheStateOfTheSameFile)
{
    // Clear art and banner of artists are both "<name>.png": in one folder
    // they are one file, in two folders two.
    TMusicDB db(DB(QStringLiteral("MusicDatabaseV13.db3")));
    // Three album artists whose picture states are then checked against different folder layouts.
    for (const char *name : {"Coldplay", "Madonna", "Dido"})
        db.AddAlbumArtist(QString::fromUtf8(name));
    db.Close();
    Music = true;
    MusicDB = db.Path();
    MusicMVC = false;
    const QString shared = Dir(QStringLiteral("art/music/shared"));
    const QString banners = Dir(QStringLiteral("art/music/banner"));
    PlacePicture(shared + QStringLiteral("/Coldplay.png"));
    PlacePicture(banners + QStringLiteral("/Dido.png"));

    // This local struct hides the namespace-level TFolderCase within this test.
    struct TFolderCase {
        const char *situation;
        QString banner;
        QStringList expected; // name: clear art, banner
    };
    // With one shared folder, the single "Coldplay.png" serves both kinds, so both states read
    // "OK". With separate folders, each kind sees only its own file. With no banner folder, HBP
    // stays empty, leaving a trailing blank in the joined string.
    const std::vector<TFolderCase> cases = {
        {"one folder", shared, {QStringLiteral("Coldplay: OK OK"), QStringLiteral("Dido: - -"), QStringLiteral("Madonna: - -")}},
        {"two folders", banners, {QStringLiteral("Coldplay: OK -"), QStringLiteral("Dido: - OK"), QStringLiteral("Madonna: - -")}},
        {"banner not configured", QString(), {QStringLiteral("Coldplay: OK "), QStringLiteral("Dido: - "), QStringLiteral("Madonna: - ")}},
    };
    for (const TFolderCase &c : cases) {
        // MusicFolder is set on every pass so each case starts from the same clear art folder.
        MusicFolder = shared;
        MusicFolderBanner = c.banner;
        TItemList list;
        ASSERT_TRUE(LoadDBItems(gdbMusic, list, TReadPass::First)) << c.situation;
        QStringList states;
        for (const TDBData &item : Sorted(Items(list)))
            states.append(item.Name + QStringLiteral(": ") + item.HCA + QLatin1Char(' ') + item.HBP);
        EXPECT_EQ(states, c.expected) << c.situation;
    }
}

TEST_F(DBReaderTest, BackgroundCountTakesOnlyTheArtistsOwnPictures)
{
    // "Air" is a prefix of the other names, and "Björk" needs case folding beyond ASCII. The last
    // name reads back empty.
    TMusicDB db(DB(QStringLiteral("MusicDatabaseV13.db3")));
    // The last name passes the database's blank test (its trim knows only
    // spaces) and is empty once read.
    for (const char *name : {"Air", "Air Supply", "Airbourne", "Air (Band)", "Bj\u00f6rk", "\t\u00a0"})
        db.AddAlbumArtist(QString::fromUtf8(name));
    db.Close();
    Music = true;
    MusicDB = db.Path();
    MusicMVC = false;
    // The configured value ends in "bg_", so picture names must begin with that prefix, in any
    // letter case, before the artist name.
    MusicFolderBackground = Dir(QStringLiteral("art/music/backgrounds")) + QStringLiteral("/bg_");
    // Worked counts: Air gets 2 from "bg_Air.jpg" and "BG_AIR (123).JPG". "bg_Air (x).jpg" has no
    // number and counts nowhere. The "Air Supply" and "Air (Band)" files count only for those
    // longer names. "Air (7).jpg" lacks the prefix. "BG_BJÖRK (3).jpg" counts for Björk.
    for (const char *file : {"bg_Air.jpg", "BG_AIR (123).JPG", "bg_Air (x).jpg", "bg_Air Supply (1).jpg",
                             "bg_Airbourne.jpg", "bg_Air (Band) (2).jpg", "Air (7).jpg", "bg_.jpg",
                             "BG_BJ\u00d6RK (3).jpg"})
        PlacePicture(Dir(QStringLiteral("art/music/backgrounds")) + QLatin1Char('/') + QString::fromUtf8(file));
    // A folder of such a name is no picture.
    QDir().mkpath(Dir(QStringLiteral("art/music/backgrounds")) + QStringLiteral("/bg_Air (9).jpg"));

    TItemList list;
    ASSERT_TRUE(LoadDBItems(gdbMusic, list, TReadPass::First));
    // In Sorted order the empty name comes first. After "Air", the name "Air (Band)" precedes "Air
    // Supply" because "(" sorts before "S", and "Air Supply" precedes "Airbourne" because a blank
    // sorts before "b". The blank name counts nothing.
    const QStringList expected = {QStringLiteral(": 0"), QStringLiteral("Air: 2"), QStringLiteral("Air (Band): 1"),
                                  QStringLiteral("Air Supply: 1"), QStringLiteral("Airbourne: 1"),
                                  QString::fromUtf8("Bj\u00f6rk: 1")};
    QStringList counts;
    for (const TDBData &item : Sorted(Items(list)))
        counts.append(item.Name + QStringLiteral(": ") + item.HFA);
    // The joined lists are compared as std::string so a failure prints every name and count on one
    // line.
    EXPECT_EQ(counts.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

TEST_F(DBReaderTest, AlbumsFromTracks)
{
    TMusicDB db(DB(QStringLiteral("MusicDatabaseV13.db3")));
    // Arguments are track artists, album artists, album, title, year, disc count and file. The
    // file appears on no expected album, so album items carry no FName.
    db.AddTrack({{QStringLiteral("Coldplay")}, {QStringLiteral("Coldplay")}, QStringLiteral("Parachutes"),
                 QStringLiteral("Shiver"), 2000, 1, QStringLiteral("\\\\NAS\\Music\\Coldplay\\Parachutes\\01.flac")});
    // A second track of the same album, whose extra track artist matters only when MusicAddArtist
    // adds the track artists' albums.
    db.AddTrack({{QStringLiteral("Coldplay"), QStringLiteral("Guest")}, {QStringLiteral("Coldplay")},
                 QStringLiteral("Parachutes"), QStringLiteral("Yellow"), 2000, 1, QString()});
    // Two album artists: the name keeps their separator, Add gets "_".
    db.AddTrack({{QStringLiteral("Simon")}, {QStringLiteral("Simon"), QStringLiteral("Garfunkel")},
                 QStringLiteral("Bookends"), QStringLiteral("America"), 1968, 1, QString()});
    // " No Angel " is trimmed, its year 0 gives no Year, and its disc count 2 becomes both ID and
    // HFA.
    db.AddTrack({{QStringLiteral("Dido")}, {QStringLiteral("Dido")}, QStringLiteral(" No Angel "),
                 QStringLiteral("Here"), 0, 2, QString()});
    // A blank album title here and a null one on the next track yield no album item.
    db.AddTrack({{QStringLiteral("Dido")}, {QStringLiteral("Dido")}, QStringLiteral("  "), QStringLiteral("x"), 1999, 1,
                 QString()});
    db.AddTrack({{QStringLiteral("Dido")}, {QStringLiteral("Dido")}, QVariant(), QStringLiteral("y"), 1999, 1, QString()});
    db.Close();

    Music = true;
    MusicDB = db.Path();
    MusicMVC = false;
    MusicAfromT = true;
    MusicFolderAlbums = Dir(QStringLiteral("art/music/cdart"));
    ThumbsFolder = Dir(QStringLiteral("thumbs"));
    // Album art is found as "<album artist> - <album>.png" in this folder, which sets HCD "OK" for
    // Parachutes.
    PlacePicture(MusicFolderAlbums + QStringLiteral("/Coldplay - Parachutes.png"));
    // The thumbs file uses the Add form of the artists ("_" between them) joined to the album by
    // "-". It sets HAC "OK" for Bookends.
    PlacePicture(ThumbsFolder + QStringLiteral("/Music/Albums/Simon _ Garfunkel-BookendsL.jpg"));

    const QString ok = QStringLiteral("OK"), missing = QStringLiteral("-");
    const TDBData parachutes = {.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay - Parachutes"), .HCD = ok,
                                .HFA = QStringLiteral("1"), .HAC = missing,
                                .Add = QStringLiteral("Coldplay|Parachutes"), .Year = QStringLiteral("2000")};
    // Album artists appear joined by " | " in Name and by " _ " in Add, which is also the form the
    // thumbs file name uses.
    const TDBData bookends = {.ID = QStringLiteral("1"), .Name = QStringLiteral("Simon | Garfunkel - Bookends"),
                              .HCD = missing, .HFA = QStringLiteral("1"), .HAC = ok,
                              .Add = QStringLiteral("Simon _ Garfunkel|Bookends"), .Year = QStringLiteral("1968")};
    // The disc count is the default id and the HFA text; a year of 0 is none.
    const TDBData noAngel = {.ID = QStringLiteral("2"), .Name = QStringLiteral("Dido - No Angel"), .HCD = missing,
                             .HFA = QStringLiteral("2"), .HAC = missing, .Add = QStringLiteral("Dido|No Angel")};
    TItemList list;
    // Only album artists make albums here, so the track artists Guest and Simon add nothing.
    MusicAddArtist = false;
    EXPECT_TRUE(LoadDBItems(gdbMusicAlbums, list, TReadPass::First));
    EXPECT_EQ(Sorted(Items(list)), (std::vector<TDBData>{parachutes, noAngel, bookends}));

    // The track artists add their own albums; the same album of the same
    // artist from both halves is listed once.
    MusicAddArtist = true;
    // The same list is read again. A first pass replaces what the list held, so the expectation
    // below is the full new content.
    EXPECT_TRUE(LoadDBItems(gdbMusicAlbums, list, TReadPass::First));
    // Added by the track artists: "Coldplay | Guest - Parachutes" from the second track and "Simon
    // - Bookends" from the third. "Coldplay - Parachutes" and "Dido - No Angel" come from both
    // halves yet appear once.
    const TDBData guest = {.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay | Guest - Parachutes"),
                           .HCD = missing, .HFA = QStringLiteral("1"), .HAC = missing,
                           .Add = QStringLiteral("Coldplay _ Guest|Parachutes"), .Year = QStringLiteral("2000")};
    const TDBData simon = {.ID = QStringLiteral("1"), .Name = QStringLiteral("Simon - Bookends"), .HCD = missing,
                           .HFA = QStringLiteral("1"), .HAC = missing, .Add = QStringLiteral("Simon|Bookends"),
                           .Year = QStringLiteral("1968")};
    // Sorted order puts "Coldplay - Parachutes" before "Coldplay | Guest - Parachutes" because "-"
    // sorts before "|".
    EXPECT_EQ(Sorted(Items(list)), (std::vector<TDBData>{parachutes, guest, noAngel, simon, bookends}));
}

TEST_F(DBReaderTest, AlbumsFromAlbumInfo)
{
    TMusicDB db(DB(QStringLiteral("MusicDatabaseV13.db3")));
    db.AddAlbumArtist(QStringLiteral("Coldplay"));
    db.AddAlbumArtist(QStringLiteral("Dido"));
    // Arguments are album, artist, album artist and year. The item is named after the album
    // artist, so the lower-case artist here still gives "Coldplay - Parachutes".
    db.AddAlbumInfo(QStringLiteral("Parachutes"), QStringLiteral("coldplay"), QStringLiteral("Coldplay"), 2000);
    db.AddAlbumInfo(QStringLiteral("No Angel"), QStringLiteral("Dido"), QStringLiteral("Dido"), QStringLiteral("0"));
    db.AddAlbumInfo(QStringLiteral(" "), QStringLiteral("Dido"), QStringLiteral("Dido"), 1999);
    // "Nobody" is in no album artist row, and the expectation shows this album is not listed. The
    // blank album title above is dropped too.
    db.AddAlbumInfo(QStringLiteral("Orphan"), QStringLiteral("Nobody"), QStringLiteral("Nobody"), 1999);
    db.Close();

    Music = true;
    MusicDB = db.Path();
    MusicMVC = false;
    MusicAfromT = false;
    MusicAddArtist = true; // has no effect on this form
    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbMusicAlbums, list, TReadPass::First));
    // IDs 1 and 2 match the order in which Coldplay and Dido were added as album artists. The year
    // "0" gives none, and this form sets no HFA.
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay - Parachutes"),
         .Add = QStringLiteral("Coldplay|Parachutes"), .Year = QStringLiteral("2000")},
        {.ID = QStringLiteral("2"), .Name = QStringLiteral("Dido - No Angel"), .Add = QStringLiteral("Dido|No Angel")},
    };
    EXPECT_EQ(Sorted(Items(list)), expected);
}

// ---------------------------------------------------------------------------
// Add passes: the second source appends names not in the list yet.

TEST_F(DBReaderTest, MvCentralAddsArtistsAndAlbumsNotYetListed)
{
    TMusicDB music(DB(QStringLiteral("MusicDatabaseV13.db3")));
    music.AddAlbumArtist(QStringLiteral("Coldplay"));
    music.AddTrack({{QStringLiteral("Coldplay")}, {QStringLiteral("Coldplay")}, QStringLiteral("Parachutes"),
                    QStringLiteral("Yellow"), 2000, 1, QString()});
    music.Close();
    TMvCentralDB mvc(DB(QStringLiteral("mvCentral.db3")));
    // AddArtist returns the new row id, which becomes the item ID for artists without a usable id
    // of their own (Keane, whose id is one blank).
    const qint64 coldplay = mvc.AddArtist(QStringLiteral("COLDPLAY"));
    const qint64 muse = mvc.AddArtist(QStringLiteral("Muse"), QStringLiteral("9c9f1380-2516-4fc9-a3e6-f9f61941d090"));
    // "muse " matches "Muse" once trimmed and compared without case, so only one Muse item is
    // expected.
    const qint64 muse2 = mvc.AddArtist(QStringLiteral("muse "));
    const qint64 keane = mvc.AddArtist(QStringLiteral("Keane"), QStringLiteral(" "));
    // "parachutes " matches the album already read from the tracks, so the add pass does not
    // append it again.
    const qint64 parachutes = mvc.AddAlbum(QStringLiteral("parachutes "), QStringLiteral("2000"));
    const qint64 absolution = mvc.AddAlbum(QStringLiteral("Absolution"), QStringLiteral("2003"),
                                           QStringLiteral("7ad1b3fd-5fc3-3b3c-a2ac-f5a1e5ba0e41"));
    // The year "0" gives Keane's album no Year, and its item ID is this row id.
    const qint64 hopes = mvc.AddAlbum(QStringLiteral("Hopes and Fears"), QStringLiteral("0"));
    mvc.AddTrack(QStringLiteral("Yellow"), coldplay, parachutes);
    mvc.AddTrack(QStringLiteral("Hysteria"), muse, absolution);
    // Tracks with album 0 belong to no album, so "Single" and this track add no album items.
    mvc.AddTrack(QStringLiteral("Time Is Running Out"), muse2, 0);
    mvc.AddTrack(QStringLiteral("Somewhere Only We Know"), keane, hopes);
    mvc.AddTrack(QStringLiteral("Single"), keane, 0);
    mvc.Close();

    Music = true;
    MusicDB = music.Path();
    MusicMVC = true;
    MusicMVCDB = mvc.Path();
    // Albums come from the tracks form in the first pass, which is why only "Coldplay -
    // Parachutes" has HFA set.
    MusicAfromT = true;

    TItemList artists;
    // A single First call reads the music database and then the second source, as the four log
    // lines below show.
    EXPECT_TRUE(LoadDBItems(gdbMusic, artists, TReadPass::First));
    // "COLDPLAY" matches the listed "Coldplay" and adds nothing. Muse's item ID is its stored id,
    // and Keane's is its row id.
    const std::vector<TDBData> expectedArtists = {
        {.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay")},
        {.ID = QString::number(keane), .Name = QStringLiteral("Keane")},
        {.ID = QStringLiteral("9c9f1380-2516-4fc9-a3e6-f9f61941d090"), .Name = QStringLiteral("Muse")},
    };
    EXPECT_EQ(Sorted(Items(artists)), expectedArtists);
    EXPECT_EQ(Logged(),
              QStringList({QStringLiteral("  Database: ") + music.Path() + QStringLiteral(" found. Getting data..."),
                           QStringLiteral("  Database: ") + music.Path() + QStringLiteral(" Load data complete."),
                           QStringLiteral("  Database: ") + mvc.Path() + QStringLiteral(" found. Getting data..."),
                           QStringLiteral("  Database: ") + mvc.Path() + QStringLiteral(" Load data complete.")}));

    TItemList albums;
    EXPECT_TRUE(LoadDBItems(gdbMusicAlbums, albums, TReadPass::First));
    // Albums of the add pass keep their own id; the disc count belongs to the
    // tracks form only.
    const std::vector<TDBData> expectedAlbums = {
        {.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay - Parachutes"), .HFA = QStringLiteral("1"),
         .Add = QStringLiteral("Coldplay|Parachutes"), .Year = QStringLiteral("2000")},
        {.ID = QString::number(hopes), .Name = QStringLiteral("Keane - Hopes and Fears"),
         .Add = QStringLiteral("Keane|Hopes and Fears")},
        {.ID = QStringLiteral("7ad1b3fd-5fc3-3b3c-a2ac-f5a1e5ba0e41"), .Name = QStringLiteral("Muse - Absolution"),
         .Add = QStringLiteral("Muse|Absolution"), .Year = QStringLiteral("2003")},
    };
    EXPECT_EQ(Sorted(Items(albums)), expectedAlbums);
}

// With MusicMVC off, the first pass reads only the music database. The later explicit
// TReadPass::Add call still reads MusicMVCDB and appends "Muse".
TEST_F(DBReaderTest, AddPassLooksNothingUpForNamesAlreadyListed)
{
    TMusicDB music(DB(QStringLiteral("MusicDatabaseV13.db3")));
    music.AddAlbumArtist(QStringLiteral("Coldplay"));
    music.Close();
    TMvCentralDB mvc(DB(QStringLiteral("mvCentral.db3")));
    mvc.AddArtist(QStringLiteral("COLDPLAY "));
    mvc.AddArtist(QStringLiteral("Muse"));
    mvc.Close();
    Music = true;
    MusicDB = music.Path();
    MusicMVC = false;
    MusicMVCDB = mvc.Path();

    // Every visit to the local store fails and leaves an error line: the
    // store cannot be read, and the old id file sends every name it holds
    // there (an id that short is never copied over, so it goes on doing so).
    WriteFile(OldDataFile(QStringLiteral(".martistid")), "[coldplay]\r\nMID=42\r\n[muse]\r\nMID=43\r\n");
    // The local store file is overwritten with text, so each attempt to open it fails and logs a
    // line starting "E Open " followed by its path.
    WriteFile(DBFileName, "no database");
    // Logged keeps growing across calls, so the add pass is measured as the difference from the
    // first count.
    const auto storeErrors = [this] { return Logged().filter(QStringLiteral("E Open ") + DBFileName).size(); };

    TItemList artists;
    ASSERT_TRUE(LoadDBItems(gdbMusic, artists, TReadPass::First));
    // Two failed opens in the first pass: one for the whole id table and one for Coldplay.
    const qsizetype firstPass = storeErrors();
    ASSERT_EQ(firstPass, 2) << "the ids of the whole table, then Coldplay's";
    EXPECT_TRUE(LoadDBItems(gdbMusic, artists, TReadPass::Add));
    // The add pass also costs two opens: the whole table and Muse. "COLDPLAY " is already listed,
    // so no lookup is made for it.
    EXPECT_EQ(storeErrors() - firstPass, 2) << "the ids of the whole table, then Muse's; none for COLDPLAY";
    // Not sorted: the add pass appends after the first pass's items, so Coldplay stays first. The
    // IDs 42 and 43 come from the old id file.
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("42"), .Name = QStringLiteral("Coldplay")},
        {.ID = QStringLiteral("43"), .Name = QStringLiteral("Muse")},
    };
    EXPECT_EQ(Items(artists), expected);
}

TEST_F(DBReaderTest, MyVideoAddsMoviesAndCollectionsToMovingPictures)
{
    TMovingPicturesDB mp(DB(QStringLiteral("movingpictures.db3")));
    TMPMovie alien;
    alien.imdb = QStringLiteral("tt0078748");
    alien.title = QStringLiteral("Alien");
    alien.collections = {QStringLiteral("Alien Collection")};
    mp.AddMovie(alien);
    mp.Close();
    // The TMyVideoDB file goes into its own folder because the reader finds it through DBsFolder,
    // matching "VideoDatabase*.db3" as the read error in the next test shows.
    TMyVideoDB mv(Dir(QStringLiteral("mpdb")) + QStringLiteral("/VideoDatabaseV5.db3"));
    TMVMovie same;
    same.imdb = QStringLiteral("tt0078748");
    // The title and the collection name below match the TMovingPicturesDB ones once trimmed and
    // compared without case, so neither is added a second time.
    same.title = QStringLiteral("  ALIEN "); // the same name but for case and blanks
    same.collections = {QStringLiteral("alien collection ")};
    mv.AddMovie(same);
    TMVMovie heat;
    heat.imdb = QStringLiteral("tt0113277");
    heat.title = QStringLiteral("Heat");
    heat.collections = {QStringLiteral("Crime")};
    mv.AddMovie(heat);
    mv.Close();

    Movies = MoviesCollections = MoviesAddMV = true;
    MoviesDB = mp.Path();
    DBsFolder = Dir(QStringLiteral("mpdb"));

    TItemList movies;
    EXPECT_TRUE(LoadDBItems(gdbMovies, movies, TReadPass::First));
    // Not sorted: items from TMovingPicturesDB come first, then the additions from TMyVideoDB.
    ASSERT_EQ(movies.Count(), 2);
    EXPECT_EQ(movies.Item(0).Name, QStringLiteral("Alien"));
    EXPECT_EQ(movies.Item(1).Name, QStringLiteral("Heat"));
    // Heat was the second movie in the TMyVideoDB file and has no media info, so Add is "2|"
    // followed by five blank fields.
    EXPECT_EQ(movies.Item(1).Add, QStringLiteral(R"(2|" " " " " " " " " ")"));

    TItemList collections;
    EXPECT_TRUE(LoadDBItems(gdbMoviesCollections, collections, TReadPass::First));
    ASSERT_EQ(collections.Count(), 2);
    EXPECT_EQ(collections.Item(0).Name, QStringLiteral("Alien Collection"));
    EXPECT_EQ(collections.Item(1).Name, QStringLiteral("Crime"));

    // The add pass on its own keeps what is there and adds nothing twice.
    EXPECT_FALSE(LoadDBItems(gdbMovies, movies, TReadPass::Add));
    EXPECT_EQ(movies.Count(), 2);
}

TEST_F(DBReaderTest, AddPassWithoutVideoDatabaseLogsAnEmptyPath)
{
    TMovingPicturesDB mp(DB(QStringLiteral("movingpictures.db3")));
    mp.AddMovie({.imdb = QStringLiteral("tt0078748"), .title = QStringLiteral("Alien")});
    mp.Close();
    Movies = MoviesAddMV = true;
    MoviesDB = mp.Path();
    // The folder exists but holds no TMyVideoDB file. Native separators are used so the read error
    // text can be compared exactly.
    DBsFolder = QDir::toNativeSeparators(Dir(QStringLiteral("empty")));

    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbMovies, list, TReadPass::First)) << "the add pass does not change the result";
    EXPECT_EQ(list.Count(), 1);
    // The third line has two blanks between "Database:" and "not found." because no file path was
    // found to print.
    EXPECT_EQ(Logged(), QStringList({QStringLiteral("  Database: ") + mp.Path() + QStringLiteral(" found. Getting data..."),
                                     QStringLiteral("  Database: ") + mp.Path() + QStringLiteral(" Load data complete."),
                                     QStringLiteral("  Database:  not found.")}));
    // Switched on and its folder set, yet not there: the list lacks the
    // movies that live only there, and no job may delete by it.
    EXPECT_EQ(list.ReadError(), QStringLiteral("Database not found: ")
                                    + QDir::toNativeSeparators(Dir(QStringLiteral("empty")) + QStringLiteral("/VideoDatabase*.db3")));
}

TEST_F(DBReaderTest, ASecondSourceThatIsSetButMissingIsAReadError)
{
    TMusicDB music(DB(QStringLiteral("MusicDatabaseV13.db3")));
    music.AddAlbumArtist(QStringLiteral("Coldplay"));
    music.Close();
    Music = true;
    MusicDB = music.Path();
    // The second source switch, its path and whether a read error is expected. Only a set,
    // switched-on path to a file that cannot be reached counts as an error; an empty value or a
    // bare folder does not.
    const struct {
        const char *situation;
        bool on;
        QString mvc;
        bool readError;
    } cases[] = {
        {"switched on, file unreachable", true, Path(QStringLiteral("offline/mvCentral.db3")), true},
        {"switched off", false, Path(QStringLiteral("offline/mvCentral.db3")), false},
        {"only the folder (none was found there)", true, Dir(QStringLiteral("mvcfolder")) + QLatin1Char('/'), false},
        {"not set", true, QString(), false},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE adds the situation to every failure inside this loop iteration.
        SCOPED_TRACE(c.situation);
        MusicMVC = c.on;
        MusicMVCDB = c.mvc;
        // Both music kinds go through the same add pass, so each must report the same error state.
        for (const TGetDB kind : {gdbMusic, gdbMusicAlbums}) {
            TItemList list;
            // The return value is ignored because only the read error is under test here.
            LoadDBItems(kind, list, TReadPass::First);
            EXPECT_EQ(!list.ReadError().isEmpty(), c.readError) << int(kind) << " " << qPrintable(list.ReadError());
        }
    }
}

// ---------------------------------------------------------------------------
// Switches, missing files, the busy flag

TEST_F(DBReaderTest, SwitchedOffKindsAndMissingFiles)
{
    TItemList list;
    // A stale item that shows whether each call empties the list or leaves it alone.
    list.Append({.ID = QStringLiteral("old"), .Name = QStringLiteral("Old")});

    // Switched off: false, nothing logged; a first pass still empties the list.
    Series = false;
    // The switch is off, so the missing file is never looked at. Nothing is logged, yet the first
    // pass still empties the list.
    SeriesDB = Path(QStringLiteral("missing.db3"));
    EXPECT_FALSE(LoadDBItems(gdbSeries, list, TReadPass::First));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(Logged().isEmpty());

    // An add pass leaves the list alone.
    list.Append({.ID = QStringLiteral("old"), .Name = QStringLiteral("Old")});
    Series = true;
    // With the series switch on, this add pass returns false, keeps the one item, and logs
    // SeriesDB as not found, as the final log expectation shows.
    EXPECT_FALSE(LoadDBItems(gdbSeries, list, TReadPass::Add));
    EXPECT_EQ(list.Count(), 1);

    // A missing first file: no add pass follows even with mvCentral on.
    Music = MusicMVC = true;
    MusicDB = Path(QStringLiteral("nowhere/MusicDatabaseV13.db3"));
    MusicMVCDB = Path(QStringLiteral("nowhere/mvCentral.db3"));
    // Only MusicDB appears in the log as not found. With the first file missing, the second source
    // is never tried.
    EXPECT_FALSE(LoadDBItems(gdbMusic, list, TReadPass::First));
    // A folder is no database file.
    MoviesCollections = true;
    // This path is a folder named like a database file, and it is reported as not found.
    MoviesDB = Dir(QStringLiteral("afolder.db3"));
    EXPECT_FALSE(LoadDBItems(gdbMoviesCollections, list, TReadPass::First));
    EXPECT_EQ(Logged(), QStringList({QStringLiteral("  Database: ") + SeriesDB + QStringLiteral(" not found."),
                                     QStringLiteral("  Database: ") + MusicDB + QStringLiteral(" not found."),
                                     QStringLiteral("  Database: ") + MoviesDB + QStringLiteral(" not found.")}));
    // ProcessBusy must be back to false after every one of these early returns.
    EXPECT_FALSE(ProcessBusy);
}

TEST_F(DBReaderTest, BusyWhileReadingAndClearedAfterwards)
{
    TMusicDB music(DB(QStringLiteral("MusicDatabaseV13.db3")));
    music.AddAlbumArtist(QStringLiteral("Coldplay"));
    music.Close();
    // 4096 bytes of "x" are not a database, so the second-source read fails after the first one
    // has succeeded.
    WriteFile(DB(QStringLiteral("broken.db3")), QByteArray(4096, 'x'));
    Music = MusicMVC = true;
    MusicDB = music.Path();
    MusicMVCDB = DB(QStringLiteral("broken.db3"));

    // Views hear of the new rows when the list update ends, which happens
    // inside the read: the flag must be up then.
    TItemList list;
    std::vector<bool> busyAtReset;
    // The lambda records ProcessBusy at each modelReset. Two resets are expected: the first while
    // the flag is still false, the second while it is true.
    QObject::connect(&list, &TItemList::modelReset, [&busyAtReset] { busyAtReset.push_back(ProcessBusy); });
    EXPECT_TRUE(LoadDBItems(gdbMusic, list, TReadPass::First));
    EXPECT_EQ(busyAtReset, (std::vector<bool>{false, true}));
    // The flag is cleared even though the add pass on the broken file failed.
    EXPECT_FALSE(ProcessBusy) << "cleared after the failing add pass too";
}

// ---------------------------------------------------------------------------
// What the local store knows replaces or adds to what the databases say.

TEST_F(DBReaderTest, ValuesFromTheLocalStore)
{
    TMusicDB music(DB(QStringLiteral("MusicDatabaseV13.db3")));
    for (const char *artist : {"Coldplay", "Madonna"}) {
        music.AddAlbumArtist(QString::fromUtf8(artist));
        // Each artist gets one album "Hits" with a disc count of 2, so the album ID is "2" unless
        // a stored id replaces it.
        music.AddTrack({{QString::fromUtf8(artist)}, {QString::fromUtf8(artist)}, QStringLiteral("Hits"),
                        QStringLiteral("One"), 2001, 2, QString()});
    }
    music.Close();
    TMovingPicturesDB mp(DB(QStringLiteral("movingpictures.db3")));
    for (const char *imdb : {"tt0078748", "tt0113277"}) {
        TMPMovie movie;
        movie.imdb = QString::fromUtf8(imdb);
        movie.title = QString::fromUtf8(imdb);
        movie.collections = {QStringLiteral("Star Wars"), QStringLiteral("Alien Collection")};
        mp.AddMovie(movie);
    }
    mp.Close();
    // Youtube enables the HYT flag, and FakeCD with FakeCDMusic enables HFC for albums. Movies
    // also need FakeCDMovies, which the test sets later.
    Music = Movies = MoviesCollections = Youtube = FakeCD = FakeCDMusic = true;
    MusicMVC = false;
    MusicDB = music.Path();
    MoviesDB = mp.Path();

    // Keys are names trimmed and lower-cased.
    const QString coldplayId = QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234");
    const QString hitsId = QStringLiteral("1dc4c347-a1db-32aa-b14f-bc9cc507b843");
    // " COLDPLAY" is stored under "coldplay", so it matches the artist "Coldplay" read from the
    // database.
    SetMID(QStringLiteral(" COLDPLAY"), coldplayId, gdbMusic);
    // Downloads are turned off for Coldplay, giving HYT "-", while Madonna keeps "D".
    SetDownload(QStringLiteral("coldplay"), false, gdbMusic);
    SetMID(QStringLiteral("coldplay - hits"), hitsId, gdbMusicAlbums);
    // Keys are names: the album by its "<artist> - <album>" name, and the movie on the next line
    // by its IMDb id.
    RecordFakeCD(QStringLiteral("Madonna - Hits"), gdbMusicAlbums);
    RecordFakeCD(QStringLiteral("tt0113277"), gdbMovies);
    SetTMDBID(QStringLiteral("star wars"), QStringLiteral("10"));

    TItemList artists, albums, movies, collections;
    EXPECT_TRUE(LoadDBItems(gdbMusic, artists, TReadPass::First));
    const std::vector<TDBData> expectedArtists = {
        {.ID = coldplayId, .Name = QStringLiteral("Coldplay"), .HYT = QStringLiteral("-")},
        {.ID = QStringLiteral("2"), .Name = QStringLiteral("Madonna"), .HYT = QStringLiteral("D")},
    };
    // Not sorted: the read order is Coldplay then Madonna. The stored id replaces Coldplay's
    // default ID of "1".
    EXPECT_EQ(Items(artists), expectedArtists);
    // A stored id replaces the disc count as ID; HFA keeps the count.
    EXPECT_TRUE(LoadDBItems(gdbMusicAlbums, albums, TReadPass::First));
    const std::vector<TDBData> expectedAlbums = {
        {.ID = hitsId, .Name = QStringLiteral("Coldplay - Hits"), .HFC = QStringLiteral("-"), .HFA = QStringLiteral("2"),
         .Add = QStringLiteral("Coldplay|Hits"), .Year = QStringLiteral("2001")},
        {.ID = QStringLiteral("2"), .Name = QStringLiteral("Madonna - Hits"), .HFC = QStringLiteral("OK"),
         .HFA = QStringLiteral("2"), .Add = QStringLiteral("Madonna|Hits"), .Year = QStringLiteral("2001")},
    };
    EXPECT_EQ(Sorted(Items(albums)), expectedAlbums);
    // The fake-disc state needs both switches.
    EXPECT_TRUE(LoadDBItems(gdbMovies, movies, TReadPass::First));
    // Item(0) is tt0078748. With FakeCDMovies off, HFC stays empty even though FakeCD is on.
    EXPECT_EQ(movies.Item(0).HFC, QString());
    FakeCDMovies = true;
    EXPECT_TRUE(LoadDBItems(gdbMovies, movies, TReadPass::First));
    // Now both switches are on. tt0078748 has no record and gives "-", while tt0113277 was
    // recorded and gives "OK".
    EXPECT_EQ(movies.Item(0).HFC, QStringLiteral("-"));
    EXPECT_EQ(movies.Item(1).HFC, QStringLiteral("OK"));
    // A collection's TMDB id goes to Add.
    EXPECT_TRUE(LoadDBItems(gdbMoviesCollections, collections, TReadPass::First));
    // Both movies list the same two collections, and each is listed once. Only "Star Wars" has a
    // stored TMDB id.
    const std::vector<TDBData> expectedCollections = {
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Alien Collection")},
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Star Wars"), .Add = QStringLiteral("10")},
    };
    EXPECT_EQ(Sorted(Items(collections)), expectedCollections);
    // Without the music-video feature there is no flag at all.
    Youtube = false;
    EXPECT_TRUE(LoadDBItems(gdbMusic, artists, TReadPass::First));
    // Item(1) is Madonna, whose HYT was "D" before Youtube was turned off.
    EXPECT_EQ(artists.Item(1).HYT, QString());
}

TEST_F(DBReaderTest, OldIdFilesStillFeedTheReadAndMoveIntoTheStore)
{
    TMusicDB music(DB(QStringLiteral("MusicDatabaseV13.db3")));
    for (const char *artist : {"Coldplay", "Madonna", "Dido"})
        music.AddAlbumArtist(QString::fromUtf8(artist));
    music.Close();
    TMovingPicturesDB mp(DB(QStringLiteral("movingpictures.db3")));
    TMPMovie movie;
    movie.imdb = QStringLiteral("tt0078748");
    movie.title = QStringLiteral("Alien");
    movie.collections = {QStringLiteral("Star Wars"), QStringLiteral("Alien Collection"), QStringLiteral("Heat")};
    mp.AddMovie(movie);
    mp.Close();
    Music = MoviesCollections = true;
    MusicMVC = false;
    MusicDB = music.Path();
    MoviesDB = mp.Path();

    // The database knows one name of each kind; the old files know another,
    // and an older value of the first, which the database's value overrides.
    const QString coldplayId = QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234");
    const QString madonnaId = QStringLiteral("79239441-bfd5-4981-a70c-55c3f15c1287");
    // The store already holds Coldplay's id and the TMDB id of "Star Wars". The old files below
    // hold an older Coldplay value and "99" for "Star Wars", and the store's values are expected
    // to win.
    SetMID(QStringLiteral("Coldplay"), coldplayId, gdbMusic);
    SetTMDBID(QStringLiteral("Star Wars"), QStringLiteral("10"));
    WriteFile(OldDataFile(QStringLiteral(".martistid")),
              "[coldplay]\r\nMID=0383dadf-2a4e-4d10-a46a-e9e041da8eb3\r\n[madonna]\r\nMID=" + madonnaId.toLatin1()
                  + "\r\n");
    // The old TMDB file uses the same bracketed lower-case name sections, with one key per
    // section.
    WriteFile(OldDataFile(QStringLiteral(".tmdbid")), "[star wars]\r\nTMDBID=99\r\n[alien collection]\r\nTMDBID=8091\r\n");

    TItemList artists, collections;
    ASSERT_TRUE(LoadDBItems(gdbMusic, artists, TReadPass::First));
    // Coldplay keeps the store's id, Madonna takes the old file's id, and Dido, known nowhere,
    // keeps its row id "3".
    const std::vector<TDBData> expectedArtists = {
        {.ID = coldplayId, .Name = QStringLiteral("Coldplay")},
        {.ID = QStringLiteral("3"), .Name = QStringLiteral("Dido")},
        {.ID = madonnaId, .Name = QStringLiteral("Madonna")},
    };
    EXPECT_EQ(Sorted(Items(artists)), expectedArtists);
    ASSERT_TRUE(LoadDBItems(gdbMoviesCollections, collections, TReadPass::First));
    // "Alien Collection" gets 8091 from the old file, "Star Wars" keeps 10 over 99, and "Heat" has
    // no id.
    const std::vector<TDBData> expectedCollections = {
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Alien Collection"), .Add = QStringLiteral("8091")},
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Heat")},
        {.ID = QStringLiteral("-"), .Name = QStringLiteral("Star Wars"), .Add = QStringLiteral("10")},
    };
    EXPECT_EQ(Sorted(Items(collections)), expectedCollections);

    // What only the old files knew is in the store now.
    EXPECT_EQ(DBSelectAll(QStringLiteral("Artists"), QStringLiteral("Artist"), QStringLiteral("MID")),
              (QHash<QString, QString>{{QStringLiteral("coldplay"), coldplayId}, {QStringLiteral("madonna"), madonnaId}}));
    // The same holds for TMDB ids: "alien collection" was copied in, and "star wars" still has 10.
    EXPECT_EQ(DBSelectAll(QStringLiteral("TMDB"), QStringLiteral("Name"), QStringLiteral("TMDBID")),
              (QHash<QString, QString>{{QStringLiteral("star wars"), QStringLiteral("10")},
                                       {QStringLiteral("alien collection"), QStringLiteral("8091")}}));
}

// ---------------------------------------------------------------------------
// A whole generated library, as the demo uses it

TEST_F(DBReaderTest, GeneratedSampleLibraryReadsCompletely)
{
    const TSampleLibrary library = BuildSampleLibrary(Path(QStringLiteral("sample")), 4);
    // PathMap lets Local and the reader turn the library's stored paths into files below the
    // sample folder, which the existence check below needs.
    PathMap = library.pathMap;
    Series = Movies = MoviesCollections = MoviesAddMV = Music = MusicMVC = true;
    SeriesDB = library.seriesDB;
    MoviesDB = library.movingPicturesDB;
    DBsFolder = QFileInfo(library.videoDB).absolutePath();
    MusicDB = library.musicDB;
    MusicMVCDB = library.mvCentralDB;

    // One kind and the number of items the sample library must give for it.
    struct TCount {
        TGetDB kind;
        int items;
    };
    // MyVideo holds the same movies as MovingPictures and four more; mvCentral
    // knows four artists (and their first albums) the music database lacks.
    for (const TCount &c : {TCount{gdbSeries, 4}, TCount{gdbMovies, 24}, TCount{gdbMoviesCollections, 1},
                            TCount{gdbMusic, 12}, TCount{gdbMusicAlbums, 28}}) {
        TItemList list;
        // KindTag names the kind in the failure message.
        EXPECT_TRUE(LoadDBItems(c.kind, list, TReadPass::First)) << KindTag[c.kind].toStdString();
        EXPECT_EQ(list.Count(), c.items) << KindTag[c.kind].toStdString();
        // Only series and movies carry FName values, and each must exist on disk through the path
        // mapping.
        if (c.kind == gdbSeries || c.kind == gdbMovies) {
            for (const TDBData &item : Items(list))
                EXPECT_TRUE(QFileInfo::exists(item.FName)) << item.FName.toStdString();
        }
    }
    // Log lines starting with "E " are errors, and the whole library must read without any.
    for (const QString &line : Logged())
        EXPECT_FALSE(line.startsWith(QStringLiteral("E "))) << line.toStdString();
}

} // namespace
