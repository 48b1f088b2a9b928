// The web client: one nested wait per request, politeness, address checks.
#include "artwork/uInternet.h"

#include "common/uConst.h"
#include "common/uJobStop.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <limits>

bool NewArtistBackdrops = false;

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 8.0; Win32; ru-RU)");

// Set while a request (with its politeness waits) is in progress anywhere in
// the process.  Events delivered during that wait must not start another one:
// the outer request's state would be torn down under it.
bool requestInProgress = false;

class TRequestScope
{
public:
    TRequestScope()
    {
        Q_ASSERT(!requestInProgress);
        requestInProgress = true;
    }
    ~TRequestScope() { requestInProgress = false; }
    TRequestScope(const TRequestScope &) = delete;
    TRequestScope &operator=(const TRequestScope &) = delete;
};

bool IsWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

const QString kMask = QStringLiteral("***");

// `text` with every configured service key masked, wherever it stands (the
// TheAudioDB key, for one, is part of the path).
QString MaskKeys(QString text)
{
    QStringList keys;
    for (const QString *key : {&FanartAPIKey, &TMDBAPIKey, &AudioDBAPIKey, &LastFMAPIKey, &PersonalAPIKey}) {
        if (key->isEmpty())
            continue;
        keys.append(*key);
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(*key));
        if (encoded != *key)
            keys.append(encoded);
    }
    // The longest first: a key that is part of another must not leave the
    // rest of the longer one behind.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &key : std::as_const(keys))
        text.replace(key, kMask);
    return text;
}

// The address as it may appear in the log or in an error text: the values of
// key parameters (api_key, client_key, ...) and the configured keys are
// personal or the project's and stay out of it.
QString LoggableURL(const QUrl &url)
{
    QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyEncoded);
    bool masked = false;
    for (const auto &item : items) {
        if (item.first.contains(QLatin1String("key"), Qt::CaseInsensitive)) {
            query.removeAllQueryItems(item.first);
            query.addQueryItem(item.first, kMask);
            masked = true;
        }
    }
    if (!masked)
        return MaskKeys(url.toDisplayString());
    QUrl copy = url;
    copy.setQuery(query);
    return MaskKeys(copy.toDisplayString());
}

// The same for an address as given, which may not be one at all: shown as
// written unless it reads as an absolute address.
QString LoggableURL(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    return url.isValid() && !url.isRelative() ? LoggableURL(url) : MaskKeys(address);
}

bool IsRetryStatus(int status)
{
    return status == 429 || status == 503;
}

// Retry-After holds seconds or an HTTP date; empty or unreadable: no advice.
std::optional<qint64> RetryAfterMs(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qint64 seconds = text.toLongLong(&isNumber);
    if (isNumber) {
        // Clamped before the multiplication: a huge value is a wait too long
        // to keep, never an overflow that turns into no wait at all.
        constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1000;
        return std::clamp<qint64>(seconds, 0, kMaxSeconds) * 1000;
    }
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!when.isValid())
        return std::nullopt;
    return std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(when));
}

class TSystemWebClock final : public TWebClock
{
public:
    TSystemWebClock() { m_timer.start(); }
    qint64 NowMs() override { return m_timer.elapsed(); }
    bool WaitMs(qint64 ms) override
    {
        QEventLoop loop;
        const TJobStopCheck stop([&loop] { loop.quit(); });
        if (ms <= 0)
            return !stop.Stopped();
        QTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        end.start(int(ms));
        loop.exec();
        return !stop.Stopped();
    }

private:
    QElapsedTimer m_timer;
};

} // namespace

// ---------------------------------------------------------------------------

TWebError::TWebError(const QString &message, int statusCode, const QString &statusText)
    : std::runtime_error(message.toStdString())
    , m_statusCode(statusCode)
    , m_statusText(statusText)
{
}

TWebStopped::TWebStopped(const QString &message)
    : TWebError(message)
{
}

bool JobStopped()
{
    return ProcessBusy && !ProcessRun;
}

TWebClock &SystemWebClock()
{
    static TSystemWebClock clock;
    return clock;
}

TRateLimiter::TRateLimiter(TWebClock &clock)
    : m_clock(clock)
{
}

TRateLimiter::TWindow &TRateLimiter::Window(TLimitedService service)
{
    return service == TLimitedService::Fanart ? m_fanart : m_musicBrainz;
}

const TRateLimiter::TWindow &TRateLimiter::Window(TLimitedService service) const
{
    return service == TLimitedService::Fanart ? m_fanart : m_musicBrainz;
}

void TRateLimiter::SetRate(TLimitedService service, int perSecond)
{
    TWindow &window = Window(service);
    window.rate = std::max(0, perSecond);
    window.starts.clear();
}

int TRateLimiter::Rate(TLimitedService service) const
{
    return Window(service).rate;
}

bool TRateLimiter::Acquire(TLimitedService service)
{
    TWindow &window = Window(service);
    if (window.rate <= 0)
        return true;
    if (int(window.starts.size()) >= window.rate) {
        // The oldest of the last `rate` requests must be a second old.
        const qint64 wait = window.starts.front() + 1000 - m_clock.NowMs();
        if (wait > 0 && !m_clock.WaitMs(wait))
            return false;
        window.starts.pop_front();
    }
    window.starts.push_back(m_clock.NowMs());
    return true;
}

TRateLimiter &SharedRateLimiter()
{
    static TRateLimiter limiter = [] {
        TRateLimiter made(SystemWebClock());
        made.SetRate(TLimitedService::Fanart, 3);
        made.SetRate(TLimitedService::MusicBrainz, 1);
        return made;
    }();
    return limiter;
}

std::optional<TLimitedService> LimitedServiceOf(const QUrl &url)
{
    const auto belongsTo = [&url](const QString &serviceAddress) {
        const QUrl service(serviceAddress);
        if (!service.isValid() || service.host().isEmpty())
            return false;
        if (service.scheme().compare(url.scheme(), Qt::CaseInsensitive) != 0
            || service.host().compare(url.host(), Qt::CaseInsensitive) != 0
            || service.port(-1) != url.port(-1))
            return false;
        QString prefix = service.path();
        if (prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        const QString path = url.path();
        return prefix.isEmpty() || path == prefix || path.startsWith(prefix + QLatin1Char('/'));
    };
    if (belongsTo(FanartURL))
        return TLimitedService::Fanart;
    if (belongsTo(MusicBrainzURL))
        return TLimitedService::MusicBrainz;
    return std::nullopt;
}

// ---------------------------------------------------------------------------

class TWebClientPrivate
{
public:
    QNetworkAccessManager manager; // keeps the run's cookies in its default jar
    QByteArray referer;
};

TWebClient::TWebClient(const QString &referer, const TWebClientOptions &options)
    : m_options(options)
    , d(std::make_unique<TWebClientPrivate>())
{
    d->referer = referer.toUtf8();
    if (ProxyUse)
        d->manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, ProxyName, quint16(ProxyPort)));
    else
        d->manager.setProxy(QNetworkProxy::NoProxy);
}

TWebClient::~TWebClient() = default;

namespace {

constexpr int kMaxRedirects = 10;

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Why a request ended before its reply did.
enum class TExchangeEnd {
    Complete, // the reply ended (well or not) by itself
    Stalled,  // no progress for stallTimeoutMs
    Deadline, // not ended within deadlineMs
    TooLarge, // the body grew beyond maxBodyBytes
    Stopped,  // the job was stopped
};

// What one request ended with.
struct TExchange {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    int status = 0;
    QString statusText;
    QString failureText; // no response: why, in words
    QByteArray retryAfter;
    QByteArray location;
    QUrl url;
    TExchangeEnd end = TExchangeEnd::Complete;
};

namespace {
// Why a request got no response, for a user who has to act on it: the
// network's reason in words, with the host and port it concerns.
QString FailureInWords(QNetworkReply::NetworkError error, TExchangeEnd end, const QUrl &url,
                       const TWebClientOptions &options)
{
    const QString place = url.host() + QLatin1Char(':')
                          + QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    switch (end) {
    case TExchangeEnd::Stalled:
        return QStringLiteral("time-out: no answer from %1 for %2 s").arg(place).arg(options.stallTimeoutMs / 1000.0);
    case TExchangeEnd::Deadline:
        return QStringLiteral("time-out: no complete answer from %1 within %2 s")
            .arg(place)
            .arg(options.deadlineMs / 1000.0);
    case TExchangeEnd::TooLarge:
        return QStringLiteral("the answer of %1 was larger than %2 bytes").arg(place).arg(options.maxBodyBytes);
    case TExchangeEnd::Stopped:
        return QStringLiteral("stopped");
    case TExchangeEnd::Complete:
        break;
    }
    switch (error) {
    case QNetworkReply::NoError:
        return QString();
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused by ") + place;
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found: ") + url.host();
    case QNetworkReply::TimeoutError:
        return QStringLiteral("time-out connecting to ") + place;
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed by ") + place + QStringLiteral(" before it answered");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection to ") + place + QStringLiteral(" failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("the network is not available (") + place + QLatin1Char(')');
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("the proxy ") + ProxyName + QLatin1Char(':') + QString::number(ProxyPort)
               + QStringLiteral(" cannot be reached");
    default:
        return QStringLiteral("no answer from ") + place;
    }
}
} // namespace

TExchange TWebClient::Exchange(const QUrl &url, QByteArray &body, TBodyUse use)
{
    QNetworkRequest request(url);
    // Redirects are followed here, hop by hop, so that every address is
    // checked before it is fetched.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent", kUserAgent);
    if (m_options.headers == THeaderSet::Job) {
        request.setRawHeader("Referer", d->referer);
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        request.setRawHeader("Accept-Encoding", "text/html");
    }
    request.setRawHeader("Accept-Charset", "utf-8");

    TExchange exchange;
    body.clear();
    // The one nested wait of the program's web requests.
    std::unique_ptr<QNetworkReply> reply(d->manager.get(request));
    QEventLoop loop;
    // Ends the request early; the first reason counts.
    const auto cut = [&exchange, &reply](TExchangeEnd why) {
        if (exchange.end == TExchangeEnd::Complete)
            exchange.end = why;
        reply->abort();
    };
    qint64 received = 0;
    // False when the body has grown too large to be kept.
    const auto take = [&](const QByteArray &chunk) {
        received += chunk.size();
        if (received > m_options.maxBodyBytes)
            return false;
        if (use == TBodyUse::Keep)
            body += chunk;
        return true;
    };
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(m_options.stallTimeoutMs);
    QTimer deadline;
    deadline.setSingleShot(true);
    const auto progress = [&stall] { stall.start(); };
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &stall, progress);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &stall, progress);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        stall.start();
        if (!take(reply->readAll()))
            cut(TExchangeEnd::TooLarge);
    });
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] { cut(TExchangeEnd::Stalled); });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { cut(TExchangeEnd::Deadline); });
    const TJobStopCheck stop([&] { cut(TExchangeEnd::Stopped); });
    stall.start();
    deadline.start(m_options.deadlineMs);
    if (!reply->isFinished())
        loop.exec();
    // The application may end every event loop (quit); the request is then
    // abandoned like a broken one.
    if (!reply->isFinished())
        reply->abort();
    stall.stop();
    deadline.stop();

    if (reply->isOpen() && !take(reply->readAll()) && exchange.end == TExchangeEnd::Complete)
        exchange.end = TExchangeEnd::TooLarge;
    exchange.error = reply->error();
    // Qt names the address in some of its texts; the keys stay out of the log.
    exchange.errorText = MaskKeys(reply->errorString().replace(url.toString(), LoggableURL(url)));
    exchange.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    exchange.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    exchange.retryAfter = reply->rawHeader("Retry-After");
    exchange.location = reply->rawHeader("Location");
    exchange.url = url;
    // No response, or one cut short: its status would not say what went wrong.
    if (exchange.status == 0 || exchange.end != TExchangeEnd::Complete)
        exchange.failureText = FailureInWords(exchange.error, exchange.end, url, m_options);
    return exchange; // the reply is deleted here, after its loop has returned
}

TExchange TWebClient::ExchangeWithRetries(const QUrl &url, QByteArray &body, TBodyUse use)
{
    const std::optional<TLimitedService> service = LimitedServiceOf(url);
    for (int attempt = 1;; ++attempt) {
        // Nothing is sent for a stopped job: no first try, retry or redirect.
        if (JobStopped())
            throw TWebStopped(QStringLiteral("Stopped, not sent: ") + LoggableURL(url));
        if (service && m_options.limiter && !m_options.limiter->Acquire(*service))
            throw TWebStopped(QStringLiteral("Stopped while waiting to send ") + LoggableURL(url));
        const TExchange exchange = Exchange(url, body, use);
        m_statusCode = exchange.status;
        m_statusText = exchange.statusText;
        m_failureText = exchange.failureText;
        m_finalURL = url;
        // A request cut short is not tried again: its status may not be the
        // whole story, and a stopped job must not send anything more.
        if (exchange.end != TExchangeEnd::Complete || !IsRetryStatus(exchange.status)
            || attempt >= m_options.maxTries)
            return exchange;

        const std::optional<qint64> advised = RetryAfterMs(exchange.retryAfter);
        const qint64 wait = advised ? *advised : qint64(1000) << (attempt - 1);
        if (wait > m_options.maxRetryWaitMs) {
            WriteLog(4, QStringLiteral("- HTTP %1 from %2, retry after %3 s is too long to wait.")
                            .arg(exchange.status)
                            .arg(url.host())
                            .arg(wait / 1000));
            return exchange;
        }
        WriteLog(4, QStringLiteral("- HTTP %1 from %2, try %3 of %4 in %5 ms.")
                        .arg(exchange.status)
                        .arg(url.host())
                        .arg(attempt + 1)
                        .arg(m_options.maxTries)
                        .arg(wait));
        if (!m_options.clock->WaitMs(wait))
            throw TWebStopped(QStringLiteral("Stopped while waiting to retry ") + LoggableURL(url));
    }
}

void TWebClient::Get(const QString &url, QByteArray &body, TBodyUse use)
{
    if (requestInProgress) {
        // `body` may be the very buffer the waiting request is filling: a
        // refused request leaves it alone.
        WriteLog(3, QStringLiteral("- Request refused, another request is still waiting: ") + LoggableURL(url));
        throw TWebError(QStringLiteral("A request was started while another request was waiting"));
    }
    TRequestScope scope;
    body.clear();

    m_statusCode = 0;
    m_statusText.clear();
    m_failureText.clear();
    m_finalURL = QUrl();

    QUrl address(url.trimmed(), QUrl::TolerantMode);
    if (!address.isValid() || !IsWebScheme(address) || address.host().isEmpty()) {
        WriteLog(3, QStringLiteral("- Address refused (only http and https are fetched): ") + LoggableURL(url));
        throw TWebError(QStringLiteral("Address refused: ") + LoggableURL(url));
    }

    TExchange exchange;
    for (int redirects = 0;; ++redirects) {
        exchange = ExchangeWithRetries(address, body, use);
        if (exchange.end != TExchangeEnd::Complete || !IsRedirectStatus(exchange.status)
            || exchange.location.isEmpty())
            break;
        const QUrl next = address.resolved(QUrl::fromEncoded(exchange.location, QUrl::TolerantMode));
        if (!IsWebScheme(next) || next.host().isEmpty()) {
            body.clear();
            WriteLog(3, QStringLiteral("- Redirect refused (only http and https are fetched): ") + LoggableURL(next));
            throw TWebError(QStringLiteral("Redirect refused: ") + LoggableURL(next), exchange.status,
                            exchange.statusText);
        }
        if (redirects == kMaxRedirects) {
            body.clear();
            throw TWebError(QStringLiteral("More than %1 redirects: ").arg(kMaxRedirects) + LoggableURL(address),
                            exchange.status, exchange.statusText);
        }
        address = next;
    }

    if (exchange.end == TExchangeEnd::Stopped)
        throw TWebStopped(QStringLiteral("Stopped while receiving ") + LoggableURL(address));
    QString cutShort;
    switch (exchange.end) {
    case TExchangeEnd::Complete:
        break;
    case TExchangeEnd::Stalled:
        cutShort = QStringLiteral("No progress for %1 s: ").arg(m_options.stallTimeoutMs / 1000.0);
        break;
    case TExchangeEnd::Deadline:
        cutShort = QStringLiteral("No complete reply within %1 s: ").arg(m_options.deadlineMs / 1000.0);
        break;
    case TExchangeEnd::TooLarge:
        cutShort = QStringLiteral("Reply larger than %1 bytes: ").arg(m_options.maxBodyBytes);
        break;
    case TExchangeEnd::Stopped: // raised above
        break;
    }
    if (!cutShort.isEmpty())
        throw TWebError(cutShort + LoggableURL(address), exchange.status, exchange.statusText);
    if (exchange.status >= 400)
        throw TWebError(QStringLiteral("HTTP %1 %2").arg(exchange.status).arg(exchange.statusText), exchange.status,
                        exchange.statusText);
    if (exchange.error != QNetworkReply::NoError)
        throw TWebError(exchange.errorText, exchange.status, exchange.statusText);
}

std::unique_ptr<TWebClient> NewWebClient(const QString &referer, const TWebClientOptions &options)
{
    if (ProxyUse)
        WriteLog(4, QStringLiteral("- Proxy: ") + ProxyName + QLatin1Char(':') + QString::number(ProxyPort));
    return std::make_unique<TWebClient>(referer, options);
}

void FetchReply(TWebClient &client, const QString &url)
{
    client.Get(url, client.m_body, TWebClient::TBodyUse::Keep);
}

void FetchReply(TWebClient &client, const QString &url, QByteArray &body)
{
    client.Get(url, body, TWebClient::TBodyUse::Keep);
}

QString ResolveFinalURL(const QString &url, const TWebClientOptions &options)
{
    QString result;
    {
        TWebClientOptions minimal = options;
        minimal.headers = THeaderSet::Minimal;
        TWebClient client(QString(), minimal);
        QByteArray dropped;
        try {
            client.Get(url, dropped, TWebClient::TBodyUse::Discard);
            // Encoded: the address is used again (requests, files), not shown.
            result = client.FinalURL().toString(QUrl::FullyEncoded);
        } catch (const TWebError &) {
            result.clear();
        }
    }
    ProcessMessages();
    return result;
}

// ---------------------------------------------------------------------------

QString ServiceAddress(const QString &base, const QString &pathAndQuery)
{
    QString address = base.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address + pathAndQuery;
}

QString StatusTextForLog(const TWebClient &client)
{
    QString text = client.FailureText().isEmpty() ? client.StatusText() : client.FailureText();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}
