#include "servicedouble/uServiceDouble.h"

#include "config/uSettings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>

#include <httplib.h>
#ifdef QUOR_SERVICE_DOUBLE_TLS
#include <openssl/evp.h>
#include <openssl/x509.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace QuorTest {

namespace {

// One recorded reply: path, the query items it needs, the file it serves.
struct TRecordedRoute {
    const char *path;
    std::initializer_list<std::pair<const char *, const char *>> params;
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
    const char *prefix;
    int status;
    const char *body;
    const char *contentType;
};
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

const char *const kServicePrefixes[] = {"/fanart", "/tmdb", "/tmdbimage", "/audiodb", "/musicbrainz",
                                        "/lastfm", "/lastfmsite", "/thetvdb", "/pictures"};

const char *const kPicturePrefixes[] = {"/assets/", "/pictures/", "/tmdbimage/", "/audiodb/images/"};

// Host names in recorded replies and the prefixes that take their place.
const std::pair<const char *, const char *> kHostRewrites[] = {
    {"http://assets.fanart.tv", "/assets"},
    {"https://assets.fanart.tv", "/assets"},
    {"https://www.theaudiodb.com", "/audiodb"},
    {"https://lastfm.freetls.fastly.net", "/pictures/lastfm"},
    {"https://www.last.fm", "/lastfmsite"},
};

QString FromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string ToStd(const QString &text)
{
    return text.toStdString();
}

bool SameValue(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ParamsMatch(const httplib::Request &request, const QList<QPair<QString, QString>> &wanted)
{
    for (const auto &item : wanted) {
        bool found = false;
        const auto range = request.params.equal_range(ToStd(item.first));
        for (auto it = range.first; it != range.second && !found; ++it)
            found = SameValue(FromStd(it->second), item.second);
        if (!found)
            return false;
    }
    return true;
}

QByteArray Encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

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
    int side = std::max(8, int(std::sqrt(size / 3.2)));
    QByteArray bytes;
    for (;;) {
        bytes = Encoded(Noise(side), format, 90);
        if (bytes.size() <= size || side <= 8)
            break;
        side = std::max(8, int(side * 0.95));
    }
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

#ifdef QUOR_SERVICE_DOUBLE_TLS
// A server with a fresh self-signed certificate for 127.0.0.1.
std::unique_ptr<httplib::Server> SelfSignedServer()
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
    auto server = std::make_unique<httplib::SSLServer>(certificate, key); // takes its own references
    X509_free(certificate);
    EVP_PKEY_free(key);
    return server;
}
#endif

} // namespace

QString TRecordedRequest::Param(const QString &name) const
{
    for (const auto &item : params)
        if (item.first == name)
            return item.second;
    return QString();
}

QString TRecordedRequest::Header(const QString &name) const
{
    for (const auto &item : headers)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return QString();
}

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
    struct TRoute {
        QString path;
        QList<QPair<QString, QString>> params;
        TCannedReply reply;
    };

    QString repliesFolder;
    QString scheme = QStringLiteral("http");
    std::unique_ptr<httplib::Server> owned;
    httplib::Server *server = nullptr;
    std::thread thread;
    int port = -1;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex; // guards everything below
    QList<TRecordedRequest> requests;
    QList<TRoute> routes;
    QMap<QString, QList<TCannedReply>> once;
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

    QByteArray ReadReply(const QString &fileName) const
    {
        QFile file(repliesFolder + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return Rewrite(file.readAll());
    }

    QByteArray PictureBytes(const QString &format, int size, bool preview) const
    {
        const QString key = QStringLiteral("%1/%2/%3").arg(format).arg(size).arg(preview);
        std::lock_guard lock(mutex);
        auto found = pictures.constFind(key);
        if (found != pictures.constEnd())
            return *found;
        const QByteArray qtFormat = format == QLatin1String("png") ? "PNG" : "JPEG";
        QByteArray bytes = size > 0 ? SizedPicture(qtFormat.constData(), size)
                                    : Encoded(preview ? Gradient(60, 40) : Gradient(120, 80), qtFormat.constData());
        pictures.insert(key, bytes);
        return bytes;
    }

    static TRecordedRequest Recorded(const httplib::Request &request)
    {
        TRecordedRequest recorded;
        recorded.method = FromStd(request.method);
        recorded.path = FromStd(request.path);
        const auto question = request.target.find('?');
        if (question != std::string::npos)
            recorded.query = FromStd(request.target.substr(question + 1));
        for (const auto &[name, value] : request.params)
            recorded.params.append({FromStd(name), FromStd(value)});
        for (const auto &[name, value] : request.headers)
            recorded.headers.append({FromStd(name), FromStd(value)});
        return recorded;
    }

    bool ServeResponder(const TRecordedRequest &recorded, httplib::Response &response)
    {
        TServiceDouble::TResponder answer;
        {
            std::lock_guard lock(mutex);
            answer = responder;
        }
        TCannedReply reply;
        if (!answer || !answer(recorded, reply))
            return false;
        Send(response, reply);
        return true;
    }

    static void Send(httplib::Response &response, const TCannedReply &reply)
    {
        response.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        if (reply.cutAfter < 0) {
            response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
            return;
        }
        const QByteArray body = reply.body;
        const size_t sent = size_t(std::min(reply.cutAfter, body.size()));
        response.set_content_provider(size_t(body.size()), reply.contentType.toStdString(),
                                      [body, sent](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (offset < sent)
                                              sink.write(body.constData() + offset, sent - offset);
                                          return offset < sent; // then give up: the connection closes short
                                      });
    }

    bool ServeCanned(const httplib::Request &request, httplib::Response &response, const QString &path)
    {
        std::unique_lock lock(mutex);
        auto queued = once.find(path);
        if (queued != once.end() && !queued->isEmpty()) {
            const TCannedReply reply = queued->takeFirst();
            lock.unlock();
            Send(response, reply);
            return true;
        }
        for (const TRoute &route : routes) {
            if (route.path == path && ParamsMatch(request, route.params)) {
                const TCannedReply reply = route.reply;
                lock.unlock();
                Send(response, reply);
                return true;
            }
        }
        return false;
    }

    bool ServeRecorded(const httplib::Request &request, httplib::Response &response, const QString &path) const
    {
        for (const TRecordedRoute &route : kRoutes) {
            if (path != QLatin1String(route.path))
                continue;
            QList<QPair<QString, QString>> wanted;
            for (const auto &[name, value] : route.params)
                wanted.append({QString::fromUtf8(name), QString::fromUtf8(value)});
            if (!ParamsMatch(request, wanted))
                continue;
            response.set_content(ReadReply(QString::fromUtf8(route.file)).toStdString(), route.contentType);
            return true;
        }
        return false;
    }

    bool ServePicture(const httplib::Request &request, httplib::Response &response, const QString &path) const
    {
        if (std::none_of(std::begin(kPicturePrefixes), std::end(kPicturePrefixes),
                         [&path](const char *prefix) { return path.startsWith(QLatin1String(prefix)); }))
            return false;
        QString file = path;
        const bool preview = file.endsWith(QLatin1String("/preview"));
        if (preview)
            file.chop(8);
        const QString suffix = file.section(QLatin1Char('.'), -1).toLower();
        QString format;
        if (suffix == QLatin1String("png"))
            format = QStringLiteral("png");
        else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
            format = QStringLiteral("jpg");
        else
            return false;
        const int size = FromStd(request.get_param_value("size")).toInt(); // 0 when absent or unreadable
        const QByteArray bytes = PictureBytes(format, size, preview);
        response.set_content(bytes.toStdString(), format == QLatin1String("png") ? "image/png" : "image/jpeg");
        return true;
    }

    bool ServeTrouble(const httplib::Request &request, httplib::Response &response, const QString &path)
    {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts); // trouble, kind, ...
        if (parts.size() < 2 || parts[0] != QLatin1String("trouble"))
            return false;
        const QString kind = parts[1];
        if ((kind == QLatin1String("status") || kind == QLatin1String("retry")) && parts.size() >= 3) {
            response.status = parts[2].toInt();
            if (request.has_param("after"))
                response.set_header("Retry-After", request.get_param_value("after"));
            response.set_content("<html><body>Trouble on demand</body></html>", "text/html");
            return true;
        }
        if (kind == QLatin1String("redirect") && parts.size() >= 3) {
            const int left = parts[2].toInt();
            const std::string to = request.has_param("to") ? request.get_param_value("to") : std::string();
            if (left > 0) {
                std::string next = "/trouble/redirect/" + std::to_string(left - 1);
                if (!to.empty())
                    next += "?to=" + httplib::detail::encode_query_param(to);
                response.set_redirect(next, 302);
            } else if (!to.empty()) {
                response.set_redirect(to, 302);
            } else {
                response.set_content("arrived", "text/plain");
            }
            return true;
        }
        if (kind == QLatin1String("html.png")) {
            response.set_content("<!DOCTYPE html><html><head><title>Not a picture</title></head>"
                                 "<body>Sorry, this picture is not here any more.</body></html>",
                                 "image/png");
            return true;
        }
        if (kind == QLatin1String("cutoff.png") || kind == QLatin1String("cutoff.jpg")) {
            const bool png = kind.endsWith(QLatin1String("png"));
            const QByteArray whole = PictureBytes(png ? QStringLiteral("png") : QStringLiteral("jpg"), 0, false);
            const size_t half = size_t(whole.size() / 2);
            response.set_content_provider(
                size_t(whole.size()), png ? "image/png" : "image/jpeg",
                [whole, half](size_t offset, size_t, httplib::DataSink &sink) {
                    if (offset < half)
                        sink.write(whole.constData() + offset, half - offset);
                    return offset < half; // then give up: the connection closes short
                });
            return true;
        }
        if (kind == QLatin1String("trickle")) {
            const size_t size = size_t(std::max(0, FromStd(request.get_param_value("size")).toInt()));
            const size_t chunk = size_t(std::max(1, FromStd(request.get_param_value("chunk")).toInt()));
            const int every = FromStd(request.get_param_value("every")).toInt();
            const QByteArray body = TServiceDouble::TrickleBody(qsizetype(size));
            response.set_content_provider(
                size, "application/octet-stream",
                [this, body, chunk, every](size_t offset, size_t, httplib::DataSink &sink) {
                    if (offset > 0) {
                        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(every);
                        while (!stopping && std::chrono::steady_clock::now() < until)
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        if (stopping)
                            return false;
                    }
                    const size_t piece = std::min(chunk, size_t(body.size()) - offset);
                    return sink.write(body.constData() + offset, piece);
                });
            return true;
        }
        if (kind == QLatin1String("stall.png")) {
            const QByteArray start = PictureBytes(QStringLiteral("png"), 0, false).left(64);
            response.set_content_provider(
                100000, "image/png", [this, start](size_t offset, size_t, httplib::DataSink &sink) {
                    if (offset == 0)
                        return sink.write(start.constData(), size_t(start.size()));
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                    while (!stopping && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return false;
                });
            return true;
        }
        return false;
    }

    bool ServeTheTVDB(const httplib::Request &request, httplib::Response &response, const QString &path) const
    {
        if (path == QLatin1String("/thetvdb/index.php") && request.get_param_value("tab") == "series"
            && request.has_param("id")) {
            response.set_redirect("/thetvdb/series/" + request.get_param_value("id"), 302);
            return true;
        }
        if (path.startsWith(QLatin1String("/thetvdb/series/"))) {
            response.set_content("<html><body>Series page</body></html>", "text/html");
            return true;
        }
        return false;
    }

    void ServeDefault(httplib::Response &response, const QString &path) const
    {
        for (const TDefaultReply &reply : kDefaults) {
            if (path.startsWith(QLatin1String(reply.prefix))) {
                response.status = reply.status;
                response.set_content(reply.body, reply.contentType);
                return;
            }
        }
        response.status = 404;
        response.set_content("<html><body>Not found</body></html>", "text/html");
    }

    void Handle(const httplib::Request &request, httplib::Response &response)
    {
        const QString path = FromStd(request.path);
        if (path == QLatin1String("/double/requests")) {
            std::lock_guard lock(mutex);
            response.set_content(std::to_string(requests.size()), "text/plain");
            return;
        }
        const TRecordedRequest recorded = Recorded(request);
        {
            std::lock_guard lock(mutex);
            requests.append(recorded);
        }
        if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
            // A proxy request (absolute address): answered as a proxy would.
            response.set_content("proxied", "text/plain");
            return;
        }
        if (ServeCanned(request, response, path) || ServeResponder(recorded, response)
            || ServeTrouble(request, response, path)
            || ServeRecorded(request, response, path) || ServeTheTVDB(request, response, path)
            || ServePicture(request, response, path))
            return;
        ServeDefault(response, path);
    }
};

TServiceDouble::TServiceDouble(const QString &repliesFolder, TTransport transport)
    : d(std::make_unique<TImpl>())
{
    d->repliesFolder = repliesFolder.isEmpty() ? QStringLiteral(QUOR_SERVICE_DOUBLE_REPLIES) : repliesFolder;
    if (transport == TTransport::SelfSignedHttps) {
#ifdef QUOR_SERVICE_DOUBLE_TLS
        d->owned = SelfSignedServer();
        d->scheme = QStringLiteral("https");
#else
        return; // built without TLS (no OpenSSL): never running
#endif
    } else {
        d->owned = std::make_unique<httplib::Server>();
    }
    d->server = d->owned.get();
    // Idle keep-alive connections hold a worker each; enough workers and a
    // short keep-alive keep several clients from waiting on one another.
    d->server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    d->server->set_keep_alive_timeout(2);
    d->server->Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        d->Handle(request, response);
    });
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        return;
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
    for (int i = 0; i < 500 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TServiceDouble::~TServiceDouble()
{
    d->stopping = true;
    if (d->server)
        d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
}

bool TServiceDouble::IsRunning() const
{
    return d->server && d->port > 0 && d->server->is_running();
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
    return d->Base() + QLatin1String(kServicePrefixes[int(service)]);
}

QString TServiceDouble::PictureURL(const QString &name, int size) const
{
    const QString url = ServiceURL(TService::Pictures) + QLatin1Char('/') + name;
    return size > 0 ? url + QStringLiteral("?size=%1").arg(size) : url;
}

void TServiceDouble::UseInSettings() const
{
    FanartURL = ServiceURL(TService::Fanart);
    TMDBURL = ServiceURL(TService::TMDB);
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
    std::lock_guard lock(d->mutex);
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
    std::lock_guard lock(d->mutex);
    d->responder = std::move(responder);
}

void TServiceDouble::ServeOnce(const QString &path, const TCannedReply &reply)
{
    std::lock_guard lock(d->mutex);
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
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

QList<TRecordedRequest> TServiceDouble::Requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

QList<TRecordedRequest> TServiceDouble::RequestsTo(const QString &pathPrefix) const
{
    QList<TRecordedRequest> result;
    for (const TRecordedRequest &request : Requests())
        if (request.path.startsWith(pathPrefix))
            result.append(request);
    return result;
}

void TServiceDouble::ClearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

} // namespace QuorTest
