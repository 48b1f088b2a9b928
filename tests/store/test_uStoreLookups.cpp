// Look-ups of a whole library at once: the same answers as the single
// look-ups, from one read of the database.
#include "uStoreTest.h"

#include "config/uSettings.h"
#include "store/uFakeCDRecords.h"
#include "store/uMusic.h"
#include "store/uTMDB.h"

using namespace QuorTest;

namespace {

// Three distinct id texts. cOldId appears only in the old data files, so an answer that holds it
// must have come from one of them.
const QString cId1 = QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da");
const QString cId2 = QStringLiteral("0383dadf-2a4e-4d10-a46a-e9e041da8eb3");
const QString cOldId = QStringLiteral("c3cceeed-3332-4cf0-8c4c-bbde425147b6");

// Adds nothing to TStoreTest; every test starts with a freshly created database.
class StoreLookupTest : public TStoreTest {};

TEST_F(StoreLookupTest, SelectAllReadsEveryRowOrNothing)
{
    // The row for queen is inserted with an empty MID, which must come back as an empty value
    // rather than being left out.
    Exec(QStringLiteral("INSERT INTO Artists (Artist, MID) VALUES ('abba', '%1'), ('queen', '');").arg(cId1));
    const QHash<QString, QString> rows = DBSelectAll(QStringLiteral("Artists"), QStringLiteral("Artist"), QStringLiteral("MID"));
    EXPECT_EQ(rows, (QHash<QString, QString>{{QStringLiteral("abba"), cId1}, {QStringLiteral("queen"), QString()}}));
    EXPECT_TRUE(LastDBResult);
    // SQLWhere pairs its column list with its value list and narrows the read to matching rows.
    EXPECT_EQ(DBSelectAll(QStringLiteral("Artists"), QStringLiteral("Artist"), QStringLiteral("MID"),
                          SQLWhere({QStringLiteral("Artist")}, {QStringLiteral("queen")})),
              (QHash<QString, QString>{{QStringLiteral("queen"), QString()}}));

    // A statement that fails to prepare gives an empty hash, sets LastDBResult to false and writes
    // an error line that names the database file.
    EXPECT_TRUE(DBSelectAll(QStringLiteral("NoSuchTable"), QStringLiteral("a"), QStringLiteral("b")).isEmpty());
    EXPECT_FALSE(LastDBResult);
    EXPECT_TRUE(Log().last().startsWith(QStringLiteral("E SQL Prepare in ") + DBFileName + QStringLiteral(" failed ")));
    // A database file that does not exist also reads as empty.
    DBFileName += QStringLiteral(".missing");
    EXPECT_TRUE(DBSelectAll(QStringLiteral("Artists"), QStringLiteral("Artist"), QStringLiteral("MID")).isEmpty());
}

// One case: the name as it is looked up, and the MID expected when "7" is the fallback.
struct TMIDCase {
    const char *name;
    QString expected;
};

TEST_F(StoreLookupTest, MusicLookupAnswersLikeGetMIDAndGetDownload)
{
    // Names are stored in mixed case; the cases below find them trimmed and case-insensitively,
    // for example " abba " finds cId1.
    SetMID(QStringLiteral("ABBA"), cId1, gdbMusic);
    SetDownload(QStringLiteral("abba"), false, gdbMusic);
    SetMID(QStringLiteral("Queen"), cId2, gdbMusic);
    SetDownload(QStringLiteral("queen"), true, gdbMusic);
    // An album row with the same shape but a different target; it must not answer an artist
    // look-up, which falls back to "7".
    SetMID(QStringLiteral("Abba - Arrival"), cId2, gdbMusicAlbums);
    // A row with an empty MID answers with that empty value, not with the fallback.
    Exec(QStringLiteral("INSERT INTO Artists (Artist, MID) VALUES ('blank', '');"));

    const std::vector<TMIDCase> artists = {
        {" abba ", cId1}, {"QUEEN", cId2}, {"blank", QString()}, {"unknown", QStringLiteral("7")},
        {"abba - arrival", QStringLiteral("7")}, // an album, not an artist
    };
    // One lookup answers every case, and each answer is checked against GetMID, the single
    // look-up.
    const TMusicLookup lookup(gdbMusic);
    for (const TMIDCase &c : artists) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(lookup.MID(name, QStringLiteral("7")), c.expected) << c.name;
        EXPECT_EQ(GetMID(name, QStringLiteral("7"), gdbMusic), c.expected) << c.name;
    }
    // The album lookup also trims and ignores case: "ABBA - ARRIVAL " finds the row stored as
    // "Abba - Arrival".
    EXPECT_EQ(TMusicLookup(gdbMusicAlbums).MID(QStringLiteral("ABBA - ARRIVAL "), QString()), cId2);

    // Download flags: stored false, stored true, no flag (NULL), no row.
    for (bool fallback : {true, false}) {
        // Running with both fallbacks separates stored flags, which never change with the
        // fallback, from missing ones, which always follow it.
        EXPECT_FALSE(lookup.Download(QStringLiteral("Abba"), fallback));
        EXPECT_TRUE(lookup.Download(QStringLiteral("queen"), fallback));
        EXPECT_EQ(lookup.Download(QStringLiteral("blank"), fallback), fallback);
        EXPECT_EQ(lookup.Download(QStringLiteral("unknown"), fallback), fallback);
        EXPECT_EQ(GetDownload(QStringLiteral("blank"), fallback, gdbMusic), fallback);
    }
}

TEST_F(StoreLookupTest, NamesOnlyTheOldFileKnowsAreCarriedOver)
{
    SetMID(QStringLiteral("abba"), cId1, gdbMusic);
    // The old file also gives abba an id (cId2) that differs from the database's cId1, so the
    // result shows which source wins.
    WriteOldFile(QStringLiteral(".martistid"),
                 "[abba]\r\nMID=" + cId2.toLatin1() + "\r\n[dido]\r\nMID=" + cOldId.toLatin1() + "\r\nDownload=1\r\n");
    const TMusicLookup lookup(gdbMusic);
    EXPECT_EQ(lookup.MID(QStringLiteral("ABBA"), QStringLiteral("-")), cId1) << "the database wins";
    EXPECT_EQ(lookup.MID(QStringLiteral("Dido"), QStringLiteral("-")), cOldId);
    EXPECT_EQ(lookup.MID(QStringLiteral("Nobody"), QStringLiteral("-")), QStringLiteral("-"));
    // The old file's Download=1 reads as true.
    EXPECT_TRUE(lookup.Download(QStringLiteral("dido"), false));
    // Carried over into the database as the single look-up does.
    EXPECT_EQ(Query(QStringLiteral("SELECT Artist, MID, Download FROM Artists ORDER BY 1;")),
              QStringList({QStringLiteral("abba|") + cId1 + QStringLiteral("|<null>"),
                           QStringLiteral("dido|") + cOldId + QStringLiteral("|-1")}));
}

// FakeCDIgnore gates every answer: when it is false, Has and HasFakeCD both return false, even for
// recorded names.
TEST_F(StoreLookupTest, FakeCDLookupAnswersLikeHasFakeCD)
{
    RecordFakeCD(QStringLiteral("Abba - Arrival"), gdbMusicAlbums);
    // Recorded in the movies store, so the album lookup must not see it.
    RecordFakeCD(QStringLiteral("tt0078748"), gdbMovies);
    // In the old file's FakeCD section a value of 1 marks a fake CD and 0 does not.
    WriteOldFile(QStringLiteral(".fakecd"), "[FakeCD]\r\nold album=1\r\ngone=0\r\n");

    const struct {
        const char *key;
        bool expected;
    } cases[] = {{" ABBA - arrival", true}, {"tt0078748", false}, {"old album", true}, {"gone", false}, {"new", false}};
    for (bool ignore : {true, false}) {
        FakeCDIgnore = ignore;
        const TFakeCDLookup lookup(gdbMusicAlbums);
        for (const auto &c : cases) {
            // Expected is ignore && c.expected: " ABBA - arrival" gives true when FakeCDIgnore is
            // true and false when it is false.
            EXPECT_EQ(lookup.Has(QString::fromUtf8(c.key)), ignore && c.expected) << c.key;
            EXPECT_EQ(HasFakeCD(QString::fromUtf8(c.key), gdbMusicAlbums), ignore && c.expected) << c.key;
        }
    }
}

TEST_F(StoreLookupTest, TMDBLookupAnswersLikeGetTMDBIDAndCarriesOldIdsOver)
{
    SetTMDBID(QStringLiteral("Star Wars"), QStringLiteral("10"));
    // The old file's 99 for star wars differs from the stored 10; the lookup must answer 10. The
    // alien collection exists only in the old file.
    WriteOldFile(QStringLiteral(".tmdbid"),
                 "[star wars]\r\nTMDBID=99\r\n[alien collection]\r\nTMDBID=8091\r\nPoster=/alien.jpg\r\n");
    const TTMDBLookup lookup;
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {{" STAR WARS", "10"}, {"Alien Collection", "8091"}, {"Heat", "-"}};
    for (const auto &c : cases)
        EXPECT_EQ(lookup.ID(QString::fromUtf8(c.name), QStringLiteral("-")), QString::fromUtf8(c.expected)) << c.name;
    // Building the lookup carries the old alien collection into the table with its poster; star
    // wars keeps no poster.
    EXPECT_EQ(Query(QStringLiteral("SELECT Name, TMDBID, Poster FROM TMDB ORDER BY 1;")),
              QStringList({QStringLiteral("alien collection|8091|/alien.jpg"), QStringLiteral("star wars|10|<null>")}));
}

// Names known to no store must be answered from what each lookup already holds, with no further
// database visit.
TEST_F(StoreLookupTest, NamesNoStoreKnowsAreAnsweredWithoutTheDatabase)
{
    // Old files exist, but hold other names.
    SetMID(QStringLiteral("abba"), cId1, gdbMusic);
    WriteOldFile(QStringLiteral(".martistid"), "[dido]\r\nMID=" + cOldId.toLatin1() + "\r\nDownload=1\r\n");
    WriteOldFile(QStringLiteral(".fakecd"), "[FakeCD]\r\nold album=1\r\n");
    WriteOldFile(QStringLiteral(".tmdbid"), "[alien collection]\r\nTMDBID=8091\r\n");
    FakeCDIgnore = true;
    const TMusicLookup music(gdbMusic);
    // Download is called here so that the flags are read while the database is still readable.
    ASSERT_TRUE(music.Download(QStringLiteral("abba"), true)); // reads the flags
    const TFakeCDLookup fakeCDs(gdbMusicAlbums);
    const TTMDBLookup tmdb;

    // From here on any visit to the database fails, and says so in the log.
    WriteFile(DBFileName, "no database");
    // DBFileName now holds plain text, so any later open would fail and write a log line. The log
    // size is taken afterwards so that only new lines count.
    const qsizetype before = Log().size();
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("nobody %1").arg(i);
        EXPECT_EQ(music.MID(name, QStringLiteral("-")), QStringLiteral("-"));
        EXPECT_FALSE(music.Download(name, false));
        EXPECT_FALSE(fakeCDs.Has(name));
        EXPECT_EQ(tmdb.ID(name, QStringLiteral("-")), QStringLiteral("-"));
    }
    // No new line over the 12 look-ups proves that none of them reached the database.
    EXPECT_EQ(Log().mid(before), QStringList());
}

} // namespace
