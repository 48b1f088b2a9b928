// The music-video job against the service double with the stand-in
// downloader and a real local store.
#include "videos/uVideoTestEnv.h"

#include "app/uTrayHint.h"
#include "common/uConst.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "store/uMusic.h"
#include "store/uVideos.h"

#include <QFile>
#include <QTest>
#include <QTimer>

using namespace QuorTest;

namespace {

// TheAudioDB music-video lookup on the service double. Tests serve replies here keyed by the "i"
// query value, the artist's id.
const QString cMvidPath = QStringLiteral("/audiodb/api/v1/json/871906/mvid-mb.php");
// Last.fm API path. Requests to it differ only by their "method" query value.
const QString cLastFMPath = QStringLiteral("/lastfm/2.0/");

// A 200 reply with a JSON content type and no extra headers, its text encoded as UTF-8.
TCannedReply json(const QString &text)
{
    return TCannedReply{200, text.toUtf8(), "application/json", {}};
}

// A TheAudioDB music-video reply with one video.
TCannedReply oneVideo(const QString &track, const QString &address)
{
    // Slashes in the address are escaped as "\/", the form the recorded replies use, so the
    // parser's unescaping is exercised. Track and address go in otherwise raw, so they must hold
    // no quote.
    return json(QStringLiteral(R"({"mvids":[{"idArtist":"1","idAlbum":"2","idTrack":"3","strTrack":"%1","strTrackThumb":null,"strMusicVid":"%2","strDescriptionEN":null}]})")
                    .arg(track, QString(address).replace(QLatin1Char('/'), QStringLiteral("\\/"))));
}

class JobTest : public TVideoTest
{
protected:
    // The mask used by these tests gives ".avi" names, unlike the command tests' "%ext%".
    QString Yellow() const { return VideoFile(QStringLiteral("Coldplay - Yellow.avi")); }

    // Coldplay's top tracks at Last.fm: "Yellow", whose page names `video`.
    void ServeColdplayTopTrack(const QString &video)
    {
        // The top-track reply names this site page as its url, and the job then fetches that page
        // to read the video id from it.
        const QString page = server.ServiceURL(TService::LastFMSite) + QStringLiteral("/music/Coldplay/_/Yellow");
        // Served only for gettoptracks asked by Coldplay's id. Other Last.fm requests get whatever
        // the double serves by default.
        server.Serve(cLastFMPath, {{QStringLiteral("method"), QStringLiteral("artist.gettoptracks")}, {QStringLiteral("mbid"), cColdplayID}},
                     json(QStringLiteral(R"({"toptracks":{"track":[{"name":"Yellow","playcount":"9000000","listeners":"2000000","url":"%1","artist":{"name":"Coldplay","mbid":"%2"}}]}})")
                              .arg(page, cColdplayID)));
        // The page carries the id in the data-youtube-id attribute, which ParseYouTubeID reads
        // (see the parser test of track pages).
        server.Serve(QStringLiteral("/lastfmsite/music/Coldplay/_/Yellow"), {},
                     TCannedReply{200, QStringLiteral(R"(<a class="header-new-playlink" data-youtube-id="%1"></a>)").arg(video).toUtf8(), "text/html", {}});
    }
};

// Each case leaves exactly one condition unmet: an album list, Youtube off, or neither source on.
TEST_F(JobTest, NothingIsDoneUnlessTheJobIsSwitchedOnForArtists)
{
    struct Case {
        const char *situation;
        TGetDB kind;
        bool youtube;
        bool adb;
        bool topTracks;
    };
    const Case cases[] = {
        {"albums", gdbMusicAlbums, true, true, true},
        {"Youtube off", gdbMusic, false, true, true},
        {"no source", gdbMusic, true, false, false},
    };
    AddArtist(cColdplay, cColdplayID);
    for (const Case &c : cases) {
        Youtube = c.youtube;
        YoutubeADB = c.adb;
        YoutubeTopTracks = c.topTracks;
        EXPECT_FALSE(DownloadVideos(c.kind, list, statusBar, 0, FastOptions())) << c.situation;
    }
    // No request, no mode line and ProcessBusy still false show that each call returned before the
    // job started.
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_FALSE(LogTexts().contains(QStringLiteral("Youtube Music (Artists) mode:")));
    EXPECT_FALSE(ProcessBusy);
}

// An artist marked cVideoSkip is passed over by the walk (method 0) but done when it is the
// focused one (method 2).
TEST_F(JobTest, TheWalkPassesOverArtistsMarkedNotToDownloadButTheFocusedOneIsDone)
{
    YoutubeADB = true;
    AddArtist(cColdplay, cColdplayID, cVideoSkip);
    EXPECT_TRUE(RunJob(0));
    // The skip line shows "[-]", then the id and the name. The walk downloads nothing for it.
    EXPECT_EQ(Lines(QStringLiteral("- Skip")), QStringList{QStringLiteral("- Skip [-] ") + cColdplayID + QStringLiteral(" Coldplay")});
    EXPECT_TRUE(Runs().isEmpty());

    list.SetFocusedRow(0);
    EXPECT_TRUE(RunJob(2));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Metod: Single")));
    EXPECT_TRUE(Lines(QStringLiteral("- Skip")).isEmpty());
    EXPECT_EQ(Runs().size(), 3);
    // All three of Coldplay's videos counted. The status panel and the closing line show the same
    // number.
    EXPECT_EQ(CountDownloaded, 3);
    EXPECT_EQ(statusBar.PanelText(2), QStringLiteral("D:0003"));
    EXPECT_EQ(LogTexts().last(), QStringLiteral("Download complete. Missing: 0 Download: 3"));
    // After the job both flags are cleared and the tray hint is back to the application title.
    EXPECT_FALSE(ProcessBusy);
    EXPECT_FALSE(ProcessRun);
    EXPECT_EQ(TrayHint(), cAppTitle);
}

// A video whose file was removed is fetched again only when the service names a different address
// for its track.
TEST_F(JobTest, AnUnchangedAddressIsNotFetchedAgainANewOneIs)
{
    YoutubeADB = true;
    // Only the first video of the reply is taken, which is Yellow.
    YoutubeADBMax = 1; // Yellow only
    AddArtist(cColdplay, cColdplayID);
    EXPECT_TRUE(RunJob(0));
    ASSERT_EQ(Runs().size(), 1);
    EXPECT_EQ(GetVideoID(QStringLiteral("Coldplay - Yellow")), cYellow);
    EXPECT_EQ(GetProvider(QStringLiteral("Coldplay - Yellow"), 0), 1);
    EXPECT_TRUE(Lines(QStringLiteral("  [DB]: ")).contains(QStringLiteral("  [DB]: Coldplay - Yellow P:ADB:1 V:") + cYellow
                                                           + QStringLiteral(" stored.")));
    // Deleting the file stands for the user removing the video.
    ASSERT_TRUE(QFile::remove(Yellow())); // the user deleted it

    // The id is still in the downloaded list, so the job logs "[SDU]" and does not download.
    EXPECT_TRUE(RunJob(0));
    EXPECT_EQ(Lines(QStringLiteral("  [SDU]: ")),
              QStringList{QStringLiteral("  [SDU]: ") + Yellow() + QStringLiteral(" removed, ID ") + cYellow
                          + QStringLiteral(" in the downloaded list.")});
    // With YouTubeADBUAlready off there is still no download. Only the log line changes, to a
    // single "[SD]".
    YouTubeADBUAlready = false;
    EXPECT_TRUE(RunJob(0));
    EXPECT_EQ(Lines(QStringLiteral("  [SD]: ")).size(), 1);
    EXPECT_EQ(Runs().size(), 1);

    // The service now names another video for the track.
    YouTubeADBUAlready = true;
    const QString newer = QStringLiteral("https://www.youtube.com/watch?v=NewYellow01");
    // From now on TheAudioDB names the new address for Yellow.
    server.Serve(cMvidPath, {{QStringLiteral("i"), cColdplayID}}, oneVideo(QStringLiteral("Yellow"), newer));
    EXPECT_TRUE(RunJob(0));
    // The Re-Download line names the old and the new address.
    EXPECT_EQ(Lines(QStringLiteral("  Re-Download ")),
              QStringList{QStringLiteral("  Re-Download ") + Yellow() + QStringLiteral(" ID [") + cYellow
                          + QStringLiteral("] <> [") + newer + QLatin1Char(']')});
    // Exactly one more run, for the new address. The stored id follows it and the file is back.
    ASSERT_EQ(Runs().size(), 2);
    EXPECT_EQ(Runs().last().first(), newer);
    EXPECT_EQ(GetVideoID(QStringLiteral("Coldplay - Yellow")), newer);
    EXPECT_TRUE(QFile::exists(Yellow()));
}

// A video id stored under one provider is not downloaded through the other, in both directions.
TEST_F(JobTest, AVideoFromOneProviderIsNeverFetchedFromTheOther)
{
    // Yellow from TheAudioDB first, then offered by Last.fm.
    YoutubeADB = true;
    YoutubeADBMax = 1;
    AddArtist(cColdplay, cColdplayID);
    // Last.fm offers the same id that TheAudioDB's Yellow address holds.
    ServeColdplayTopTrack(QStringLiteral("yKNxeF4KMsY"));
    EXPECT_TRUE(RunJob(0));
    ASSERT_TRUE(QFile::remove(Yellow()));
    YoutubeADB = false;
    YoutubeTopTracks = true;
    // With only Last.fm on, the removed Yellow is recognised as stored under TheAudioDB and logged
    // as "[SDP]".
    EXPECT_TRUE(RunJob(0));
    EXPECT_EQ(Lines(QStringLiteral("  [SDP]: ")),
              QStringList{QStringLiteral("  [SDP]: ") + Yellow() + QStringLiteral(" removed, ID ") + cYellow
                          + QStringLiteral(" in the downloaded list on other provider.")});
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("/lastfmsite/")).isEmpty()); // not even its page

    // Beautiful Day from Last.fm first, then offered by TheAudioDB.
    list.Clear();
    // U2 is served by Last.fm by default, so its video is stored under provider 2.
    AddArtist(cU2, cU2ID);
    EXPECT_TRUE(RunJob(0));
    const QString beautifulDay = VideoFile(QStringLiteral("U2 - Beautiful Day.avi"));
    ASSERT_TRUE(QFile::remove(beautifulDay));
    EXPECT_EQ(GetProvider(QStringLiteral("U2 - Beautiful Day"), 0), 2);
    // TheAudioDB now offers the address stored for Beautiful Day under Last.fm.
    server.Serve(cMvidPath, {{QStringLiteral("i"), cU2ID}},
                 oneVideo(QStringLiteral("Beautiful Day"), QStringLiteral("https://www.youtube.com/watch?v=co6WMzDOh1o")));
    YoutubeADB = true;
    YoutubeTopTracks = false;
    EXPECT_TRUE(RunJob(0));
    EXPECT_EQ(Lines(QStringLiteral("  [SDP]: ")),
              QStringList{QStringLiteral("  [SDP]: ") + beautifulDay + QStringLiteral(" removed, ID ") + cBeautifulDay
                          + QStringLiteral(" in the downloaded list on other provider.")});
    // Two runs in all, one for each artist's first download.
    EXPECT_EQ(Runs().size(), 2);
}

// Failed downloads are counted per track and video id, and the count stops further tries.
TEST_F(JobTest, AttemptsRunOutPerVideoId)
{
    YoutubeADB = true;
    YoutubeADBMax = 1;
    YouTubeMaxAttempts = 2;
    Standin("QUOR_STANDIN_FAIL", cYellow.toUtf8());
    AddArtist(cColdplay, cColdplayID);
    // Each failing run leaves the video missing and raises the stored count: 1 after the first
    // run, 2 after the second.
    for (int run = 1; run <= 2; ++run) {
        EXPECT_TRUE(RunJob(0));
        EXPECT_EQ(CountMissing, 1);
        EXPECT_EQ(GetAttempt(QStringLiteral("Coldplay - Yellow"), cYellow, 0), run);
    }
    // The count has reached YouTubeMaxAttempts = 2. The third run logs "[SA]" with the address and
    // its VideoHash, starts no download and stores no id.
    EXPECT_TRUE(RunJob(0));
    EXPECT_EQ(Lines(QStringLiteral("  [SA]: ")),
              QStringList{QStringLiteral("  [SA]: ") + Yellow() + QStringLiteral(", ID ") + cYellow + QLatin1Char('|')
                          + VideoHash(cYellow) + QStringLiteral(", the number of attempts is exhausted.")});
    EXPECT_EQ(Runs().size(), 2);
    EXPECT_TRUE(GetVideoID(QStringLiteral("Coldplay - Yellow")).isEmpty());

    // Another video for the same track starts a count of its own.
    const QString other = QStringLiteral("https://www.youtube.com/watch?v=OtherYellow");
    // A new address for the same track starts its own count at 0, while cYellow keeps its 2.
    server.Serve(cMvidPath, {{QStringLiteral("i"), cColdplayID}}, oneVideo(QStringLiteral("Yellow"), other));
    EXPECT_TRUE(RunJob(0));
    EXPECT_EQ(Runs().size(), 3);
    EXPECT_EQ(GetVideoID(QStringLiteral("Coldplay - Yellow")), other);
    EXPECT_EQ(GetAttempt(QStringLiteral("Coldplay - Yellow"), other, -1), 0);
    EXPECT_EQ(GetAttempt(QStringLiteral("Coldplay - Yellow"), cYellow, 0), 2);
}

// Similar artists are added to the list for the job and removed from it afterwards, whether the
// whole list is walked (method 0) or only the focused artist (method 2).
TEST_F(JobTest, SimilarArtistsAreWalkedAndGoneAfterTheJob)
{
    YoutubeSimilar = true;
    YoutubeTopTracks = true;
    YoutubeSimilarPerc = 50;
    for (const int method : {0, 2}) {
        list.Clear();
        AddArtist(cU2, cU2ID);
        // Muse is marked cVideoSkip and must still be at row 1 after the similar artists are
        // removed.
        AddArtist(QStringLiteral("Muse"), QStringLiteral("9c9f1380-2516-4fc9-a3e6-f9f61941d090"), cVideoSkip);
        list.SetFocusedRow(0);
        QStringList appended;
        // Records each inserted row as name|Add|HYT, so the test sees rows that are gone again by
        // the end.
        const auto connection = QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first) {
            appended.append(list.Field(first, &TDBData::Name) + QLatin1Char('|') + list.Field(first, &TDBData::Add)
                            + QLatin1Char('|') + list.Field(first, &TDBData::HYT));
        });
        // Clearing makes the asked list and the getsimilar check below cover the last run only.
        server.ClearRequests();
        EXPECT_TRUE(RunJob(method)) << method;
        QObject::disconnect(connection);

        // Both similar artists were added with "Similar" and "D".
        EXPECT_EQ(appended, (QStringList{QStringLiteral("INXS|Similar|D"), QStringLiteral("Passengers|Similar|D")})) << method;
        EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Last.fm Similar artists found [2]"))) << method;
        QStringList asked; // whose top tracks were asked for
        for (const TRecordedRequest &request : server.RequestsTo(cLastFMPath))
            if (request.Param(QStringLiteral("method")) == QLatin1String("artist.gettoptracks"))
                asked.append(request.Param(QStringLiteral("mbid")));
        // Top tracks were asked first for U2, then for each similar artist in order.
        EXPECT_EQ(asked, (QStringList{cU2ID, QStringLiteral("481bf5f9-2e7c-4c44-b08a-05b32bc7c00d"),
                                      QStringLiteral("e110c11f-1c94-4471-a350-c38f46b29389")}))
            << method;
        // The added rows are gone: the list again holds U2 and Muse.
        ASSERT_EQ(list.Count(), 2) << method;
        EXPECT_EQ(list.Item(1).Name, QStringLiteral("Muse"));
    }
    // A similar artist's id is kept in the music store after the rows are removed.
    EXPECT_EQ(GetMID(QStringLiteral("Passengers"), QString(), gdbMusic), QStringLiteral("e110c11f-1c94-4471-a350-c38f46b29389"));
    // The similar-artist request: by MusicBrainz id, with the limit.
    const QList<TRecordedRequest> similar = server.RequestsTo(cLastFMPath);
    ASSERT_FALSE(similar.isEmpty());
    // From the last run (method 2). The similar-artist lookup is the first Last.fm request, sent
    // by id with limit=5.
    EXPECT_EQ(similar.first().query, QStringLiteral("method=artist.getsimilar&autocorrect=1&format=json&api_key=")
                                         + LastFMAPIKey + QStringLiteral("&limit=5&mbid=") + cU2ID);
}

TEST_F(JobTest, ASimilarArtistsIdIsStoredOnlyWhenItIsAMusicBrainzId)
{
    YoutubeSimilar = true;
    YoutubeTopTracks = true;
    const QString good = QStringLiteral("481bf5f9-2e7c-4c44-b08a-05b32bc7c00d");
    // The second artist's mbid is not an id, and holds "&" and slashes.
    server.Serve(cLastFMPath, {{QStringLiteral("method"), QStringLiteral("artist.getsimilar")}, {QStringLiteral("mbid"), cU2ID}},
                 json(QStringLiteral(R"({"similarartists":{"artist":[{"name":"INXS","mbid":"%1","match":"0.9","image":[{"#text":""}]},{"name":"Odd","mbid":"..\/..\/x&limit=999","match":"0.9","image":[{"#text":""}]}]}})")
                          .arg(good)));
    AddArtist(cU2, cU2ID);
    EXPECT_TRUE(RunJob(0));
    // Only INXS's id is stored. Odd's is rejected with a log line that shows the value.
    EXPECT_EQ(GetMID(QStringLiteral("INXS"), QString(), gdbMusic), good);
    EXPECT_TRUE(GetMID(QStringLiteral("Odd"), QString(), gdbMusic).isEmpty());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Musicbrainz ID for Odd rejected: ../../x&limit=999")));
    // its requests carry the whole id as one query value
    bool asked = false;
    // The rejected value is still sent, as one whole mbid query value: Param returns it unsplit,
    // so its "&" did not open a new parameter.
    for (const TRecordedRequest &request : server.RequestsTo(cLastFMPath))
        asked = asked || request.Param(QStringLiteral("mbid")) == QLatin1String("../../x&limit=999");
    EXPECT_TRUE(asked);
}

TEST_F(JobTest, LastFMIsAskedByNameWithoutAMusicBrainzId)
{
    YoutubeTopTracks = true;
    // "42" is not a MusicBrainz id, so Last.fm is asked by name. The query shows "/" as "_", "&"
    // as "and" and blanks as "+".
    AddArtist(QStringLiteral("AC/DC & Friends"), QStringLiteral("42"));
    EXPECT_TRUE(RunJob(0));
    const QList<TRecordedRequest> sent = server.RequestsTo(cLastFMPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query, QStringLiteral("method=artist.gettoptracks&autocorrect=1&format=json&api_key=") + LastFMAPIKey
                                 + QStringLiteral("&limit=5&artist=AC_DC+and+Friends"));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Get Last.fm URLs for AC/DC & Friends")));
    // Only the one Last.fm top-tracks request is sent; TheAudioDB is not asked.
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("/audiodb/")).isEmpty());
}

// The self-update runs before the walk, is followed by a wait, and leaves both counters at zero
// even when it fails.
TEST_F(JobTest, TheSelfUpdateRunsFirstPausesAndCountsNothing)
{
    YoutubeUpdate = true;
    YoutubeADB = true;
    AddArtist(cColdplay, cColdplayID, cVideoSkip);
    // Preset to 7 so the test shows the counter being set to zero.
    CountDownloaded = 7;
    Standin("QUOR_STANDIN_EXIT", "1"); // even a failed update counts nothing
    EXPECT_TRUE(RunJob(0));
    // The only run is "-U". The skipped artist adds none.
    EXPECT_EQ(Runs(), QList<QStringList>{QStringList{QStringLiteral("-U")}});
    EXPECT_TRUE(clock.waits.contains(2000));
    EXPECT_EQ(CountMissing, 0);
    EXPECT_EQ(CountDownloaded, 0);

    // Also when the job itself is not configured.
    YoutubeADB = false;
    // The job is not configured and returns false, yet the update still runs a second time.
    EXPECT_FALSE(RunJob(0));
    EXPECT_EQ(Runs().size(), 2);
}

// A cover whose download fails leaves no file and is fetched by the next run, even though the
// video is already there.
TEST_F(JobTest, AFailedCoverLeavesNoFileAndIsFetchedByTheNextRun)
{
    YoutubeADB = true;
    YoutubeADBCover = true;
    YoutubeADBMax = 1;
    AddArtist(cColdplay, cColdplayID);
    const QString cover = VideoFile(QStringLiteral("Coldplay - Yellow.jpg"));
    // Three one-off 503 replies are queued for the cover's address. The first run's cover requests
    // meet them, and a later request gets the ordinary reply.
    server.ServeOnce(QStringLiteral("/audiodb/images/media/track/thumb/wvtxsu1523463539.jpg"),
                     TCannedReply{503, "busy", "text/plain", {}});
    server.ServeOnce(QStringLiteral("/audiodb/images/media/track/thumb/wvtxsu1523463539.jpg"),
                     TCannedReply{503, "busy", "text/plain", {}});
    server.ServeOnce(QStringLiteral("/audiodb/images/media/track/thumb/wvtxsu1523463539.jpg"),
                     TCannedReply{503, "busy", "text/plain", {}});
    EXPECT_TRUE(RunJob(0));
    EXPECT_TRUE(QFile::exists(Yellow()));
    EXPECT_FALSE(QFile::exists(cover));
    EXPECT_EQ(Lines(QStringLiteral("  AudioDB Cover for ")).last(),
              QStringLiteral("  AudioDB Cover for Coldplay - Yellow download error. [Service Unavailable]"));

    // The video is found in place ("[SE]") and not fetched again, but the cover is now written.
    EXPECT_TRUE(RunJob(0));
    EXPECT_EQ(Lines(QStringLiteral("  [SE]: ")), QStringList{QStringLiteral("  [SE]: ") + Yellow() + QStringLiteral(" already have.")});
    EXPECT_TRUE(CheckPicture(cover));
    EXPECT_EQ(Runs().size(), 1);
}

// A failed lookup for one artist is logged as an error and the job goes on with the same artist's
// other source and with the next artist.
TEST_F(JobTest, AFailedRequestIsLoggedAndTheJobGoesOn)
{
    YoutubeADB = true;
    YoutubeTopTracks = true;
    // A 500 reply to Coldplay's video lookup only.
    server.Serve(cMvidPath, {{QStringLiteral("i"), cColdplayID}}, TCannedReply{500, "oops", "text/plain", {}});
    AddArtist(cColdplay, cColdplayID);
    AddArtist(cU2, cU2ID);
    EXPECT_TRUE(RunJob(0));
    // One error line, naming the id, the artist, TWebError and the status text.
    const QStringList errors = LogLinesOfType('E');
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("- HTTP Exception for ") + cColdplayID + QStringLiteral(" Coldplay TWebError ")))
        << qPrintable(errors[0]);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" [Internal Server Error]"))) << qPrintable(errors[0]);
    // Coldplay's Last.fm step and U2 still ran
    EXPECT_EQ(server.RequestsTo(cLastFMPath).size(), 2);
    // The only download is U2's Last.fm video. Its arguments show the layout: reference, -o, file,
    // -w.
    EXPECT_EQ(Runs(), QList<QStringList>{(QStringList{cBeautifulDay, QStringLiteral("-o"),
                                                      VideoFile(QStringLiteral("U2 - Beautiful Day.avi")), QStringLiteral("-w")})});
}

// Stop while the downloader runs ends the walk, writes the closing line and costs no attempt.
TEST_F(JobTest, StopEndsTheJobWithItsClosingLine)
{
    YoutubeADB = true;
    YoutubeTopTracks = true;
    AddArtist(cColdplay, cColdplayID);
    AddArtist(cU2, cU2ID);
    Standin("QUOR_STANDIN_SLEEP_MS", "1500");
    // Stop while the first video is being downloaded.
    QTimer stop;
    // Every 20 ms the timer checks for a logged run. Once there is one, it clears ProcessRun,
    // which stops the job.
    QObject::connect(&stop, &QTimer::timeout, [this] {
        if (!Runs().isEmpty())
            ProcessRun = false;
    });
    stop.start(20);
    EXPECT_TRUE(RunJob(0));
    // Only Coldplay's first video was started. U2's artist lookup and every Last.fm request were
    // never sent.
    EXPECT_EQ(Runs().size(), 1); // the first video's download was under way
    EXPECT_EQ(server.RequestsTo(QStringLiteral("/audiodb/api/v1/json/871906/artist-mb.php")).size(), 1); // U2 not reached
    EXPECT_TRUE(server.RequestsTo(cLastFMPath).isEmpty());
    // The video was not tried to its end: no failed attempt.
    EXPECT_EQ(GetAttempt(QStringLiteral("Coldplay - Yellow"), cYellow, -1), -1);
    // Stop is no error.
    EXPECT_EQ(LogLinesOfType('E'), QStringList());
    // The unfinished video counts as missing: Missing 1, Download 0.
    EXPECT_EQ(LogTexts().last(), QStringLiteral("Download complete. Missing: 1 Download: 0"));
    // The job ends with the downloader still running, and the file appears afterwards.
    EXPECT_FALSE(ProcessBusy);
    // The downloader was left to finish (and not to write into a removed folder).
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(Yellow()); }, 15000));
}

// When the downloader cannot be started, the walk ends at the first video, records no attempt and
// logs the failure once.
TEST_F(JobTest, ADownloaderThatCannotRunCostsNoAttemptAndEndsTheWalk)
{
    YoutubeADB = true;
    YouTubeMaxAttempts = 1;
    AddArtist(cColdplay, cColdplayID);
    AddArtist(cU2, cU2ID);
    const QString missing = Path(QStringLiteral("tools/yt-dlp"));
    const QString notAProgram = Path(QStringLiteral("tools/not-a-program"));
    // A plain text file that cannot be executed.
    WriteFile(notAProgram, "just text, and not executable");
    struct Case {
        const char *situation;
        QString program;
        QString line; // the one line of the failure
    };
    // Each case names the start of the one failure line it must log.
    const QList<Case> cases = {
        {"no such program", missing, QStringLiteral("  Youtube: ") + missing + QStringLiteral(" not found.")},
        {"a file that cannot run", notAProgram, QStringLiteral("  Youtube: Execution failed: ")},
        {"no parameters", StandinDownloader(), QStringLiteral("  Youtube: Path, Program, Parameter is empty [")},
    };
    for (const Case &c : cases) {
        YoutubeProgram = c.program;
        YoutubeParameter = c.program == StandinDownloader() ? QString() : QStringLiteral("\"%fn%\" -w");
        const qsizetype videoRequests = server.RequestsTo(cMvidPath).size();
        EXPECT_TRUE(RunJob(0)) << c.situation;
        QStringList failures;
        for (const QString &line : Lines(QStringLiteral("  Youtube: ")))
            if (line.startsWith(c.line))
                failures.append(line);
        // Exactly one failure line per run, not one per video or per artist.
        EXPECT_EQ(failures.size(), 1) << c.situation;
        // Coldplay's first video found it out; U2 was not asked for.
        EXPECT_EQ(server.RequestsTo(cMvidPath).size(), videoRequests + 1) << c.situation;
        EXPECT_EQ(GetAttempt(QStringLiteral("Coldplay - Yellow"), cYellow, -1), -1) << c.situation;
        EXPECT_TRUE(Runs().isEmpty()) << c.situation;
    }
    // With the setting mended, every video is fetched.
    YoutubeProgram = StandinDownloader();
    YoutubeParameter = QStringLiteral("\"%fn%\" -w");
    EXPECT_TRUE(RunJob(0));
    EXPECT_TRUE(Lines(QStringLiteral("  [SA]: ")).isEmpty());
    EXPECT_TRUE(QFile::exists(Yellow()));
    EXPECT_EQ(Runs().size(), 3); // Coldplay's three videos
}

} // namespace
