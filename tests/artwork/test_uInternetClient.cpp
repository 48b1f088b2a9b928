// The web client against the service double: what it sends, how it waits,
// how it fails, and how polite it is.
#include "artwork/uWebTestEnv.h"

#include "common/uConst.h"
#include "common/uTools.h"
#include "config/uSettings.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace QuorTest;

namespace {

// Fixture over TWebTest whose helpers build addresses on the service double; the tests also use
// the base's server, clock and limiter members, and the globals it resets.
class WebClientTest : public TWebTest
{
protected:
    // Builds the Fanart show address with the configured FanartAPIKey already appended as api_key,
    // so a caller adding more parameters must start them with '&', as the first test does with
    // client_key.
    QString FanartTV(const QString &id) const
    {
        return ServiceAddress(FanartURL, QStringLiteral("/v3/tv/") + id + QStringLiteral("?api_key=") + FanartAPIKey);
    }
    // Paths below /trouble/ select a misbehaviour of the double: stall.png, cutoff.png,
    // trickle?size=..&chunk=..&every=.., redirect/N with an optional to=, status/404 and html.png
    // all appear in these tests.
    QString Trouble(const QString &rest) const { return server.BaseURL() + QStringLiteral("/trouble/") + rest; }

    // Runs `fetch` and returns the error it raised; fails the test when it raised none.
    template <typename Fetch>
    TWebError ErrorOf(Fetch fetch)
    {
        // Catching by const reference also catches any type derived from TWebError, so a more
        // specific error still counts as a failure here.
        try {
            fetch();
        } catch (const TWebError &error) {
            return error;
        }
        // ADD_FAILURE records the failure but lets the test go on; the empty error returned keeps
        // the caller's later expectations running against an empty message instead of crashing.
        ADD_FAILURE() << "the request did not fail";
        return TWebError(QString());
    }
};

// One Fanart request must carry the service's own key, the personal key and the fixed set of job
// headers, and its reply text, status and reason must be readable afterwards.
TEST_F(WebClientTest, SendsTheJobHeadersAndTheQuery)
{
    // A recognisable personal key lets the query check below see it passed through unchanged.
    PersonalAPIKey = QStringLiteral("personal-7");
    auto client = Client(cRefererFanart);
    FetchReply(*client, FanartTV(QStringLiteral("75682")) + QStringLiteral("&client_key=") + PersonalAPIKey);

    EXPECT_TRUE(client->Text().contains(QStringLiteral("\"name\": \"Bones\"")));
    EXPECT_EQ(client->StatusCode(), 200);
    EXPECT_EQ(client->StatusText(), QStringLiteral("OK"));
    // The recorded path shows that the Fanart address setting points below /fanart/ on the double,
    // so only this job's request is counted.
    const QList<TRecordedRequest> sent = server.RequestsTo(QStringLiteral("/fanart/"));
    ASSERT_EQ(sent.size(), 1);
    const TRecordedRequest &request = sent[0];
    EXPECT_EQ(request.path, QStringLiteral("/fanart/v3/tv/75682"));
    // Parameter order is kept: the api_key from FanartTV comes first, the client_key appended
    // afterwards second.
    EXPECT_EQ(request.query, QStringLiteral("api_key=0fabf4db4fc9e28984e52b5d08b5f9df&client_key=personal-7"));
    EXPECT_EQ(request.Header(QStringLiteral("User-Agent")), QStringLiteral("Mozilla/4.0 (compatible; MSIE 8.0; Win32; ru-RU)"));
    // Referer is the one value that depends on the client: it is the referer handed to Client.
    EXPECT_EQ(request.Header(QStringLiteral("Referer")), cRefererFanart);
    EXPECT_EQ(request.Header(QStringLiteral("Content-Type")), QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.Header(QStringLiteral("Accept-Encoding")), QStringLiteral("text/html"));
    EXPECT_EQ(request.Header(QStringLiteral("Accept-Charset")), QStringLiteral("utf-8"));
}

// Quotes and blanks inside a MusicBrainz query must reach the server as those characters, not
// encoded twice.
TEST_F(WebClientTest, MusicBrainzQuerySendsQuotesAndBlanksAsText)
{
    auto client = Client(cRefererMusicBrainz);
    // The name goes through SafeFileName in Query mode and then EncodeQueryValue before entering
    // the address; "Kasabian" has nothing to change, so the decoded parameter below holds it as it
    // was.
    const QString name = EncodeQueryValue(SafeFileName(QStringLiteral("Kasabian"), TSafeMode::Query));
    FetchReply(*client, ServiceAddress(MusicBrainzURL, QStringLiteral("/ws/2/release-group/?query=artist:\"") + name
                                                           + QStringLiteral("\" AND release:\"Empire\"")));
    EXPECT_EQ(FirstMusicBrainzID(client->Text(), TMBIDSource::MusicBrainz),
              QStringLiteral("6f33e0f0-cde2-38f9-9aee-2c60af8d1a61"));
    const QList<TRecordedRequest> sent = server.RequestsTo(QStringLiteral("/musicbrainz/"));
    ASSERT_EQ(sent.size(), 1);
    // Param gives the decoded value, so a double-encoded quote would show here as %22 instead of a
    // quote.
    EXPECT_EQ(sent[0].Param(QStringLiteral("query")), QStringLiteral("artist:\"Kasabian\" AND release:\"Empire\""));
}

// A cookie set during one run goes back on that client's later requests but never reaches a client
// made afterwards.
TEST_F(WebClientTest, KeepsCookiesForTheRunOnly)
{
    // ServeOnce answers the next request to that path once with this canned reply, Set-Cookie
    // included.
    server.ServeOnce(QStringLiteral("/pictures/cookie"),
                     {200, "set", "text/plain", {{"Set-Cookie", "run=42; Path=/"}}});
    auto client = Client();
    FetchReply(*client, server.BaseURL() + QStringLiteral("/pictures/cookie"));
    FetchReply(*client, server.PictureURL(QStringLiteral("a.png")));
    // A new client stands for the next run; it must start with no cookie.
    auto nextRun = Client();
    FetchReply(*nextRun, server.PictureURL(QStringLiteral("b.png")));

    const QList<TRecordedRequest> sent = server.Requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1].Header(QStringLiteral("Cookie")), QStringLiteral("run=42"));
    EXPECT_FALSE(sent[2].HasHeader(QStringLiteral("Cookie")));
}

// With the proxy settings on, every request goes to the proxy address, and the proxy in use is
// logged.
TEST_F(WebClientTest, UsesTheConfiguredProxy)
{
    ProxyUse = true;
    ProxyName = QStringLiteral("127.0.0.1");
    // The double listens as the proxy, so it receives the request meant for the other host.
    ProxyPort = server.Port();
    auto client = Client();
    // A host under .invalid never resolves, so this fetch can only succeed through the proxy.
    FetchReply(*client, QStringLiteral("http://fanart.example.invalid/v3/tv/1"));

    EXPECT_EQ(client->Text(), QStringLiteral("proxied"));
    const QList<TRecordedRequest> sent = server.Requests();
    ASSERT_EQ(sent.size(), 1);
    // A request sent through a proxy names the absolute address, so the recorded path is the full
    // URL.
    EXPECT_EQ(sent[0].path, QStringLiteral("http://fanart.example.invalid/v3/tv/1"));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Proxy: 127.0.0.1:%1").arg(server.Port())));
}

// An HTTP error status raises TWebError carrying that status, while the client keeps the status,
// the reason and the body the service sent.
TEST_F(WebClientTest, HttpErrorRaisesWithStatusAndKeepsTheBody)
{
    auto client = Client();
    // The double answers an unknown show id with 404.
    const TWebError error = ErrorOf([&] { FetchReply(*client, FanartTV(QStringLiteral("999999"))); });
    EXPECT_EQ(error.StatusCode(), 404);
    EXPECT_EQ(client->StatusCode(), 404);
    EXPECT_EQ(StatusTextForLog(*client), QStringLiteral("Not Found"));
    // The body stays readable after the error, so a caller can still show the service's own error
    // text.
    EXPECT_EQ(client->Text(), QStringLiteral(R"({"status":"error","error message":"Not found"})"));
}

// A refused connection raises with status 0 and no reason phrase, and the log text then names the
// cause and the host:port instead.
TEST_F(WebClientTest, ConnectionRefusedRaisesWithoutAResponse)
{
    // The double is destroyed at the end of the inner block, leaving a port number that nothing
    // listens on.
    quint16 closedPort = 0;
    {
        TServiceDouble gone;
        closedPort = gone.Port();
    }
    auto client = Client();
    const TWebError error =
        ErrorOf([&] { FetchReply(*client, QStringLiteral("http://127.0.0.1:%1/pictures/a.png").arg(closedPort)); });
    // Status 0 means no HTTP answer was received at all.
    EXPECT_EQ(error.StatusCode(), 0);
    EXPECT_TRUE(client->StatusText().isEmpty());
    EXPECT_FALSE(error.Message().isEmpty());
    // The jobs' error lines name the reason and the place, not an empty bracket.
    EXPECT_EQ(StatusTextForLog(*client), QStringLiteral("connection refused by 127.0.0.1:%1").arg(closedPort));

    // The next request's answer replaces the reason.
    FetchReply(*client, server.PictureURL(QStringLiteral("after.png")));
    EXPECT_EQ(StatusTextForLog(*client), QStringLiteral("OK"));
}

// A reply that sends nothing for the fixture client's one-second stall time raises an error whose
// text is logged with the keys masked, and the client is not left broken by it.
TEST_F(WebClientTest, NoProgressForTheStallTimeIsAnError)
{
    auto client = Client();
    const TWebError error =
        ErrorOf([&] { FetchReply(*client, Trouble(QStringLiteral("stall.png?api_key=secret-123&size=9"))); });
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("No progress for 1 s"))) << qPrintable(error.Message());
    // The message reaches the log: keys are masked in it.
    EXPECT_TRUE(error.Message().contains(QStringLiteral("api_key=***"))) << qPrintable(error.Message());
    // The key's value must appear nowhere in the message, not only masked in one place.
    EXPECT_FALSE(error.Message().contains(QStringLiteral("secret-123")));
    // The log form names the host:port and the one-second stall time.
    EXPECT_EQ(StatusTextForLog(*client), QStringLiteral("time-out: no answer from 127.0.0.1:%1 for 1 s").arg(server.Port()));
    // The client is usable again at once.
    FetchReply(*client, server.PictureURL(QStringLiteral("after.png")));
    // A full body straight after the time-out shows no leftover state from the failed request.
    EXPECT_FALSE(client->Body().isEmpty());
}

// One row per way a still-progressing reply is cut short: the deadline and size cap to set, and
// the start of the expected message, to which the full address is appended.
struct TCutShortCase {
    const char *situation;
    const char *trouble; // the address below /trouble/
    int deadlineMs;
    // In the second row the chunks are 65536 bytes, so the body would pass the 100000-byte cap
    // with the second chunk (131072 bytes); the client must refuse before keeping that much.
    qint64 maxBodyBytes;
    const char *message; // how the error text starts
};

// Each reply keeps making progress, so the stall time-out never ends it.
const TCutShortCase kCutShortCases[] = {
    {"a reply trickling in byte by byte hits the deadline", "trickle?size=100&chunk=1&every=100", 600, 1 << 20,
     "No complete reply within 0.6 s: "},
    {"a body beyond the maximum size is refused", "trickle?size=400000&chunk=65536&every=10", 60000, 100000,
     "Reply larger than 100000 bytes: "},
};

// The overall deadline and the body size cap each end a reply the stall time-out would let
// through, and neither failure is retried.
TEST_F(WebClientTest, RepliesThatGoOnTooLongOrGrowTooLargeFail)
{
    for (const TCutShortCase &c : kCutShortCases) {
        // FastOptions supplies the other values; only the two limits under test change per row.
        TWebClientOptions options = FastOptions();
        options.deadlineMs = c.deadlineMs;
        options.maxBodyBytes = c.maxBodyBytes;
        auto client = NewWebClient(cRefererFanart, options);
        const QString address = Trouble(QString::fromLatin1(c.trouble));
        const TWebError error = ErrorOf([&] { FetchReply(*client, address); });
        // The 600 ms deadline appears in the message as 0.6 s, and the size cap as the raw byte
        // count.
        EXPECT_EQ(error.Message(), QString::fromLatin1(c.message) + address) << c.situation;
        // The body kept after the failure never exceeds the cap, so an oversize reply never sits
        // whole in memory.
        EXPECT_LE(client->Body().size(), c.maxBodyBytes) << c.situation;
        EXPECT_EQ(server.RequestsTo(QStringLiteral("/trouble/")).size(), 1) << c.situation << ": not tried again";
        // Cleared so the next row's count of /trouble/ requests covers only its own request.
        server.ClearRequests();
    }
}

// Clearing ProcessRun while a job is busy ends a stalled request with TWebStopped, and until
// ProcessBusy is cleared every later request for that job is refused without reaching the server.
TEST_F(WebClientTest, StopEndsAStalledRequest)
{
    TWebClientOptions options = FastOptions();
    // A 60-second stall time means only the Stop can end this request within the test.
    options.stallTimeoutMs = 60000;
    auto client = NewWebClient(cRefererFanart, options);
    ProcessBusy = ProcessRun = true; // a job runs
    // The single-shot timer can fire only because the client runs the event loop while it waits.
    QTimer::singleShot(200, [] { ProcessRun = false; }); // the Stop command
    try {
        FetchReply(*client, Trouble(QStringLiteral("stall.png")));
        ADD_FAILURE() << "the request was not stopped";
    } catch (const TWebStopped &stop) {
        EXPECT_EQ(stop.Message(), QStringLiteral("Stopped while receiving ") + Trouble(QStringLiteral("stall.png")));
    }
    // Nothing more goes out for the stopped job, through any door.
    EXPECT_THROW(FetchReply(*client, server.PictureURL(QStringLiteral("next.png"))), TWebStopped);
    auto other = NewWebClient(cRefererFanart, options);
    EXPECT_THROW(FetchReply(*other, server.PictureURL(QStringLiteral("other.png"))), TWebStopped);
    EXPECT_TRUE(ResolveFinalURL(server.PictureURL(QStringLiteral("resolved.png")), options).isEmpty());
    // Only the stalled request ever reached the server.
    EXPECT_EQ(server.Requests().size(), 1);
    // Once the job has ended, requests go out again.
    ProcessBusy = false;
    // With ProcessBusy false the same client fetches again, and the count rises to two.
    FetchReply(*client, server.PictureURL(QStringLiteral("later.png")));
    EXPECT_EQ(server.Requests().size(), 2);
}

// A reply whose connection ends before the body is complete raises an error, and the part received
// is shorter than the full picture.
TEST_F(WebClientTest, CutOffBodyIsAnError)
{
    auto client = Client();
    const TWebError error = ErrorOf([&] { FetchReply(*client, Trouble(QStringLiteral("cutoff.png"))); });
    EXPECT_FALSE(error.Message().isEmpty());
    EXPECT_LT(client->Body().size(), server.Picture(QStringLiteral("png")).size());
}

#ifdef QUOR_SERVICE_DOUBLE_TLS // the https double needs OpenSSL, which the Windows build lacks
TEST_F(WebClientTest, RefusesAServerWhoseCertificateNobodyVouchesFor)
{
    // A double serving https with a self-signed certificate; the client must reject the
    // certificate.
    TServiceDouble selfSigned(QString(), TTransport::SelfSignedHttps);
    ASSERT_TRUE(selfSigned.IsRunning());
    auto client = Client();
    const TWebError error = ErrorOf([&] { FetchReply(*client, selfSigned.PictureURL(QStringLiteral("a.png"))); });
    EXPECT_FALSE(error.Message().isEmpty());
    EXPECT_TRUE(client->Body().isEmpty());
    // The handshake fails before any HTTP request is sent, so the double records nothing.
    EXPECT_TRUE(selfSigned.Requests().isEmpty()); // the request itself was never sent
}
#endif

// The double's redirect/N sends to redirect/N-1 until redirect/0 answers "arrived"; a chain of ten
// hops is followed, eleven raise an error.
TEST_F(WebClientTest, FollowsRedirectsUpToTen)
{
    auto client = Client();
    FetchReply(*client, Trouble(QStringLiteral("redirect/10")));
    EXPECT_EQ(client->Text(), QStringLiteral("arrived"));
    // FinalURL is the address that gave the answer, not the one asked for.
    EXPECT_EQ(client->FinalURL().path(), QStringLiteral("/trouble/redirect/0"));

    const TWebError error = ErrorOf([&] { FetchReply(*client, Trouble(QStringLiteral("redirect/11"))); });
    EXPECT_FALSE(error.Message().isEmpty());
}

// Addresses that are not http or https, or not addresses at all, are refused before any request,
// and each refusal is logged as an error line with the address.
TEST_F(WebClientTest, RefusesAddressesThatAreNotHttp)
{
    auto client = Client();
    for (const QString &address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x.png"),
                                   QStringLiteral("data:image/png;base64,iVBORw0KGgo="), QStringLiteral("no address")}) {
        const TWebError error = ErrorOf([&] { FetchReply(*client, address); });
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Address refused"))) << qPrintable(address);
        EXPECT_TRUE(LogLinesOfType('E').contains(
            QStringLiteral("- Address refused (only http and https are fetched): ") + address));
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}

// An error text that repeats an address must mask a configured key found in its path, here the
// AudioDB key, in the stall time-out, in the refusal of a non-http address and in the refusal of a
// redirect target.
TEST_F(WebClientTest, ErrorTextsNameNoConfiguredKey)
{
    AudioDBAPIKey = QStringLiteral("adb-7f3e9c");
    const QString key = AudioDBAPIKey;
    auto client = Client();
    // The key sits in the path in each address, not in an api_key parameter, so masking must find
    // the value itself.
    const QString addresses[] = {
        Trouble(QStringLiteral("stall.png/") + key),
        QStringLiteral("ftp://127.0.0.1/api/v1/json/") + key + QStringLiteral("/search.php"),
        Trouble(QStringLiteral("redirect/1?to=ftp://127.0.0.1/api/v1/json/") + key),
    };
    for (const QString &address : addresses) {
        const TWebError error = ErrorOf([&] { FetchReply(*client, address); });
        EXPECT_FALSE(error.Message().contains(key)) << qPrintable(error.Message());
        EXPECT_TRUE(error.Message().contains(QStringLiteral("/***"))) << qPrintable(error.Message());
    }
}

// A redirect that leads to a file: address is refused with its own message and error line, and no
// body is kept.
TEST_F(WebClientTest, RefusesARedirectToAFile)
{
    auto client = Client();
    const TWebError error =
        ErrorOf([&] { FetchReply(*client, Trouble(QStringLiteral("redirect/2?to=file:///etc/passwd"))); });
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Redirect refused"))) << qPrintable(error.Message());
    EXPECT_TRUE(LogLinesOfType('E').contains(
        QStringLiteral("- Redirect refused (only http and https are fetched): file:///etc/passwd")));
    EXPECT_TRUE(client->Body().isEmpty());
}

// ResolveFinalURL follows the TheTVDB redirect to its end with only User-Agent and Accept-Charset;
// the two recorded requests are the first address and the redirect target.
TEST_F(WebClientTest, ResolveFinalURLFollowsTheChainWithMinimalHeaders)
{
    const QString page = ResolveFinalURL(ServiceAddress(TheTVDBURL, QStringLiteral("/index.php?tab=series&id=75682")),
                                         FastOptions());
    EXPECT_EQ(page, server.BaseURL() + QStringLiteral("/thetvdb/series/75682"));
    const QList<TRecordedRequest> sent = server.Requests();
    ASSERT_EQ(sent.size(), 2);
    for (const TRecordedRequest &request : sent) {
        EXPECT_EQ(request.Header(QStringLiteral("User-Agent")), QStringLiteral("Mozilla/4.0 (compatible; MSIE 8.0; Win32; ru-RU)"));
        EXPECT_EQ(request.Header(QStringLiteral("Accept-Charset")), QStringLiteral("utf-8"));
        EXPECT_FALSE(request.HasHeader(QStringLiteral("Referer")));
        EXPECT_FALSE(request.HasHeader(QStringLiteral("Content-Type")));
    }
    // Any error gives an empty text, never an exception.
    EXPECT_TRUE(ResolveFinalURL(Trouble(QStringLiteral("status/404")), FastOptions()).isEmpty());
    EXPECT_TRUE(ResolveFinalURL(QStringLiteral("file:///etc/passwd"), FastOptions()).isEmpty());
    EXPECT_TRUE(ResolveFinalURL(Trouble(QStringLiteral("stall.png")), FastOptions()).isEmpty());
}

// ResolveFinalURL returns the percent-encoded form whether the server's redirect sent it encoded
// or the caller passed raw blanks and accents.
TEST_F(WebClientTest, ResolveFinalURLGivesTheEncodedAddress)
{
    // The address goes on into requests and files: blanks and accents stay
    // percent-encoded, as the server sent them or as they go on the wire.
    const QString encoded = server.BaseURL() + QStringLiteral("/pictures/Bj%C3%B6rk%20Gu%C3%B0mundsd%C3%B3ttir.png");
    const struct {
        const char *situation;
        QString url;
    } cases[] = {
        {"after a redirect", Trouble(QStringLiteral("redirect/1?to="))
                                 + QString::fromLatin1(QUrl::toPercentEncoding(encoded))},
        {"given with raw blanks and accents",
         server.BaseURL() + QStringLiteral("/pictures/Bj\u00F6rk Gu\u00F0mundsd\u00F3ttir.png")},
    };
    // The same encoded address is expected for both rows.
    for (const auto &c : cases)
        EXPECT_EQ(ResolveFinalURL(c.url, FastOptions()), encoded) << c.situation;
}

// While a request waits, the event loop keeps running timers, but a request started from inside
// that wait raises an error and never reaches the server.
TEST_F(WebClientTest, WindowEventsRunDuringTheWaitButCannotStartASecondRequest)
{
    auto client = Client();
    auto other = Client();
    // The timer fires every 100 ms; only its second tick tries the nested request, through a
    // second client.
    int ticks = 0;
    QString nestedError;
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks != 2)
            return;
        try {
            FetchReply(*other, server.PictureURL(QStringLiteral("nested.png")));
        } catch (const TWebError &error) {
            nestedError = error.Message();
        }
    });
    timer.start();
    // The stall ends after the one-second stall time, so the timer has about ten ticks in which to
    // fire.
    EXPECT_THROW(FetchReply(*client, Trouble(QStringLiteral("stall.png"))), TWebError);
    timer.stop();

    EXPECT_GE(ticks, 5); // the timer kept running during the one-second wait
    // The nested request raised an error with a message rather than passing silently.
    EXPECT_FALSE(nestedError.isEmpty());
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("/pictures/nested.png")).isEmpty());
}

TEST_F(WebClientTest, ARefusedNestedRequestLeavesTheWaitingReplyWhole)
{
    // The nested request names the same client: its reply buffer is the one
    // the waiting request is filling.
    constexpr int kSize = 8 * 1024 * 1024;
    // 8 MiB in 262144-byte chunks is 32 chunks, enough timer ticks at 50 ms for the nested call to
    // be tried several times.
    auto client = Client();
    int refused = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        try {
            FetchReply(*client, server.PictureURL(QStringLiteral("nested.png")));
        } catch (const TWebError &) {
            ++refused;
        }
    });
    timer.start();
    // The trickle keeps sending, so neither the stall time-out nor a refusal ends this request.
    FetchReply(*client, Trouble(QStringLiteral("trickle?size=%1&chunk=262144&every=20").arg(kSize)));
    timer.stop();

    EXPECT_GE(refused, 2);
    EXPECT_EQ(client->Body().size(), kSize);
    // Byte-for-byte equality with TrickleBody shows the refused nested calls neither cleared nor
    // wrote into the buffer being filled.
    EXPECT_TRUE(client->Body() == TServiceDouble::TrickleBody(kSize));
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("/pictures/nested.png")).isEmpty());
}

// ---------------------------------------------------------------------------
// Politeness

TEST_F(WebClientTest, KeepsThePublishedRatesPerService)
{
    // The fake clock records each wait instead of sleeping, so the waits can be compared exactly.
    auto client = Client();
    for (int i = 0; i < 7; ++i)
        FetchReply(*client, FanartTV(QStringLiteral("75682")));
    // Four requests in the first second would be one too many: the fourth waits
    // for the first to be a second old, the seventh for the fourth.
    EXPECT_EQ(clock.waits, (QList<qint64>{1000, 1000}));

    // Cleared so the MusicBrainz waits are counted alone; three requests waiting {1000, 1000}
    // means one request per second there.
    clock.waits.clear();
    for (int i = 0; i < 3; ++i)
        FetchReply(*client, ServiceAddress(MusicBrainzURL, QStringLiteral("/ws/2/artist/?query=artist:\"NOFX\"")));
    EXPECT_EQ(clock.waits, (QList<qint64>{1000, 1000}));

    clock.waits.clear();
    for (int i = 0; i < 10; ++i)
        FetchReply(*client, server.PictureURL(QStringLiteral("p%1.png").arg(i)));
    EXPECT_TRUE(clock.waits.isEmpty()); // the picture host is not limited
    // 7 Fanart, 3 MusicBrainz and 10 picture requests make 20, so every request was sent despite
    // the waits.
    EXPECT_EQ(server.Requests().size(), 20);
}

// With three per second for Fanart, the limiter waits only until the oldest request in the last
// second is a second old; with rate 0 it never waits.
TEST(RateLimiter, WaitsOnlyAsLongAsTheWindowNeeds)
{
    TFakeClock clock;
    TRateLimiter limiter(clock);
    limiter.SetRate(TLimitedService::Fanart, 3);
    // Request times (ms) and the wait each must see.
    const struct {
        qint64 at;
        qint64 wait;
    } steps[] = {{0, 0}, {100, 0}, {200, 0}, {400, 600}, {1500, 0}, {1550, 0}, {1600, 400}, {3000, 0}};
    for (const auto &step : steps) {
        // An earlier wait may have moved the fake clock past a step's time, so the clock is only
        // ever moved forward.
        clock.now = std::max(clock.now, step.at);
        clock.waits.clear();
        ASSERT_TRUE(limiter.Acquire(TLimitedService::Fanart));
        EXPECT_EQ(clock.waits, step.wait ? QList<qint64>{step.wait} : QList<qint64>{}) << step.at;
    }
    // Rate 0 switches the limit off for the service.
    limiter.SetRate(TLimitedService::Fanart, 0);
    clock.waits.clear();
    for (int i = 0; i < 10; ++i)
        limiter.Acquire(TLimitedService::Fanart);
    EXPECT_TRUE(clock.waits.isEmpty());
}

// The limited service is found from the address settings, matching Fanart only on a whole path
// segment, and a host that only serves pictures is not limited.
TEST_F(WebClientTest, LimitedServicesAreKnownByTheirAddressSettings)
{
    EXPECT_EQ(LimitedServiceOf(QUrl(FanartURL + QStringLiteral("/v3/tv/1"))), TLimitedService::Fanart);
    EXPECT_EQ(LimitedServiceOf(QUrl(MusicBrainzURL + QStringLiteral("/ws/2/artist/"))), TLimitedService::MusicBrainz);
    EXPECT_EQ(LimitedServiceOf(QUrl(server.PictureURL(QStringLiteral("a.png")))), std::nullopt);
    // "/fanartx" shares the prefix "/fanart" but is a different segment, so it is not limited.
    EXPECT_EQ(LimitedServiceOf(QUrl(server.BaseURL() + QStringLiteral("/fanartx/v3"))), std::nullopt);
    ResetSettingsToDefaults();
    EXPECT_EQ(LimitedServiceOf(QUrl(QStringLiteral("https://webservice.fanart.tv/v3/movies/120"))), TLimitedService::Fanart);
    // After the reset, the Fanart API host is limited while the Fanart picture host is not.
    EXPECT_EQ(LimitedServiceOf(QUrl(QStringLiteral("https://assets.fanart.tv/fanart/movies/120/x.png"))), std::nullopt);
    EXPECT_EQ(LimitedServiceOf(QUrl(QStringLiteral("https://musicbrainz.org/ws/2/artist/"))), TLimitedService::MusicBrainz);
}

// One retry situation: the canned replies served before the normal one, the waits the fake clock
// must record, the request count and the status the fetch must fail with.
struct TRetryCase {
    const char *situation;
    QList<TCannedReply> troubles; // served before the recorded reply
    QList<qint64> waits;
    int requests;
    int failStatus; // 0: the fetch succeeds
};

// Lets gtest print a failing case by its situation text instead of raw bytes.
void PrintTo(const TRetryCase &c, std::ostream *os)
{
    *os << c.situation;
}

// A canned busy reply with the given status, carrying a Retry-After header only when a value is
// given.
TCannedReply Status(int status, QByteArray retryAfter = QByteArray())
{
    TCannedReply reply{status, "busy", "text/plain", {}};
    if (!retryAfter.isEmpty())
        reply.headers.append({"Retry-After", retryAfter});
    return reply;
}

// 429 and 503 are retried up to three tries, waiting as Retry-After says or else 1000 then 2000
// ms; a Retry-After too long, too large to parse or beyond the millisecond range fails at once,
// and a 500 is never retried.
const TRetryCase kRetryCases[] = {
    {"TooManyRequestsThenSuccessWaitsAsRetryAfterSays", {Status(429, "2")}, {2000}, 2, 0},
    {"UnavailableTwiceBacksOffDoublingFromOneSecond", {Status(503), Status(503)}, {1000, 2000}, 3, 0},
    {"ThreeTriesThenTheRequestFails", {Status(429), Status(429), Status(429)}, {1000, 2000}, 3, 429},
    {"RetryAfterTooLongFailsAtOnce", {Status(503, "3600")}, {}, 1, 503},
    {"HugeRetryAfterFailsAtOnce", {Status(503, "99999999999999999")}, {}, 1, 503},
    {"RetryAfterBeyondMillisecondRangeFailsAtOnce", {Status(429, "10000000000000000")}, {}, 1, 429},
    {"OtherErrorsAreNotRetried", {Status(500)}, {}, 1, 500},
};

class RetryTest : public WebClientTest, public ::testing::WithParamInterface<TRetryCase>
{
};

TEST_P(RetryTest, RetriesBusyAnswers)
{
    const TRetryCase &c = GetParam();
    // The rate limit is switched off so that clock.waits holds only the retry waits.
    limiter.SetRate(TLimitedService::Fanart, 0); // only the retry waits are of interest here
    // The canned replies are served in order, one per request, before the double's normal reply.
    for (const TCannedReply &trouble : c.troubles)
        server.ServeOnce(QStringLiteral("/fanart/v3/tv/75682"), trouble);
    auto client = Client();
    // Stays 0 when the fetch succeeds, matching failStatus 0 in the rows that end well.
    int status = 0;
    try {
        FetchReply(*client, FanartTV(QStringLiteral("75682")));
    } catch (const TWebError &error) {
        status = error.StatusCode();
    }
    EXPECT_EQ(status, c.failStatus);
    EXPECT_EQ(clock.waits, c.waits);
    EXPECT_EQ(server.Requests().size(), c.requests);
    if (c.failStatus == 0) {
        EXPECT_TRUE(client->Text().contains(QStringLiteral("\"name\": \"Bones\"")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RetryTest, ::testing::ValuesIn(kRetryCases),
                         [](const ::testing::TestParamInfo<TRetryCase> &info) { return std::string(info.param.situation); });

// A Stop during a 30-second Retry-After wait ends the fetch with a "Stopped" error and no second
// request.
TEST_F(WebClientTest, StopEndsARetryWait)
{
    server.ServeOnce(QStringLiteral("/fanart/v3/tv/75682"), Status(429, "30"));
    TWebClientOptions options = FastOptions();
    // The real clock is used, so the retry wait really lasts, and only the Stop can end it in
    // time.
    options.clock = &SystemWebClock();
    auto client = NewWebClient(cRefererFanart, options);
    ProcessRun = true;
    QTimer::singleShot(200, [] { ProcessRun = false; }); // the Stop command
    const TWebError error = ErrorOf([&] { FetchReply(*client, FanartTV(QStringLiteral("75682"))); });
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Stopped"))) << qPrintable(error.Message());
    EXPECT_EQ(server.Requests().size(), 1);
}

} // namespace
