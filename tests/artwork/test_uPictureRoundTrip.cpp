// A picture the download saves is the picture every other part finds: the
// readers' states, Preview and the stores that delete pictures, also with
// path masks in the folder settings and keys the file-name sanitiser changes.
#include "artwork/uWebTestEnv.h"

#include "app/uPreview.h"
#include "common/uConst.h"
#include "common/uPicturePaths.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uDB.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uTMDB.h"

#include <QDirIterator>
#include <QFileInfo>

#include <functional>

using namespace QuorTest;
using namespace QuorFixture;

namespace {

struct TRoundTrip {
    const char *situation;
    TGetDB mediaKind;
    const char *artKind;
    TListTree tree;
    QString *setting;    // the folder setting the case configures
    const char *mask;    // its value below the test folder
    bool explicitTarget; // the job names the file (kinds not named key + ".png")
    std::function<void(const TDBData &)> forget; // the store's delete, or none
};

void PrintTo(const TRoundTrip &c, std::ostream *os)
{
    *os << c.situation;
}

class PictureRoundTripTest : public TWebTest, public ::testing::WithParamInterface<TRoundTrip>
{
protected:
    void SetUp() override
    {
        TWebTest::SetUp();
        DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
        ASSERT_TRUE(DBInit());
        PathMap = PathMapFor(Path(QStringLiteral("media")));

        TMovingPicturesDB movies(Path(QStringLiteral("mc/MovingPictures.db3")));
        TMPMovie alien;
        alien.imdb = QStringLiteral("tt0078748 "); // as a hand-edited row may hold it
        alien.title = QStringLiteral("Alien");
        alien.year = 1979;
        alien.collections = {QStringLiteral("Alien: Collection")};
        movies.AddMovie(alien);
        movies.Close();
        Movies = MoviesCollections = true;
        MoviesDB = movies.Path();

        TMusicDB music(Path(QStringLiteral("mc/MusicDatabaseV13.db3")));
        music.AddAlbumArtist(QStringLiteral("AC/DC"));
        music.AddTrack({.artists = {QStringLiteral("AC/DC")}, .albumArtists = {QStringLiteral("AC/DC")},
                        .album = QStringLiteral("Back in Black"), .title = QStringLiteral("Hells Bells"),
                        .year = 1980, .disc = 1, .path = QStringLiteral("D:\\Music\\01.mp3")});
        music.Close();
        Music = MusicAfromT = MusicAlbumCover = true;
        MusicDB = music.Path();
    }
    void TearDown() override
    {
        DBFileName = cDBFileName;
        TWebTest::TearDown();
    }

    // The state the list shows for the one item of the case's kind.
    QString ReadState(TItemList &list, QString TDBData::*state)
    {
        EXPECT_TRUE(LoadDBItems(GetParam().mediaKind, list, TReadPass::First));
        EXPECT_EQ(list.Count(), 1);
        return list.Count() == 1 ? list.Item(0).*state : QString();
    }

    // Every path below the test folder that still holds a placeholder.
    QStringList MaskFoldersMade() const
    {
        QStringList made;
        QDirIterator it(Folder(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString path = it.next(); path.contains(QLatin1Char('%')))
                made.append(path);
        return made;
    }
};

TEST_P(PictureRoundTripTest, SavedPictureIsFoundByEveryPart)
{
    const TRoundTrip &c = GetParam();
    *c.setting = Path(QString::fromUtf8(c.mask));
    const TPictureKind *kind = FindPictureKind(c.mediaKind, QLatin1String(c.artKind));
    ASSERT_NE(kind, nullptr);

    TItemList list;
    EXPECT_EQ(ReadState(list, kind->state), cStateMissing);

    TArtPicture picture;
    picture.mediaKind = c.mediaKind;
    picture.artName = QString::fromUtf8(c.artKind);
    // A picture of the format its name says (the picture check decodes by
    // the extension).
    picture.url = server.PictureURL(QStringLiteral("art") + QLatin1String(kind->fileSuffix).right(4));
    picture.folder = kind->folderSetting ? PictureFolder(*kind) : FixedPictureFolder(*kind);
    if (c.explicitTarget)
        picture.target = PicturePath(*kind, list.Item(0));
    ASSERT_EQ(SaveArtPicture(*Client(), picture, TStateField(list, 0, kind->state)), TSaveOutcome::Saved)
        << qPrintable(LogTexts().join(QLatin1Char('\n')));

    const QString saved = PicturePath(*kind, list.Item(0));
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(QFileInfo(saved).isFile()) << qPrintable(saved);
    EXPECT_EQ(ReadState(list, kind->state), cStateOK);
    EXPECT_TRUE(PreviewFiles(c.tree, list.Item(0)).contains(saved))
        << qPrintable(PreviewFiles(c.tree, list.Item(0)).join(QLatin1Char(' ')));
    if (c.forget) {
        c.forget(list.Item(0));
        EXPECT_FALSE(QFileInfo::exists(saved));
    }
    EXPECT_EQ(MaskFoldersMade(), QStringList());
}

const TRoundTrip kRoundTrips[] = {
    {"MovieIdWithAStrayBlankInAMaskedFolder", gdbMovies, "ClearArt", ltMovies, &MoviesFolder,
     "art/%COMP/ClearArt/%YYYY/", false, nullptr},
    {"CollectionPosterInAMaskedFolder", gdbMoviesCollections, "Poster", ltCollections, &MoviesCollectionsPFolder,
     "art/%YYYY-%MM/Posters", true, [](const TDBData &item) { DeleteCollectionPictures(item.Name); }},
    {"ArtistLogoInAMaskedFolder", gdbMusic, "ClearArt", ltArtists, &MusicFolder, "art/%COMP/Music/", false,
     [](const TDBData &item) { DeleteMusicPictures(item, gdbMusic); }},
    {"AlbumCoverBelowAMaskedThumbsFolder", gdbMusicAlbums, "AlbumCover", ltAlbums, &ThumbsFolder, "thumbs/%YYYY",
     true, [](const TDBData &item) { DeleteMusicPictures(item, gdbMusicAlbums); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, PictureRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<TRoundTrip> &info) { return std::string(info.param.situation); });

} // namespace
