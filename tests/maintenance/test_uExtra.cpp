// Extra database entries on a fixture media centre: My Videos, FanartHandler
// and TVSeries databases built from the real schemas in a database folder,
// the library's folders below the PathMap roots.
#include "library/uReaderTest.h"

#include "common/uConst.h"
#include "common/uStatusBar.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureDB.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "maintenance/uExtra.h"
#include "store/uSQLite3.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <tuple>

using namespace QuorTest;
using QuorFixture::TFixtureDB;

namespace {

// A list node as the extra-entries list shows it.
using TNode = std::tuple<QString, QString, QString, QString, QString>; // ID, Name, HCA, HCL, HCD

// Fixture for extra database entries. Every database sits in one folder below the temporary
// folder, and FindExtraEntries fills the tree that DeleteExtraEntries later works through.
class ExtraTest : public TReaderTest
{
protected:
    void SetUp() override
    {
        TReaderTest::SetUp();
        ExtraData = true;
        // Both folder settings point at the same folder and end in a slash, so Database() can
        // append a file name directly.
        DBsFolder = DBFolder = Dir(QStringLiteral("mp/database")) + QLatin1Char('/');
        ExtraBusyWaitMs = 300;
    }

    QString Database(const QString &name) const { return DBsFolder + name; }

    // The nodes come back in tree order, so each comparison checks both the entries and their
    // order.
    std::vector<TNode> Nodes() const
    {
        std::vector<TNode> nodes;
        for (int row = 0; row < tree.Count(); ++row) {
            const TDBData &item = tree.Item(row);
            nodes.emplace_back(item.ID, item.Name, item.HCA, item.HCL, item.HCD);
        }
        return nodes;
    }

    // My Videos: a folder with a file and a missing one, an empty folder, a
    // folder that is gone, a folder on a share that is not connected, a file
    // row without its path row, and orphan movie rows.
    void BuildVideoDatabase()
    {
        // a.mkv is created below its PathMap root; b.mkv, listed in files, is never created.
        QuorFixture::CreateMappedFile(QStringLiteral("D:\\Movies\\a.mkv"), PathMap);
        // D:\Empty exists on disk but holds no file, while c.mkv is listed in it.
        QDir().mkpath(Local(QStringLiteral("D:\\Empty")));
        // The database is built from the schema file, then filled with the rows below.
        TFixtureDB db(Database(QStringLiteral("VideoDatabaseV5.db3")), QStringLiteral("videodatabase.sql"));
        // Path 5 holds only a blank, which the paths statement's trim test leaves out. File 4
        // points at path 9, which has no row. Movie 7 exists only in movieinfo.
        db.Exec(QStringLiteral(R"(
            INSERT INTO path (idPath, strPath) VALUES (1, 'D:\Movies'), (2, 'D:\Empty'), (3, 'D:\Gone'),
                                                      (4, '\\OFF\Share\Films'), (5, ' ');
            INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES
                (1, 1, 1, '\a.mkv'), (2, 1, 2, '\b.mkv'), (3, 2, 3, '\c.mkv'), (4, 9, 4, '\orphan.mkv'),
                (5, 3, 5, '\d.mkv'), (6, 4, 6, '\e.mkv');
            INSERT INTO movie (idMovie) VALUES (1), (2), (3), (5), (6);
            INSERT INTO movieinfo (idMovie, strTitle) VALUES (1, 'A'), (2, 'B'), (7, 'Gone movie');
        )"));
    }

    TItemList tree;
    TTextStatusBar bar;
};

TEST_F(ExtraTest, StatementsAreTheMediaCentresTextsCharacterForCharacter)
{
    // Every statement is compared with its full text, so even a changed space fails the test.
    const TExtraStatements &s = ExtraStatements();
    const std::pair<const QString &, const char *> cases[] = {
        {s.paths, R"(SELECT idPath,strPath FROM path WHERE strPath is not null and trim(strPath) <> "")"},
        {s.filesOfPath, R"(SELECT idFile,strFilename,idMovie FROM files WHERE strFilename is not null and trim(strFilename) <> "" and trim(idPath)="<p>")"},
        {s.filesWithoutPath, R"(SELECT idFile,strFilename FROM files WHERE idPath not in (SELECT idPath FROM path);)"},
        {s.movieFanart2, R"(SELECT id, Disk_Image, Artist FROM Movie_Fanart WHERE Artist is not null and trim(Artist) <> "" and Type = "Movie Scraper")"},
        {s.movieFanart, R"(SELECT id, FullPath, Key1 FROM Image WHERE Key1 is not NULL AND trim(Key1) <> "" AND DummyItem = "False" AND Category = "MovieScraped")"},
        {s.movieExists, R"(SELECT idMovie FROM movieinfo WHERE Trim(idMovie)=Trim(<k>))"},
        {s.seriesFanart2, R"(SELECT id, Disk_Image, Artist FROM TVSeries_Fanart WHERE Artist is not null and trim(Artist) <> "" and Type = "TVSeries")"},
        {s.seriesFanart, R"(SELECT id, FullPath, Key1 FROM Image WHERE Key1 is not null and trim(Key1) <> "" AND DummyItem = "False" and Category = "TvSeriesScraped")"},
        {s.seriesExists2, R"(SELECT ID FROM online_series WHERE Trim(ID)=Trim(<k>))"},
        {s.seriesExists, R"(SELECT ID FROM online_series WHERE Trim(ID)="<k>" OR Trim(origName)="<k>" OR Trim(Pretty_Name)="<k>" OR ID IN (SELECT DISTINCT ID FROM local_series WHERE Parsed_Name ="<k>"))"},
        {s.tvFanartCount, R"(SELECT count(seriesID) FROM Fanart WHERE seriesID not in (SELECT distinct ID FROM online_series))"},
        {s.videoCount, R"(SELECT SUM(a) FROM(SELECT count(*) as a FROM movie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM movieinfo WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM actorlinkmovie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM bookmark WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM duration WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM filesmediainfo WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM genrelinkmovie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM resume WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM usergrouplinkmovie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM actors WHERE idActor not in (SELECT distinct idActor FROM actorlinkmovie) UNION ALL SELECT count(*) as a FROM files WHERE idPath not in (SELECT idPath FROM path) UNION ALL SELECT count(*) as a FROM actorinfo WHERE idActor not in (SELECT distinct idActor FROM actors) UNION ALL SELECT count(*) as a FROM actorinfomovies WHERE idActor not in (SELECT distinct idActor FROM actors));)"},
        {s.fanartCount2, R"(SELECT SUM(a) FROM(SELECT count(*) as a FROM Game_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Movie_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM MovingPicture_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Music_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Picture_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Plugin_Fanart WHERE Trim(Artist)=""UNION ALL SELECT count(*) as a FROM Scorecenter_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM TV_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM TVSeries_Fanart WHERE Trim(Artist)="");)"},
        {s.fanartCount, R"(SELECT SUM(a) FROM(SELECT count(*) as a FROM Image WHERE DummyItem = "False" and Trim(Key1)="");)"},
        {s.deletePath, R"(DELETE FROM path WHERE trim(idPath)="<a>";)"},
        {s.deleteFile, R"(DELETE FROM files WHERE trim(idFile)="<a>";)"},
        {s.deleteMovieFanart2, R"(DELETE FROM Movie_Fanart WHERE trim(id)="<a>";)"},
        {s.deleteMovieFanart, R"(DELETE FROM Image WHERE trim(Key1)="<d>" AND DummyItem = "False" AND Category="MovieScraped";)"},
        {s.deleteSeriesFanart2, R"(DELETE FROM TVSeries_Fanart WHERE trim(id)="<a>";)"},
        {s.deleteSeriesFanart, R"(DELETE FROM Image WHERE trim(Key1) = "<d>" AND DummyItem = "False" AND Category="TvSeriesScraped";)"},
        {s.deleteTVFanart, R"(DELETE FROM Fanart WHERE seriesID not in (SELECT distinct ID FROM online_series);)"},
    };
    // Each reference binds to a member of the statement set and is compared with its raw text.
    for (const auto &[statement, text] : cases)
        EXPECT_EQ(statement, QString::fromUtf8(text));
    // Each entry is the part after "DELETE FROM". This list has twelve entries, while videoCount
    // sums thirteen tables, including the files-without-path count.
    const QStringList orphans = {
        QStringLiteral("movie WHERE idMovie not in (SELECT distinct idMovie from files);"),
        QStringLiteral("movieinfo WHERE idMovie not in (SELECT distinct idMovie from files);"),
        QStringLiteral("actorlinkmovie WHERE idMovie not in (SELECT distinct idMovie from files);"),
        QStringLiteral("bookmark WHERE idFile not in (SELECT distinct idFile from files);"),
        QStringLiteral("duration WHERE idFile not in (SELECT distinct idFile from files);"),
        QStringLiteral("filesmediainfo WHERE idFile not in (SELECT distinct idFile from files);"),
        QStringLiteral("genrelinkmovie WHERE idMovie not in (SELECT distinct idMovie from files);"),
        QStringLiteral("resume WHERE idFile not in (SELECT distinct idFile from files);"),
        QStringLiteral("usergrouplinkmovie WHERE idMovie not in (SELECT distinct idMovie from files);"),
        QStringLiteral("actors WHERE idActor not in (SELECT distinct idActor FROM actorlinkmovie);"),
        QStringLiteral("actorinfo WHERE idActor not in (SELECT distinct idActor FROM actors);"),
        QStringLiteral("actorinfomovies WHERE idActor not in (SELECT distinct idActor FROM actors);"),
    };
    QStringList empty;
    // The same Artist condition is built for each of the nine fanart tables.
    for (const char *table : {"Game_Fanart", "Movie_Fanart", "MovingPicture_Fanart", "Music_Fanart", "Picture_Fanart",
                              "Plugin_Fanart", "Scorecenter_Fanart", "TV_Fanart", "TVSeries_Fanart"})
        empty << QLatin1String(table) + QStringLiteral(R"( WHERE Trim(Artist)="";)");
    // The Image table uses its own condition and comes last in the empty-fanart list.
    empty << QStringLiteral(R"(Image WHERE Trim(Key1)="" AND DummyItem = "False";)");
    QStringList withDelete;
    for (const QString &entry : orphans)
        withDelete << QStringLiteral("DELETE FROM ") + entry;
    EXPECT_EQ(s.deleteVideoOrphans, withDelete);
    withDelete.clear();
    for (const QString &entry : empty)
        withDelete << QStringLiteral("DELETE FROM ") + entry;
    EXPECT_EQ(s.deleteFanartEmpty, withDelete);

    // ExtraChecks must hold these seven checks in this order. VDBP is the only one whose automatic
    // field is "0", and the automation test shows that its rows stay.
    const std::vector<std::tuple<QString, QString, QString, QString>> table = {
        {"VideoDatabase*.db3", "VDBP", "", "0"},
        {"VideoDatabase*.db3", "VDBF", "", "1"},
        {"FanartHandler*.db3", "FAHM", "VideoDatabase*.db3", "1"},
        {"FanartHandler*.db3", "FAHS", "TVSeriesDatabase*.db3", "1"},
        {"TVSeriesDatabase*.db3", "TVFA", "", "1"},
        {"VideoDatabase*.db3", "ICEV", "", "1"},
        {"FanartHandler*.db3", "ICEF", "", "1"},
    };
    std::vector<std::tuple<QString, QString, QString, QString>> checks;
    // A null secondMask becomes the empty string, so checks without a second database compare as
    // "".
    for (const TExtraCheck &check : ExtraChecks())
        checks.emplace_back(QLatin1String(check.mask), QLatin1String(check.code),
                            QLatin1String(check.secondMask ? check.secondMask : ""), QLatin1String(check.automatic));
    EXPECT_EQ(checks, table);
}

// The video database alone is built, so the FanartHandler checks find no database and only log
// that.
TEST_F(ExtraTest, MyVideosPathsAndFilesThatAreGoneAreListed)
{
    BuildVideoDatabase();
    EXPECT_TRUE(FindExtraEntries(tree));
    const std::vector<TNode> expected = {
        // The empty folder and the folder that is gone have no file rows
        // examined; the share that is not connected is not listed at all.
        {"VDBP", "D:\\Gone", "3", "-", ""},
        {"VDBF", "D:\\Movies\\b.mkv", "2", "-", "2"},
        {"VDBF", "\\orphan.mkv", "4", "-", ""},
        // movieinfo 7 and the file row without a path
        {"ICEV", "Video DB 2 extra records", "2", "-", ""},
    };
    EXPECT_EQ(Nodes(), expected);
    EXPECT_FALSE(ProcessBusy);
    const QStringList logged = Logged();
    // The share that cannot be reached is logged once, even though both path and file searches
    // meet it.
    EXPECT_EQ(logged.filter(QStringLiteral("\\\\OFF\\Share\\")).filter(QStringLiteral("cannot be reached")).size(), 1)
        << "one line per root in a search";
    EXPECT_EQ(logged.filter(QStringLiteral("VDBF: In the folder [D:\\Empty] found 0 files")).size(), 1);
    // The missing database is logged with its mask, not with a file name.
    EXPECT_EQ(logged.filter(QStringLiteral("Extra: FAHM: Database FanartHandler*.db3 not found in ")).size(), 1);
}

TEST_F(ExtraTest, DeletingBacksTheFileUpFirstAndAutomationKeepsThePaths)
{
    BuildVideoDatabase();
    const QString file = Database(QStringLiteral("VideoDatabaseV5.db3"));
    ASSERT_TRUE(FindExtraEntries(tree));

    // Automation skips VDBP, so every path row stays. The file rows 2 and 4 go.
    EXPECT_TRUE(DeleteExtraEntries(tree, bar, TExtraRun::Automation));
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idPath FROM path ORDER BY idPath")),
              QStringList({"1", "2", "3", "4", "5"}));
    // File rows 3, 5 and 6 stay: VDBF found nothing wrong with them.
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idFile FROM files ORDER BY idFile")), QStringList({"1", "3", "5", "6"}));
    // ICEV runs its conditions anew: movie 2 lost its file row to VDBF just
    // before and goes with the orphan 7.
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idMovie FROM movieinfo ORDER BY idMovie")), QStringList({"1"}));
    // two file rows and the two rows ICEV counted when it was listed
    EXPECT_EQ(CountCleared, 4);
    // Panel 3 shows the same four as CountCleared.
    EXPECT_EQ(bar.PanelText(3), QStringLiteral("C:0004"));
    // The fourth field turns to "Deleted" on each entry that was run; the VDBP node keeps "-".
    const std::vector<TNode> afterAutomation = {
        {"VDBP", "D:\\Gone", "3", "-", ""},
        {"VDBF", "D:\\Movies\\b.mkv", "2", "Deleted", "2"},
        {"VDBF", "\\orphan.mkv", "4", "Deleted", ""},
        {"ICEV", "Video DB 2 extra records", "2", "Deleted", ""},
    };
    EXPECT_EQ(Nodes(), afterAutomation);

    // The copy beside the file holds the rows as they were, and opens.
    const QString backup = file + QStringLiteral(".bak");
    // The backup's name is the database name with ".bak" appended.
    ASSERT_TRUE(QFile::exists(backup));
    // The backup still holds all six file rows, so it was written before the first deletion.
    EXPECT_EQ(Rows(backup, QStringLiteral("SELECT idFile FROM files ORDER BY idFile")),
              QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Logged().filter(QStringLiteral("Extra: Backup of ") + file + QStringLiteral(" written to ") + backup).size(), 1);

    // The command deletes the path row it shows.  The file row of that
    // folder, redundant now, is listed with its finding's line for the next
    // Clear but not deleted unseen; so is the movie row that file leaves.
    const auto commandRun = [&](const std::vector<TNode> &nodes, const char *files, const char *movies) {
        EXPECT_TRUE(DeleteExtraEntries(tree, bar, TExtraRun::Command));
        EXPECT_EQ(Nodes(), nodes);
        EXPECT_EQ(Rows(file, QStringLiteral("SELECT idFile FROM files ORDER BY idFile")).join(' '), QLatin1String(files));
        EXPECT_EQ(Rows(file, QStringLiteral("SELECT idMovie FROM movie ORDER BY idMovie")).join(' '),
                  QLatin1String(movies));
        EXPECT_EQ(CountCleared, 1);
    };
    std::vector<TNode> nodes = afterAutomation;
    // The first command deletes path 3. A search during that run appends D:\Gone\d.mkv, the file
    // of the removed folder, as a new VDBF node that is not yet deleted.
    nodes[0] = {"VDBP", "D:\\Gone", "3", "Deleted", ""};
    nodes.push_back({"VDBF", "D:\\Gone\\d.mkv", "5", "-", "5"});
    // The file rows are unchanged: d.mkv (file 5) is only listed.
    commandRun(nodes, "1 3 5 6", "1 3 5 6");
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idPath FROM path ORDER BY idPath")), QStringList({"1", "2", "4", "5"}));
    EXPECT_EQ(Logged().filter(QStringLiteral("      VDBF: Extra file found: D:\\Gone\\d.mkv")).size(), 1);

    // The second run deletes file 5 and lists movie 5, which that leaves without a file, as one
    // ICEV record.
    nodes[4] = {"VDBF", "D:\\Gone\\d.mkv", "5", "Deleted", "5"};
    nodes.push_back({"ICEV", "Video DB 1 extra records", "1", "-", ""});
    // Movie 5 is still there after the second run.
    commandRun(nodes, "1 3 6", "1 3 5 6");

    // The third run deletes the ICEV record, removing movie 5.
    nodes[5] = {"ICEV", "Video DB 1 extra records", "1", "Deleted", ""};
    commandRun(nodes, "1 3 6", "1 3 6");

    // With nothing left to find, the search returns false and leaves the tree empty.
    EXPECT_FALSE(FindExtraEntries(tree));
    EXPECT_EQ(tree.Count(), 0);
    // Deleting from an empty tree still succeeds, with zero cleared, and lowers ProcessBusy.
    EXPECT_TRUE(DeleteExtraEntries(tree, bar, TExtraRun::Command));
    EXPECT_EQ(CountCleared, 0);
    EXPECT_FALSE(ProcessBusy);
}

// Media-centre paths are Windows paths: another letter case names the same
// folder and file, on a case-sensitive disk too.
TEST_F(ExtraTest, APathInAnotherLetterCaseIsNotGone)
{
    // The file on disk is named with mixed case, so it differs in case from the rows below.
    QuorFixture::CreateMappedFile(QStringLiteral("D:\\Movies\\Film\\Film.mkv"), PathMap);
    const QString file = Database(QStringLiteral("VideoDatabaseV5.db3"));
    {
        TFixtureDB db(file, QStringLiteral("videodatabase.sql"));
        // Path 1 matches the created folder only if case is ignored; path 2 names a folder that
        // was never created.
        db.Exec(QStringLiteral(R"(
            INSERT INTO path (idPath, strPath) VALUES (1, 'd:\movies\FILM'), (2, 'D:\MOVIES\Gone');
            INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES (1, 1, 1, '\film.MKV'), (2, 1, 1, '\gone.mkv');
            INSERT INTO movie (idMovie) VALUES (1);
            INSERT INTO movieinfo (idMovie, strTitle) VALUES (1, 'Film');
        )"));
    }
    EXPECT_TRUE(FindExtraEntries(tree));
    // Path 1 and film.MKV are found despite their case. Only the missing folder and the missing
    // file are listed, and the file's name is built from the stored path text.
    const std::vector<TNode> expected = {
        {"VDBP", "D:\\MOVIES\\Gone", "2", "-", ""},
        {"VDBF", "d:\\movies\\FILM\\gone.mkv", "2", "-", "1"},
    };
    EXPECT_EQ(Nodes(), expected);
    // The command deletes path 2 and file 2. Movie 1 keeps its other file row, so it stays.
    EXPECT_TRUE(DeleteExtraEntries(tree, bar, TExtraRun::Command));
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idPath FROM path")), QStringList({"1"}));
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idFile FROM files")), QStringList({"1"}));
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idMovie FROM movieinfo")), QStringList({"1"}));
}

// The media centre may remove a listed row and hand its id to the next
// import before Clear runs: the new row is kept.
TEST_F(ExtraTest, ARowIdReusedSinceTheSearchKeepsTheNewRow)
{
    BuildVideoDatabase();
    const QString file = Database(QStringLiteral("VideoDatabaseV5.db3"));
    ASSERT_TRUE(FindExtraEntries(tree));
    // The new file makes D:\New a folder that exists, so path row 3 is no longer a finding under
    // its new content.
    QuorFixture::CreateMappedFile(QStringLiteral("D:\\New\\n.mkv"), PathMap);
    {
        TSQLite3Database db(file, TSQLiteOpen::ReadWrite);
        // Rows 3, 2 and 4 are removed and inserted again with other content, between the search
        // and the delete.
        db.Execute(QStringLiteral(R"(DELETE FROM path WHERE idPath = 3;
                                     INSERT INTO path (idPath, strPath) VALUES (3, 'D:\New');
                                     DELETE FROM files WHERE idFile IN (2, 4);
                                     INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES
                                         (2, 1, 1, '\a2.mkv'), (4, 3, 1, '\n.mkv');)"));
    }
    // The run succeeds but deletes nothing: all six file rows and five path rows stay.
    EXPECT_TRUE(DeleteExtraEntries(tree, bar, TExtraRun::Command));
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idPath FROM path ORDER BY idPath")),
              QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT idFile FROM files ORDER BY idFile")),
              QStringList({"1", "2", "3", "4", "5", "6"}));
    const QStringList logged = Logged();
    // Each reused row is logged with the text it held when it was listed.
    EXPECT_EQ(logged.filter(QStringLiteral("VDBP: Row 3 no longer holds D:\\Gone: it is left alone.")).size(), 1);
    EXPECT_EQ(logged.filter(QStringLiteral("VDBF: Row 2 no longer holds D:\\Movies\\b.mkv")).size(), 1);
    EXPECT_EQ(logged.filter(QStringLiteral("VDBF: Row 4 no longer holds \\orphan.mkv")).size(), 1);
    // Every non-ICEV node keeps "-", because no row it named was deleted.
    for (const TNode &node : Nodes()) {
        if (std::get<0>(node) != QLatin1String("ICEV")) {
            EXPECT_EQ(std::get<3>(node), QStringLiteral("-")) << qPrintable(std::get<1>(node));
        }
    }
}

TEST_F(ExtraTest, FanartRowsOfMoviesThatAreGoneByVersion)
{
    {
        // The video database holds only movie 1, so among the fanart keys only "1" names a movie.
        TFixtureDB video(Database(QStringLiteral("VideoDatabaseV5.db3")), QStringLiteral("videodatabase.sql"));
        // Path, file and movie rows make movie 1 complete; the mapped file below makes its folder
        // and file exist.
        video.Exec(QStringLiteral(R"(INSERT INTO path (idPath, strPath) VALUES (1, 'D:\Movies');
                                     INSERT INTO files (idFile, idPath, idMovie, strFilename) VALUES (1, 1, 1, '\a.mkv');
                                     INSERT INTO movie (idMovie) VALUES (1);
                                     INSERT INTO movieinfo (idMovie, strTitle) VALUES (1, 'A');)"));
        QuorFixture::CreateMappedFile(QStringLiteral("D:\\Movies\\a.mkv"), PathMap);
    }
    const struct {
        const char *schema;
        const char *version;
        const char *rows;
        const char *left; // after deleting
    } cases[] = {
        {"fanarthandler-v2.sql", "2.5",
         R"(INSERT INTO Movie_Fanart (Id, Artist, Disk_Image, Type) VALUES
              (10, '1', 'C:\Fan\1.jpg', 'Movie Scraper'), (11, '12', 'C:\Fan\12.jpg', 'Movie Scraper'),
              (12, 'abc', 'C:\Fan\abc.jpg', 'Movie Scraper'), (13, '1) OR (1=1', 'C:\Fan\x.jpg', 'Movie Scraper');)",
         "SELECT Id FROM Movie_Fanart ORDER BY Id"},
        {"fanarthandler-v3.sql", "3.6",
         R"(INSERT INTO Image (Id, Category, Provider, Key1, FullPath, DummyItem) VALUES
              ('10', 'MovieScraped', 'p', '1', 'C:\Fan\1.jpg', 'False'), ('11', 'MovieScraped', 'p', '12', 'C:\Fan\12.jpg', 'False'),
              ('12', 'MovieScraped', 'p', 'abc', 'C:\Fan\abc.jpg', 'False'), ('13', 'MovieScraped', 'p', '1) OR (1=1', 'C:\Fan\x.jpg', 'False');)",
         "SELECT Id FROM Image ORDER BY Id"},
    };
    // The two cases differ in schema, Version value and fanart table, but expect the same outcome.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.version);
        // Both cases use the same file name.
        const QString file = Database(QStringLiteral("FanartHandler.db3"));
        {
            TFixtureDB fanart(file, QLatin1String(row.schema));
            // The Version row is set to match the schema the case is built from.
            fanart.Exec(QStringLiteral("UPDATE Version SET Version = '%1';").arg(QLatin1String(row.version)));
            fanart.Exec(QString::fromUtf8(row.rows));
        }
        // The backup from the previous case is removed first, so the check at the end proves that
        // this case wrote its own.
        QFile::remove(file + QStringLiteral(".bak"));
        tree.Clear();
        // Its result is not checked; only the FAHM nodes are compared.
        FindExtraEntries(tree);
        std::vector<TNode> fahm;
        for (const TNode &node : Nodes())
            if (std::get<0>(node) == QLatin1String("FAHM"))
                fahm.push_back(node);
        // Only the number key 12 names no movie; "abc" and the key that is
        // no number are never listed.
        const std::vector<TNode> expected = {{"FAHM", "C:\\Fan\\12.jpg", "11", "-", "12"}};
        EXPECT_EQ(fahm, expected);
        EXPECT_TRUE(DeleteExtraEntries(tree, bar, TExtraRun::Command));
        // Only row 11 (key 12) is deleted. Rows 10, 12 and 13 stay.
        EXPECT_EQ(Rows(file, QLatin1String(row.left)), QStringList({"10", "12", "13"}));
        EXPECT_TRUE(QFile::exists(file + QStringLiteral(".bak")));
    }
}

TEST_F(ExtraTest, TVSeriesFanartOfUnknownSeriesIsOneEntry)
{
    const QString file = Database(QStringLiteral("TVSeriesDatabase4.db3"));
    {
        QuorFixture::TTVSeriesDB tv(file);
        tv.AddSeries(80348, QStringLiteral("Chuck"), QStringLiteral("2007-09-24"));
        tv.Exec(QStringLiteral("INSERT INTO Fanart (id, seriesID) VALUES (1, 80348);"));
        // Ids 2 to 16 give 15 fanart rows for series 99999, which has no series row; row 1 belongs
        // to the added series.
        for (int id = 2; id <= 16; ++id)
            tv.Exec(QStringLiteral("INSERT INTO Fanart (id, seriesID) VALUES (%1, 99999);").arg(id));
    }
    EXPECT_TRUE(FindExtraEntries(tree));
    // All 15 rows show as one node with the count in its third field.
    const std::vector<TNode> expected = {{"TVFA", "TVSeriess DB 15 extra fanarts", "15", "-", ""}};
    EXPECT_EQ(Nodes(), expected);
    // The automation run clears all 15 rows at once; CountCleared and panel 3 show 15.
    EXPECT_TRUE(DeleteExtraEntries(tree, bar, TExtraRun::Automation));
    EXPECT_EQ(CountCleared, 15);
    EXPECT_EQ(bar.PanelText(3), QStringLiteral("C:0015"));
    // Only the fanart row of the known series remains.
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT id FROM Fanart")), QStringList({"1"}));
}

TEST_F(ExtraTest, ADatabaseLockedByTheMediaCentreStaysUnchanged)
{
    BuildVideoDatabase();
    const QString file = Database(QStringLiteral("VideoDatabaseV5.db3"));
    ASSERT_TRUE(FindExtraEntries(tree));

    QProcess holder;
    // The child process opens the database and reports "locked" once it holds it.
    holder.start(QStringLiteral(QUOR_LOCK_CHILD), {file});
    // The wait is up to 10 seconds for the child's first line.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    // The delete must fail while the lock is held.
    EXPECT_FALSE(DeleteExtraEntries(tree, bar, TExtraRun::Command));
    // The test closes the child's input, then waits for it to finish.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));

    EXPECT_EQ(CountCleared, 0);
    // No node is marked deleted, and all six file rows are still there.
    for (const TNode &node : Nodes())
        EXPECT_EQ(std::get<3>(node), QStringLiteral("-"));
    EXPECT_EQ(Rows(file, QStringLiteral("SELECT count(*) FROM files")), QStringList({"6"}));
    // The log must hold at least one line saying the database stays unchanged.
    EXPECT_FALSE(Logged().filter(QStringLiteral(" stays unchanged: ")).isEmpty());
    EXPECT_FALSE(ProcessBusy);
}

} // namespace
