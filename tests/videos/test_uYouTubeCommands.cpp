// The window's Youtube commands on a fixture music library, against the
// service double, with the stand-in downloader.
#include "videos/uVideoTestEnv.h"

#include "app/uMain.h"
#include "common/uConst.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "store/uMusic.h"
#include "store/uVideos.h"

#include <QDir>
#include <QTest>
#include <QTimer>

using namespace QuorTest;

namespace {

// Fixture for the window's commands. SetUp writes a music database with two album artists before
// any window exists, so Create() finds both in the Artists tab. It also switches on both video
// sources and covers.
class CommandTest : public TVideoTest
{
protected:
    void SetUp() override
    {
        TVideoTest::SetUp();
        Music = true;
        MusicDB = Path(QStringLiteral("mc/MusicDatabaseV13.db3"));
        {
            QDir().mkpath(Path(QStringLiteral("mc")));
            // The writer lives in its own block and is closed inside it, so the fixture database
            // is written out before the steps below use the library.
            QuorFixture::TMusicDB music(MusicDB);
            music.AddAlbumArtist(cU2);
            music.AddAlbumArtist(cColdplay);
            music.Close();
        }
        // Each artist is given its id from the constants. The second test relies on this: it
        // checks that no request to the service double carries cU2ID.
        SetMID(cU2, cU2ID, gdbMusic);
        SetMID(cColdplay, cColdplayID, gdbMusic);
        // TheAudioDB source, Last.fm top tracks and TheAudioDB covers are all on. Only TheAudioDB
        // videos with a thumbnail get a .jpg, which is why only two covers appear in the first
        // test's file list.
        YoutubeADB = YoutubeTopTracks = YoutubeADBCover = true;
        YoutubeMask = QStringLiteral("%artist% - %track%.%ext%"); // the downloader chooses the container
        Standin("QUOR_STANDIN_EXT", "mp4");
    }

    // Shows the main window at a fixed size and waits until it is exposed before switching to the
    // Artists tab. The caller owns the window, which is destroyed at the end of the test.
    std::unique_ptr<TfrmMain> Create()
    {
        auto window = std::make_unique<TfrmMain>();
        window->resize(1000, 600);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->SetActiveTab(ltArtists);
        return window;
    }

    // Makes current the last row whose column 1 text equals name, using column 0 of that row. If
    // no row matches, the current index is left as it was.
    static void Focus(TfrmMain &window, const QString &name)
    {
        TListView *tree = window.Tree(ltArtists);
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            if (tree->model()->index(row, 1).data().toString() == name)
                tree->setCurrentIndex(tree->model()->index(row, 0));
    }
};

// The Youtube command over the whole list. A second run must find every video in place and start
// no download.
TEST_F(CommandTest, YoutubeFetchesTheLibrarysVideosAndCoversOnce)
{
    const auto window = Create();
    ASSERT_EQ(window->List(ltArtists).Count(), 2);
    ASSERT_TRUE(window->actYoutube->isVisible());
    ASSERT_TRUE(window->actYoutube->isEnabled());

    window->actYoutube->trigger();

    // Six files: three Coldplay videos with two covers, and U2's video without a cover. The list
    // is sorted by name.
    EXPECT_EQ(QDir(VideoFolder()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Coldplay - Paradise.jpg"), QStringLiteral("Coldplay - Paradise.mp4"),
                           QStringLiteral("Coldplay - Viva la Vida.mp4"), QStringLiteral("Coldplay - Yellow.jpg"),
                           QStringLiteral("Coldplay - Yellow.mp4"), QStringLiteral("U2 - Beautiful Day.mp4")}));
    EXPECT_TRUE(CheckPicture(VideoFile(QStringLiteral("Coldplay - Yellow.jpg"))));
    struct Stored {
        const char *name;
        QString video;
        int provider;
    };
    const QList<Stored> stored = {
        {"Coldplay - Yellow", cYellow, 1},
        {"Coldplay - Viva la Vida", QStringLiteral("https://www.youtube.com/watch?v=dvgZkm1xWPE"), 1},
        {"Coldplay - Paradise", QStringLiteral("https://www.youtube.com/watch?v=1G4isv_Fylg"), 1},
        {"U2 - Beautiful Day", cBeautifulDay, 2},
    };
    // Provider 1 is stored for TheAudioDB videos and 2 for the Last.fm one. An attempt value of 0
    // rather than the fallback -1 shows that a count was stored for the video and never raised.
    for (const Stored &s : stored) {
        const QString name = QString::fromUtf8(s.name);
        EXPECT_EQ(GetVideoID(name), s.video) << s.name;
        EXPECT_EQ(GetProvider(name, 0), s.provider) << s.name;
        EXPECT_EQ(GetAttempt(name, s.video, -1), 0) << s.name;
    }
    EXPECT_EQ(LogTexts().last(), QStringLiteral("Download complete. Missing: 0 Download: 4"));
    // Panel 2 shows the download count and panel 0 the artist count, each padded to four digits: 4
    // gives "D:0004".
    EXPECT_EQ(window->Panels()->PanelText(2), QStringLiteral("D:0004"));
    EXPECT_EQ(window->Panels()->PanelText(0), QStringLiteral("A:0002"));
    // the job walked the list on screen and the commands are back
    EXPECT_EQ(window->Tree(ltArtists)->FocusedRow(), 1);
    // Once the job is over, Stop is hidden again and the database and Youtube commands are usable.
    EXPECT_FALSE(window->actStop->isVisible());
    EXPECT_TRUE(window->actDB->isEnabled());
    EXPECT_TRUE(window->actYoutube->isVisible());
    EXPECT_TRUE(window->actYoutube->isEnabled());

    // A second run finds everything in place.
    window->actYoutube->trigger();
    EXPECT_EQ(Runs().size(), 4);
    EXPECT_EQ(Lines(QStringLiteral("  [SE]: ")).size(), 4);
    EXPECT_EQ(LogTexts().last(), QStringLiteral("Download complete. Missing: 0 Download: 0"));
    EXPECT_EQ(QDir(VideoFolder()).entryList(QDir::Files).size(), 6);
}

TEST_F(CommandTest, DownloadYoutubeVideoDoesTheFocusedArtistOnly)
{
    const auto window = Create();
    // With no current row there is no focused artist, so the command must not reach the service at
    // all.
    window->Tree(ltArtists)->setCurrentIndex(QModelIndex());
    window->actYouTubeDownload->trigger(); // nobody focused: nothing
    EXPECT_TRUE(server.Requests().isEmpty());

    Focus(*window, cColdplay);
    // The setting goes off while the job runs: the Youtube button follows it
    // once the command is done.
    QTimer::singleShot(0, [] { Youtube = false; });
    // The zero-delay timer fires only once the event loop runs, which here happens while the job
    // is under way, so the setting changes mid-job.
    window->actYouTubeDownload->trigger();
    // "- Metod: Single" is the log line of a run over the focused artist alone.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Metod: Single")));
    EXPECT_EQ(Runs().size(), 3);
    // No query holds U2's id, so only Coldplay was looked up. Its three videos account for the
    // three runs.
    for (const TRecordedRequest &request : server.Requests())
        EXPECT_FALSE(request.query.contains(cU2ID)) << qPrintable(request.path + QLatin1Char('?') + request.query);
    // The Youtube button is hidden because the setting was switched off during the job.
    EXPECT_FALSE(window->actYoutube->isVisible());
    EXPECT_TRUE(window->actDB->isEnabled());
}

} // namespace
