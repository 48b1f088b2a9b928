// The pictures Preview opens for an item, in their order.
#include "app/uPreview.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "support/uTestEnv.h"

#include <QDir>

using namespace QuorTest;

namespace {

// Each test works in its own isolated environment, so the folder settings it assigns start empty
// and expected paths can be built from the same folders the code under test reads.
class PreviewTest : public TIsolatedTest
{
protected:
    // Creates the folder, with any missing parents, before returning its path, because the
    // disc-picture checks look for files that must be written into it.
    QString Folder(const QString &name)
    {
        const QString path = Path(name);
        QDir().mkpath(path);
        return path;
    }
    // Joins with exactly one delimiter through the same helper the paths are built with, so an
    // expected path matches whether or not the folder already ends in a separator.
    QString In(const QString &folder, const QString &name) const
    {
        return IncludeTrailingPathDelimiter(folder) + name;
    }
    // Lets tests pass plain literals; they are read as UTF-8.
    QString In(const QString &folder, const char *name) const { return In(folder, QString::fromUtf8(name)); }
};

// The expected list shows the order: series picture (HCA), disc picture (HCD) followed by its
// season discs, then banner (HBP). HCL "-" adds nothing, and an empty SeasonBFolder adds no season
// banners even though HBP is OK.
TEST_F(PreviewTest, SeriesOpenTheirSeasonPicturesAfterTheSeriesPicture)
{
    SeriesFolder = Folder(QStringLiteral("clearart"));
    SeriesCFolder = Folder(QStringLiteral("cdart"));
    SeasonCFolder = Folder(QStringLiteral("seasoncd"));
    SeriesBFolder = Folder(QStringLiteral("banner"));
    SeasonBFolder = QString(); // not configured: no season banners
    TDBData item;
    item.ID = QStringLiteral("75682");
    item.HCA = QStringLiteral("OK");
    item.HCL = QStringLiteral("-");
    item.HCD = QStringLiteral("OK");
    item.HBP = QStringLiteral("OK");
    // Season list worked through: "0| 1||2 " yields seasons 0, 1 and 2, so surrounding blanks are
    // dropped and the empty entry is skipped.
    item.Add = QStringLiteral("0| 1||2 ");
    EXPECT_EQ(PreviewFiles(ltSeries, item),
              (QStringList{In(SeriesFolder, "75682.png"), In(SeriesCFolder, "75682.png"), In(SeasonCFolder, "75682_s0.png"),
                           In(SeasonCFolder, "75682_s1.png"), In(SeasonCFolder, "75682_s2.png"), In(SeriesBFolder, "75682.png")}));
}

// Only ".CD1.png" is written, and it is the only disc picture expected, so disc pictures are
// listed only when the file is on disk. The thumbnail name comes from Add as artist and album, not
// from Name.
TEST_F(PreviewTest, AlbumsOpenTheDiscPicturesThatExist)
{
    MusicFolderAlbums = Folder(QStringLiteral("albums"));
    ThumbsFolder = Folder(QStringLiteral("thumbs"));
    TDBData album;
    album.Name = QStringLiteral("AC/DC - Back in Black");
    album.HCD = QStringLiteral("OK");
    album.HFA = QStringLiteral("2");
    album.HAC = QStringLiteral("OK");
    album.Add = QStringLiteral("AC/DC|Back in Black");
    // The expected names go through the same SafeFileName call, so the test does not depend on how
    // the slash in "AC/DC" is replaced.
    const QString safeName = SafeFileName(album.Name, TSafeMode::FileName);
    WriteFile(In(MusicFolderAlbums, safeName + QStringLiteral(".CD1.png")), "png");
    const QString separator = QDir::separator();
    EXPECT_EQ(PreviewFiles(ltAlbums, album),
              (QStringList{In(MusicFolderAlbums, safeName + QStringLiteral(".png")),
                           In(MusicFolderAlbums, safeName + QStringLiteral(".CD1.png")),
                           In(ThumbsFolder, QStringLiteral("Music") + separator + QStringLiteral("Albums") + separator
                                                + SafeFileName(QStringLiteral("AC/DC"), TSafeMode::FileName)
                                                + QStringLiteral("-Back in BlackL.jpg"))}));
}

// HCA "-" adds no picture. HFC gives the "L.jpg" poster and HBP gives the ".png" banner, each
// named after the collection's Name because the ID here is "-".
TEST_F(PreviewTest, OnlyPicturesInStateOkAndNamedAsTheListIs)
{
    MoviesCollectionsFolder = Folder(QStringLiteral("c"));
    MoviesCollectionsPFolder = Folder(QStringLiteral("p"));
    MoviesCollectionsBFolder = Folder(QStringLiteral("b"));
    TDBData collection;
    collection.ID = QStringLiteral("-");
    collection.Name = QStringLiteral("Alien: Collection");
    collection.HCA = QStringLiteral("-");
    collection.HFC = QStringLiteral("OK");
    collection.HBP = QStringLiteral("OK");
    const QString safeName = SafeFileName(collection.Name, TSafeMode::FileName);
    EXPECT_EQ(PreviewFiles(ltCollections, collection),
              (QStringList{In(MoviesCollectionsPFolder, safeName + QStringLiteral("L.jpg")),
                           In(MoviesCollectionsBFolder, safeName + QStringLiteral(".png"))}));
    // The ltClean list gets no previews, whatever the picture states say.
    EXPECT_TRUE(PreviewFiles(ltClean, collection).isEmpty());
}

TEST_F(PreviewTest, EachExistingPictureOpensOnce)
{
    // A series whose disc and season disc folders are one folder, a season
    // listed twice, and a banner that is gone since the list was read.
    SeriesCFolder = Folder(QStringLiteral("cdart"));
    // Names the same folder through another path, so the same file appears under two different
    // strings that ExistingFilesOnce has to treat as one.
    SeasonCFolder = SeriesCFolder + QStringLiteral("/../cdart");
    SeriesBFolder = Folder(QStringLiteral("banner"));
    SeasonBFolder = QString();
    TDBData item;
    item.ID = QStringLiteral("75682");
    item.HCD = QStringLiteral("OK");
    item.HBP = QStringLiteral("OK");
    item.Add = QStringLiteral("1|1|2");
    WriteFile(In(SeriesCFolder, "75682.png"), "png");
    WriteFile(In(SeriesCFolder, "75682_s1.png"), "png");
    const QStringList named = PreviewFiles(ltSeries, item);
    // PreviewFiles lists names without looking at the disk, so the missing files and the repeated
    // season 1 are still in this list.
    ASSERT_EQ(named.size(), 5); // the disc, seasons 1, 1 and 2, the banner

    // Missing files are dropped, and the second season 1 is dropped as a duplicate. The entries
    // kept have the spelling and order in which they were first met.
    EXPECT_EQ(ExistingFilesOnce(named), (QStringList{In(SeriesCFolder, "75682.png"), In(SeasonCFolder, "75682_s1.png")}));
    // the same file under a second name opens once
    EXPECT_EQ(ExistingFilesOnce({In(SeriesCFolder, "75682.png"), In(SeasonCFolder, "75682.png")}),
              (QStringList{In(SeriesCFolder, "75682.png")}));
    // a folder is no picture
    EXPECT_TRUE(ExistingFilesOnce({SeriesBFolder}).isEmpty());
}

} // namespace
