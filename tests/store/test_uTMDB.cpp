// TMDB ids and posters of movie collections.
#include "uStoreTest.h"

#include "config/uSettings.h"
#include "store/uTMDB.h"

#include <QFile>

using namespace QuorTest;

namespace {

// Adds Rows, which reads the whole TMDB table.
class TMDBTest : public TStoreTest
{
protected:
    // Rows come out in name order; a NULL poster reads "<null>" and an empty poster reads as
    // nothing after the last "|".
    QStringList Rows() const { return Query(QStringLiteral("SELECT Name, TMDBID, Poster FROM TMDB ORDER BY Name;")); }
};

TEST_F(TMDBTest, APosterNeedsAStoredId)
{
    // There is no id for this name, so SetPoster stores nothing and GetPoster returns empty.
    SetPoster(QStringLiteral("Alien Collection"), QStringLiteral("/a.jpg"));
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(GetPoster(QStringLiteral("Alien Collection")), QString());
}

TEST_F(TMDBTest, ANewIdReplacesTheRowAndDropsThePoster)
{
    SetTMDBID(QStringLiteral("Alien Collection"), QStringLiteral("8091"));
    // The key is the trimmed, lower-cased name, so " alien collection " reaches the row stored by
    // "Alien Collection".
    SetPoster(QStringLiteral(" alien collection "), QStringLiteral("/a.jpg"));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("alien collection|8091|/a.jpg")});
    // Setting a new id for the same name keeps a single row and sets its poster to NULL.
    SetTMDBID(QStringLiteral("ALIEN COLLECTION"), QStringLiteral("9999"));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("alien collection|9999|<null>")});
    EXPECT_EQ(GetTMDBID(QStringLiteral("Alien Collection"), QString()), QStringLiteral("9999"));
}

TEST_F(TMDBTest, TheImageAddressIsNeverStored)
{
    // SetPoster needs a stored id, so one is set first.
    SetTMDBID(QStringLiteral("c"), QStringLiteral("1"));
    const struct {
        QString given;
        QString stored;
    } cases[] = {
        {TMDBImageURL + QStringLiteral("/p.jpg"), QStringLiteral("/p.jpg")},
        {TMDBImageURL.toUpper() + QStringLiteral("/p.jpg"), QStringLiteral("/p.jpg")},
        {QStringLiteral("/q.jpg"), QStringLiteral("/q.jpg")},
    };
    // The image address prefix is removed whatever its letter case, and a bare path is stored as
    // given.
    for (const auto &c : cases) {
        SetPoster(QStringLiteral("c"), c.given);
        EXPECT_EQ(GetPoster(QStringLiteral("c")), c.stored) << qPrintable(c.given);
    }
}

TEST_F(TMDBTest, OldIdsAndPostersMoveOverOnce)
{
    // The second section has a poster but no id.
    const QString old = WriteOldFile(QStringLiteral(".tmdbid"), "[alien collection]\r\nTMDBID=8091\r\nPoster=/a.jpg\r\n"
                                                                "[no id]\r\nPoster=/b.jpg\r\n");
    // The first look-up moves the section's id and poster into the database.
    EXPECT_EQ(GetTMDBID(QStringLiteral("Alien Collection"), QString()), QStringLiteral("8091"));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("alien collection|8091|/a.jpg")});
    EXPECT_EQ(GetPoster(QStringLiteral("Alien Collection")), QStringLiteral("/a.jpg"));

    // a poster taken from the old file comes back once as a full address
    SetTMDBID(QStringLiteral("Alien Collection"), QStringLiteral("8091"));
    // SetTMDBID dropped the poster, so GetPoster reads the old file again; the first answer is the
    // full address, and the next one, read from the row, is the bare path.
    EXPECT_EQ(GetPoster(QStringLiteral("Alien Collection")), TMDBImageURL + QStringLiteral("/a.jpg"));
    EXPECT_EQ(GetPoster(QStringLiteral("Alien Collection")), QStringLiteral("/a.jpg"));

    // no id stored: the old poster is returned but cannot be kept
    EXPECT_EQ(GetTMDBID(QStringLiteral("no id"), QStringLiteral("-")), QStringLiteral("-"));
    // The "no id" section gave no row, so the table still holds one.
    EXPECT_EQ(Rows().size(), 1);
    // With the old file gone, the id must still be answered from the database.
    QFile::remove(old);
    EXPECT_EQ(GetTMDBID(QStringLiteral("Alien Collection"), QString()), QStringLiteral("8091"));
}

TEST_F(TMDBTest, DeletingThePicturesLeavesAnEmptyPosterThatHidesTheOldFile)
{
    // The colon in the name is replaced by "_" in the picture file names, as in "Alien_
    // Collection.png".
    WriteOldFile(QStringLiteral(".tmdbid"), "[alien: collection]\r\nTMDBID=8091\r\nPoster=/old.jpg\r\n");
    SetTMDBID(QStringLiteral("Alien: Collection"), QStringLiteral("8091"));
    SetPoster(QStringLiteral("Alien: Collection"), QStringLiteral("/a.jpg"));
    MoviesCollectionsFolder = Path(QStringLiteral("clearart"));
    MoviesCollectionsLFolder = Path(QStringLiteral("logo/"));
    MoviesCollectionsBFolder = QString(); // not configured: its file stays
    MoviesCollectionsCFolder = Path(QStringLiteral("cdart"));
    MoviesCollectionsPFolder = Path(QStringLiteral("poster"));
    // The poster folder loses both the ".jpg" and the "L.jpg" file for the name; other names'
    // files stay.
    const QStringList gone{QStringLiteral("clearart/Alien_ Collection.png"), QStringLiteral("logo/Alien_ Collection.png"),
                           QStringLiteral("cdart/Alien_ Collection.png"), QStringLiteral("poster/Alien_ Collection.jpg"),
                           QStringLiteral("poster/Alien_ CollectionL.jpg")};
    const QStringList kept{QStringLiteral("banner/Alien_ Collection.png"), QStringLiteral("poster/Other.jpg")};
    // Each deletion must write one log line that holds "TMDB.ID: ".
    ExpectDeletes(gone, kept, QStringLiteral("TMDB.ID: "),
                  [] { DeleteCollectionPictures(QStringLiteral("Alien: Collection")); });
    // an empty text, not NULL, so the old file's poster stays hidden
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("alien: collection|8091|")});
    // The empty poster is answered as empty, and the row stays as it was, so /old.jpg from the old
    // file is not read back.
    EXPECT_EQ(GetPoster(QStringLiteral("Alien: Collection")), QString());
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("alien: collection|8091|")});
}

} // namespace
