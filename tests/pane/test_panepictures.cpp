// Which pictures the pane lists for an item: names and files from the picture
// path helper, only for the pictures the item's states name.
#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "pane/uPanePictures.h"
#include "support/uTestEnv.h"

#include <QDir>

using namespace QuorTest;

namespace {

// Fixture that gives every art folder setting a subfolder of its own, so a picture put in the
// wrong kind's folder shows up as a different path.
class PanePicturesTest : public TIsolatedTest
{
protected:
    void SetUp() override
    {
        TIsolatedTest::SetUp();
        // Each folder setting gets "art/N/", with N counted up in list order: SeriesFolder gets
        // art/0/ and SeasonCFolder gets art/5/. The trailing delimiter is needed because the tests
        // append file names straight to these folders.
        for (QString *folder : {&SeriesFolder, &SeriesLFolder, &SeriesCFolder, &SeriesBFolder, &SeriesCharFolder,
                                &SeasonCFolder, &SeasonBFolder, &MoviesFolder, &MoviesLFolder, &MoviesCFolder,
                                &MoviesBFolder, &MoviesCollectionsFolder, &MoviesCollectionsLFolder,
                                &MoviesCollectionsCFolder, &MoviesCollectionsBFolder, &MoviesCollectionsPFolder,
                                &MusicFolder, &MusicFolderBanner, &MusicFolderAlbums})
            *folder = IncludeTrailingPathDelimiter(Path(QStringLiteral("art/%1").arg(m_folders++)));
        // This is a file name prefix, not a folder, so it gets no trailing delimiter: background
        // files sit in art/fanart as bg_ followed by the artist's key.
        MusicFolderBackground = Path(QStringLiteral("art/fanart/bg_"));
        ThumbsFolder = Path(QStringLiteral("thumbs"));
    }

    // Reduces pictures to their captions, in order, so a test checks both which kinds are listed
    // and their sequence.
    static QStringList Captions(const std::vector<TPanePicture> &pictures)
    {
        QStringList captions;
        for (const TPanePicture &picture : pictures)
            captions.append(picture.caption);
        return captions;
    }

private:
    // Counts the folders handed out; it starts at zero for each test's fixture.
    int m_folders = 0;
};

// Sets all six state fields to one value. A field left empty is what drops its kind from the list,
// as in the "not configured" case below.
TDBData withStates(TDBData item, const QString &state)
{
    for (QString TDBData::*field : {&TDBData::HCA, &TDBData::HCL, &TDBData::HCD, &TDBData::HFC, &TDBData::HBP, &TDBData::HAC})
        item.*field = state;
    return item;
}

TEST_F(PanePicturesTest, EveryKindListsTheArtNamesItsStatesName)
{
    struct TCase {
        const char *situation;
        TListTree tree;
        TDBData item;
        QStringList captions;
    };
    TDBData series = withStates({.ID = QStringLiteral("75682"), .Name = QStringLiteral("Lost")}, QStringLiteral("OK"));
    // Two seasons come from "1| 2 |": spaces are trimmed and the empty piece after the last bar
    // adds no season, so captions run "Season 1 …" and "Season 2 …".
    series.Add = QStringLiteral("1| 2 |");
    TDBData album = withStates({.Name = QStringLiteral("Air - Moon Safari")}, QStringLiteral("-"));
    // Two discs give "Disc 1" and "Disc 2" in addition to the plain "Disc".
    album.HFA = QStringLiteral("2");
    album.Add = QStringLiteral("Air|Moon Safari");
    TDBData artist = withStates({.Name = QStringLiteral("Air")}, QStringLiteral("OK"));
    // The artist's HFA is "0", yet its expected list still ends with "Background".
    artist.HFA = QStringLiteral("0");
    // Both "OK" and "-" states list their kind; only an empty state leaves it out. A key made only
    // of spaces counts as no key.
    const TCase cases[] = {
        {"a series with two seasons", ltSeries, series,
         {"ClearArt", "ClearLogo", "Disc", "Banner", "Character", "Season 1 disc", "Season 2 disc", "Season 1 banner",
          "Season 2 banner"}},
        {"a movie", ltMovies, withStates({.ID = QStringLiteral("tt0078748")}, QStringLiteral("-")),
         {"ClearArt", "ClearLogo", "Disc", "Banner"}},
        {"a collection", ltCollections, withStates({.Name = QStringLiteral("Alien Collection")}, QStringLiteral("OK")),
         {"ClearArt", "ClearLogo", "Disc", "Banner", "Poster"}},
        {"an artist: its backgrounds are one search", ltArtists, artist, {"ClearArt", "Banner", "Background"}},
        {"an album of two discs", ltAlbums, album, {"Disc", "Disc 1", "Disc 2", "Cover"}},
        {"a picture kind not configured has an empty state and is left out", ltMovies,
         {.ID = QStringLiteral("tt1"), .HCA = QStringLiteral("OK"), .HBP = QStringLiteral("-")}, {"ClearArt", "Banner"}},
        {"an item without a key owns no file", ltMovies, withStates({.ID = QStringLiteral("  ")}, QStringLiteral("OK")), {}},
        {"the maintenance lists have no pictures", ltClean, withStates({.ID = QStringLiteral("1")}, QStringLiteral("OK")), {}},
    };
    for (const TCase &c : cases) {
        QStringList expected;
        for (const QString &caption : c.captions)
            expected.append(caption);
        // The situation is streamed with the result, so a failure names its case.
        EXPECT_EQ(Captions(PanePictures(c.tree, c.item)), expected) << c.situation;
    }
}

TEST_F(PanePicturesTest, FilesAreTheOnesThePathHelperNames)
{
    // A key with inner and trailing spaces, so the paths below depend on SafeFileName's handling
    // of it.
    TDBData series = withStates({.ID = QStringLiteral("tt 81189 ")}, QStringLiteral("OK"));
    series.Add = QStringLiteral("3");
    const std::vector<TPanePicture> pictures = PanePictures(ltSeries, series);
    // One season (Add "3") gives 5 base kinds plus its disc and banner: 7 pictures. Index 5 is
    // "Season 3 disc", right after Character.
    ASSERT_EQ(pictures.size(), size_t(7));
    EXPECT_EQ(pictures[0].path, PicturePath(gdbSeries, QLatin1String("ClearArt"), series));
    EXPECT_EQ(pictures[0].path, SeriesFolder + SafeFileName(series.ID, TSafeMode::FileName) + QStringLiteral(".png"));
    // The season disc sits in the season folder, with "_s3" for season 3 before the extension.
    EXPECT_EQ(pictures[5].path, SeasonCFolder + SafeFileName(series.ID, TSafeMode::FileName) + QStringLiteral("_s3.png"));

    // The album cover lies in the fixed folder below the thumbs, whatever its switch says, as the reader takes it.
    MusicAlbumCover = false;
    // Only HAC is set, so the album lists the cover alone.
    TDBData album = {.Name = QStringLiteral("AC/DC - Back in Black"), .HAC = QStringLiteral("-"),
                     .Add = QStringLiteral("AC/DC|Back in Black")};
    const std::vector<TPanePicture> covers = PanePictures(ltAlbums, album);
    ASSERT_EQ(covers.size(), size_t(1));
    const TPictureKind *cover = FindPictureKind(gdbMusicAlbums, QLatin1String("AlbumCover"));
    // Even with MusicAlbumCover false, the cover path is the kind's fixed folder plus its file
    // name.
    EXPECT_EQ(covers[0].path, FixedPictureFolder(*cover) + PictureFileName(*cover, album));

    // Backgrounds: the name prefix and the artist's key, looked for later.
    const std::vector<TPanePicture> artist = PanePictures(ltArtists, {.Name = QStringLiteral("AC/DC"), .HFA = QStringLiteral("3")});
    // With only HFA set, the artist lists just the Background picture.
    ASSERT_EQ(artist.size(), size_t(1));
    // The path is the bare prefix. The actual files are found later by BackgroundPicturePaths
    // using backgroundKey.
    EXPECT_EQ(artist[0].path, MusicFolderBackground);
    // The key is the artist name turned into a safe file name, so the slash in "AC/DC" goes
    // through SafeFileName.
    EXPECT_EQ(artist[0].backgroundKey, SafeFileName(QStringLiteral("AC/DC"), TSafeMode::FileName));
}

TEST_F(PanePicturesTest, BackgroundsAreTheArtistsFilesBehindTheNamePrefix)
{
    // Only three of these names are expected to match: bg_Air.jpg, bg_Air (123).jpg and bg_AIR
    // (7).JPG. The rest are left out: another artist's longer name, a non-numeric suffix, a
    // missing prefix, and a .png file.
    for (const char *name : {"bg_Air.jpg", "bg_Air (123).jpg", "bg_AIR (7).JPG", "bg_Airbus.jpg", "bg_Air (x).jpg",
                             "Air (5).jpg", "bg_Air (9).png"})
        WriteFile(Path(QStringLiteral("art/fanart/")) + QString::fromLatin1(name), "jpg");
    // The expected order is plain character-code order: "AIR" precedes "Air" because 'I' < 'i',
    // and "Air (" precedes "Air." because a space is below a dot.
    EXPECT_EQ(BackgroundPicturePaths(MusicFolderBackground, QStringLiteral("Air")),
              (QStringList{MusicFolderBackground + QStringLiteral("AIR (7).JPG"),
                           MusicFolderBackground + QStringLiteral("Air (123).jpg"),
                           MusicFolderBackground + QStringLiteral("Air.jpg")}));
    // An empty key, an empty prefix or a folder that does not exist each give no paths.
    EXPECT_TRUE(BackgroundPicturePaths(MusicFolderBackground, QString()).isEmpty());
    EXPECT_TRUE(BackgroundPicturePaths(QString(), QStringLiteral("Air")).isEmpty());
    EXPECT_TRUE(BackgroundPicturePaths(Path(QStringLiteral("nowhere/bg_")), QStringLiteral("Air")).isEmpty());
}

} // namespace
