// The readers meet files that are not what they should be: the log tells, the
// items read so far stay, the program goes on, and the media centre's files
// stay exactly as they were.

#include "library/uDB.h"

#include "common/uConst.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "library/uReaderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace QuorTest;
using namespace QuorFixture;

namespace {

// Fixture for feeding the readers broken or odd databases; each test builds its files under the
// fixture's folders and then points the reader settings at them.
class BadInputTest : public TReaderTest
{
protected:
    // Every database here is made inside the fixture's "mc" folder, which is the folder whose file
    // list the last test compares before and after reading.
    QString DB(const QString &name) const { return Dir(QStringLiteral("mc")) + QLatin1Char('/') + name; }
};

// One row of the table-driven test below: situation labels any failure, kind chooses the reader,
// make writes the broken file at the given path, and message is the text the error line must end
// with.
struct TBrokenFileCase {
    const char *situation;
    TGetDB kind;
    std::function<void(const QString &path)> make;
    const char *message; // what SQLite says, at the end of the log line
};

TEST_F(BadInputTest, FilesThatCannotBeQueriedAreLoggedAndLeftAlone)
{
    // In each of the four cases the reader finds the file, but the query fails: on text bytes, on
    // a zero-length file, on a music database read as a collections one, and on a series schema
    // that lacks one column.
    const std::vector<TBrokenFileCase> cases = {
        {"not a database", gdbSeries,
         [](const QString &path) { WriteFile(path, QByteArray("This is a text file, not SQLite.\n").repeated(200)); },
         "file is not a database"},
        {"an empty file is an empty database", gdbMusic, [](const QString &path) { WriteFile(path, QByteArray()); },
         "no such table: albumartist"},
        {"a database of another plugin", gdbMoviesCollections,
         [](const QString &path) { TMusicDB db(path); }, "no such table: moviecollection"},
        {"a column the statement names is missing", gdbSeries,
         [](const QString &path) {
             // An old TVSeries file that never stored online data: the
             // FirstAired column is added only when it is first needed.
             TFixtureDB db(path, QString());
             // The series tables are present but FirstAired is not, so the failure names that
             // column rather than a missing table; the single row in online_series gives the query
             // something to return.
             db.Exec(QStringLiteral("CREATE TABLE online_series (ID Int primary key, Pretty_Name String);"
                                    "CREATE TABLE online_episodes (CompositeID String primary key, SeriesID Int, SeasonIndex Int);"
                                    "CREATE TABLE local_episodes (EpisodeFilename String primary key, SeriesID Int);"
                                    "CREATE TABLE ImportPathes (ID Int primary key, enabled Int, Path String);"
                                    "INSERT INTO online_series VALUES (1, 'x');"));
         },
         "no such column: FirstAired"},
    };
    // All cases share one path, so the previous case's file is removed first and make starts from
    // no file at all.
    for (const TBrokenFileCase &c : cases) {
        const QString path = DB(QStringLiteral("case.db3"));
        QFile::remove(path);
        c.make(path);
        // The stamp is taken after make, so it only catches changes made by the reader itself.
        const TFileStamp before = StampOf(path);
        // Every reader is switched on and all three paths name the same broken file, so whichever
        // kind the case asks for opens it.
        Series = Music = MoviesCollections = true;
        MusicMVC = false;
        SeriesDB = MusicDB = MoviesDB = path;
        // Logged keeps growing across the cases, so only the lines added after this count are
        // checked.
        const qsizetype earlier = Logged().size();

        TItemList list;
        // The list already holds one item, and a count of zero after the failed read shows that
        // nothing left from before survives and no row was read.
        list.Append({.ID = QStringLiteral("old")});
        EXPECT_FALSE(LoadDBItems(c.kind, list, TReadPass::First)) << c.situation;
        EXPECT_EQ(list.Count(), 0) << c.situation;
        const QStringList lines = Logged().mid(earlier);
        // Exactly two new lines are expected: the "found" notice, then the error line "E Open
        // <path> failed ...", which ends with SQLite's message.
        ASSERT_EQ(lines.size(), 2) << c.situation << "\n" << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("  Database: ") + path + QStringLiteral(" found. Getting data..."));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("E Open ") + path + QStringLiteral(" failed ")))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(c.message))) << lines[1].toStdString();
        EXPECT_EQ(StampOf(path), before) << c.situation;
        // The busy flag must be cleared on the failure path as well.
        EXPECT_FALSE(ProcessBusy);
    }
}

TEST_F(BadInputTest, DamageFoundWhileReadingKeepsTheRowsBeforeIt)
{
    // A collection table spread over many pages; the last pages get damaged.
    const QString path = DB(QStringLiteral("VideoDatabaseV5.db3"));
    {
        TMyVideoDB db(path);
        db.Begin();
        // Each name is 57 characters ("Collection ", five digits, a space, then 40 x's), so 5000
        // rows fill many pages.
        for (int i = 0; i < 5000; ++i)
            db.AddCollection(QStringLiteral("Collection %1 ").arg(i, 5, 10, QLatin1Char('0')) + QString(40, QLatin1Char('x')));
        db.Commit();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // The last fifth of the file is overwritten with 0xFF bytes: for a 500,000-byte file this
    // seeks to 400,000 and writes 100,000 bytes, so the early pages stay readable and the later
    // ones are damaged.
    file.seek(size - size / 5);
    file.write(QByteArray(int(size / 5), '\xFF'));
    file.close();
    const TFileStamp before = StampOf(path);

    MoviesCollections = true;
    MoviesDB = path;
    TItemList list;
    // Opening succeeds and the damage only shows up partway through the rows, so the call returns
    // false but keeps what it had read: more than none and fewer than all 5000.
    EXPECT_FALSE(LoadDBItems(gdbMoviesCollections, list, TReadPass::First));
    EXPECT_GT(list.Count(), 0);
    EXPECT_LT(list.Count(), 5000);
    const QStringList lines = Logged();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // This error comes from the select and not from the open, unlike the cases in the test above.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("E Select from ") + path + QStringLiteral(" failed ")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("malformed"))) << lines[1].toStdString();
    EXPECT_EQ(StampOf(path), before);
}

TEST_F(BadInputTest, OddValuesBecomeText)
{
    TTVSeriesDB db(DB(QStringLiteral("TVSeriesDatabase4.db3")));
    db.AddImportPath(QStringLiteral("D:\\TV"));
    // NULL in every column the statement reads.
    db.Insert(QStringLiteral("online_series"), {QStringLiteral("ID")}, {7});
    db.Insert(QStringLiteral("online_episodes"), {QStringLiteral("CompositeID"), QStringLiteral("SeriesID")},
              {QStringLiteral("7_x"), 7});
    db.Insert(QStringLiteral("local_episodes"), {QStringLiteral("EpisodeFilename"), QStringLiteral("SeriesID")},
              {QStringLiteral("D:\\TV\\e.mkv"), QVariant()});
    // A 10,000-character name, and a name that is not valid UTF-8.
    const QString longName = QString(10000, QLatin1Char('N'));
    db.AddSeries(8, longName, QStringLiteral("2011-01-01"));
    // Invalid bytes must come back as replacement characters between the readable ends, and a year
    // made of bytes like these must become an empty Year.
    db.AddSeries(9, QByteArray("Caf\xE9 \xFF\xFE end"), QByteArray("20\xC3"));
    // Numbers where text is expected: a real and a huge integer.
    db.AddSeries(10, 8.5, QStringLiteral("2010.5"));
    db.AddSeries(11, QStringLiteral("99999999999999999999"), QStringLiteral("99999"));
    db.Close();
    const TFileStamp before = StampOf(db.Path());

    Series = true;
    SeriesDB = db.Path();
    SeriesFolder = Dir(QStringLiteral("art"));
    TItemList list;
    EXPECT_TRUE(LoadDBItems(gdbSeries, list, TReadPass::First));
    ASSERT_EQ(list.Count(), 5);
    const std::vector<TDBData> items = Items(list);
    // Items come back in the order 7 to 11, and the huge-integer name of item 4 is checked only
    // for being non-empty.
    EXPECT_EQ(items[0], (TDBData{.ID = QStringLiteral("7"), .HCA = QStringLiteral("-")}));
    EXPECT_EQ(items[1].Name, longName);
    EXPECT_EQ(items[1].Year, QStringLiteral("2011"));
    EXPECT_TRUE(items[2].Name.startsWith(QStringLiteral("Caf"))) << items[2].Name.toStdString();
    EXPECT_TRUE(items[2].Name.endsWith(QStringLiteral(" end")));
    EXPECT_TRUE(items[2].Name.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(items[2].Year, QString());
    EXPECT_EQ(items[3].Name, QStringLiteral("8.5"));
    EXPECT_EQ(items[3].Year, QStringLiteral("2010"));
    EXPECT_FALSE(items[4].Name.isEmpty());
    EXPECT_EQ(items[4].Year, QStringLiteral("9999"));
    EXPECT_EQ(StampOf(db.Path()), before);
}

TEST_F(BadInputTest, ReadingLeavesNoTraceInTheMediaCentresFolder)
{
    TMusicDB music(DB(QStringLiteral("MusicDatabaseV13.db3")));
    // Both passes below load into the same two lists, and the counts are checked only after the
    // second pass.
    GenerateMusic(music, {50, 3, 2});
    music.Close();
    TMvCentralDB mvc(DB(QStringLiteral("mvCentral.db3")));
    mvc.AddTrack(QStringLiteral("Yellow"), mvc.AddArtist(QStringLiteral("Coldplay")),
                 mvc.AddAlbum(QStringLiteral("Parachutes"), QStringLiteral("2000")));
    mvc.Close();
    // Any journal or lock file that SQLite left next to the databases would show up here as an
    // extra entry.
    const QStringList before = QDir(Dir(QStringLiteral("mc"))).entryList(QDir::Files);
    const TFileStamp musicBefore = StampOf(music.Path());
    const TFileStamp mvcBefore = StampOf(mvc.Path());

    Music = MusicMVC = MusicAddArtist = true;
    MusicDB = music.Path();
    MusicMVCDB = mvc.Path();
    TItemList artists, albums;
    for (bool fromTracks : {true, false}) {
        MusicAfromT = fromTracks;
        EXPECT_TRUE(LoadDBItems(gdbMusic, artists, TReadPass::First));
        EXPECT_TRUE(LoadDBItems(gdbMusicAlbums, albums, TReadPass::First));
    }
    EXPECT_EQ(artists.Count(), 51);
    EXPECT_EQ(albums.Count(), 151);
    EXPECT_EQ(QDir(Dir(QStringLiteral("mc"))).entryList(QDir::Files), before) << "no journal or lock files";
    EXPECT_EQ(StampOf(music.Path()), musicBefore);
    EXPECT_EQ(StampOf(mvc.Path()), mvcBefore);
}

} // namespace
