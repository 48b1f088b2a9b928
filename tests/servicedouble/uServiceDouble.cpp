/*
 * Runs a local HTTP/1.1 server on its own thread that answers in place of the web services. Each
 * GET or HEAD is parsed off the socket, turned into a TRecordedRequest and logged, then answered
 * by the first source that takes it: one-shot canned replies, registered routes, the responder,
 * the /trouble paths, recorded reply files (with their host names rewritten to point back here),
 * TheTVDB redirects, generated pictures, and finally each service's default reply. TConnection
 * owns one socket and sends its replies one at a time, including cut, stalled and trickled bodies.
 * TListener owns the listening socket and every connection on the server thread. The constructor
 * blocks until the port is known, and the destructor stops the listener on that thread before the
 * thread ends.
 */
#include "servicedouble/uServiceDouble.h"

#include "config/uSettings.h"

#include <QBuffer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#ifdef QUOR_SERVICE_DOUBLE_TLS
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>

namespace QuorTest {

namespace {

// One recorded reply: path, the query items it needs, the file it serves.
struct TRecordedRoute {
    // Compared exactly with the request's percent-decoded path, without its query.
    const char *path;
    // Each pair must appear among the request's query items, with the value compared
    // case-insensitively; any extra items the request carries are ignored.
    std::initializer_list<std::pair<const char *, const char *>> params;
    // Relative to the replies folder; it is read fresh for each request, with host names
    // rewritten.
    const char *file;
    const char *contentType;
};

const char *const kJson = "application/json; charset=utf-8";
const char *const kXml = "application/xml; charset=utf-8";
const char *const kHtml = "text/html; charset=utf-8";

// The replies of tests/fixtures/replies by the requests that get them.  The
// service keys in the paths are the defaults of the key settings: a request
// with another key gets what a wrong key gets, the default reply.
const TRecordedRoute kRoutes[] = {
    {"/fanart/v3/tv/75682", {}, "fanarttv-tv-75682.json", kJson},
    {"/fanart/v3/tv/355730", {}, "fanarttv-tv-355730.json", kJson},
    {"/fanart/v3/movies/120", {}, "fanarttv-movie-120.json", kJson},
    {"/fanart/v3/movies/86311", {}, "fanarttv-movie-collection-86311.json", kJson},
    {"/fanart/v3/music/f4a31f0a-51dd-4fa7-986d-3095c40c5ed9", {},
     "fanarttv-music-artist-f4a31f0a-51dd-4fa7-986d-3095c40c5ed9.json", kJson},
    {"/fanart/v3/music/cc197bad-dc9c-440d-a5b5-d52ba2e14234", {},
     "fanarttv-music-artist-cc197bad-dc9c-440d-a5b5-d52ba2e14234.json", kJson},
    {"/fanart/v3/music/albums/2187d248-1a3b-35d0-a4ec-bead586ff547", {},
     "fanarttv-music-album-2187d248-1a3b-35d0-a4ec-bead586ff547.json", kJson},
    {"/tmdb/3/search/collection", {{"query", "The Avengers Collection"}},
     "compact/tmdb-search-collection-avengers.json", kJson},
    {"/audiodb/api/v1/json/871906/search.php", {{"s", "coldplay"}},
     "compact/theaudiodb-search-coldplay.escaped.json", kJson},
    {"/audiodb/api/v1/json/871906/search.php", {{"s", "madonna"}},
     "compact/theaudiodb-search-madonna.escaped.json", kJson},
    {"/audiodb/api/v1/json/871906/searchalbum.php", {{"s", "david bowie"}, {"a", "diamond dogs"}},
     "compact/theaudiodb-searchalbum-david-bowie-one-entry.escaped.json", kJson},
    {"/audiodb/api/v1/json/871906/artist-mb.php", {{"i", "cc197bad-dc9c-440d-a5b5-d52ba2e14234"}},
     "compact/theaudiodb-artist-mb-cc197bad-dc9c-440d-a5b5-d52ba2e14234.escaped.json", kJson},
    {"/audiodb/api/v1/json/871906/mvid-mb.php", {{"i", "cc197bad-dc9c-440d-a5b5-d52ba2e14234"}},
     "compact/theaudiodb-mvid-mb-cc197bad-dc9c-440d-a5b5-d52ba2e14234.escaped.json", kJson},
    {"/musicbrainz/ws/2/artist/", {{"query", "artist:\"NOFX\""}}, "musicbrainz-artist-search-nofx.xml", kXml},
    {"/musicbrainz/ws/2/artist/", {{"query", "artist:\"Kasabian\""}}, "musicbrainz-artist-search-kasabian.xml", kXml},
    {"/musicbrainz/ws/2/release-group/", {{"query", "artist:\"Kasabian\" AND release:\"Empire\""}},
     "musicbrainz-release-group-search-kasabian-empire.xml", kXml},
    // The folder pictures search without quotes around the name.
    {"/musicbrainz/ws/2/artist/", {{"query", "artist:Evanescence"}}, "musicbrainz-artist-search-evanescence.xml", kXml},
    {"/musicbrainz/ws/2/release-group/", {{"query", "artist:Evanescence - Fallen"}},
     "musicbrainz-release-group-search-evanescence-fallen.xml", kXml},
    {"/lastfm/2.0/", {{"method", "artist.gettoptracks"}, {"artist", "U2"}}, "lastfm-gettoptracks-u2.json", kJson},
    {"/lastfm/2.0/", {{"method", "artist.gettoptracks"}, {"mbid", "a3cb23fc-acd3-4ce0-8f36-1e5aa6a18432"}},
     "lastfm-gettoptracks-u2.json", kJson},
    {"/lastfm/2.0/", {{"method", "artist.getsimilar"}, {"artist", "U2"}}, "lastfm-getsimilar-u2.json", kJson},
    {"/lastfm/2.0/", {{"method", "artist.getsimilar"}, {"mbid", "a3cb23fc-acd3-4ce0-8f36-1e5aa6a18432"}},
     "lastfm-getsimilar-u2.json", kJson},
    {"/lastfmsite/music/U2/_/Beautiful+Day", {}, "lastfm-track-page-u2-beautiful-day.html", kHtml},
    {"/lastfmsite/music/U2/_/With+or+Without+You", {}, "lastfm-track-page-u2-with-or-without-you.html", kHtml},
};

// What each service answers when nothing recorded matches.
struct TDefaultReply {
    // Tested with startsWith in array order, and the first match wins.
    const char *prefix;
    int status;
    const char *body;
    const char *contentType;
};
// Order matters: the searchalbum.php and mvid-mb.php entries must come before the general
// "/audiodb/" prefix, or those requests would get {"artists":null} instead of their own empty
// shape.
const TDefaultReply kDefaults[] = {
    {"/fanart/", 404, R"({"status":"error","error message":"Not found"})", kJson},
    {"/tmdb/", 200, R"({"page":1,"results":[],"total_pages":0,"total_results":0})", kJson},
    {"/audiodb/api/v1/json/871906/searchalbum.php", 200, R"({"album":null})", kJson},
    {"/audiodb/api/v1/json/871906/mvid-mb.php", 200, R"({"mvids":null})", kJson},
    {"/audiodb/", 200, R"({"artists":null})", kJson},
    {"/musicbrainz/", 200,
     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><metadata created="2024-01-01T00:00:00.000Z" xmlns="http://musicbrainz.org/ns/mmd-2.0#" xmlns:ext="http://musicbrainz.org/ns/ext#-2.0"><artist-list count="0" offset="0"></artist-list></metadata>)",
     kXml},
    {"/lastfm/", 200, R"({"error":6,"message":"The artist you supplied could not be found","links":[]})", kJson},
};

// Indexed by int(TService) in ServiceURL, so entry i is the prefix for the enum value i and the
// order must follow the enum.
const char *const kServicePrefixes[] = {"/fanart", "/tmdb", "/tmdbimage", "/audiodb", "/musicbrainz",
                                        "/lastfm", "/lastfmsite", "/thetvdb", "/pictures"};

// Only paths under these prefixes can be answered by ServePicture; anything else falls through to
// the defaults.
const char *const kPicturePrefixes[] = {"/assets/", "/pictures/", "/tmdbimage/", "/audiodb/images/"};

// Host names in recorded replies and the prefixes that take their place.
const std::pair<const char *, const char *> kHostRewrites[] = {
    {"http://assets.fanart.tv", "/assets"},
    {"https://assets.fanart.tv", "/assets"},
    {"https://www.theaudiodb.com", "/audiodb"},
    {"https://lastfm.freetls.fastly.net", "/pictures/lastfm"},
    {"https://www.last.fm", "/lastfmsite"},
};

// Makes a request for "Coldplay" match the recorded "coldplay".
bool SameValue(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Tells a present but empty value ("?after=") apart from an absent one; Param returns an empty
// string for both.
bool HasParam(const TRecordedRequest &request, const QString &name)
{
    return std::any_of(request.params.cbegin(), request.params.cend(),
                       [&name](const auto &item) { return item.first == name; });
}

// Every wanted item is among the query's items (a name may come more than once).
bool ParamsMatch(const TRecordedRequest &request, const QList<QPair<QString, QString>> &wanted)
{
    // An empty wanted list matches any query. Example: wanted {s, coldplay} matches
    // "?s=Coldplay&x=1", because x is extra and the value comparison ignores case.
    for (const auto &item : wanted) {
        const bool found = std::any_of(request.params.cbegin(), request.params.cend(), [&item](const auto &sent) {
            return sent.first == item.first && SameValue(sent.second, item.second);
        });
        if (!found)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The HTTP/1.1 side: requests in, replies out.

// What goes back for one request.
struct TReply {
    // Whole and Trickle can keep the connection for another request; Close and Stall always end it
    // (see Send).
    enum class TEnd {
        Whole,   // the whole body, then the connection stays for the next request
        Close,   // `sent` bytes of the body, then the connection closes
        Stall,   // `sent` bytes of the body, then nothing for two minutes, then it closes
        Trickle, // the body `chunk` bytes at a time, `everyMs` between two pieces
    };

    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Lets a Stall reply promise 100000 bytes while sending only 64, so the client keeps waiting
    // for the rest.
    qsizetype announced = -1; // the Content-Length when it is not the body's size
    TEnd end = TEnd::Whole;
    // Used by Close and Stall only: how many leading body bytes are actually written.
    qsizetype sent = 0;
    // Trickle piece size; the trickle path never sets it below 1, so every timer tick makes
    // progress.
    qsizetype chunk = 1;
    int everyMs = 0;

    void SetContent(const QByteArray &content, const QByteArray &type)
    {
        body = content;
        contentType = type;
    }

    // Leaves any body in place and sends the location exactly as given, whether relative or
    // absolute.
    void Redirect(const QByteArray &location)
    {
        status = 302;
        headers.append({QByteArrayLiteral("Location"), location});
    }
};

QByteArray ReasonPhrase(int status)
{
    // Built once, on the first call. Codes not listed become "Unknown Status", so the status line
    // still has its three parts.
    static const QMap<int, const char *> phrases = {
        {100, "Continue"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {408, "Request Timeout"},
        {410, "Gone"},
        {411, "Length Required"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {418, "I'm a teapot"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    return QByteArray(phrases.value(status, "Unknown Status"));
}

// One request as it came over the wire.
struct TWireRequest {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;

    // Matches the name case-insensitively and returns the first of several duplicates; returns
    // empty when absent, so absent and empty cannot be told apart.
    QByteArray Header(const char *name) const
    {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    }

    // HTTP/1.0 closes unless the client asks for keep-alive; 1.1 keeps the connection unless it
    // says close. The checks are substring tests after lowercasing, so "Keep-Alive, Upgrade"
    // counts.
    bool KeepAlive() const
    {
        const QByteArray connection = Header("Connection").toLower();
        if (version == "HTTP/1.0")
            return connection.contains("keep-alive");
        return !connection.contains("close");
    }
};

// Incomplete means wait for more bytes; Bad gets a 400 and the connection is closed.
enum class TParse { Incomplete, Complete, Bad };

// Caps how much unfinished head may pile up in the buffer: a client that never sends the line end
// gets Bad rather than an ever-growing buffer.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

// One line from `at` on, without its end ("\r\n" or a lone "\n"); false
// while the line is not complete yet.
bool NextLine(const QByteArray &buffer, qsizetype &at, QByteArray &line)
{
    // Searches only from `at` on; `at` moves past the '\n' only on success, so an unfinished line
    // is read again once more bytes arrive.
    const qsizetype end = buffer.indexOf('\n', at);
    if (end < 0)
        return false;
    line = buffer.mid(at, end - at);
    if (line.endsWith('\r'))
        line.chop(1);
    at = end + 1;
    return true;
}

// Reads past a chunked body from `at` on (its trailer included).
TParse SkipChunkedBody(const QByteArray &buffer, qsizetype &at)
{
    // `at` may have moved when this returns Incomplete; that is harmless because ParseRequest
    // starts again from byte 0 on each call.
    QByteArray line;
    for (;;) {
        // No complete size line yet: Bad only when the unfinished tail is already longer than a
        // head may be.
        if (!NextLine(buffer, at, line))
            return buffer.size() - at > kMaxHeadBytes ? TParse::Bad : TParse::Incomplete;
        bool ok = false;
        // Chunk extensions after ';' are dropped and the size is hex: "1a;name=x" gives 26.
        const qint64 size = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || size > kMaxBodyBytes)
            return TParse::Bad;
        // The last chunk: trailer lines are skipped up to the empty line that ends them.
        if (size == 0) {
            do {
                if (!NextLine(buffer, at, line))
                    return TParse::Incomplete;
            } while (!line.isEmpty());
            return TParse::Complete;
        }
        // Needs the data plus at least its closing '\n': for size 5 that is 6 bytes past `at`.
        if (buffer.size() - at < size + 1)
            return TParse::Incomplete;
        at += size;
        if (!NextLine(buffer, at, line))
            return TParse::Incomplete;
        // The data must be followed directly by a line end; anything else means the size did not
        // fit the data.
        if (!line.isEmpty())
            return TParse::Bad;
    }
}

// Reads one request from the front of `buffer`.  On Complete, `used` is the
// number of bytes it took, its body included: a body is read past, never kept
// (nothing here takes one).
TParse ParseRequest(const QByteArray &buffer, TWireRequest &request, qsizetype &used)
{
    qsizetype at = 0;
    // Stray line ends left over from an earlier body are also consumed here, and they count toward
    // `used`.
    while (at < buffer.size() && (buffer[at] == '\r' || buffer[at] == '\n'))
        ++at; // empty lines before a request are allowed
    QByteArray line;
    if (!NextLine(buffer, at, line))
        return buffer.size() - at > kMaxHeadBytes ? TParse::Bad : TParse::Incomplete;
    // Exactly three space-separated parts, so a double space or a missing version makes the
    // request Bad.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1."))
        return TParse::Bad;
    request = TWireRequest{parts[0], parts[1], parts[2], {}};
    // The head size limit counts only the header lines, not the request line.
    const qsizetype headStart = at;
    for (;;) {
        if (!NextLine(buffer, at, line))
            return buffer.size() - headStart > kMaxHeadBytes ? TParse::Bad : TParse::Incomplete;
        // Even a header block that is complete is Bad once it runs past the limit.
        if (at - headStart > kMaxHeadBytes)
            return TParse::Bad;
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        // Folded continuation lines (leading space or tab) and names containing whitespace are
        // rejected rather than guessed at.
        if (colon <= 0 || line[0] == ' ' || line[0] == '\t' || line.left(colon).contains(' ')
            || line.left(colon).contains('\t'))
            return TParse::Bad;
        // Duplicates are kept in order; TWireRequest::Header returns the first one.
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // Transfer-Encoding is tested before Content-Length, so when both are sent the chunked framing
    // decides where the body ends.
    const QByteArray transfer = request.Header("Transfer-Encoding").trimmed().toLower();
    if (!transfer.isEmpty()) {
        // Chunked must be the last coding: "gzip, chunked" passes, while "chunked, gzip" is Bad.
        if (!transfer.endsWith("chunked"))
            return TParse::Bad;
        const TParse body = SkipChunkedBody(buffer, at);
        if (body != TParse::Complete)
            return body;
    } else if (const QByteArray length = request.Header("Content-Length"); !length.isEmpty()) {
        bool ok = false;
        const qint64 size = length.trimmed().toLongLong(&ok);
        if (!ok || size < 0 || size > kMaxBodyBytes)
            return TParse::Bad;
        // Waits until the whole declared body has arrived, even though it is then thrown away.
        if (buffer.size() - at < size)
            return TParse::Incomplete;
        at += size;
    }
    // Counts the leading blank lines, the head and the body, so the caller removes exactly one
    // request from its buffer.
    used = at;
    return TParse::Complete;
}

// '+' becomes a space before percent-decoding, so an encoded "%2B" still decodes to a plus.
// Example: "The+Avengers%20Collection" gives "The Avengers Collection".
QString QueryText(const QByteArray &text)
{
    QByteArray spaced = text;
    spaced.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(spaced));
}

TRecordedRequest Recorded(const TWireRequest &wire)
{
    TRecordedRequest recorded;
    recorded.method = QString::fromLatin1(wire.method);
    const qsizetype question = wire.target.indexOf('?');
    const QByteArray path = question < 0 ? wire.target : wire.target.left(question);
    // A target with an absolute address keeps its scheme and host here, which is how Handle
    // recognises a proxy request.
    recorded.path = QString::fromUtf8(QByteArray::fromPercentEncoding(path)); // a "+" in a path stays a "+"
    if (question >= 0) {
        const QByteArray query = wire.target.mid(question + 1);
        // The query is kept undecoded as well, for tests that check the exact wire form.
        recorded.query = QString::fromUtf8(query);
        for (const QByteArray &item : query.split('&')) {
            const qsizetype equals = item.indexOf('=');
            const QByteArray name = equals < 0 ? item : item.left(equals);
            // Items with an empty name, as in "&&" or "=x", are dropped; an item without '=' gets
            // a null value.
            if (!name.isEmpty())
                recorded.params.append({QueryText(name), equals < 0 ? QString() : QueryText(item.mid(equals + 1))});
        }
    }
    for (const auto &[name, value] : wire.headers)
        recorded.headers.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    return recorded;
}

using THandler = std::function<TReply(const TRecordedRequest &)>;

// One client connection: its requests are answered in the order they came,
// one at a time (a pipelined request waits for the reply before it).
class TConnection : public QObject
{
public:
    // `handler` is the listener's own member; this is sound because each connection is the
    // listener's child and is deleted with it or before it.
    TConnection(QTcpSocket *socket, const THandler &handler, QObject *parent)
        : QObject(parent), socket(socket), handler(handler), timer(new QTimer(this))
    {
        // The connection takes ownership of the socket, so deleting the connection also deletes
        // the socket.
        socket->setParent(this);
        timer->setSingleShot(true);
        connect(socket, &QTcpSocket::readyRead, this, [this] { Read(); });
        // A peer hang-up stops any pending stall or trickle tick, and deleteLater lets the
        // socket's signal return before the object goes away.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            closing = true;
            timer->stop();
            deleteLater();
        });
        // Bytes that arrived before the readyRead connection was made would otherwise wait for the
        // next signal.
        Read(); // what came with the connection (a TLS handshake may have brought it along)
    }

private:
    void Read()
    {
        // After a 400 reply or a non-keep-alive reply, bytes that come in later are ignored.
        if (closing)
            return;
        buffer += socket->readAll();
        Next();
    }

    void Next()
    {
        // Answers every complete pipelined request already in the buffer. It stops while a reply
        // is still going out; Done calls it again when that reply ends.
        while (!busy && !closing) {
            TWireRequest wire;
            qsizetype used = 0;
            const TParse parse = ParseRequest(buffer, wire, used);
            if (parse == TParse::Incomplete)
                return;
            // A malformed request cannot be framed, so the rest of the buffer is dropped and the
            // connection closes after the 400.
            if (parse == TParse::Bad) {
                buffer.clear();
                TReply bad;
                bad.status = 400;
                bad.SetContent("<html><body>Bad request</body></html>", "text/html");
                Send(bad, false, false);
                return;
            }
            // Removed before the handler runs, so a later Next sees only the requests that follow.
            buffer.remove(0, used);
            const bool head = wire.method == "HEAD";
            TReply reply;
            // Only GET and HEAD reach the handler and the request log; other methods get a 405
            // that is never logged.
            if (wire.method == "GET" || head) {
                reply = handler(Recorded(wire));
            } else {
                reply.status = 405;
                reply.headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")});
                reply.SetContent("<html><body>Only GET and HEAD here</body></html>", "text/html");
            }
            Send(reply, head, wire.KeepAlive());
        }
    }

    void Send(const TReply &reply, bool head, bool keepAlive)
    {
        // Close and Stall end the connection, so the header says close even when the client asked
        // for keep-alive.
        keepAlive = keepAlive && (reply.end == TReply::TEnd::Whole || reply.end == TReply::TEnd::Trickle);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
        if (!reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        // HEAD replies announce the full body size too, just as GET would.
        out += "Content-Length: " + QByteArray::number(reply.announced >= 0 ? reply.announced : reply.body.size())
               + "\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        // A HEAD reply sends the head alone, whatever the end kind, so stall and trickle replies
        // finish immediately.
        if (head) {
            socket->write(out);
            Done(keepAlive);
            return;
        }
        switch (reply.end) {
        case TReply::TEnd::Whole:
            socket->write(out + reply.body);
            Done(keepAlive);
            break;
        case TReply::TEnd::Close:
            // The client sees a body shorter than its Content-Length, followed by end of stream.
            socket->write(out + reply.body.left(reply.sent));
            Done(false);
            break;
        case TReply::TEnd::Stall:
            socket->write(out + reply.body.left(reply.sent));
            // While busy, pipelined requests wait. Old timeout links are dropped first so that a
            // tick left over from an earlier trickle cannot fire here; after two minutes the
            // connection closes.
            busy = true;
            QObject::disconnect(timer, nullptr, this, nullptr);
            connect(timer, &QTimer::timeout, this, [this] { Done(false); });
            timer->start(120 * 1000);
            break;
        case TReply::TEnd::Trickle:
            socket->write(out);
            busy = true;
            // Copied, because `reply` may refer to a local value in Next that is gone before the
            // timer fires.
            trickle = reply;
            trickled = 0;
            keepAfterTrickle = keepAlive;
            QObject::disconnect(timer, nullptr, this, nullptr);
            connect(timer, &QTimer::timeout, this, [this] { TricklePiece(); });
            // The first piece goes out at once; later pieces wait everyMs each.
            TricklePiece();
            break;
        }
    }

    void TricklePiece()
    {
        if (closing)
            return;
        // The last piece may be shorter. Example: body 10, chunk 4 sends 4, 4 and then 2, with two
        // waits. An empty body sends nothing and finishes on the first call.
        const qsizetype piece = std::min(trickle.chunk, trickle.body.size() - trickled);
        socket->write(trickle.body.constData() + trickled, piece);
        trickled += piece;
        if (trickled < trickle.body.size()) {
            timer->start(trickle.everyMs);
            return;
        }
        // Releases the body copy before the connection moves on.
        trickle = TReply();
        Done(keepAfterTrickle);
    }

    // The reply is out: on to the next request, or close (after what is still to write).
    void Done(bool keepAlive)
    {
        busy = false;
        if (!keepAlive) {
            closing = true;
            // Queued bytes are still written before the close; the disconnected signal then
            // deletes this connection.
            socket->disconnectFromHost();
            return;
        }
        Next();
    }

    QTcpSocket *socket;
    // A reference, not a copy: see the constructor.
    const THandler &handler;
    QTimer *timer;
    QByteArray buffer;
    bool busy = false;    // a reply is still going out
    bool closing = false; // nothing more is read or answered
    TReply trickle;
    qsizetype trickled = 0;
    bool keepAfterTrickle = false;
};

// The listening socket and its connections; lives on the server thread.
class TListener : public QObject
{
public:
    // The handler is shared by reference with every TConnection made by this listener.
    explicit TListener(THandler handler) : handler(std::move(handler)) {}

    // Takes `server` (made on this thread) and listens on a free port of
    // 127.0.0.1: the port, or 0 when it cannot listen.
    quint16 Listen(QTcpServer *server)
    {
        // Parented so that Stop, which deletes the listener's children, also deletes the server.
        server->setParent(this);
        server->setMaxPendingConnections(256);
        // Loopback only: no system proxy is looked up.
        server->setProxy(QNetworkProxy::NoProxy);
        // Connections are taken on pendingConnectionAvailable rather than newConnection, which for
        // a QSslServer comes only after the handshake. The loop drains every waiting socket.
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                new TConnection(socket, handler, this);
        });
        // Port 0 lets the system pick a free port, so several doubles can run side by side.
        if (!server->listen(QHostAddress::LocalHost, 0))
            return 0;
        return server->serverPort();
    }

    // Closes the listening socket and every connection.
    void Stop()
    {
        // Copies the child list first, then deletes the server (which ends listening) and every
        // open connection along with its socket.
        const QObjectList all = children();
        qDeleteAll(all);
    }

private:
    THandler handler;
};

#ifdef QUOR_SERVICE_DOUBLE_TLS
// Runs the given writer into a memory BIO and copies the PEM text out; returns empty when the
// writer does not report 1.
QByteArray Pem(const std::function<int(BIO *)> &write)
{
    BIO *bio = BIO_new(BIO_s_mem());
    QByteArray pem;
    if (write(bio) == 1) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The data belongs to the BIO, so it is copied before BIO_free releases it.
        pem = QByteArray(data, qsizetype(size));
    }
    BIO_free(bio);
    return pem;
}

// A server with a fresh self-signed certificate for 127.0.0.1.
QTcpServer *SelfSignedServer()
{
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
    // The PEM round trip hands the OpenSSL key and certificate over to Qt's own types.
    const QByteArray certificatePem = Pem([certificate](BIO *bio) { return PEM_write_bio_X509(bio, certificate); });
    const QByteArray keyPem = Pem(
        [key](BIO *bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
    // Freed only after the PEM copies exist; Qt keeps its own parsed copies from here on.
    X509_free(certificate);
    EVP_PKEY_free(key);

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(keyPem, QSsl::Rsa, QSsl::Pem));
    // The server does not ask clients for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The caller takes ownership; Listen reparents it to the listener.
    auto *server = new QSslServer;
    server->setSslConfiguration(configuration);
    return server;
}
#endif

// A quality of -1 leaves the choice to Qt's default for the format.
QByteArray Encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Red grows from left to right and green from top to bottom. It is deterministic, so equal calls
// give equal pixels.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

QImage Noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // A fixed seed, so the same side always gives the same bytes and a sized picture is
    // repeatable.
    QRandomGenerator random(42);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// A picture of exactly `size` bytes: noise (which compresses badly) just
// under the size, padded with zero bytes after the image's end.
QByteArray SizedPicture(const char *format, int size)
{
    // Starts from an estimate of 3.2 bytes per pixel: size 100000 gives side 176. It then shrinks
    // by 5% per try until the encoding fits or the side reaches 8.
    int side = std::max(8, int(std::sqrt(size / 3.2)));
    QByteArray bytes;
    for (;;) {
        bytes = Encoded(Noise(side), format, 90);
        if (bytes.size() <= size || side <= 8)
            break;
        side = std::max(8, int(side * 0.95));
    }
    // Zero padding after the image's own end brings the length up to `size`.
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace

// The name must match exactly, case included, and the first match wins. Returns empty both when
// the item is absent and when it has no value.
QString TRecordedRequest::Param(const QString &name) const
{
    for (const auto &item : params)
        if (item.first == name)
            return item.second;
    return QString();
}

// Names are compared case-insensitively, as in HTTP.
QString TRecordedRequest::Header(const QString &name) const
{
    for (const auto &item : headers)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return QString();
}

// Tells an absent header apart from one sent with an empty value.
bool TRecordedRequest::HasHeader(const QString &name) const
{
    for (const auto &item : headers)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------

class TServiceDouble::TImpl
{
public:
    // Added or replaced by Serve; it matches on the exact path and on the ParamsMatch subset rule.
    struct TRoute {
        QString path;
        QList<QPair<QString, QString>> params;
        TCannedReply reply;
    };

    QString repliesFolder;
    // Becomes "https" only for a double built with TLS and asked for SelfSignedHttps.
    QString scheme = QStringLiteral("http");
    QThread thread;
    TListener *listener = nullptr; // lives on `thread`
    // Stays -1 when the listener could not start.
    int port = -1;

    // Shared between the test thread (Serve, ServeOnce, Requests, Picture) and the server thread
    // that answers requests.
    mutable QMutex mutex; // guards everything below
    QList<TRecordedRequest> requests;
    QList<TRoute> routes;
    // One first-in, first-out queue per exact path; each entry is answered once, ahead of every
    // route.
    QMap<QString, QList<TCannedReply>> once;
    // Mutable so that the const PictureBytes can fill it on first use.
    mutable QMap<QString, QByteArray> pictures;
    TServiceDouble::TResponder responder; // set before serving starts or under the mutex

    QString Base() const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port); }

    QByteArray Rewrite(QByteArray text) const
    {
        const QByteArray base = Base().toUtf8();
        for (const auto &[host, prefix] : kHostRewrites) {
            const QByteArray plain = QByteArray(host);
            const QByteArray into = base + prefix;
            text.replace(plain, into);
            // PHP services write "/" as "\/".
            QByteArray escapedHost = plain;
            escapedHost.replace("/", "\\/");
            QByteArray escapedInto = into;
            escapedInto.replace("/", "\\/");
            text.replace(escapedHost, escapedInto);
        }
        return text;
    }

    // A missing file gives an empty body, which ServeRecorded still sends with status 200.
    QByteArray ReadReply(const QString &fileName) const
    {
        QFile file(repliesFolder + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return Rewrite(file.readAll());
    }

    // Cached per format, size and preview flag (for example "jpg/0/false"), so repeated requests
    // and Picture() return identical bytes. The lock is held while the picture is made, so two
    // threads never build the same entry at once.
    QByteArray PictureBytes(const QString &format, int size, bool preview) const
    {
        const QString key = QStringLiteral("%1/%2/%3").arg(format).arg(size).arg(preview);
        QMutexLocker lock(&mutex);
        auto found = pictures.constFind(key);
        if (found != pictures.constEnd())
            return *found;
        const QByteArray qtFormat = format == QLatin1String("png") ? "PNG" : "JPEG";
        // A positive size gives noise of exactly that many bytes and ignores preview; otherwise a
        // 120x80 gradient, or 60x40 for a preview.
        QByteArray bytes = size > 0 ? SizedPicture(qtFormat.constData(), size)
                                    : Encoded(preview ? Gradient(60, 40) : Gradient(120, 80), qtFormat.constData());
        pictures.insert(key, bytes);
        return bytes;
    }

    // A negative cutAfter means the whole body. A cut beyond the body is clamped to the body's
    // size, which then sends everything and closes.
    static TReply FromCanned(const TCannedReply &canned)
    {
        TReply reply;
        reply.status = canned.status;
        reply.SetContent(canned.body, canned.contentType);
        reply.headers = canned.headers;
        if (canned.cutAfter >= 0) {
            reply.end = TReply::TEnd::Close;
            reply.sent = std::min(canned.cutAfter, canned.body.size());
        }
        return reply;
    }

    // The responder is copied under the lock and called without it, so a responder may itself call
    // Serve or ServeOnce without deadlocking on the mutex.
    bool ServeResponder(const TRecordedRequest &request, TReply &reply)
    {
        TServiceDouble::TResponder answer;
        {
            QMutexLocker lock(&mutex);
            answer = responder;
        }
        TCannedReply canned;
        if (!answer || !answer(request, canned))
            return false;
        reply = FromCanned(canned);
        return true;
    }

    // Queued one-shot replies for the path come first and are used up; after them, routes are
    // tried in the order Serve first added them.
    bool ServeCanned(const TRecordedRequest &request, TReply &reply)
    {
        QMutexLocker lock(&mutex);
        auto queued = once.find(request.path);
        if (queued != once.end() && !queued->isEmpty()) {
            reply = FromCanned(queued->takeFirst());
            return true;
        }
        for (const TRoute &route : routes) {
            if (route.path == request.path && ParamsMatch(request, route.params)) {
                reply = FromCanned(route.reply);
                return true;
            }
        }
        return false;
    }

    // The first recorded route whose path and parameters match wins, so a more specific entry must
    // be placed before a broader one for the same path.
    bool ServeRecorded(const TRecordedRequest &request, TReply &reply) const
    {
        for (const TRecordedRoute &route : kRoutes) {
            if (request.path != QLatin1String(route.path))
                continue;
            QList<QPair<QString, QString>> wanted;
            for (const auto &[name, value] : route.params)
                wanted.append({QString::fromUtf8(name), QString::fromUtf8(value)});
            if (!ParamsMatch(request, wanted))
                continue;
            reply.SetContent(ReadReply(QString::fromUtf8(route.file)), route.contentType);
            return true;
        }
        return false;
    }

    // Any matching path with a png, jpg or jpeg suffix gets a generated picture, whatever its file
    // name is.
    bool ServePicture(const TRecordedRequest &request, TReply &reply) const
    {
        const QString &path = request.path;
        if (std::none_of(std::begin(kPicturePrefixes), std::end(kPicturePrefixes),
                         [&path](const char *prefix) { return path.startsWith(QLatin1String(prefix)); }))
            return false;
        QString file = path;
        // "/preview" is eight characters; "/assets/a.jpg/preview" becomes "/assets/a.jpg" with
        // preview set.
        const bool preview = file.endsWith(QLatin1String("/preview"));
        if (preview)
            file.chop(8);
        // Takes the text after the last dot. Other suffixes return false and fall through to the
        // service's default reply.
        const QString suffix = file.section(QLatin1Char('.'), -1).toLower();
        QString format;
        if (suffix == QLatin1String("png"))
            format = QStringLiteral("png");
        else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
            format = QStringLiteral("jpg");
        else
            return false;
        // "?size=5000" gives exactly 5000 bytes; without it the picture is a gradient.
        const int size = request.Param(QStringLiteral("size")).toInt(); // 0 when absent or unreadable
        reply.SetContent(PictureBytes(format, size, preview),
                         format == QLatin1String("png") ? "image/png" : "image/jpeg");
        return true;
    }

    // Paths built on demand by tests: "/trouble/status/503?after=5" gives a 503 with "Retry-After:
    // 5"; a kind that is not recognised falls through to the other sources.
    bool ServeTrouble(const TRecordedRequest &request, TReply &reply) const
    {
        const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts); // trouble, kind, ...
        if (parts.size() < 2 || parts[0] != QLatin1String("trouble"))
            return false;
        const QString kind = parts[1];
        if ((kind == QLatin1String("status") || kind == QLatin1String("retry")) && parts.size() >= 3) {
            // A number that cannot be read gives status 0.
            reply.status = parts[2].toInt();
            if (HasParam(request, QStringLiteral("after")))
                reply.headers.append({"Retry-After", request.Param(QStringLiteral("after")).toUtf8()});
            reply.SetContent("<html><body>Trouble on demand</body></html>", "text/html");
            return true;
        }
        // Each hop lowers the count: "/trouble/redirect/2?to=X" leads to /1, then /0, then X.
        // Without `to`, the chain ends with "arrived".
        if (kind == QLatin1String("redirect") && parts.size() >= 3) {
            const int left = parts[2].toInt();
            const QByteArray to = request.Param(QStringLiteral("to")).toUtf8();
            if (left > 0) {
                QByteArray next = "/trouble/redirect/" + QByteArray::number(left - 1);
                if (!to.isEmpty())
                    next += "?to=" + QUrl::toPercentEncoding(QString::fromUtf8(to), "!*'()");
                reply.Redirect(next);
            } else if (!to.isEmpty()) {
                reply.Redirect(to);
            } else {
                reply.SetContent("arrived", "text/plain");
            }
            return true;
        }
        // HTML sent with an image/png type, as when a picture host answers with an error page.
        if (kind == QLatin1String("html.png")) {
            reply.SetContent("<!DOCTYPE html><html><head><title>Not a picture</title></head>"
                             "<body>Sorry, this picture is not here any more.</body></html>",
                             "image/png");
            return true;
        }
        // Half the bytes of a valid picture, then the connection closes.
        if (kind == QLatin1String("cutoff.png") || kind == QLatin1String("cutoff.jpg")) {
            const bool png = kind.endsWith(QLatin1String("png"));
            reply.SetContent(PictureBytes(png ? QStringLiteral("png") : QStringLiteral("jpg"), 0, false),
                             png ? "image/png" : "image/jpeg");
            reply.end = TReply::TEnd::Close;
            reply.sent = reply.body.size() / 2;
            return true;
        }
        // Query size, chunk and every are clamped to at least 0, 1 and 0.
        if (kind == QLatin1String("trickle")) {
            const int size = std::max(0, request.Param(QStringLiteral("size")).toInt());
            reply.SetContent(TServiceDouble::TrickleBody(size), "application/octet-stream");
            reply.end = TReply::TEnd::Trickle;
            reply.chunk = std::max(1, request.Param(QStringLiteral("chunk")).toInt());
            reply.everyMs = std::max(0, request.Param(QStringLiteral("every")).toInt());
            return true;
        }
        // 64 bytes of a real PNG against a promised 100000, then two minutes of silence before the
        // close.
        if (kind == QLatin1String("stall.png")) {
            reply.SetContent(PictureBytes(QStringLiteral("png"), 0, false).left(64), "image/png");
            reply.announced = 100000;
            reply.end = TReply::TEnd::Stall;
            reply.sent = reply.body.size();
            return true;
        }
        return false;
    }

    // "/thetvdb/index.php?tab=series&id=N" redirects to "/thetvdb/series/N", and every series page
    // answers with one fixed page.
    static bool ServeTheTVDB(const TRecordedRequest &request, TReply &reply)
    {
        if (request.path == QLatin1String("/thetvdb/index.php")
            && request.Param(QStringLiteral("tab")) == QLatin1String("series") && HasParam(request, QStringLiteral("id"))) {
            reply.Redirect("/thetvdb/series/" + request.Param(QStringLiteral("id")).toUtf8());
            return true;
        }
        if (request.path.startsWith(QLatin1String("/thetvdb/series/"))) {
            reply.SetContent("<html><body>Series page</body></html>", "text/html");
            return true;
        }
        return false;
    }

    // The first prefix in kDefaults order wins; paths outside every service get a plain 404.
    static void ServeDefault(const TRecordedRequest &request, TReply &reply)
    {
        for (const TDefaultReply &answer : kDefaults) {
            if (request.path.startsWith(QLatin1String(answer.prefix))) {
                reply.status = answer.status;
                reply.SetContent(answer.body, answer.contentType);
                return;
            }
        }
        reply.status = 404;
        reply.SetContent("<html><body>Not found</body></html>", "text/html");
    }

    // Runs on the server thread, for every GET (and HEAD).
    TReply Handle(const TRecordedRequest &request)
    {
        // Runs on the server thread for every GET and HEAD.
        TReply reply;
        // Answered before logging, so polling the count does not change it.
        if (request.path == QLatin1String("/double/requests")) {
            QMutexLocker lock(&mutex);
            reply.SetContent(QByteArray::number(requests.size()), "text/plain");
            return reply;
        }
        {
            QMutexLocker lock(&mutex);
            requests.append(request);
        }
        // An absolute-form target keeps its scheme in the path (see Recorded), which marks a
        // request sent as if to a proxy.
        if (request.path.startsWith(QLatin1String("http://")) || request.path.startsWith(QLatin1String("https://"))) {
            // A proxy request (absolute address): answered as a proxy would.
            reply.SetContent("proxied", "text/plain");
            return reply;
        }
        // The order sets priority: a test's own canned replies and responder override the trouble
        // paths, the recorded files and the pictures.
        if (ServeCanned(request, reply) || ServeResponder(request, reply) || ServeTrouble(request, reply)
            || ServeRecorded(request, reply) || ServeTheTVDB(request, reply) || ServePicture(request, reply))
            return reply;
        ServeDefault(request, reply);
        return reply;
    }
};

TServiceDouble::TServiceDouble(const QString &repliesFolder, TTransport transport)
    : d(std::make_unique<TImpl>())
{
    // An empty folder argument selects the folder fixed at build time.
    d->repliesFolder = repliesFolder.isEmpty() ? QStringLiteral(QUOR_SERVICE_DOUBLE_REPLIES) : repliesFolder;
#ifndef QUOR_SERVICE_DOUBLE_TLS
    // Without TLS support an HTTPS double never starts: the listener stays null and the port stays
    // -1, so IsRunning is false.
    if (transport == TTransport::SelfSignedHttps)
        return; // built without TLS: never running
#endif
    if (transport == TTransport::SelfSignedHttps)
        d->scheme = QStringLiteral("https");
    // Captures the raw TImpl pointer; `d` outlives the listener because the destructor stops the
    // thread before `d` goes away.
    d->listener = new TListener([impl = d.get()](const TRecordedRequest &request) { return impl->Handle(request); });
    // Moved before the thread starts, so all of the listener's work and its children live on the
    // server thread.
    d->listener->moveToThread(&d->thread);
    d->thread.setObjectName(QStringLiteral("service double"));
    d->thread.start();
    quint16 port = 0;
    // Blocks until the server thread has made the server and tried to listen, so the port is known
    // when the constructor returns. The server is created inside the lambda so that it belongs to
    // that thread.
    QMetaObject::invokeMethod(
        d->listener,
        [listener = d->listener, transport, &port] {
#ifdef QUOR_SERVICE_DOUBLE_TLS
            QTcpServer *server = transport == TTransport::SelfSignedHttps ? SelfSignedServer() : new QTcpServer;
#else
            Q_UNUSED(transport);
            QTcpServer *server = new QTcpServer;
#endif
            port = listener->Listen(server);
        },
        Qt::BlockingQueuedConnection);
    d->port = port > 0 ? port : -1;
}

TServiceDouble::~TServiceDouble()
{
    // Stop runs on the server thread, because the sockets belong to it; only after that does the
    // thread quit and get joined.
    if (d->thread.isRunning()) {
        QMetaObject::invokeMethod(d->listener, [listener = d->listener] { listener->Stop(); },
                                  Qt::BlockingQueuedConnection);
        d->thread.quit();
        d->thread.wait();
    }
    // Deleted from this thread once its own thread has ended; this is null when the double never
    // started.
    delete d->listener;
}

bool TServiceDouble::IsRunning() const
{
    // Both conditions are needed: a thread may run while listening failed and the port stayed -1.
    return d->port > 0 && d->thread.isRunning();
}

quint16 TServiceDouble::Port() const
{
    return quint16(d->port);
}

QString TServiceDouble::BaseURL() const
{
    return d->Base();
}

QString TServiceDouble::ServiceURL(TService service) const
{
    // Example: ServiceURL(TService::Fanart) gives "<base>/fanart".
    return d->Base() + QLatin1String(kServicePrefixes[int(service)]);
}

QString TServiceDouble::PictureURL(const QString &name, int size) const
{
    const QString url = ServiceURL(TService::Pictures) + QLatin1Char('/') + name;
    // PictureURL("a.jpg", 5000) gives "<base>/pictures/a.jpg?size=5000", which ServePicture
    // answers with exactly 5000 bytes.
    return size > 0 ? url + QStringLiteral("?size=%1").arg(size) : url;
}

void TServiceDouble::UseInSettings() const
{
    // Points every service address setting at this double, so the code under test sends its
    // requests here.
    FanartURL = ServiceURL(TService::Fanart);
    TMDBURL = ServiceURL(TService::TMDB);
    // Ends with a fixed image size path below the TMDB image prefix, which ServePicture answers
    // like any other picture.
    TMDBImageURL = ServiceURL(TService::TMDBImage) + QStringLiteral("/t/p/w780");
    AudioDBURL = ServiceURL(TService::AudioDB);
    MusicBrainzURL = ServiceURL(TService::MusicBrainz);
    LastFMURL = ServiceURL(TService::LastFM);
    LastFMSiteURL = ServiceURL(TService::LastFMSite);
    TheTVDBURL = ServiceURL(TService::TheTVDB);
}

void TServiceDouble::Serve(const QString &path, const QList<QPair<QString, QString>> &params,
                           const TCannedReply &reply)
{
    QMutexLocker lock(&d->mutex);
    // The same path with an identical parameter list (same order and case) replaces the earlier
    // reply; anything else is added at the end and matched after the routes already present.
    for (TImpl::TRoute &route : d->routes) {
        if (route.path == path && route.params == params) {
            route.reply = reply;
            return;
        }
    }
    d->routes.append({path, params, reply});
}

void TServiceDouble::SetResponder(TResponder responder)
{
    QMutexLocker lock(&d->mutex);
    // Replaced under the lock; a request already being answered keeps the copy it took.
    d->responder = std::move(responder);
}

void TServiceDouble::ServeOnce(const QString &path, const TCannedReply &reply)
{
    QMutexLocker lock(&d->mutex);
    // Several calls for one path queue their replies, which are served in the order they were
    // added.
    d->once[path].append(reply);
}

QByteArray TServiceDouble::RecordedReply(const QString &fileName) const
{
    return d->ReadReply(fileName);
}

QByteArray TServiceDouble::Picture(const QString &format, int size) const
{
    return d->PictureBytes(format, size, false);
}

QByteArray TServiceDouble::TrickleBody(qsizetype size)
{
    // The letters a to z repeat: size 28 gives the alphabet followed by "ab", a body a test can
    // rebuild and compare.
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

QList<TRecordedRequest> TServiceDouble::Requests() const
{
    QMutexLocker lock(&d->mutex);
    // A copy, so the caller may read it while the server thread keeps logging.
    return d->requests;
}

QList<TRecordedRequest> TServiceDouble::RequestsTo(const QString &pathPrefix) const
{
    QList<TRecordedRequest> result;
    // Filters a copy by prefix on the decoded path; the lock is held only while Requests copies.
    for (const TRecordedRequest &request : Requests())
        if (request.path.startsWith(pathPrefix))
            result.append(request);
    return result;
}

void TServiceDouble::ClearRequests()
{
    QMutexLocker lock(&d->mutex);
    // Clears only the log; routes, queued replies and cached pictures stay.
    d->requests.clear();
}

} // namespace QuorTest
