// What hostile Last.fm and TheAudioDB replies cost the music-video parsers,
// next to a reply of the same size made of real entries (the floor).  The
// hostile entries have the patterns' worst shape: the first field followed by
// a long run without a quote, which makes a search try every split point.
//
//   bench_videoreplies [rounds]    (default 5 rounds of each side, taken in turn)
//
// The log is not started: the figures are the parse alone.
#include "uBenchFigures.h"
#include "config/uSettings.h"
#include "videos/uYouTube.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A top track and a music video as the services write them.
const QString cRealTrack = QStringLiteral(
    R"({"name":"Beautiful Day","playcount":"6309776","listeners":"1037970","mbid":"f7f264d0-a89b-4682-9cd7-a4e7c37637af","url":"https://www.last.fm/music/U2/_/Beautiful+Day","streamable":"0","artist":{"name":"U2","mbid":"a3cb23fc-acd3-4ce0-8f36-1e5aa6a18432","url":"https://www.last.fm/music/U2"},"image":[{"#text":"https://lastfm.freetls.fastly.net/i/u/34s/2a96cbd8b46e442fc41c2b86b821562f.png","size":"small"}],"@attr":{"rank":"1"}})");
const QString cRealVideo = QStringLiteral(
    R"({"idArtist":"111239","idAlbum":"2115888","idTrack":"32793500","strTrack":"Yellow","strTrackThumb":"https:\/\/www.theaudiodb.com\/images\/media\/track\/thumb\/wvtxsu1523463539.jpg","strMusicVid":"https:\/\/www.youtube.com\/watch?v=yKNxeF4KMsY","strDescriptionEN":null})");

QString Worst(const QString &field, qsizetype length)
{
    const QString start = QStringLiteral("{\"") + field + QStringLiteral("\":\"");
    return start + QString(std::max<qsizetype>(1, length - start.size() - 2), QLatin1Char('x')) + QStringLiteral("\"}");
}

// Entries joined up to about `size` characters.
QString Entries(const QString &entry, qsizetype size)
{
    QStringList entries;
    for (qsizetype total = 0; total < size; total += entry.size() + 1)
        entries.append(entry);
    return entries.join(QLatin1Char(','));
}

QString TopTracks(const QString &entries)
{
    return QStringLiteral(R"({"toptracks":{"track":[)") + entries + QStringLiteral("]}}");
}

QString Videos(const QString &entries)
{
    return QStringLiteral(R"({"mvids":[)") + entries + QStringLiteral("]}");
}

int ParseTracks(const QString &reply)
{
    TCandidateList list;
    return ParseTopTracks(list, reply);
}

int ParseVideos(const QString &reply)
{
    TCandidateList list;
    return ParseAudioDBVideos(list, reply);
}

struct TCase {
    const char *what;
    QString hostile;
    QString floor;
    std::function<int(const QString &)> parse;
};

double Milliseconds(const TCase &c, const QString &reply)
{
    QElapsedTimer timer;
    timer.start();
    c.parse(reply);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    const qsizetype megabyte = 1 << 20;
    const QString name = QStringLiteral("name");
    const QString track = QStringLiteral("strTrack");
    const TCase cases[] = {
        {"top tracks: one entry of 32 K without a quote", TopTracks(Worst(name, 32 * 1024)),
         TopTracks(Entries(cRealTrack, 32 * 1024)), ParseTracks},
        {"top tracks: one entry of 256 K without a quote", TopTracks(Worst(name, 256 * 1024)),
         TopTracks(Entries(cRealTrack, 256 * 1024)), ParseTracks},
        {"top tracks: 1 MB of such entries at the entry bound",
         TopTracks(Entries(Worst(name, cMaxVideoEntryLength), megabyte)), TopTracks(Entries(cRealTrack, megabyte)),
         ParseTracks},
        {"music videos: 1 MB of such entries at the entry bound",
         Videos(Entries(Worst(track, cMaxVideoEntryLength), megabyte)), Videos(Entries(cRealVideo, megabyte)),
         ParseVideos},
    };
    std::printf("Video reply parsers: %d rounds of each side, taken in turn (ms: median [fastest-slowest])\n", rounds);
    std::printf("Bounds: entries of at most %lld characters, replies of at most %lld characters, %lld ms a search\n",
                static_cast<long long>(cMaxVideoEntryLength), static_cast<long long>(cMaxReplyLength),
                static_cast<long long>(cVideoSearchBudgetMs));
    for (const TCase &c : cases) {
        std::vector<double> hostile;
        std::vector<double> floor;
        for (int round = 0; round < rounds; ++round) {
            hostile.push_back(Milliseconds(c, c.hostile));
            floor.push_back(Milliseconds(c, c.floor));
        }
        const TFigure h = FigureOf(hostile);
        const TFigure f = FigureOf(floor);
        std::printf("  %-56s %8.1f [%.1f-%.1f]   floor %7.1f [%.1f-%.1f]\n", c.what, h.median, h.low, h.high, f.median,
                    f.low, f.high);
    }
    return 0;
}
