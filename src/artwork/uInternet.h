#pragma once
// The web layer of the artwork, look-up, video and folder jobs.
//
// A job creates one TWebClient for its run (NewWebClient) and fetches every
// reply through it (FetchReply).  A fetch waits synchronously in one nested
// event loop, so the window stays alive (Stop, repaints, timers and requests of
// a second copy are delivered) while the job keeps its simple step-by-step
// shape.  Failures raise TWebError; the jobs catch it, log it and go on.
//
// Values are taken out of replies with regular expressions only; the patterns
// below are the contract with the services' reply formats.

#include "common/uConst.h"
#include "library/uDBData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

class QRandomGenerator;
class TItemList;

// ---------------------------------------------------------------------------
// Errors

// A request that produced no usable reply: a transport failure, a time-out (no
// progress, or no end by the deadline), a body too large, a refused address,
// an HTTP status of 400 or more (after the retries of 429 and 503), or a stop
// of the running job (TWebStopped, below).
class TWebError : public std::runtime_error
{
public:
    TWebError(const QString &message, int statusCode = 0, const QString &statusText = QString());

    // The class name the jobs' error lines show.
    static QString ClassName() { return QStringLiteral("TWebError"); }
    QString Message() const { return QString::fromUtf8(what()); }
    int StatusCode() const { return m_statusCode; }
    QString StatusText() const { return m_statusText; }

private:
    int m_statusCode;
    QString m_statusText;
};

// A request not sent, or cut short, because the running job was stopped: the
// Stop command or closing the window cleared ProcessRun while the job runs
// (ProcessBusy).  It is not a failure of the request, and callers end the item
// quietly: no error line, nothing counted, the item's state as it was.  Once
// the job is stopped no further request is sent at all, so whatever an item
// would have fetched next (a thumbnail, a look-up's fall-back) is refused the
// same way.  A TWebError, so code that knows nothing of stops still fails
// safely.
class TWebStopped : public TWebError
{
public:
    explicit TWebStopped(const QString &message);
};

// Whether the running job was told to stop: a job is in progress
// (ProcessBusy) and its continue flag ProcessRun is cleared.
bool JobStopped();

// ---------------------------------------------------------------------------
// Politeness

// Time for the politeness rules.  Tests replace it to see the waits without
// waiting.
class TWebClock
{
public:
    virtual ~TWebClock() = default;
    // Monotonic milliseconds.
    virtual qint64 NowMs() = 0;
    // Waits `ms` milliseconds while events run.  Returns false when the running
    // job was stopped (ProcessRun cleared) during the wait.
    virtual bool WaitMs(qint64 ms) = 0;
};

// Steady time; its waits run a local event loop.
TWebClock &SystemWebClock();

// The services whose published limits the program keeps.  Picture downloads
// from the picture hosts are not limited.
enum class TLimitedService { Fanart, MusicBrainz };

// At most Rate(service) requests to a service within any second.
class TRateLimiter
{
public:
    explicit TRateLimiter(TWebClock &clock);

    // Requests per second; 0 switches the limit off.
    void SetRate(TLimitedService service, int perSecond);
    int Rate(TLimitedService service) const;

    // Waits until one more request keeps within the rate, then counts it.
    // Returns false when the job was stopped during the wait (nothing counted).
    bool Acquire(TLimitedService service);

private:
    struct TWindow {
        int rate = 0;
        std::deque<qint64> starts; // the last `rate` request times
    };
    TWindow &Window(TLimitedService service);
    const TWindow &Window(TLimitedService service) const;

    TWebClock &m_clock;
    TWindow m_fanart;
    TWindow m_musicBrainz;
};

// The limiter every client uses by default: 3 requests per second to the
// fanart.tv web service, 1 per second to MusicBrainz.  Shared by all clients,
// so back-to-back job runs are polite together.
TRateLimiter &SharedRateLimiter();

// Which limited service an address belongs to, judged by the FanartURL and
// MusicBrainzURL settings (scheme, host, port and path prefix).
std::optional<TLimitedService> LimitedServiceOf(const QUrl &url);

// ---------------------------------------------------------------------------
// The web client

// Which headers a client sends.
enum class THeaderSet {
    Job,     // user agent, Referer, Content-Type, Accept-Encoding, Accept-Charset
    Minimal, // user agent and Accept-Charset only (address resolution)
};

struct TWebClientOptions {
    // A request that makes no progress for this long fails like a broken connection.
    int stallTimeoutMs = 30000;
    // A request (one address, one try) that has not ended after this long
    // fails like a stalled one, however steadily its bytes trickle in.
    int deadlineMs = 5 * 60 * 1000;
    // A reply body larger than this is not received: the request fails like a
    // stalled one.
    qint64 maxBodyBytes = 64 * 1024 * 1024;
    // Tries of a request answered with 429 or 503 before it counts as failed.
    int maxTries = 3;
    // Retry-After values above this are not waited for: the request fails at once.
    int maxRetryWaitMs = 60000;
    // nullptr: no rate limits (benchmarks).
    TRateLimiter *limiter = &SharedRateLimiter();
    TWebClock *clock = &SystemWebClock();
    THeaderSet headers = THeaderSet::Job;
};

// Referer values: the web site of the service a job talks to.  Last.fm's is
// the LastFMSiteURL setting.
inline const QString cRefererFanart = QStringLiteral("https://fanart.tv/");
inline const QString cRefererMusicBrainz = QStringLiteral("https://musicbrainz.org/");

class TWebClientPrivate;
struct TExchange;

// One client per job run: its cookies live as long as the run, its reply
// buffer holds the last reply fetched with FetchReply(client, url).  Create it
// with NewWebClient; not shared between jobs.
class TWebClient
{
public:
    TWebClient(const QString &referer, const TWebClientOptions &options);
    ~TWebClient();
    TWebClient(const TWebClient &) = delete;
    TWebClient &operator=(const TWebClient &) = delete;

    // The reply buffer and its text (UTF-8).
    const QByteArray &Body() const { return m_body; }
    QString Text() const { return QString::fromUtf8(m_body); }

    // Of the last response: 0 and empty when the last request got none.
    int StatusCode() const { return m_statusCode; }
    QString StatusText() const { return m_statusText; }
    // Why the last request got no response, in words with the host and port
    // ("connection refused by 127.0.0.1:8080"); empty when it got one.
    QString FailureText() const { return m_failureText; }
    // The address that produced the last response (after redirects).
    QUrl FinalURL() const { return m_finalURL; }

    const TWebClientOptions &Options() const { return m_options; }

private:
    friend void FetchReply(TWebClient &client, const QString &url);
    friend void FetchReply(TWebClient &client, const QString &url, QByteArray &body);
    friend QString ResolveFinalURL(const QString &url, const TWebClientOptions &options);
    enum class TBodyUse { Keep, Discard };
    void Get(const QString &url, QByteArray &body, TBodyUse use);
    TExchange Exchange(const QUrl &url, QByteArray &body, TBodyUse use);
    TExchange ExchangeWithRetries(const QUrl &url, QByteArray &body, TBodyUse use);

    TWebClientOptions m_options;
    std::unique_ptr<TWebClientPrivate> d;
    QByteArray m_body;
    int m_statusCode = 0;
    QString m_statusText;
    QString m_failureText;
    QUrl m_finalURL;
};

// A client for one job run with the job headers and the proxy settings.  Writes
// the detail line "- Proxy: <ProxyName>:<ProxyPort>" when the proxy is used.
std::unique_ptr<TWebClient> NewWebClient(const QString &referer, const TWebClientOptions &options = {});

// GET `url` into the client's reply buffer (emptied first).  Only http and
// https addresses are fetched; anything else is refused and logged.  Raises
// TWebError on failure; the buffer then holds whatever body arrived.  Called
// while a job runs, Stop (ProcessRun cleared) ends the request within about
// 50 ms, and once the job is stopped nothing is sent: both raise TWebStopped.
// Must not be called while another request waits (an event delivered during
// the wait cannot start a second one): that raises too.
void FetchReply(TWebClient &client, const QString &url);
// The same into a buffer of the caller's; the reply buffer stays as it is.
void FetchReply(TWebClient &client, const QString &url, QByteArray &body);

// The address of the final response after redirects, percent-encoded as it
// goes on the wire (blanks and accents are never shown raw), or an empty text
// on any error.  Uses a client of its own (THeaderSet::Minimal, the proxy settings;
// the rest of `options` as given) and drops the body.  Never raises.
QString ResolveFinalURL(const QString &url, const TWebClientOptions &options = {});

// ---------------------------------------------------------------------------
// Text helpers

// Replaces every "\uXXXX" escape with its UTF-16 code unit (consecutive
// surrogate escapes form one character).  A "\u" not followed by four
// hexadecimal digits stays as it is.  "\/" is left to the caller.
QString UnescapeJSON(const QString &text);

// Encodes a query value: ASCII letters, digits and !$'()*-.@_ stay, a blank
// becomes "+", everything else "%XX" of its UTF-8 bytes.
QString EncodeQueryValue(const QString &text);

// ---------------------------------------------------------------------------
// Picture addresses from fanart.tv replies

// Bounds of the extraction, far above anything real: a real reply has some
// tens of KB, an art entry at most a few hundred characters and 24 double
// quotes, and one search takes a few milliseconds.  The time the reply
// patterns take grows steeply with entry size and quotes.  A longer reply is
// not searched; an art entry beyond either bound is left out; a search that
// has run out of time ends with what it found.  Each is logged as an error.
inline constexpr qsizetype cMaxReplyLength = 4 * 1024 * 1024;
inline constexpr qsizetype cMaxArtEntryLength = 2048;
inline constexpr qsizetype cMaxArtEntryQuotes = 32;
inline constexpr qint64 cArtSearchBudgetMs = 500;

enum class TArtChoice { First, Random };

enum class TLanguageRule {
    Preferred, // entries of the language, else English, else (LanguageAny) any language
    Free,      // the language clause is optional (music entries carry none)
};

struct TArtQuery {
    QString key;         // fanart.tv art key ("hdclearart", ...)
    QString fallbackKey; // tried when the reply has no `key` array; may be empty
    QString language;    // two-letter code; empty: any language ("All")
    TArtChoice choice = TArtChoice::First;
    TLanguageRule languageRule = TLanguageRule::Preferred;
    int number = -1;     // season or disc number; -1: none (PickArtURL only)
    QString numberKey;   // "season" or "disc"
    // The job's generator, seeded once per run; nullptr: the global one.
    QRandomGenerator *random = nullptr;
    // The time the search of the art array may take, all passes together.
    qint64 searchBudgetMs = cArtSearchBudgetMs;
};

// One picture address for the art kind, or empty.  Writes the detail lines of
// the choice ("- Lang: [de/en] Random [2/5] url: ...") and of rejected
// addresses ("Wrong URL: [...] ... skipped.").
QString PickArtURL(const TArtQuery &query, const QString &reply);

// Background entries "address=id" in reply order, at most `maxCount` (-1: all).
// Uses key, fallbackKey, language and languageRule of `query` (no any-language
// pass, no number).
QStringList ListArtURLs(const TArtQuery &query, const QString &reply, int maxCount);

// The two halves of a ListArtURLs entry.
QString ArtEntryURL(const QString &entry);
QString ArtEntryID(const QString &entry);

// ---------------------------------------------------------------------------
// Music artwork runs

// Set when an artist run of the download job saved at least one background;
// cleared at the start of every artist run.  The thumbs cleaner skips the
// fan-art handler's folders while it is set, so that pictures the handler has
// not indexed yet are not taken for unused ones.
extern bool NewArtistBackdrops;

// ---------------------------------------------------------------------------
// Saving pictures

// Where a job shows a picture state: a field of a list record, or a state the
// caller keeps itself (season banners) whose list row is still repainted.
class TStateField
{
public:
    TStateField(TItemList &list, int row, QString TDBData::*field);
    TStateField(TItemList &list, int row, QString &own);

    TDBData Item() const;
    QString Value() const;
    // Writes the state and repaints the row.
    void Set(const QString &value) const;
    void Refresh() const;

private:
    TItemList &m_list;
    int m_row;
    QString TDBData::*m_field = nullptr;
    QString *m_own = nullptr;
};

inline const QString cSourceFanart = QStringLiteral("Fanart.tv");
inline const QString cSourceTMDB = QStringLiteral("TheMovieDB");

struct TArtPicture {
    TGetDB mediaKind = gdbSeries;
    QString artName;     // "ClearArt", "Banner.Season [0/1]", ... (log and state texts)
    QString url;         // empty: the picture is missing, nothing is fetched
    QString folder;      // the configured picture folder (path masks allowed)
    QString target;      // full file path; empty: folder + file key + ".png"
    QString thumbTarget; // full file path of the thumbnail; empty: none
    QString sourceName = cSourceFanart;
};

// How saving one picture ended.  Callers decide by it what follows (a fake
// disc, a fall-back source), so a Stop must never look like a failure.
enum class TSaveOutcome {
    Saved,     // in place and a usable picture
    NoPicture, // no address: the service has none (one missing counted)
    Failed,    // not received, not written or not usable (one missing
               // counted); the file that was there is unchanged
    Stopped,   // the job was stopped: nothing fetched, nothing counted, the
               // state as it was
    NoFolder,  // the folder cannot be made: nothing counted
};

// Downloads, saves and checks one picture (and its thumbnail), sets the state
// to "OK" or "-" and adds to CountDownloaded or CountMissing.  The picture is
// received fully, checked under a temporary name in the target folder and
// only then moved over the real name: a failed, cut-off or unusable download
// never replaces the file that is there.  A stopped job (JobStopped, or
// TWebStopped during the request) ends it quietly: Stopped, nothing counted,
// no error line, the state as it was before, and no thumbnail request.
TSaveOutcome SaveArtPicture(TWebClient &client, const TArtPicture &picture, const TStateField &state);

// Writes `data` as the picture `file` the same way: under a temporary name
// beside it, checked, and moved over `file` only when it is a usable picture.
// False, with nothing left behind, otherwise.
bool SavePictureFile(const QByteArray &data, const QString &file);

// ---------------------------------------------------------------------------
// Local artwork files of media managers (series and movies)

enum class TLocalStep {
    Get, // copy <media folder>/<localName>.* into the picture folder (LocalGet)
    Put, // copy the picture into <media folder>/<localName>.png (LocalPut)
};

// True when, with Get, the picture is now in the picture folder.  Never
// overwrites a file.  Does nothing unless the step's setting is on.
bool LocalArt(TGetDB mediaKind, const QString &localName, const QString &folder, const TStateField &state,
              TLocalStep step);

// ---------------------------------------------------------------------------
// Identifier look-ups

// Look-ups stopped by Stop (TWebStopped) end quietly: false, HCA as it was
// before, no error line and no further request.  A key refused by TMDB or
// TheAudioDB (HTTP 401 or 403) raises TKeyRefused after the error line, so
// the job ends instead of sending the same key for every item.
//
// Looks up the TMDB collection id of a collection with an empty Add; stores the
// id and the poster path.  True when Add holds an id afterwards.
bool LookUpCollectionID(TWebClient &client, TItemList &list, int row);
// Looks up the MusicBrainz id of an artist (gdbMusic) or album (gdbMusicAlbums)
// whose ID has at most 9 characters: TheAudioDB first, then MusicBrainz.
// True when ID holds a MusicBrainz id afterwards.
bool LookUpMusicBrainzID(TWebClient &client, TItemList &list, int row, TGetDB mediaKind);

enum class TMBIDSource { AudioDB, MusicBrainz };

// The first value in a reply, or empty ("null" replies included).
QString FirstTMDBID(const QString &reply);
QString FirstTMDBPoster(const QString &reply);
QString FirstMusicBrainzID(const QString &reply, TMBIDSource source);

// `value` when it has the form of a MusicBrainz id (a UUID written as 36
// characters), else empty, with the detail line "- Musicbrainz ID for <name>
// rejected: <value>".  The reply patterns capture whatever stands in the
// field, and an id ends up in the local store and in request paths.
QString AcceptedMusicBrainzID(const QString &value, const QString &name);

// ---------------------------------------------------------------------------
// Service addresses

// A service address setting (FanartURL, TMDBURL, ...) joined with a path and
// query that starts with "/"; a trailing "/" of the setting is dropped.
QString ServiceAddress(const QString &base, const QString &pathAndQuery);

// The status text of the client's last response for error lines: line breaks
// removed, trimmed.  When the last request got no response at all, why not
// (FailureText), so an error line never ends in an empty bracket.
QString StatusTextForLog(const TWebClient &client);

// ---------------------------------------------------------------------------
// The structural picture check of the download path

// Whether `data` is a whole picture, judged by its structure without decoding
// it: a PNG must have its signature, an IHDR chunk first with a width and
// height above zero, at least one IDAT chunk and an IEND chunk, every chunk
// up to IEND whole with a matching CRC; a JPEG must have its start marker, a
// frame header with a width and height above zero, a scan, and every segment
// whole through to the end marker.  Bytes after the end (padding some hosts
// add) do not count.  Data of any other format is left to the full decode
// (CheckPicture), which this check never accepts more than on a PNG or JPEG.
enum class TPictureStructure { Whole, Broken, OtherFormat };
TPictureStructure CheckPictureStructure(const QByteArray &data);

// ---------------------------------------------------------------------------
// The download job

class TStatusBar;
class QRandomGenerator;

// A service refused the key a request carried (HTTP 401 or 403): every later
// request with the same key would be refused too, so the job ends.
// `keySetting` names the setting the user should check.
class TKeyRefused : public TWebError
{
public:
    TKeyRefused(const QString &service, const QString &keySetting, int statusCode, const QString &statusText);
    QString Service() const { return m_service; }
    QString KeySetting() const { return m_keySetting; }

private:
    QString m_service;
    QString m_keySetting;
};

// Whether an HTTP status says the request's key was refused.
inline bool IsKeyRefusal(int statusCode) { return statusCode == 401 || statusCode == 403; }

// What the art plans of one item share with the job that runs them.
struct TArtJob {
    TGetDB mediaKind;
    TItemList &list;
    TStatusBar &statusBar;
    TDownloadMethod method;
    TWebClient &client;
    QRandomGenerator *random = nullptr;
    bool randomPick = false;
    bool hd = false;

    // The art kind condition: the folder is set, and the method downloads
    // over what is there (All, Single) or the state is not "OK".
    bool Wanted(const QString &folder, const QString &state) const;
    // A query for this job's pick rules (language, random, HD decided by the caller).
    TArtQuery Query(const QString &key, const QString &fallbackKey, TLanguageRule rule) const;
    // Panel 4 and a pump of the window's events.
    void Status(const QString &text) const;
};

// Whether the update method keeps the picture `path` of the item at `row`
// as it is: the file is there and is no fake disc waiting for a real one
// (`fakeRecorded`).  Writes the "  - Skip: " line when it does.  The update
// method visits an art kind whose extras are missing (season banners, further
// discs) although its own picture is there; that picture is not fetched again.
bool KeptInUpdate(const TArtJob &job, int row, const QString &artName, const QString &path, bool fakeRecorded);

// Saves a picture of the item at `row` beside its main one (a season banner,
// a further disc) into `target`: no thumbnail, and a state of its own, so the
// item's state fields keep the main picture's state.
TSaveOutcome SaveExtraPicture(TArtJob &job, int row, const QString &artName, const TArtQuery &query, const QString &reply,
                      const QString &folder, const QString &target);

// Makes the fake disc of the movie or album at `row` (state HFC) when
// fanart.tv has none, and records it (movies by ID, albums by name), so that
// a later update asks fanart.tv again.  A disc picture on disk is replaced
// only when it is itself a recorded fake (whatever FakeCDIgnore says): a
// real disc the user has stays, whatever made its fetch fail; the state then
// shows it.  Nothing happens once the job is stopped.
void MakeRecordedFakeCD(TArtJob &job, int row);

// The art plans of one music artist or album (media kinds gdbMusic and
// gdbMusicAlbums) at `row`, given the item's fanart.tv reply.
void RunArtistPlan(TArtJob &job, int row, const QString &reply);
void RunAlbumPlan(TArtJob &job, int row, const QString &reply);

// Fetches fanart.tv pictures for the items of `list` (a list of `mediaKind`):
// dmAll every item and every configured picture, dmUpdate only what is
// missing, dmSingle the focused item.  False, with nothing done but
// CountDownloaded set to 0, when the media kind is switched off; true
// otherwise, also when a refused key or Stop ended the run early.  The job
// flags, counters, status panels, taskbar progress and tray hint follow the
// run; the closing line is always written.  `options` configure the run's
// web client.
bool DownloadArt(TGetDB mediaKind, TItemList &list, TStatusBar &statusBar, int method,
                 const TWebClientOptions &options = {});
