#pragma once
// A stand-in for the web services the program talks to (fanart.tv, TMDB and
// its images, TheAudioDB, MusicBrainz, Last.fm, TheTVDB), for tests,
// benchmarks and the offline demo.  It listens on 127.0.0.1 on a free port,
// serves HTTP/1.1 on a thread of its own (so it answers while the caller
// blocks or runs a nested event loop), and answers GET and HEAD:
//
//   <base>/fanart/...      recorded fanart.tv v3 replies, else 404 as fanart.tv sends it
//   <base>/tmdb/...        recorded TMDB collection searches, else an empty result
//   <base>/tmdbimage/...   TMDB images (generated pictures)
//   <base>/audiodb/...     recorded TheAudioDB replies, else the service's "null" lists
//   <base>/musicbrainz/... recorded MusicBrainz ws/2 searches, else an empty list
//   <base>/lastfm/...      recorded Last.fm replies, else Last.fm's "not found" error
//   <base>/lastfmsite/...  recorded Last.fm track pages, else 404
//   <base>/thetvdb/...     series look-up by id: a redirect to the series page
//   <base>/assets/..., <base>/pictures/...   generated PNG or JPEG pictures
//   <base>/trouble/...     misbehaviour on demand (see below)
//
// Recorded replies come from tests/fixtures/replies; the picture hosts named
// in them are rewritten to this server, as a mirror would serve them.
//
// Pictures: any path ending in .png, .jpg or .jpeg below a picture prefix; a
// "/preview" after it gives a smaller picture; "?size=N" pads the picture to
// exactly N bytes (after the end of the image data, which decoders ignore).
//
// Trouble paths:
//   /trouble/status/<code>             that status, small HTML body
//   /trouble/retry/<code>?after=<s>    that status (429, 503) with Retry-After: s when given
//   /trouble/redirect/<n>?to=<address> n redirects in a chain, then to `to` (or a 200 page)
//   /trouble/stall.png                 headers and a few bytes, then nothing more
//   /trouble/trickle?size=<n>&chunk=<c>&every=<ms>
//                                      n bytes (announced; TrickleBody(n)), c at a
//                                      time, `every` ms between two pieces
//   /trouble/cutoff.png, cutoff.jpg    announces a whole picture, sends half, closes
//   /trouble/html.png                  an HTML page served as image/png
//
// Connections are kept alive (unless the request asks otherwise); pipelined
// requests are answered in order; a request body is read past and dropped.
//
// Every request is recorded (method, path, query, headers) so a test can see
// what the program sent.  GET <base>/double/requests answers the number of
// requests recorded so far (itself not counted), for a caller in another
// process.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace QuorTest {

enum class TService { Fanart, TMDB, TMDBImage, AudioDB, MusicBrainz, LastFM, LastFMSite, TheTVDB, Pictures };

struct TRecordedRequest {
    QString method;
    QString path;  // decoded path
    QString query; // the raw query text as sent
    QList<QPair<QString, QString>> params;  // decoded query items
    QList<QPair<QString, QString>> headers; // as received

    // The first value, or empty; names compared without regard to case for headers.
    QString Param(const QString &name) const;
    QString Header(const QString &name) const;
    bool HasHeader(const QString &name) const;
};

// A reply a test puts in place of the usual one.
struct TCannedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    QList<QPair<QByteArray, QByteArray>> headers;
    // 0 or more: the headers announce the whole body, only this many bytes of
    // it are sent, then the connection closes (a transfer cut short, not an
    // HTTP error).
    qsizetype cutAfter = -1;
};

enum class TTransport {
    Http,
    SelfSignedHttps, // https with a certificate nobody vouches for: a client that checks must refuse it
                     // (built only with QUOR_SERVICE_DOUBLE_TLS; without it the double never runs)
};

class TServiceDouble
{
public:
    // `repliesFolder`: the recorded replies (tests/fixtures/replies by default).
    explicit TServiceDouble(const QString &repliesFolder = QString(), TTransport transport = TTransport::Http);
    ~TServiceDouble();
    TServiceDouble(const TServiceDouble &) = delete;
    TServiceDouble &operator=(const TServiceDouble &) = delete;

    bool IsRunning() const;
    quint16 Port() const;
    // "http://127.0.0.1:<port>" ("https://..." for SelfSignedHttps)
    QString BaseURL() const;
    QString ServiceURL(TService service) const;
    // A generated picture's address below <base>/pictures; size 0: a small picture.
    QString PictureURL(const QString &name, int size = 0) const;

    // Points FanartURL, TMDBURL, TMDBImageURL, AudioDBURL, MusicBrainzURL,
    // LastFMURL, LastFMSiteURL and TheTVDBURL at this server.
    void UseInSettings() const;

    // Serves `reply` for GETs of `path` (relative to the base, e.g.
    // "/tmdb/3/search/collection") whose query holds every `params` item
    // (values compared without regard to case).  Takes precedence over the
    // recorded replies; a later call for the same path and params replaces it.
    void Serve(const QString &path, const QList<QPair<QString, QString>> &params, const TCannedReply &reply);
    // Asked for every GET after the canned replies and before the recorded
    // ones: answers by filling `reply` and returning true.  Runs on the
    // server's thread; what it reads must not change while it serves.
    using TResponder = std::function<bool(const TRecordedRequest &request, TCannedReply &reply)>;
    void SetResponder(TResponder responder);
    // Serves `reply` once, to the next GET of `path`, before anything else.
    // Several calls queue up in order.
    void ServeOnce(const QString &path, const TCannedReply &reply);

    // The text of a recorded reply file with the picture hosts rewritten.
    QByteArray RecordedReply(const QString &fileName) const;
    // The bytes a generated picture has ("png" or "jpg"; size 0: the small one).
    QByteArray Picture(const QString &format, int size = 0) const;
    // The body /trouble/trickle sends for size `size`.
    static QByteArray TrickleBody(qsizetype size);

    QList<TRecordedRequest> Requests() const;
    QList<TRecordedRequest> RequestsTo(const QString &pathPrefix) const;
    void ClearRequests();

private:
    class TImpl;
    std::unique_ptr<TImpl> d;
};

} // namespace QuorTest
