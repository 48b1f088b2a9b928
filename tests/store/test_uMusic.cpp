// MusicBrainz ids, download flags and backgrounds of artists and albums.
#include "uStoreTest.h"

#include "common/uTools.h"
#include "config/uSettings.h"
#include "store/uIniFile.h"
#include "store/uMusic.h"

#include <QDir>
#include <QFile>

using namespace QuorTest;

namespace {

// Both ids are 36 characters, well past the nine-character limit tested below.
const QString cId1 = QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da");
const QString cId2 = QStringLiteral("0383dadf-2a4e-4d10-a46a-e9e041da8eb3");

class MusicTest : public TStoreTest
{
protected:
    // Every column of the table as "a|b|c" lines sorted by the first two columns; NULL shows as
    // "<null>".
    QStringList Rows(const QString &table) const
    {
        return Query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1, 2;"));
    }
};

TEST_F(MusicTest, OnlyIdsLongerThanNineCharactersAreStored)
{
    // Every case stores under "abba". A rejected id is not stored, so the lookup returns something
    // else, here the default "-", and the comparison is false.
    const struct {
        QString mid;
        bool stored;
    } cases[] = {
        {QStringLiteral("12345"), false},
        {QStringLiteral("123456789"), false},
        {QStringLiteral("1234567890"), true},
        {cId1, true},
    };
    for (const auto &c : cases) {
        SetMID(QStringLiteral("abba"), c.mid, gdbMusic);
        // Ids of nine characters or fewer are refused; "1234567890", with ten, is the shortest one
        // that is kept.
        EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic) == c.mid, c.stored) << qPrintable(c.mid);
    }
    // a second id replaces the first; the row and its flag stay
    SetDownload(QStringLiteral("abba"), true, gdbMusic);
    // The upper-case name maps to the same key, so the new id replaces the old one in place and
    // Download keeps -1, the stored form of true.
    SetMID(QStringLiteral("ABBA"), cId2, gdbMusic);
    EXPECT_EQ(Rows(QStringLiteral("Artists")), QStringList{QStringLiteral("abba|") + cId2 + QStringLiteral("|-1")});
}

TEST_F(MusicTest, KeysAreTrimmedAndLowerCasedPerKind)
{
    // Leading and trailing blanks go and letters are lower-cased, Cyrillic ones included.
    SetMID(QStringLiteral("  The BEATLES "), cId1, gdbMusic);
    SetMID(QStringLiteral("МУМИЙ ТРОЛЛЬ"), cId2, gdbMusic);
    SetMID(QStringLiteral("Abba - Arrival"), cId2, gdbMusicAlbums);
    EXPECT_EQ(GetMID(QStringLiteral("the beatles"), QStringLiteral("-"), gdbMusic), cId1);
    EXPECT_EQ(GetMID(QStringLiteral("мумий тролль "), QStringLiteral("-"), gdbMusic), cId2);
    EXPECT_EQ(GetMID(QStringLiteral("ABBA - ARRIVAL"), QStringLiteral("-"), gdbMusicAlbums), cId2);
    // artists and albums are apart
    EXPECT_EQ(GetMID(QStringLiteral("the beatles"), QStringLiteral("-"), gdbMusicAlbums), QStringLiteral("-"));
    // The album key keeps its inner " - "; Download is NULL because no flag was ever set.
    EXPECT_EQ(Rows(QStringLiteral("Albums")), QStringList{QStringLiteral("abba - arrival|") + cId2 + QStringLiteral("|<null>")});
}

TEST_F(MusicTest, OldIdsMoveOverOnTheirFirstLookUpOnly)
{
    // The old file holds a full id for abba, a two-character id for queen and the default "-"
    // itself for same.
    const QString old = WriteOldFile(QStringLiteral(".martistid"),
                                     "[abba]\r\nMID=" + cId1.toLatin1() + "\r\n[queen]\r\nMID=42\r\n[same]\r\nMID=-\r\n");
    // Nothing is copied from the old file until a lookup asks for it.
    EXPECT_TRUE(Rows(QStringLiteral("Artists")).isEmpty());
    EXPECT_EQ(GetMID(QStringLiteral("ABBA"), QStringLiteral("-"), gdbMusic), cId1);
    // The first lookup stores the id, with a NULL Download, under the lower-case key.
    EXPECT_EQ(Rows(QStringLiteral("Artists")), QStringList{QStringLiteral("abba|") + cId1 + QStringLiteral("|<null>")});

    // from now on the database answers
    WriteFile(old, "[abba]\r\nMID=" + cId2.toLatin1() + "\r\n");
    // The old file now says cId2 for abba, but the database row answers.
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic), cId1);

    // a short old value is returned but not stored; a value equal to the default is nothing
    WriteFile(old, "[queen]\r\nMID=42\r\n[same]\r\nMID=-\r\n");
    // "42" is at most nine characters, so it is returned without being stored.
    EXPECT_EQ(GetMID(QStringLiteral("queen"), QStringLiteral("-"), gdbMusic), QStringLiteral("42"));
    EXPECT_EQ(GetMID(QStringLiteral("same"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    // After all three lookups only abba has a row.
    EXPECT_EQ(Rows(QStringLiteral("Artists")).size(), 1);
    // albums have their own file
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusicAlbums), QStringLiteral("-"));
}

TEST_F(MusicTest, DownloadFlagNeedsARowAndANonNullValue)
{
    // no row: the default, and SetDownload creates nothing and says so
    EXPECT_FALSE(SetDownload(QStringLiteral("abba"), true, gdbMusic));
    // The failed SetDownload left the table empty.
    EXPECT_TRUE(Rows(QStringLiteral("Artists")).isEmpty());
    // With no row, GetDownload returns whatever default it is given.
    EXPECT_TRUE(GetDownload(QStringLiteral("abba"), true, gdbMusic));
    EXPECT_FALSE(GetDownload(QStringLiteral("abba"), false, gdbMusic));

    // a row with NULL: still the default
    SetMID(QStringLiteral("abba"), cId1, gdbMusic);
    // SetMID made the row, but its Download is NULL, which still gives the default.
    EXPECT_TRUE(GetDownload(QStringLiteral("abba"), true, gdbMusic));
    EXPECT_FALSE(GetDownload(QStringLiteral("abba"), false, gdbMusic));

    // Each value is set through a padded, upper-case name and read back with the opposite default,
    // so only a stored value can pass.
    for (const bool value : {true, false}) {
        EXPECT_TRUE(SetDownload(QStringLiteral(" ABBA "), value, gdbMusic));
        EXPECT_EQ(GetDownload(QStringLiteral("abba"), !value, gdbMusic), value);
    }
}

TEST_F(MusicTest, OnlyAStoredTrueDownloadFlagMovesOver)
{
    // yes has Download=1, no has Download=0, and none has no Download key at all.
    WriteOldFile(QStringLiteral(".martistid"), "[yes]\r\nDownload=1\r\n[no]\r\nDownload=0\r\n[none]\r\nMID=x\r\n");
    // Rows are made first, so each name has a row whose Download is NULL when the flags are read.
    for (const char *name : {"yes", "no", "none"})
        SetMID(QString::fromLatin1(name), cId1, gdbMusic);

    EXPECT_TRUE(GetDownload(QStringLiteral("yes"), false, gdbMusic));
    // The old false is returned, but the query below shows it was not stored: the row stays NULL.
    EXPECT_FALSE(GetDownload(QStringLiteral("no"), true, gdbMusic));
    // none has no old flag, so its default comes back.
    EXPECT_TRUE(GetDownload(QStringLiteral("none"), true, gdbMusic));
    EXPECT_EQ(Query(QStringLiteral("SELECT Artist, Download FROM Artists ORDER BY Artist;")),
              (QStringList{QStringLiteral("no|<null>"), QStringLiteral("none|<null>"), QStringLiteral("yes|-1")}));
}

TEST_F(MusicTest, BackgroundsIgnoreLetterCaseAndMoveOverFromTheOldFile)
{
    // Name and picture path are both matched regardless of letter case; the path keeps its
    // backslashes.
    AddBackground(QStringLiteral("ABBA"), QStringLiteral("Music\\ABBA (1).JPG"), gdbMusic);
    const struct {
        const char *name;
        const char *picture;
        TGetDB kind;
        bool has;
    } cases[] = {
        {"abba", "music\\abba (1).jpg", gdbMusic, true},
        {" Abba ", "MUSIC\\ABBA (1).jpg ", gdbMusic, true},
        {"abba", "music\\abba (2).jpg", gdbMusic, false},
        {"abba", "music\\abba (1).jpg", gdbMusicAlbums, false},
    };
    // The second case also shows blanks around name and path being ignored, and the last that an
    // artist's background does not count for albums.
    for (const auto &c : cases)
        EXPECT_EQ(HasBackground(QString::fromUtf8(c.name), QString::fromUtf8(c.picture), c.kind), c.has)
            << c.name << " " << c.picture;

    // Only the picture with value 1 is found and copied into the table; the one with 0 is neither.
    WriteOldFile(QStringLiteral(".martistbg"), "[queen]\r\nmusic\\queen (1).jpg=1\r\nmusic\\queen (2).jpg=0\r\n");
    EXPECT_TRUE(HasBackground(QStringLiteral("Queen"), QStringLiteral("Music\\Queen (1).jpg"), gdbMusic));
    EXPECT_FALSE(HasBackground(QStringLiteral("Queen"), QStringLiteral("Music\\Queen (2).jpg"), gdbMusic));
    // Background rows hold kind, key and lower-case path; artists have kind "MA" and albums "MAA".
    EXPECT_EQ(Rows(QStringLiteral("Backgrounds")),
              (QStringList{QStringLiteral("MA|abba|music\\abba (1).jpg"), QStringLiteral("MA|queen|music\\queen (1).jpg")}));
}

TEST_F(MusicTest, DeleteMIDForgetsTheItemEverywhere)
{
    const QString old = WriteOldFile(QStringLiteral(".martistid"), "[abba]\r\nMID=" + cId1.toLatin1()
                                                                      + "\r\n[queen]\r\nMID=" + cId2.toLatin1() + "\r\n");
    // Abba gets a row under each kind and a background under each kind, so the test can show what
    // DeleteMID leaves.
    SetMID(QStringLiteral("abba"), cId1, gdbMusic);
    SetMID(QStringLiteral("abba"), cId1, gdbMusicAlbums);
    AddBackground(QStringLiteral("abba"), QStringLiteral("a.jpg"), gdbMusic);
    AddBackground(QStringLiteral("abba"), QStringLiteral("b.jpg"), gdbMusicAlbums);

    // The padded upper-case name still matches; only the artist kind goes, so the album row and
    // the album background stay.
    DeleteMID(QStringLiteral(" ABBA"), gdbMusic);
    EXPECT_TRUE(Query(QStringLiteral("SELECT * FROM Artists;")).isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("Albums")).size(), 1);
    EXPECT_EQ(Rows(QStringLiteral("Backgrounds")), QStringList{QStringLiteral("MAA|abba|b.jpg")});
    // The abba section is erased from the old file, and the queen section keeps its bytes.
    EXPECT_EQ(ReadFile(old), "[queen]\r\nMID=" + cId2.toLatin1() + "\r\n");
    // and the old file does not bring it back
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
}

TEST_F(MusicTest, AnOldFileFromWindowsInItsCodePageMigratesAndErases)
{
    // Windows-1252: 0x92 is the apostrophe of "Guns N’ Roses", 0xF6 the "ö".
    const QString old = WriteOldFile(QStringLiteral(".martistid"), "[Guns N\x92 Roses]\r\nMID=" + cId1.toLatin1()
                                                                      + "\r\n[Mot\xF6rhead]\r\nMID=" + cId2.toLatin1()
                                                                      + "\r\n");
    // The code-page section name decodes to the same text as this UTF-8 key, so the lookup
    // migrates it.
    EXPECT_EQ(GetMID(QString::fromUtf8("guns n’ roses"), QStringLiteral("-"), gdbMusic), cId1);
    EXPECT_EQ(Rows(QStringLiteral("Artists")),
              QStringList{QString::fromUtf8("guns n’ roses|") + cId1 + QStringLiteral("|<null>")});
    // The delete matches the decoded name and erases the section's code-page bytes from the old
    // file.
    DeleteMID(QString::fromUtf8("Guns N’ Roses"), gdbMusic);
    EXPECT_EQ(ReadFile(old), "[Mot\xF6rhead]\r\nMID=" + cId2.toLatin1() + "\r\n");
    // The untouched section still migrates on its first lookup.
    EXPECT_EQ(GetMID(QString::fromUtf8("Motörhead"), QStringLiteral("-"), gdbMusic), cId2);
}

TEST_F(MusicTest, DeleteMusicPicturesOfAnArtist)
{
    // MusicFolderBanner and MusicFolderBackground end with "/" while the others do not; the
    // expected paths show that both forms give the same file names.
    MusicFolder = Path(QStringLiteral("clearart"));
    MusicFolderBanner = Path(QStringLiteral("banner/"));
    ThumbsFolder = Path(QStringLiteral("thumbs"));
    MusicArtist = true;
    MusicFolderBackground = Path(QStringLiteral("fanart/"));
    // The "/" of "AC/DC" becomes "_" in file names. The thumbs folder holds a plain and an "L"
    // picture. Backgrounds go whatever their number or letter case, but only as .jpg.
    const QStringList gone{QStringLiteral("clearart/AC_DC.png"), QStringLiteral("banner/AC_DC.png"),
                           QStringLiteral("thumbs/Music/Artists/AC_DC.jpg"), QStringLiteral("thumbs/Music/Artists/AC_DCL.jpg"),
                           QStringLiteral("fanart/AC_DC (1).jpg"), QStringLiteral("fanart/ac_dc.JPG")};
    const QStringList kept{QStringLiteral("clearart/Queen.png"), QStringLiteral("fanart/Queen (1).jpg"),
                           QStringLiteral("fanart/AC_DC (1).png")};
    TDBData artist;
    artist.Name = QStringLiteral("AC/DC");
    ExpectDeletes(gone, kept, QStringLiteral("Music.MID: "), [&artist] { DeleteMusicPictures(artist, gdbMusic); });
}

TEST_F(MusicTest, OnlyTheArtistsOwnBackgroundsAreDeleted)
{
    MusicFolderBackground = Path(QStringLiteral("fanart/"));
    // Air's own backgrounds: the bare name, or the name followed by a number in parentheses, in
    // any letter case.
    const QStringList airs{QStringLiteral("fanart/AIR (123).JPG"), QStringLiteral("fanart/Air.jpg")};
    // Not Air's: names that only begin with "Air", parentheses around anything but a number, or a
    // further extension after .jpg.
    const QStringList others{QStringLiteral("fanart/Air Supply (1).jpg"), QStringLiteral("fanart/Airbourne.jpg"),
                             QStringLiteral("fanart/Air (Band) (2).jpg"), QStringLiteral("fanart/Air (x).jpg"),
                             QStringLiteral("fanart/Air.jpg.bak")};
    TDBData artist;
    // Blank once trimmed, so its safe name is empty: it owns nothing.
    artist.Name = QStringLiteral("\t\u00a0 ");
    // A name that trims to nothing owns no file, so all of these stay.
    ExpectDeletes({}, airs + others, QStringLiteral("Music.MID: "), [&artist] { DeleteMusicPictures(artist, gdbMusic); });

    artist.Name = QStringLiteral("Air");
    ExpectDeletes(airs, others, QStringLiteral("Music.MID: "), [&artist] { DeleteMusicPictures(artist, gdbMusic); });
}

TEST_F(MusicTest, DeleteMusicPicturesOfAThreeDiscAlbum)
{
    MusicFolderAlbums = Path(QStringLiteral("cdart"));
    ThumbsFolder = Path(QStringLiteral("thumbs"));
    MusicAlbumCover = true;
    // With HFA "3", disc pictures CD1 to CD3 go besides the plain one, while CD4 is past the count
    // and stays; the album thumbs are named "Abba-Gold", without the blanks.
    const QStringList gone{QStringLiteral("cdart/Abba - Gold.png"), QStringLiteral("cdart/Abba - Gold.CD1.png"),
                           QStringLiteral("cdart/Abba - Gold.CD2.png"), QStringLiteral("cdart/Abba - Gold.CD3.png"),
                           QStringLiteral("thumbs/Music/Albums/Abba-Gold.jpg"),
                           QStringLiteral("thumbs/Music/Albums/Abba-GoldL.jpg")};
    const QStringList kept{QStringLiteral("cdart/Abba - Gold.CD4.png"), QStringLiteral("cdart/Abba - Arrival.png")};
    TDBData album;
    album.Name = QStringLiteral("Abba - Gold");
    album.HFA = QStringLiteral("3");
    album.Add = QStringLiteral("Abba|Gold");
    ExpectDeletes(gone, kept, QStringLiteral("Music.MID: "), [&album] { DeleteMusicPictures(album, gdbMusicAlbums); });
}

} // namespace
