// The names and folders of an item's pictures: what saving writes and what
// readers, Preview, the stores, the update test and the clear job look for.
#include "common/uPicturePaths.h"

#include "common/uTools.h"
#include "config/uSettings.h"
#include "support/uTestEnv.h"

#include <QDate>
#include <QDir>

using namespace QuorTest;

namespace {

class PicturePathsTest : public TIsolatedTest
{
protected:
    // Looks up the picture kind by media kind and art kind name. A kind that is not found fails
    // the current test.
    static const TPictureKind &Kind(TGetDB mediaKind, const char *artKind)
    {
        const TPictureKind *kind = FindPictureKind(mediaKind, QLatin1String(artKind));
        EXPECT_NE(kind, nullptr) << artKind;
        return *kind;
    }
};

// One item and the file names ItemPictureNames must give it for one picture kind, compared in
// order.
struct TNamesCase {
    const char *situation;
    TGetDB mediaKind;
    const char *artKind;
    TDBData item;
    QStringList names; // ItemPictureNames
};

TEST_F(PicturePathsTest, ItemsOwnTheFilesSavingWrites)
{
    // Shared by the album rows. Disc art is named after Name. The cover joins the artist and album
    // parts of Add, split on |, with - after trimming and making each part safe.
    const TDBData album{.ID = QStringLiteral("9"), .Name = QStringLiteral("AC/DC - Back in Black"),
                        .HFA = QStringLiteral("2"), .Add = QStringLiteral("AC/DC | Back in Black")};
    // Keys are trimmed and made safe, so /, : and ? become _: AC/DC gives AC_DC and tt/1 gives
    // tt_1. Seasons split Add on |, trim each part and drop empty ones, so 0| 1||12 gives s0, s1
    // and s12 after the series ID. Posters, thumbs and covers list the L-suffixed copy before the
    // plain one. Disc art with HFA 2 adds .CD1 and .CD2; with HFA 1 it adds nothing.
    const std::vector<TNamesCase> cases = {
        {"series by ID", gdbSeries, "ClearArt", {.ID = QStringLiteral("80348"), .Name = QStringLiteral("Chuck")},
         {QStringLiteral("80348.png")}},
        {"an ID with a stray blank as saving makes it safe", gdbMovies, "ClearLogo",
         {.ID = QStringLiteral("tt0078748 "), .Name = QStringLiteral("Alien")}, {QStringLiteral("tt0078748.png")}},
        {"an ID the sanitiser changes", gdbMovies, "Banner", {.ID = QStringLiteral("tt/1")},
         {QStringLiteral("tt_1.png")}},
        {"seasons from Add, blanks and empty parts dropped", gdbSeasons, "Banner",
         {.ID = QStringLiteral("75682"), .Add = QStringLiteral("0| 1||12 ")},
         {QStringLiteral("75682_s0.png"), QStringLiteral("75682_s1.png"), QStringLiteral("75682_s12.png")}},
        // Season texts come from the database: the season pictures, the
        // update test, Clear and the fake maker all use these names.
        {"season texts made safe like names", gdbSeasons, "CDArt",
         {.ID = QStringLiteral("75682"), .Add = QStringLiteral("1/2|3:4| Special? ")},
         {QStringLiteral("75682_s1_2.png"), QStringLiteral("75682_s3_4.png"), QStringLiteral("75682_sSpecial_.png")}},
        {"collection poster and its small copy", gdbMoviesCollections, "Poster",
         {.ID = QStringLiteral("-"), .Name = QStringLiteral("Alien: Collection")},
         {QStringLiteral("Alien_ CollectionL.jpg"), QStringLiteral("Alien_ Collection.jpg")}},
        {"artist thumb", gdbMusic, "ArtistThumb", {.Name = QStringLiteral("AC/DC")},
         {QStringLiteral("AC_DCL.jpg"), QStringLiteral("AC_DC.jpg")}},
        {"album disc and further discs", gdbMusicAlbums, "CDArt", album,
         {QStringLiteral("AC_DC - Back in Black.png"), QStringLiteral("AC_DC - Back in Black.CD1.png"),
          QStringLiteral("AC_DC - Back in Black.CD2.png")}},
        {"a one-disc album has no further discs", gdbMusicAlbums, "CDArt",
         {.Name = QStringLiteral("Air - Moon Safari"), .HFA = QStringLiteral("1")},
         {QStringLiteral("Air - Moon Safari.png")}},
        {"album cover named after artist and album, each made safe", gdbMusicAlbums, "AlbumCover", album,
         {QStringLiteral("AC_DC-Back in BlackL.jpg"), QStringLiteral("AC_DC-Back in Black.jpg")}},
        {"backgrounds are named per picture, not here", gdbMusic, "Background", {.Name = QStringLiteral("Air")}, {}},
        {"a blank key owns nothing", gdbMusic, "ClearArt", {.ID = QStringLiteral("12"), .Name = QStringLiteral(" \t")},
         {}},
        {"a series without ID owns no season pictures", gdbSeasons, "CDArt", {.Add = QStringLiteral("1|2")}, {}},
    };
    // An empty list means the kind names no files for that item, as for backgrounds, a blank name
    // or a series without ID.
    for (const TNamesCase &c : cases)
        EXPECT_EQ(ItemPictureNames(Kind(c.mediaKind, c.artKind), c.item), c.names) << c.situation;

    // Backgrounds carry the picture's own id in brackets, as in AC_DC (123).jpg.
    // IsBackgroundFileOf must accept that name for the artist's key.
    EXPECT_EQ(BackgroundPictureName({.Name = QStringLiteral("AC/DC")}, QStringLiteral("123")),
              QStringLiteral("AC_DC (123).jpg"));
    EXPECT_TRUE(IsBackgroundFileOf(BackgroundPictureName({.Name = QStringLiteral("AC/DC")}, QStringLiteral("123")),
                                   PictureFileKey(gdbMusic, {.Name = QStringLiteral("AC/DC")})));
}

TEST_F(PicturePathsTest, FoldersAreTheSettingsAsTheyAreNowAndNeverMade)
{
    // Masks are expanded against today's date and this computer, so the expected folders are built
    // the same way.
    const QString year = QString::number(QDate::currentDate().year());
    const QString computer = ComputerName();
    // These assignments set the folder settings that PictureFolderNow reads at call time.
    // MusicArtist false and the blank MoviesLFolder set up the switched-off rows.
    MoviesFolder = Path(QStringLiteral("art/%COMP/ClearArt/%YYYY"));
    MusicFolderBackground = Path(QStringLiteral("fanart/%YYYY/bg_"));
    ThumbsFolder = Path(QStringLiteral("thumbs/%YYYY"));
    MusicArtist = false;
    MoviesLFolder = QStringLiteral("  ");
    const TDBData movie{.ID = QStringLiteral("tt0078748 ")};

    // Each row names a kind, whether its on/off switch counts, and the folder expected. An empty
    // folder means switched off.
    const struct {
        const char *situation;
        TGetDB mediaKind;
        const char *artKind;
        TPictureSwitch rule;
        QString folder;
    } cases[] = {
        {"mask replaced, delimiter added", gdbMovies, "ClearArt", TPictureSwitch::Honoured,
         Path(QStringLiteral("art/") + computer + QStringLiteral("/ClearArt/") + year) + QDir::separator()},
        {"blank setting: switched off", gdbMovies, "ClearLogo", TPictureSwitch::Honoured, QString()},
        {"background setting is a name prefix", gdbMusic, "Background", TPictureSwitch::Honoured,
         Path(QStringLiteral("fanart/") + year + QStringLiteral("/bg_"))},
        {"fixed folder with its switch off", gdbMusic, "ArtistThumb", TPictureSwitch::Honoured, QString()},
        {"fixed folder whatever its switch says", gdbMusic, "ArtistThumb", TPictureSwitch::Ignored,
         Path(QStringLiteral("thumbs/") + year) + QDir::separator() + QStringLiteral("Music") + QDir::separator()
             + QStringLiteral("Artists") + QDir::separator()},
    };
    // A real folder ends in the system delimiter. The background setting is a file name prefix and
    // gets none. Artist thumbs lie below the thumbs folder in Music/Artists.
    for (const auto &c : cases)
        EXPECT_EQ(PictureFolderNow(Kind(c.mediaKind, c.artKind), c.rule), c.folder) << c.situation;

    // PicturePath joins the current folder with the item's safe name, so the trailing blank of the
    // ID is gone. A switched-off kind gives an empty path.
    EXPECT_EQ(PicturePath(gdbMovies, QLatin1String("ClearArt"), movie),
              cases[0].folder + QStringLiteral("tt0078748.png"));
    EXPECT_EQ(PicturePath(gdbMovies, QLatin1String("ClearLogo"), movie), QString());
    // Looking never makes a folder.
    EXPECT_FALSE(QDir(Path(QStringLiteral("art"))).exists());
    EXPECT_FALSE(QDir(Path(QStringLiteral("fanart"))).exists());
    EXPECT_FALSE(QDir(Path(QStringLiteral("thumbs"))).exists());
}

TEST_F(PicturePathsTest, StateOfAPictureFile)
{
    // PictureState answers OK for an existing file and - for a missing file or an empty key. It
    // gives an empty text when no folder is configured.
    const QString folder = Path(QStringLiteral("pics/"));
    WriteFile(folder + QStringLiteral("75682.png"), "png");
    EXPECT_EQ(PictureState(folder, QStringLiteral("75682.png")), QStringLiteral("OK"));
    EXPECT_EQ(PictureState(folder, QStringLiteral("80348.png")), QStringLiteral("-"));
    EXPECT_EQ(PictureState(folder, QString()), QStringLiteral("-")); // no key: nothing can be its picture
    EXPECT_EQ(PictureState(QString(), QStringLiteral("75682.png")), QString()); // not configured

    // The same, asked for a whole list, names beyond ASCII too.
    WriteFile(folder + QString::fromUtf8("Bj\xc3\xb6rk.png"), "png");
    // TPictureStates answers by kind and key. The key has no extension, so the kind supplies .png
    // here.
    const TPictureStates states(folder);
    const TPictureKind &logo = Kind(gdbMusic, "ClearArt");
    EXPECT_EQ(states.State(logo, QString::fromUtf8("Bj\xc3\xb6rk")), QStringLiteral("OK"));
    // Bjork without the umlaut does not find Björk.png: names are compared as they are written.
    EXPECT_EQ(states.State(logo, QStringLiteral("Bjork")), QStringLiteral("-"));
    EXPECT_EQ(states.State(logo, QString()), QStringLiteral("-"));
    // A season picture is no file named after the key alone.
    EXPECT_EQ(states.State(Kind(gdbSeasons, "CDArt"), QStringLiteral("75682")), QStringLiteral("-"));
    EXPECT_EQ(TPictureStates(QString()).State(logo, QStringLiteral("Bjork")), QString());
}

} // namespace
