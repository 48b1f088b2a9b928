// Every maintenance job run twice on the same fixture media centre: the first
// round deletes what is redundant, the second finds nothing more, and what the
// library still uses is untouched.  A deletion that leaves new redundant rows
// or files behind (a path row's file rows, a file row's movie rows, a movie's
// fanart rows, a folder emptied by the clean) shows up here as a second round
// that still finds something.
#include "library/uReaderTest.h"

#include "common/uConst.h"
#include "common/uStatusBar.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureDB.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "maintenance/uClean.h"
#include "maintenance/uClear.h"
#include "maintenance/uExtra.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>

#include <chrono>
#include <functional>

using namespace QuorTest;
using QuorFixture::TFixtureDB;

namespace {

// Each case gets its own folders through UseCase, BuildMediaCentre fills the three databases, and
// the round helpers run one job once and return what it found or deleted. A test runs a round,
// checks it, then runs it again on the same files.
class RerunTest : public TReaderTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first so that the settings below override whatever it leaves. Every
        // case of both tests shares them; the Clear/Clean cases set further settings in their
        // build step.
        TReaderTest::SetUp();
        RecycleBin = false;
        ExtraData = true;
        ExtraBusyWaitMs = 300;
        CleanSupport = true;
    }

    // A fresh folder set for one case: databases and thumbnails of its own.
    void UseCase(int index)
    {
        // For index 3 the root is "case3/", so the databases live in "case3/database/" and the
        // thumbnails in "case3/Thumbs".
        const QString root = QStringLiteral("case%1/").arg(index);
        // The '/' is appended because Database() joins a file name straight onto DBsFolder.
        DBsFolder = DBFolder = Dir(root + QStringLiteral("database")) + QLatin1Char('/');
        // ThFolder has no trailing separator; Thumb() and Thumbs() add it themselves.
        ThFolder = Dir(root + QStringLiteral("Thumbs"));
        // ExtraRound reads tree and the clean jobs read list, so both are emptied to keep one
        // case's items out of the next.
        tree.Clear();
        list.Clear();
    }

    QString Database(const QString &name) const { return DBsFolder + name; }
    QString Video() const { return Database(QStringLiteral("VideoDatabaseV5.db3")); }
    QString Fanart() const { return Database(QStringLiteral("FanartHandler.db3")); }
    QString TVSeries() const { return Database(QStringLiteral("TVSeriesDatabase4.db3")); }
    QString Thumb(const QString &relative) const { return ThFolder + QLatin1Char('/') + relative; }

    // Every file below the thumbnail folder, relative to it, sorted.
    QStringList Thumbs() const
    {
        QStringList files;
        // QDir::Hidden also counts hidden files. Only files are listed, not folders.
        QDirIterator it(ThFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(ThFolder).relativeFilePath(it.next());
        // Sorting makes the result independent of the iterator's order. The sort is
        // case-sensitive, so "MPTVSeriesBanners/Lost/..." comes before
        // "MPTVSeriesBanners/graphical/...", as the kept list of that case is written.
        files.sort();
        return files;
    }

    // A media centre whose library is in use: one movie with its file, path,
    // actor and fanart, one series with its fanart.  `video`, `fanart` and
    // `tv` add the case's redundant rows.
    void BuildMediaCentre(const QString &video, const QString &fanart = {}, const QString &tv = {})
    {
        // Makes D:\Movies\a.mkv exist through PathMap, so the in-use file row 1 points at a file
        // that can be found.
        QuorFixture::CreateMappedFile(QStringLiteral("D:\\Movies\\a.mkv"), PathMap);
        {
            // Each database object lives only inside its braces, so it is destroyed before the
            // jobs open the file.
            TFixtureDB db(Video(), QStringLiteral("videodatabase.sql"));
            // Path 1 holds file 1 of movie 1, and actor 10 is linked to movie 1. The case's own
            // SQL is appended and runs in the same Exec, after these rows exist.
            db.Exec(QStringLiteral(R"(
                INSERT INTO path (idPath, strPath) VALUES (1, 'D:\Movies');
                INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES (1, 1, 1, '\a.mkv');
                INSERT INTO movie (idMovie, idPath) VALUES (1, 1);
                INSERT INTO movieinfo (idMovie, strTitle) VALUES (1, 'A');
                INSERT INTO actors (idActor, strActor) VALUES (10, 'Actor');
                INSERT INTO actorlinkmovie (idActor, idMovie) VALUES (10, 1);
                INSERT INTO actorinfo (idActor) VALUES (10);
            )") + video);
        }
        {
            TFixtureDB db(Fanart(), QStringLiteral("fanarthandler-v3.sql"));
            // m1 is keyed to movie 1 through Key1 '1', and s1 to series 80348, which the TVSeries
            // database below adds.
            db.Exec(QStringLiteral(R"(
                UPDATE Version SET Version = '3.6';
                INSERT INTO Image (Id, Category, Provider, Key1, FullPath, DummyItem) VALUES
                    ('m1', 'MovieScraped', 'p', '1', 'C:\Fan\m1.jpg', 'False'),
                    ('s1', 'TvSeriesScraped', 'p', '80348', 'C:\Fan\s1.jpg', 'False');
            )") + fanart);
        }
        // Unlike the other two, this object is not scoped and lives until the function returns.
        QuorFixture::TTVSeriesDB series(TVSeries());
        series.AddSeries(80348, QStringLiteral("Chuck"), QStringLiteral("2007-09-24"));
        // Fanart row 1 belongs to series 80348, so it is in use. The case's `tv` SQL adds its rows
        // after it.
        series.Exec(QStringLiteral("INSERT INTO Fanart (id, seriesID) VALUES (1, 80348);") + tv);
    }

    // What the library uses is all that is left of the media centre.
    void ExpectLibraryOnly() const
    {
        // One query per table with the rows it must return. The bookmark count must be 0 because
        // every bookmark a case adds points at a file that is gone or never existed (files 2 and
        // 99). Actor 10 must survive even when actors of gone movies are deleted.
        const struct {
            QString file;
            const char *sql;
            QStringList rows;
        } left[] = {
            {Video(), "SELECT idPath FROM path", {"1"}},
            {Video(), "SELECT idFile FROM files", {"1"}},
            {Video(), "SELECT idMovie FROM movie", {"1"}},
            {Video(), "SELECT idMovie FROM movieinfo", {"1"}},
            {Video(), "SELECT idActor FROM actors", {"10"}},
            {Video(), "SELECT idActor FROM actorinfo", {"10"}},
            {Video(), "SELECT count(*) FROM bookmark", {"0"}},
            {Fanart(), "SELECT Id FROM Image ORDER BY Id", {"m1", "s1"}},
            {TVSeries(), "SELECT id FROM Fanart", {"1"}},
        };
        for (const auto &row : left)
            EXPECT_EQ(Rows(row.file, QLatin1String(row.sql)), row.rows) << row.sql;
    }

    // One round of the extra-entries job: search, then delete what was
    // listed.  The codes found, in list order.
    QStringList ExtraRound(TExtraRun run)
    {
        QStringList codes;
        // A false result ends the round with an empty list and no delete call, which is how the
        // repeat loop of the extra-entries test stops.
        if (!FindExtraEntries(tree))
            return codes;
        // The codes (such as "VDBP") are collected before DeleteExtraEntries runs on the same
        // tree.
        for (int row = 0; row < tree.Count(); ++row)
            codes << tree.Item(row).ID;
        // The run kind is passed through. The test expects Command and Automation to leave
        // different things for the next search.
        EXPECT_TRUE(DeleteExtraEntries(tree, bar, run));
        return codes;
    }

    // One round of the thumbnail clean: the list of databases, then the clean.
    int CleanRound()
    {
        // The clean needs the database list loaded first. CountCleared, as the clean leaves it, is
        // what the cases compare with their expected count.
        EXPECT_TRUE(LoadCleanList(list));
        EXPECT_TRUE(CleanThumbs(list, bar));
        return CountCleared;
    }

    // tree takes the extra-entries search results; list takes either the clean's database list or,
    // for the Clear cases, the media items.
    TItemList tree;
    TItemList list;
    TTextStatusBar bar;
};

void SetWritten(const QString &path, std::chrono::hours ago)
{
    // Hours become seconds and are taken back from now: 101 days is 101*24 = 2424 hours, which is
    // 8,726,400 seconds. The ASSERT only leaves this helper on failure, not the calling test.
    ASSERT_TRUE(SetModified(path, QDateTime::currentDateTime().addSecs(-std::chrono::seconds(ago).count())))
        << qPrintable(path);
}

TEST_F(RerunTest, ExtraEntriesTheSecondSearchFindsNothing)
{
    // One row per kind of redundant data. `listed` holds the codes of the first search in list
    // order, and `runs` the run kinds to try, each on fresh folders.
    const struct {
        const char *situation;
        std::vector<TExtraRun> runs;
        const char *video;
        const char *fanart;
        const char *tv;
        QStringList listed; // what the first search lists
    } cases[] = {
        {"a folder that is gone, with its file row, movie, actor and fanart",
         {TExtraRun::Command},
         R"(INSERT INTO path (idPath, strPath) VALUES (3, 'D:\Gone');
            INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES (5, 3, 5, '\d.mkv'), (6, 3, 6, '\e.mkv');
            INSERT INTO movie (idMovie, idPath) VALUES (5, 3), (6, 3);
            INSERT INTO movieinfo (idMovie, strTitle) VALUES (5, 'Gone'), (6, 'Gone too');
            INSERT INTO actors (idActor, strActor) VALUES (50, 'Gone actor');
            INSERT INTO actorlinkmovie (idActor, idMovie) VALUES (50, 5);)",
         R"(INSERT INTO Image (Id, Category, Provider, Key1, FullPath, DummyItem) VALUES
              ('m5', 'MovieScraped', 'p', '5', 'C:\Fan\m5.jpg', 'False');)",
         "",
         {"VDBP"}},
        {"a file that is gone from a folder that is there, with its movie and fanart",
         {TExtraRun::Command, TExtraRun::Automation},
         R"(INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES (2, 1, 2, '\b.mkv');
            INSERT INTO movie (idMovie, idPath) VALUES (2, 1);
            INSERT INTO movieinfo (idMovie, strTitle) VALUES (2, 'B');
            INSERT INTO bookmark (idBookmark, idFile) VALUES (1, 2);)",
         R"(INSERT INTO Image (Id, Category, Provider, Key1, FullPath, DummyItem) VALUES
              ('m2', 'MovieScraped', 'p', '2', 'C:\Fan\m2.jpg', 'False');)",
         "",
         {"VDBF"}},
        {"a file row without its path row, with its movie",
         {TExtraRun::Command},
         R"(INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES (4, 9, 4, '\orphan.mkv');
            INSERT INTO movie (idMovie, idPath) VALUES (4, 9);
            INSERT INTO movieinfo (idMovie, strTitle) VALUES (4, 'Orphan');)",
         "", "", {"VDBF", "ICEV"}},
        {"fanart of a movie that is gone",
         {TExtraRun::Command}, "",
         R"(INSERT INTO Image (Id, Category, Provider, Key1, FullPath, DummyItem) VALUES
              ('m77', 'MovieScraped', 'p', '77', 'C:\Fan\m77.jpg', 'False');)",
         "", {"FAHM"}},
        {"fanart of a series that is gone",
         {TExtraRun::Command}, "",
         R"(INSERT INTO Image (Id, Category, Provider, Key1, FullPath, DummyItem) VALUES
              ('s9', 'TvSeriesScraped', 'p', '99999', 'C:\Fan\s9.jpg', 'False');)",
         "", {"FAHS"}},
        {"TVSeries fanart of an unknown series",
         {TExtraRun::Command}, "", "",
         "INSERT INTO Fanart (id, seriesID) VALUES (2, 99999), (3, 99999);", {"TVFA"}},
        {"orphan rows of My Videos",
         {TExtraRun::Command},
         R"(INSERT INTO movieinfo (idMovie, strTitle) VALUES (7, 'Orphan');
            INSERT INTO actors (idActor, strActor) VALUES (70, 'Orphan actor');
            INSERT INTO actorlinkmovie (idActor, idMovie) VALUES (70, 7);
            INSERT INTO actorinfo (idActor) VALUES (70);
            INSERT INTO bookmark (idBookmark, idFile) VALUES (2, 99);)",
         "", "", {"ICEV"}},
        {"a FanartHandler row with an empty key",
         {TExtraRun::Command}, "",
         R"(INSERT INTO Image (Id, Category, Provider, Key1, FullPath, DummyItem) VALUES
              ('e1', 'MovieScraped', 'p', ' ', 'C:\Fan\e1.jpg', 'False');)",
         "", {"ICEF"}},
    };
    // The index runs on across cases and runs, so every pair gets its own folder. The second
    // case's Automation run, for example, uses case3.
    int index = 0;
    for (const auto &row : cases) {
        for (const TExtraRun run : row.runs) {
            // Both traces are attached to any failure inside this pass.
            SCOPED_TRACE(row.situation);
            SCOPED_TRACE(run == TExtraRun::Command ? "command" : "automation");
            UseCase(++index);
            // The const char* fields are turned into QString here. An empty field adds no SQL.
            BuildMediaCentre(QString::fromUtf8(row.video), QString::fromUtf8(row.fanart), QString::fromUtf8(row.tv));
            EXPECT_EQ(ExtraRound(run), row.listed);
            // Automation is expected to delete, in the same round, whatever its own deletions made
            // redundant, so its second search must list nothing.
            if (run == TExtraRun::Automation) {
                EXPECT_EQ(ExtraRound(run), QStringList()) << "the second search finds nothing";
            } else {
                // The command deletes what it showed; what that made redundant
                // is listed after it ("-") and left for the next Clear, whose
                // search finds it again.  The rounds end.
                for (int node = 0; node < tree.Count(); ++node)
                    EXPECT_EQ(tree.Item(node).HCL, node < row.listed.size() ? QStringLiteral("Deleted") : QStringLiteral("-"))
                        << node;
                // The first round counts as one. For example, if the second round lists something
                // and the third lists nothing, the loop leaves rounds at 2. Reaching 5 means the
                // searches never ran dry, which fails the check below.
                int rounds = 1;
                while (!ExtraRound(run).isEmpty() && rounds < 5)
                    ++rounds;
                EXPECT_LT(rounds, 5) << "a search finds nothing in the end";
            }
            // Whatever the rounds removed, the in-use movie, path, file, actor and fanart rows
            // must remain.
            ExpectLibraryOnly();
        }
    }
}

TEST_F(RerunTest, ClearAndCleanTheSecondRunDeletesNothing)
{
    // clearRound(code) returns a closure that runs ClearUnusedPictures for that code and yields
    // CountCleared. It captures code by value, so each case keeps its own code.
    const auto clearRound = [this](int code) {
        return [this, code] {
            EXPECT_TRUE(ClearUnusedPictures(code, list, bar));
            return CountCleared;
        };
    };
    // The clean is wrapped so that both kinds of job fit the same std::function<int()> field.
    const auto clean = [this] { return CleanRound(); };
    // build prepares the settings, pictures and list; round runs the job once. kept is the sorted
    // list of relative paths that must remain, and deleted is the first round's expected count,
    // where -1 means only "more than zero".
    const struct {
        const char *situation;
        std::function<void()> build;
        std::function<int()> round;
        QStringList kept;
        int deleted; // by the first round
    } cases[] = {
        {"Clear: series pictures of an item that is gone",
         [this] {
             Series = true;
             // The folder is placed below ThFolder so that Thumbs() sees the pictures.
             SeriesFolder = ThFolder + QStringLiteral("/ClearArt/Series/");
             TDBData item;
             item.ID = QStringLiteral("80348");
             item.Name = QStringLiteral("Chuck");
             // Only series 80348 is in the list, so 12345.png and 99999.png have no item, which
             // gives 2 deleted.
             list.Append(item);
             for (const char *name : {"80348.png", "12345.png", "99999.png"})
                 WriteFile(SeriesFolder + QLatin1String(name), "picture");
         },
         clearRound(ccSeries), {"ClearArt/Series/80348.png"}, 2},
        {"Clear: season pictures of a season that is gone",
         [this] {
             Series = true;
             SeasonCFolder = ThFolder + QStringLiteral("/CDArt/Seasons/");
             TDBData item;
             item.ID = QStringLiteral("80348");
             item.Name = QStringLiteral("Chuck");
             // Seasons "1|2" are the only seasons of the item, so 80348_s3.png and 12345_s1.png
             // go, which gives 2 deleted.
             item.Add = QStringLiteral("1|2");
             list.Append(item);
             for (const char *name : {"80348_s1.png", "80348_s2.png", "80348_s3.png", "12345_s1.png"})
                 WriteFile(SeasonCFolder + QLatin1String(name), "picture");
         },
         clearRound(ccSeriesSeasons), {"CDArt/Seasons/80348_s1.png", "CDArt/Seasons/80348_s2.png"}, 2},
        {"Clean: DVDArt pictures of movies it has not processed",
         [this] {
             TFixtureDB db(Database(QStringLiteral("dvdart.db3")), QStringLiteral("dvdart.sql"));
             // Only tt0111161 counts as processed, so both tt0000001 pictures, fullsize and thumb,
             // are expected gone.
             db.Insert(QStringLiteral("processed_movies"), {QStringLiteral("imdb_id")}, {QStringLiteral("tt0111161")});
             for (const char *file : {"MovingPictures/DVDArt/fullsize/tt0111161.png",
                                      "MovingPictures/DVDArt/fullsize/tt0000001.png",
                                      "MovingPictures/DVDArt/thumbs/tt0000001.png"})
                 QuorFixture::PlacePicture(Thumb(QLatin1String(file)));
         },
         clean, {"MovingPictures/DVDArt/fullsize/tt0111161.png"}, 2},
        {"Clean: TVSeries banners, a folder emptied of them, actors",
         [this] {
             TFixtureDB db(Database(QStringLiteral("TVSeriesDatabase4.db3")), QStringLiteral("tvseries.sql"));
             // The banner list names graphical\80348-g.jpg, which stays, as does the actor
             // picture. Old Series/graphical/1.jpg is the one file outside the kept list.
             db.Insert(QStringLiteral("online_series"), {QStringLiteral("ID"), QStringLiteral("BannerFileNames")},
                       {80348, QStringLiteral("graphical\\80348-g.jpg|")});
             for (const char *file : {"MPTVSeriesBanners/graphical/80348-g.jpg",
                                      "MPTVSeriesBanners/Old Series/graphical/1.jpg",
                                      "MPTVSeriesBanners/Lost/actors/73739-1.jpg"})
                 QuorFixture::PlacePicture(Thumb(QLatin1String(file)));
         },
         clean, {"MPTVSeriesBanners/Lost/actors/73739-1.jpg", "MPTVSeriesBanners/graphical/80348-g.jpg"}, 2},
        {"Clean: corrupted thumbs",
         [this] {
             // The first case that relies on CorruptDelete turns it on. Only good.png may remain,
             // so the 5x5 image and the 200 bytes of 'x' are both expected gone, which gives 2.
             CorruptDelete = true;
             QuorFixture::PlacePicture(Thumb(QStringLiteral("Music/Artists/good.png")));
             ASSERT_TRUE(QImage(5, 5, QImage::Format_RGB32).save(Thumb(QStringLiteral("Music/Artists/tiny.png"))));
             WriteFile(Thumb(QStringLiteral("Skin Fanart/broken.jpg")), QByteArray(200, 'x'));
         },
         clean, {"Music/Artists/good.png"}, 2},
        {"Clean: old files and the folder they leave",
         [this] {
             // Settings assigned in earlier builds stay in force inside this loop because UseCase
             // does not reset them, so this case switches CorruptDelete off itself.
             CorruptDelete = false;
             OldDelete = true;
             // With an age limit of 100 days, the file and folder dated 101 days back are older
             // than the limit, while new.jpg keeps its fresh time.
             OldAge = 100;
             const TFixtureDB music(Database(QStringLiteral("MusicDatabaseV13.db3")), QStringLiteral("musicdatabase.sql"));
             QuorFixture::PlacePicture(Thumb(QStringLiteral("Youtube.Fm/Cache/a/old.jpg")));
             QuorFixture::PlacePicture(Thumb(QStringLiteral("Youtube.Fm/Cache/new.jpg")));
             SetWritten(Thumb(QStringLiteral("Youtube.Fm/Cache/a/old.jpg")), std::chrono::hours(101 * 24));
             // The folder's time is set after the picture is placed inside it, because creating a
             // file in a folder updates the folder's modification time.
             SetWritten(Thumb(QStringLiteral("Youtube.Fm/Cache/a")), std::chrono::hours(101 * 24));
         },
         clean, {"Youtube.Fm/Cache/new.jpg"}, -1},
    };
    int index = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.situation);
        UseCase(++index);
        row.build();
        const int first = row.round();
        // A negative expected count only asks that something was deleted.
        if (row.deleted >= 0)
            EXPECT_EQ(first, row.deleted);
        else
            EXPECT_GT(first, 0);
        EXPECT_EQ(Thumbs(), row.kept);
        // The second round must count nothing and leave the same files, which catches a folder or
        // file that the first round's deletions made redundant.
        EXPECT_EQ(row.round(), 0) << "the second run deletes nothing";
        EXPECT_EQ(Thumbs(), row.kept);
    }
}

} // namespace
