// Records of fake disc pictures.
#include "uStoreTest.h"

#include "config/uSettings.h"
#include "store/uFakeCDRecords.h"

using namespace QuorTest;

namespace {

// Fixture for the fake-disc records; each test starts with FakeCDIgnore on, and with it off
// HasFakeCD answers false even for recorded keys and old-file entries, as the first test shows.
class FakeCDTest : public TStoreTest
{
protected:
    void SetUp() override
    {
        TStoreTest::SetUp();
        FakeCDIgnore = true;
    }
    // Returns the table as "Type|Name" lines sorted by type and then name, so a test can compare
    // the whole table at once; movie rows have type "M" and album rows "MAA".
    QStringList Rows() const { return Query(QStringLiteral("SELECT Type, Name FROM FakeCD ORDER BY Type, Name;")); }
};

TEST_F(FakeCDTest, RecordsCountOnlyWhileFakeCDIgnoreIsOn)
{
    WriteOldFile(QStringLiteral(".fakecd"), "[FakeCD]\r\nold album=1\r\n");
    RecordFakeCD(QStringLiteral("tt0078748"), gdbMovies);
    FakeCDIgnore = false;
    EXPECT_FALSE(HasFakeCD(QStringLiteral("tt0078748"), gdbMovies));
    EXPECT_FALSE(HasFakeCD(QStringLiteral("old album"), gdbMusicAlbums));
    FakeCDIgnore = true;
    EXPECT_TRUE(HasFakeCD(QStringLiteral("tt0078748"), gdbMovies));
    EXPECT_TRUE(HasFakeCD(QStringLiteral("old album"), gdbMusicAlbums));
}

TEST_F(FakeCDTest, KeysIgnoreCaseAndBlanksButKindsAreApart)
{
    RecordFakeCD(QStringLiteral(" Abba - Gold "), gdbMusicAlbums);
    RecordFakeCD(QStringLiteral("ABBA - GOLD"), gdbMusicAlbums);
    // Both spellings trim and lower-case to the same key, so the second record adds no row.
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("MAA|abba - gold")});
    EXPECT_TRUE(HasFakeCD(QStringLiteral("abba - gold"), gdbMusicAlbums));
    EXPECT_FALSE(HasFakeCD(QStringLiteral("abba - gold"), gdbMovies));
    EXPECT_FALSE(HasFakeCD(QStringLiteral("abba"), gdbMusicAlbums));
}

TEST_F(FakeCDTest, TheOldFileAnswersButIsNotCopied)
{
    // Only the value 1 counts: the second id holds 0 and reads as absent.
    WriteOldFile(QStringLiteral(".fakecd"), "[FakeCD]\r\ntt0078748=1\r\ntt0090605=0\r\n");
    EXPECT_TRUE(HasFakeCD(QStringLiteral("TT0078748"), gdbMovies));
    EXPECT_FALSE(HasFakeCD(QStringLiteral("tt0090605"), gdbMovies));
    // An answer taken from the old file copies nothing into the table.
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(FakeCDTest, ForgettingOneKindOrAllKinds)
{
    const QString old = WriteOldFile(QStringLiteral(".fakecd"), "[FakeCD]\r\nx=1\r\ny=1\r\n");
    for (const TGetDB kind : {gdbMovies, gdbMusicAlbums}) {
        RecordFakeCD(QStringLiteral("x"), kind);
        RecordFakeCD(QStringLiteral("y"), kind);
    }

    // "X" matches the stored "x". Only the movie row goes, but the line still leaves the old file,
    // which holds no kind.
    ForgetFakeCD(QStringLiteral("X"), gdbMovies);
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("M|y"), QStringLiteral("MAA|x"), QStringLiteral("MAA|y")}));
    EXPECT_EQ(ReadFile(old), QByteArray("[FakeCD]\r\ny=1\r\n"));

    // Removes the key for every kind, from the table and the old file, and leaves only the section
    // header.
    ForgetFakeCDAll(QStringLiteral(" Y"));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("MAA|x")});
    EXPECT_EQ(ReadFile(old), QByteArray("[FakeCD]\r\n"));
    EXPECT_FALSE(HasFakeCD(QStringLiteral("y"), gdbMovies));
    EXPECT_FALSE(HasFakeCD(QStringLiteral("y"), gdbMusicAlbums));
}

} // namespace
