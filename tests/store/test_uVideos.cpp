// Music-video bookkeeping and the last scan date.
#include "uStoreTest.h"

#include "store/uVideos.h"

#include <QFile>

using namespace QuorTest;

namespace {

// Adds Videos, which reads the Videos table in ID order.
class VideosTest : public TStoreTest
{
protected:
    QStringList Videos() const { return Query(QStringLiteral("SELECT Name, VideoID, Provider FROM Videos ORDER BY ID;")); }
};

TEST_F(VideosTest, VideoHashIsTheSHA1OfTheId)
{
    // These are the well-known SHA-1 digests of "abc" and of empty input, as lower-case hex.
    EXPECT_EQ(VideoHash(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(VideoHash(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

TEST_F(VideosTest, ScanDateIsYesterdayUntilSet)
{
    // Today is read once, and every "yesterday" below is taken from it.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(GetScanDate(), today.addDays(-1));
    SetScanDate(QDate(2016, 5, 2));
    EXPECT_EQ(GetScanDate(), QDate(2016, 5, 2));
    // An earlier date replaces a later one: SetScanDate overwrites and keeps no maximum.
    SetScanDate(QDate(1999, 12, 31));
    EXPECT_EQ(GetScanDate(), QDate(1999, 12, 31));
    // The date is stored as ShortDateText in the Internal row named ScanDate.
    EXPECT_EQ(Query(QStringLiteral("SELECT Value FROM Internal WHERE Name = 'ScanDate';")),
              QStringList{ShortDateText(QDate(1999, 12, 31))});

    // text that is not a date reads as yesterday
    Exec(QStringLiteral("UPDATE Internal SET Value = 'soon';"));
    // Text that does not parse as a date gives the same answer as no row at all.
    EXPECT_EQ(GetScanDate(), today.addDays(-1));
}

TEST_F(VideosTest, ScanDateMovesOverFromTheOldFile)
{
    // The old file's QuorTools section holds ScanDate; reading it moves the value into Internal.
    WriteOldFile(QStringLiteral(".video"), "[QuorTools]\r\nScanDate=" + ShortDateText(QDate(2015, 1, 9)).toUtf8() + "\r\n");
    EXPECT_EQ(GetScanDate(), QDate(2015, 1, 9));
    EXPECT_EQ(Query(QStringLiteral("SELECT Value FROM Internal;")), QStringList{ShortDateText(QDate(2015, 1, 9))});
}

TEST_F(VideosTest, AnAttemptCreatesTheVideoRowFirst)
{
    // For an unknown name GetAttempt returns the fallback, here 7.
    EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("dQw4w9WgXcQ"), 7), 7);
    // SetAttempt first creates the Videos row (empty VideoID, Provider 0) and then the attempt.
    SetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("dQw4w9WgXcQ"), 3);
    EXPECT_EQ(Videos(), QStringList{QStringLiteral("abba - waterloo||0")});
    EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("dQw4w9WgXcQ"), 0), 3);
    // The name matches regardless of letter case, so the same attempt row is updated and the count
    // stays 1.
    SetAttempt(QStringLiteral("ABBA - Waterloo"), QStringLiteral("dQw4w9WgXcQ"), 4);
    EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("dQw4w9WgXcQ"), 0), 4);
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM VideosAttempts;")), QStringList{QStringLiteral("1")});
}

// Three situations: no old file, an old file whose matching attempt hash sits under another name,
// and the right name whose attempt belongs to another video.
TEST_F(VideosTest, LookingUpAnAttemptStoresNothingTheOldFileDoesNotHold)
{
    const QString hash = VideoHash(QStringLiteral("v1"));
    const struct {
        const char *situation;
        QByteArray oldFile; // empty: none
    } cases[] = {
        {"no old file", {}},
        {"an old file without the name", "[queen - innuendo]\r\nAttempt-" + hash.toLatin1() + "=2\r\n"},
        {"an old file without that video", "[abba - waterloo]\r\nYoutube=v1\r\nAttempt-0=2\r\n"},
    };
    for (const auto &c : cases) {
        // The first case writes no file; each later case writes over the previous file.
        if (!c.oldFile.isEmpty())
            WriteOldFile(QStringLiteral(".video"), c.oldFile);
        // Each situation must return the fallback and store no row in either table.
        EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("v1"), 7), 7) << c.situation;
        EXPECT_TRUE(Videos().isEmpty()) << c.situation;
        EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM VideosAttempts;")), QStringList{QStringLiteral("0")})
            << c.situation;
    }
}

TEST_F(VideosTest, TheSameVideoUnderTwoNamesSharesItsAttempts)
{
    // Both names point at v1; attempts are kept per video, so they are shared.
    SetVideoID(QStringLiteral("Abba - Waterloo"), QStringLiteral("v1"));
    SetVideoID(QStringLiteral("Abba - Waterloo (Live)"), QStringLiteral("v1"));
    SetAttempt(QStringLiteral("Abba - Waterloo (Live)"), QStringLiteral("v1"), 2);
    EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("v1"), 0), 2);
    EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo (Live)"), QStringLiteral("v1"), 0), 2);
    // v2 has no attempt, so the fallback 0 comes back.
    EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("v2"), 0), 0);
    EXPECT_EQ(Videos(), (QStringList{QStringLiteral("abba - waterloo|v1|0"), QStringLiteral("abba - waterloo (live)|v1|0")}));
}

TEST_F(VideosTest, ProviderChangesOnlyAnExistingRow)
{
    // Without a row for the name, SetProvider stores nothing and GetProvider returns the fallback.
    SetProvider(QStringLiteral("nobody - nothing"), 2);
    EXPECT_TRUE(Videos().isEmpty());
    EXPECT_EQ(GetProvider(QStringLiteral("nobody - nothing"), 5), 5);

    SetVideoID(QStringLiteral("Abba - Waterloo"), QStringLiteral("v1"));
    // A new row has Provider 0, and that value is returned instead of the fallback 5.
    EXPECT_EQ(GetProvider(QStringLiteral("abba - waterloo"), 5), 0);
    SetProvider(QStringLiteral("Abba - Waterloo"), 2);
    EXPECT_EQ(GetProvider(QStringLiteral("abba - waterloo"), 5), 2);
    // Changing the video id keeps the provider already stored.
    SetVideoID(QStringLiteral("Abba - Waterloo"), QStringLiteral("v2"));
    EXPECT_EQ(Videos(), QStringList{QStringLiteral("abba - waterloo|v2|2")});
}

TEST_F(VideosTest, OldVideoValuesMoveOverOnFirstLookUp)
{
    const QString hash = VideoHash(QStringLiteral("v1"));
    // The attempt key is "Attempt-" followed by the video hash.
    WriteOldFile(QStringLiteral(".video"), "[abba - waterloo]\r\nYoutube=v1\r\nProvider=2\r\nAttempt-" + hash.toLatin1()
                                               + "=4\r\n[queen - innuendo]\r\nProvider=1\r\n");
    // The first look-up moves the video id, the provider and the attempt into the database.
    EXPECT_EQ(GetVideoID(QStringLiteral("Abba - Waterloo")), QStringLiteral("v1"));
    EXPECT_EQ(GetProvider(QStringLiteral("Abba - Waterloo"), 0), 2);
    EXPECT_EQ(GetAttempt(QStringLiteral("Abba - Waterloo"), QStringLiteral("v1"), 0), 4);
    EXPECT_EQ(Videos(), QStringList{QStringLiteral("abba - waterloo|v1|2")});
    // The attempt is stored under the video's hash, not under the name.
    EXPECT_EQ(Query(QStringLiteral("SELECT Video, Attempt FROM VideosAttempts;")), QStringList{hash + QStringLiteral("|4")});

    // without a video id in the old file nothing is stored
    EXPECT_EQ(GetVideoID(QStringLiteral("queen - innuendo")), QString());
    // The queen section has a provider but no video id, so no row is added.
    EXPECT_EQ(Videos().size(), 1);
}

TEST_F(VideosTest, AStoredEmptyVideoIdMovesOverAndAMissingProviderDoesNot)
{
    // "Youtube=" with an empty value is a stored id; a section without Provider keeps the new
    // row's value.
    WriteOldFile(QStringLiteral(".video"), "[dido - white flag]\r\nYoutube=\r\n[abba - waterloo]\r\nYoutube=v1\r\n");
    EXPECT_EQ(GetVideoID(QStringLiteral("Dido - White Flag")), QString());
    // The new row's 0 is answered, not the fallback 999.
    EXPECT_EQ(GetProvider(QStringLiteral("Dido - White Flag"), 999), 0) << "the new row's own value";
    EXPECT_EQ(GetVideoID(QStringLiteral("Abba - Waterloo")), QStringLiteral("v1"));
    EXPECT_EQ(Videos(), (QStringList{QStringLiteral("dido - white flag||0"), QStringLiteral("abba - waterloo|v1|0")}));
    // A name in neither the old file nor the database returns the fallback.
    EXPECT_EQ(GetProvider(QStringLiteral("nobody - nothing"), 999), 999);
}

TEST_F(VideosTest, WithoutTheDatabaseAnAttemptIsNotRecorded)
{
    // With the database file removed, SetAttempt must not create it again, and GetAttempt returns
    // the fallback.
    ASSERT_TRUE(QFile::remove(DBFileName));
    SetAttempt(QStringLiteral("a"), QStringLiteral("v"), 1);
    EXPECT_FALSE(QFile::exists(DBFileName));
    EXPECT_EQ(GetAttempt(QStringLiteral("a"), QStringLiteral("v"), 9), 9);
}

} // namespace
