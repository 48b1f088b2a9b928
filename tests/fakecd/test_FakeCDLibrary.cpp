// A small library read from the media centre's databases gets its fake disc
// pictures from the real maker, QuorFakeCD, with the default parameters.
#include "fakecd/uFakeCDTest.h"

#include "common/uConst.h"
#include "config/uSettings.h"
#include "fakecd/uFakeCD.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uDB.h"
#include "platform/uPlatform.h"
#include "store/uQuorDB.h"

#include <QImage>

using namespace QuorTest;

namespace {

// Builds the test's own program database and maps its paths to the fixture's media folder. It
// enables all three disc kinds with the real maker and places the thumbs and music-source folders
// inside the test folder. TearDown restores the usual database file name so it does not carry over
// to other tests.
class FakeCDLibraryTest : public TFakeCDTest
{
protected:
    void SetUp() override
    {
        TFakeCDTest::SetUp();
        // The database sits beside the program file path, so DBInit creates it inside the isolated
        // test folder.
        DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
        ASSERT_TRUE(DBInit());
        PathMap = QuorFixture::PathMapFor(Path(QStringLiteral("media")));
        FakeProgram = FakeCDMakerPath();
        FakeCDSeries = FakeCDMovies = FakeCDMusic = true;
        ThumbsFolder = Path(QStringLiteral("Thumbs"));
        FakeCDMusicSource = Path(QStringLiteral("Thumbs/Music/Albums"));
    }
    void TearDown() override
    {
        DBFileName = cDBFileName;
        TFakeCDTest::TearDown();
    }

    // Writes a 1920x1080 JPEG with a centred square in one colour on another, a source a disc can
    // be cut from.
    void PlaceJpeg(const QString &relative)
    {
        WriteFile(Path(relative), SquareInside(QSize(1920, 1080), QColor(200, 120, 40), QColor(20, 40, 90), "jpg"));
    }

    // The file is loaded as PNG, so a missing file or one of another format at that path fails the
    // ASSERT.
    void ExpectDisc(const QString &relative)
    {
        QImage disc;
        ASSERT_TRUE(disc.load(Path(relative), "png")) << qPrintable(relative);
        const TDiscCheck check = CheckDisc(disc);
        EXPECT_TRUE(check.isDisc) << qPrintable(relative + QStringLiteral(": ") + check.problem);
    }
};

TEST_F(FakeCDLibraryTest, SeriesMovieAndAlbumGetTheirDiscs)
{
    {
        QuorFixture::TTVSeriesDB series(Path(QStringLiteral("db/TVSeriesDatabase4.db3")));
        series.AddImportPath(QStringLiteral("D:\\TV"));
        series.AddSeries(81189, QStringLiteral("Breaking Bad"), QStringLiteral("2008-01-20"));
        for (const int season : {1, 2})
            series.AddEpisode(81189, season, 1, QStringLiteral("D:\\TV\\Breaking Bad\\S%1E01.mkv").arg(season));
        series.Close();

        QuorFixture::TMovingPicturesDB movies(Path(QStringLiteral("db/MovingPictures.db3")));
        QuorFixture::TMPMovie alien;
        alien.imdb = QStringLiteral("tt0078748");
        alien.title = QStringLiteral("Alien");
        alien.year = 1979;
        alien.certification = QStringLiteral("R");
        alien.studios = {QStringLiteral("20th Century Fox")};
        alien.media = {{QStringLiteral("D:\\Movies\\Alien.mkv"), QStringLiteral("1080p"), QStringLiteral("AVC"),
                        QStringLiteral("DTS"), QStringLiteral("5.1")}};
        const qint64 alienId = movies.AddMovie(alien);
        movies.Close();
        // The backdrop's name contains the id that AddMovie returned, so it can only be placed
        // after the movie is added.
        PlaceJpeg(QStringLiteral("Fan Art/Movies/%1{Alien}.jpg").arg(alienId));

        QuorFixture::TMusicDB music(Path(QStringLiteral("db/MusicDatabaseV13.db3")));
        music.AddAlbumArtist(QStringLiteral("Air"));
        music.AddTrack({.artists = {QStringLiteral("Air")}, .albumArtists = {QStringLiteral("Air")},
                        .album = QStringLiteral("Moon Safari"), .title = QStringLiteral("Sexy Boy"), .year = 1998,
                        .disc = 1, .path = QStringLiteral("D:\\Music\\Air\\Moon Safari\\02.flac")});
        music.Close();
    }
    // Series sources, one per season, named <series id>-<season>.
    PlaceJpeg(QStringLiteral("Fan Art/Series/81189-1.jpg"));
    PlaceJpeg(QStringLiteral("Fan Art/Series/81189-2.jpg"));
    PlaceJpeg(QStringLiteral("Thumbs/Music/Albums/Air-Moon SafariL.jpg"));
    Series = Movies = Music = true;
    SeriesDB = Path(QStringLiteral("db/TVSeriesDatabase4.db3"));
    MoviesDB = Path(QStringLiteral("db/MovingPictures.db3"));
    MusicDB = Path(QStringLiteral("db/MusicDatabaseV13.db3"));

    TItemList series;
    TItemList movies;
    TItemList albums;
    ASSERT_TRUE(LoadDBItems(gdbSeries, series, TReadPass::First));
    ASSERT_TRUE(LoadDBItems(gdbMovies, movies, TReadPass::First));
    ASSERT_TRUE(LoadDBItems(gdbMusicAlbums, albums, TReadPass::First));
    // "1|2" shows that both seasons were read, which the per-season discs below depend on; the
    // album name joins artist and album with " - ".
    ASSERT_EQ(series.Item(0).Add, QStringLiteral("1|2"));
    ASSERT_EQ(albums.Item(0).Name, QStringLiteral("Air - Moon Safari"));

    // Series disc first, then one disc per season. Together with the movie and the album these
    // give the five discs checked below and the count of 5.
    EXPECT_TRUE(MakeFakeCD(gdbSeries, series, 0, TStateField(series, 0, &TDBData::HCD), QString()));
    MakeSeasonFakeCDs(series, 0, TStateField(series, 0, &TDBData::HCD), dmAll);
    EXPECT_TRUE(MakeFakeCD(gdbMovies, movies, 0, TStateField(movies, 0, &TDBData::HFC), QString()));
    EXPECT_TRUE(MakeFakeCD(gdbMusicAlbums, albums, 0, TStateField(albums, 0, &TDBData::HFC), QString()));

    for (const char *disc : {"CD Art/Series/81189.png", "CD Art/Seasons/81189_s1.png", "CD Art/Seasons/81189_s2.png",
                             "CD Art/Movies/tt0078748.png", "CD Art/Albums/Air - Moon Safari.png"})
        ExpectDisc(QString::fromLatin1(disc));
    EXPECT_EQ(series.Item(0).HCD, cStateOK);
    EXPECT_EQ(movies.Item(0).HFC, cStateOK);
    // One MakeFakeCD call for the movie is expected to set both its HFC and HCD states.
    EXPECT_EQ(movies.Item(0).HCD, cStateOK);
    EXPECT_EQ(albums.Item(0).HFC, cStateOK);
    EXPECT_EQ(CountDownloaded, 5);
    EXPECT_EQ(CountMissing, 0);
    // A run without any error output from the maker leaves no such line in the log.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("  Fake: Program error output")), QStringList());
}

} // namespace
