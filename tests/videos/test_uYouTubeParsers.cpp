// The reply parsers of the music-video job on recorded replies and on small
// replies of the same shape.
#include "videos/uVideoTestEnv.h"

#include "config/uSettings.h"

#include <functional>

using namespace QuorTest;

namespace {

// Fixture for the parsers alone. It adds nothing to TWebTest's service double, replies and log.
class ParserTest : public TWebTest
{
};

// One top track in Last.fm's shape.
QString topTrack(const QString &track, const QString &plays, const QString &listeners)
{
    // QString::arg replaces every "%1", so the track name also fills the url. Its "\/" escapes
    // stay in the reply.
    return QStringLiteral(R"({"name":"%1","playcount":"%2","listeners":"%3","mbid":"","url":"https:\/\/www.last.fm\/music\/Muse\/_\/%1","streamable":"0","artist":{"name":"Muse","mbid":"9c9f1380-2516-4fc9-a3e6-f9f61941d090","url":"https:\/\/www.last.fm\/music\/Muse"},"image":[{"#text":"","size":"small"}],"@attr":{"rank":"1"}})")
        .arg(track, plays, listeners);
}

QString topTracks(const QStringList &tracks)
{
    // Wraps the entries in the toptracks array, followed by an "@attr" object.
    return QStringLiteral(R"({"toptracks":{"track":[)") + tracks.join(QLatin1Char(','))
           + QStringLiteral(R"(],"@attr":{"artist":"Muse","page":"1"}}})");
}

QString similarArtist(const QString &name, const QString &mbid, const QString &match)
{
    // The name fills both "name" and the url. Match is a string, as Last.fm sends it.
    return QStringLiteral(R"({"name":"%1","mbid":"%2","match":"%3","url":"https://www.last.fm/music/%1","image":[{"#text":"","size":"small"}],"streamable":"0"})")
        .arg(name, mbid, match);
}

QString similarArtists(const QStringList &artists)
{
    return QStringLiteral(R"({"similarartists":{"artist":[)") + artists.join(QLatin1Char(','))
           + QStringLiteral(R"(],"@attr":{"artist":"U2"}}})");
}

// Text() of each candidate in list order, in "name=value" form.
QStringList texts(const TCandidateList &list)
{
    QStringList result;
    for (const TVideoCandidate &entry : list)
        result.append(entry.Text());
    return result;
}

TEST_F(ParserTest, TopTracksOfTheRecordedReply)
{
    // The list starts non-empty; afterwards it holds only the two parsed tracks, so parsing
    // replaces its contents.
    TCandidateList tracks{{QStringLiteral("left over"), QStringLiteral("from before")}};
    EXPECT_EQ(ParseTopTracks(tracks, Reply(QStringLiteral("lastfm-gettoptracks-u2.json"))), 2);
    const QString site = server.ServiceURL(TService::LastFMSite);
    EXPECT_EQ(texts(tracks), (QStringList{QStringLiteral("U2|Beautiful Day=") + site + QStringLiteral("/music/U2/_/Beautiful+Day"),
                                          QStringLiteral("U2|With or Without You=") + site
                                              + QStringLiteral("/music/U2/_/With+or+Without+You")}));
    // Each taken track logs "A:" with plays|listeners|url; index 1 holds the first one.
    EXPECT_EQ(LogTexts().mid(1, 1), QStringList{QStringLiteral("  A: U2 - Beautiful Day|6309776|1037970|") + site
                                                + QStringLiteral("/music/U2/_/Beautiful+Day")});

    // Without the correction the name part is the track alone.
    YoutubeCorrect = false;
    // With the correction off, the name holds the track alone without "U2|".
    ParseTopTracks(tracks, Reply(QStringLiteral("lastfm-gettoptracks-u2.json")));
    EXPECT_EQ(tracks.first().name, QStringLiteral("Beautiful Day"));
}

TEST_F(ParserTest, TopTracksBelowThePlayCountOrTheListenersAreDropped)
{
    struct Case {
        const char *plays;
        const char *listeners;
        bool taken;
        const char *logged; // play count and listeners as the log shows them
    };
    // Both limits are inclusive. A value that is not a number counts as -1 and so fails any
    // positive limit.
    const Case cases[] = {
        {"4999", "5000", false, "4999|5000"}, // play count one below
        {"5000", "1000", true, "5000|1000"},  // both exactly at the limit
        {"5000", "999", false, "5000|999"},   // listeners one below
        {"many", "2000", false, "-1|2000"},   // not a number counts as -1
    };
    YoutubePlayCount = 5000;
    YoutubeListeners = 1000;
    for (const Case &c : cases) {
        TCandidateList tracks;
        const QString reply = topTracks({topTrack(QStringLiteral("Uprising"), QLatin1String(c.plays), QLatin1String(c.listeners))});
        EXPECT_EQ(ParseTopTracks(tracks, reply), c.taken ? 1 : 0) << c.logged;
        // "A:" marks a taken track and "S:" a skipped one. Either way the line shows the counts as
        // parsed.
        const QString marker = c.taken ? QStringLiteral("  A: ") : QStringLiteral("  S: ");
        EXPECT_EQ(LogTexts().last(), marker + QStringLiteral("Muse - Uprising|") + QLatin1String(c.logged)
                                         + QStringLiteral("|https://www.last.fm/music/Muse/_/Uprising"));
    }
}

TEST_F(ParserTest, TopTracksOfABlankReplyAndOfAnError)
{
    TCandidateList tracks{{QStringLiteral("a"), QStringLiteral("b")}};
    // A blank reply gives -1. The error reply gives 0 and leaves the list empty.
    EXPECT_EQ(ParseTopTracks(tracks, QStringLiteral("  \r\n")), -1);
    EXPECT_EQ(ParseTopTracks(tracks, QStringLiteral(R"({"error":6,"message":"The artist you supplied could not be found","links":[]})")), 0);
    EXPECT_TRUE(tracks.isEmpty());
}

TEST_F(ParserTest, TopTrackNamesAreUnescaped)
{
    TCandidateList tracks;
    ParseTopTracks(tracks, topTracks({topTrack(QStringLiteral("Caf\\u00e9 \\/ Bar"), QStringLiteral("9000"), QStringLiteral("9000"))}));
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].name, QStringLiteral("Muse|Caf\u00e9 / Bar"));
}

TEST_F(ParserTest, SimilarArtistsAtTheMatchLimitAreTaken)
{
    // At 50, a match of "0.5" is taken, "0.49" is skipped, and "high", not a number, is skipped.
    YoutubeSimilarPerc = 50;
    TCandidateList similar;
    const QString reply = similarArtists({
        similarArtist(QStringLiteral("Simple Minds"), QStringLiteral("f41490ce-fe39-435d-86c0-ab5ce098b423"), QStringLiteral("0.5")),
        similarArtist(QStringLiteral("Bono"), QStringLiteral("4f7e3d3e-5a1b-4f51-9b5e-1e2c0f1d2a3b"), QStringLiteral("0.49")),
        similarArtist(QStringLiteral("INXS"), QStringLiteral("481bf5f9-2e7c-4c44-b08a-05b32bc7c00d"), QStringLiteral("0.511468")),
        similarArtist(QStringLiteral("Noise"), QStringLiteral("00000000-0000-0000-0000-000000000000"), QStringLiteral("high")),
    });
    EXPECT_EQ(ParseSimilarArtists(similar, reply), 2);
    // sorted by name
    EXPECT_EQ(texts(similar), (QStringList{QStringLiteral("INXS=481bf5f9-2e7c-4c44-b08a-05b32bc7c00d"),
                                           QStringLiteral("Simple Minds=f41490ce-fe39-435d-86c0-ab5ce098b423")}));
    // The log keeps reply order; only the list is sorted.
    EXPECT_EQ(LogTexts().mid(1), (QStringList{
                                     QStringLiteral("  A: Simple Minds - f41490ce-fe39-435d-86c0-ab5ce098b423|0.5"),
                                     QStringLiteral("  S: Bono - 4f7e3d3e-5a1b-4f51-9b5e-1e2c0f1d2a3b|0.49"),
                                     QStringLiteral("  A: INXS - 481bf5f9-2e7c-4c44-b08a-05b32bc7c00d|0.511468"),
                                     QStringLiteral("  S: Noise - 00000000-0000-0000-0000-000000000000|high"),
                                 }));
}

TEST_F(ParserTest, SimilarArtistsOfSeveralRepliesCollectWithoutDuplicates)
{
    YoutubeSimilarPerc = 50;
    TCandidateList similar;
    // The recorded U2 reply gives two artists.
    EXPECT_EQ(ParseSimilarArtists(similar, Reply(QStringLiteral("lastfm-getsimilar-u2.json"))), 2);
    // INXS again, in other letter case, from another artist's reply
    const QString second = similarArtists({
        similarArtist(QStringLiteral("inxs"), QStringLiteral("481bf5f9-2e7c-4c44-b08a-05b32bc7c00d"), QStringLiteral("0.8")),
        similarArtist(QStringLiteral("Echo & the Bunnymen"), QStringLiteral("5ad5e3b4-c0e2-4ac0-8b76-5ac1d4c57e49"), QStringLiteral("0.7")),
    });
    // Returns 2 even though "inxs" matches the existing INXS regardless of case and is not added.
    // The list grows by one, from 2 to 3.
    EXPECT_EQ(ParseSimilarArtists(similar, second), 2);
    EXPECT_EQ(texts(similar), (QStringList{QStringLiteral("Echo & the Bunnymen=5ad5e3b4-c0e2-4ac0-8b76-5ac1d4c57e49"),
                                           QStringLiteral("INXS=481bf5f9-2e7c-4c44-b08a-05b32bc7c00d"),
                                           QStringLiteral("Passengers=e110c11f-1c94-4471-a350-c38f46b29389")}));
    // An unknown artist's reply gives 0 and an empty reply gives -1. Neither touches the list.
    EXPECT_EQ(ParseSimilarArtists(similar, Reply(QStringLiteral("lastfm-getsimilar-unknown.json"))), 0);
    EXPECT_EQ(ParseSimilarArtists(similar, QString()), -1);
    EXPECT_EQ(similar.size(), 3);
}

TEST_F(ParserTest, AudioDBVideosWithAndWithoutThumbnails)
{
    const QString reply = Reply(QStringLiteral("compact/theaudiodb-mvid-mb-cc197bad-dc9c-440d-a5b5-d52ba2e14234.escaped.json"));
    const QString thumbs = server.ServiceURL(TService::AudioDB) + QStringLiteral("/images/media/track/thumb/");
    // The left-over entry is replaced.
    TCandidateList videos{{QStringLiteral("left over"), QString()}};

    EXPECT_EQ(ParseAudioDBVideos(videos, reply), 3);
    EXPECT_EQ(texts(videos), (QStringList{QStringLiteral("Yellow=https://www.youtube.com/watch?v=yKNxeF4KMsY"),
                                          QStringLiteral("Viva la Vida=https://www.youtube.com/watch?v=dvgZkm1xWPE"),
                                          QStringLiteral("Paradise=https://www.youtube.com/watch?v=1G4isv_Fylg")}));
    // the null thumbnail is empty, not "ull,"
    EXPECT_EQ(LogTexts().mid(1, 2),
              (QStringList{QStringLiteral("  A: Yellow|https://www.youtube.com/watch?v=yKNxeF4KMsY|") + thumbs
                               + QStringLiteral("wvtxsu1523463539.jpg"),
                           QStringLiteral("  A: Viva la Vida|https://www.youtube.com/watch?v=dvgZkm1xWPE|")}));

    // With covers on, each value becomes "address|thumbnail", with nothing after "|" when the
    // thumbnail is null.
    YoutubeADBCover = true;
    ParseAudioDBVideos(videos, reply);
    EXPECT_EQ(videos[0].value, cYellow + QLatin1Char('|') + thumbs + QStringLiteral("wvtxsu1523463539.jpg"));
    EXPECT_EQ(videos[1].value, QStringLiteral("https://www.youtube.com/watch?v=dvgZkm1xWPE|"));

    // A null mvids array gives 0 and an empty reply gives -1.
    EXPECT_EQ(ParseAudioDBVideos(videos, QStringLiteral(R"({"mvids":null})")), 0);
    EXPECT_EQ(ParseAudioDBVideos(videos, QString()), -1);
}

TEST_F(ParserTest, AudioDBVideosAreReadEntryByEntry)
{
    // Yellow's thumbnail is empty and Fix You has no video: neither may
    // take values from the entry after it.
    const QString reply = QStringLiteral(
        R"({"mvids":[{"idTrack":"1","strTrack":"Yellow","strTrackThumb":"","strMusicVid":"https:\/\/www.youtube.com\/watch?v=yKNxeF4KMsY","strDescriptionEN":null},)"
        R"({"idTrack":"2","strTrack":"Paradise","strTrackThumb":"https:\/\/img.example\/p.jpg","strMusicVid":"https:\/\/www.youtube.com\/watch?v=1G4isv_Fylg","strDescriptionEN":null},)"
        R"({"idTrack":"3","strTrack":"Fix You","strTrackThumb":"https:\/\/img.example\/f.jpg","strMusicVid":null,"strDescriptionEN":null},)"
        R"({"idTrack":"4","strTrack":"Clocks","strTrackThumb":null,"strMusicVid":"https:\/\/www.youtube.com\/watch?v=d020hcWA_Wg","strDescriptionEN":"{\"quoted\"}"}]})");
    YoutubeADBCover = true;
    TCandidateList videos;
    // Yellow's empty-string thumbnail makes it skipped, and Fix You has no video. Clocks, with a
    // null thumbnail and quoted braces in its description, is still taken with an empty cover.
    EXPECT_EQ(ParseAudioDBVideos(videos, reply), 2);
    EXPECT_EQ(texts(videos), (QStringList{QStringLiteral("Paradise=https://www.youtube.com/watch?v=1G4isv_Fylg|https://img.example/p.jpg"),
                                          QStringLiteral("Clocks=https://www.youtube.com/watch?v=d020hcWA_Wg|")}));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  S: Fix You||https://img.example/f.jpg")));
}

TEST_F(ParserTest, ListRepliesAreSearchedWithinBounds)
{
    // An entry of a pattern's worst shape: its first field and a long run
    // without a quote make the search try every split point.
    const auto worst = [](const QString &field, qsizetype length) {
        // Builds an entry of exactly length characters. For "name" the start `{"name":"` is 9
        // characters, so a length of 65536 gets 65525 x's plus the 2 closing characters.
        const QString start = QStringLiteral("{\"") + field + QStringLiteral("\":\"");
        return start + QString(length - start.size() - 2, QLatin1Char('x')) + QStringLiteral("\"}");
    };
    // One row per list parser: the first field its pattern reads, the array key, a call, a good
    // entry and the count it gives.
    struct Parser {
        const char *name;
        QString field; // the first one its pattern reads
        QString key;   // of the reply's array
        std::function<int(const QString &)> parse;
        QString entry; // a good entry
        int taken;     // what it gives
    };
    const QList<Parser> parsers = {
        {"top tracks", QStringLiteral("name"), QStringLiteral("toptracks\":{\"track"),
         [](const QString &reply) {
             TCandidateList list;
             return ParseTopTracks(list, reply);
         },
         topTrack(QStringLiteral("Uprising"), QStringLiteral("9000"), QStringLiteral("9000")), 1},
        {"similar artists", QStringLiteral("name"), QStringLiteral("similarartists\":{\"artist"),
         [](const QString &reply) {
             TCandidateList list;
             return ParseSimilarArtists(list, reply);
         },
         similarArtist(QStringLiteral("INXS"), QStringLiteral("481bf5f9-2e7c-4c44-b08a-05b32bc7c00d"), QStringLiteral("0.9")), 1},
        {"music videos", QStringLiteral("strTrack"), QStringLiteral("mvids"),
         [](const QString &reply) {
             TCandidateList list;
             return ParseAudioDBVideos(list, reply);
         },
         QStringLiteral(R"({"strTrack":"Yellow","strTrackThumb":null,"strMusicVid":"https://www.youtube.com/watch?v=yKNxeF4KMsY"})"), 1},
    };
    const auto reply = [](const Parser &p, const QStringList &entries) {
        // The key holds the nested path, such as toptracks":{"track, so the reply's opening
        // matches the real shape.
        return QStringLiteral("{\"") + p.key + QStringLiteral("\":[") + entries.join(QLatin1Char(',')) + QStringLiteral("]}}");
    };
    for (const Parser &p : parsers) {
        // An entry far longer than any real one is left out, the others are read.
        const int linesBefore = int(LogLinesOfType('E').size());
        // The 64 KiB entry is skipped with one error line and the good entry after it is still
        // read.
        EXPECT_EQ(p.parse(reply(p, {worst(p.field, 64 * 1024), p.entry})), p.taken) << p.name;
        QStringList errors = LogLinesOfType('E').mid(linesBefore);
        ASSERT_EQ(errors.size(), 1) << p.name;
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("- 1 "))) << qPrintable(errors[0]);
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" entries skipped: longer than %1 characters.").arg(cMaxVideoEntryLength)))
            << qPrintable(errors[0]);

        // A reply longer than any real one is not searched.
        QStringList many(int(cMaxReplyLength / p.entry.size()) + 1, p.entry);
        // One entry more than fits within cMaxReplyLength: the reply is not searched at all and
        // gives 0.
        EXPECT_EQ(p.parse(reply(p, many)), 0) << p.name;
        errors = LogLinesOfType('E').mid(linesBefore + 1);
        ASSERT_EQ(errors.size(), 1) << p.name;
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("- Reply of "))) << qPrintable(errors[0]);

        // A search that runs out of time ends with what it found: the good
        // entry first, then entries of the worst shape just below the bound.
        QStringList slow{p.entry};
        // 600 entries of exactly cMaxVideoEntryLength pass the length check but make the search
        // run out of time. The good entry comes first, so it is still counted.
        for (int i = 0; i < 600; ++i)
            slow.append(worst(p.field, cMaxVideoEntryLength));
        EXPECT_EQ(p.parse(reply(p, slow)), p.taken) << p.name;
        errors = LogLinesOfType('E').mid(linesBefore + 2);
        ASSERT_EQ(errors.size(), 1) << p.name;
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("- Search of "))) << qPrintable(errors[0]);
    }
}

TEST_F(ParserTest, AudioDBArtistNameIsTheFirstOne)
{
    EXPECT_EQ(ParseAudioDBArtist(Reply(QStringLiteral("compact/theaudiodb-artist-mb-cc197bad-dc9c-440d-a5b5-d52ba2e14234.escaped.json"))),
              cColdplay);
    EXPECT_EQ(ParseAudioDBArtist(QStringLiteral(R"({"artists":[{"idArtist":"1","strArtist":"Beyonc\u00e9"}]})")),
              QStringLiteral("Beyonc\u00e9"));
    // A null artists array gives an empty name.
    EXPECT_EQ(ParseAudioDBArtist(QStringLiteral(R"({"artists":null})")), QString());
}

TEST_F(ParserTest, YouTubeIdOfTrackPagesOldAndNew)
{
    struct Case {
        const char *situation;
        QString page;
        QString id;
    };
    // The player's attribute is read before the newer data-youtube-id one. A page with neither
    // gives an empty id.
    const Case cases[] = {
        {"today's page (recorded form)", Reply(QStringLiteral("lastfm-track-page-u2-beautiful-day.html")), cBeautifulDay},
        {"a page with the player's attribute",
         QStringLiteral(R"(<div class="video" data-youtube-player-id="e3-5YC_oHjE" data-youtube-player-type="video"></div>)"),
         QStringLiteral("e3-5YC_oHjE")},
        {"the player's attribute wins over the newer one",
         QStringLiteral(R"(<a data-youtube-id="newer000001"></a><div data-youtube-player-id="older000001"></div>)"),
         QStringLiteral("older000001")},
        {"a page without a video", Reply(QStringLiteral("lastfm-track-page-u2-with-or-without-you.html")), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParseYouTubeID(c.page), c.id) << c.situation;
        // Each call also logs the id it found, an empty one included.
        EXPECT_EQ(LogTexts().last(), QStringLiteral("    Youtube ID: ") + c.id) << c.situation;
    }
}

} // namespace
