/*
 * Prepares each web-layer test. On top of the isolated set-up, it requires the service double to
 * be running, points the settings at it, sets the log's debug level to 4 and starts the log. It
 * then gives the limiter rates for two services. The log readers cut the fixed-width time prefix
 * off each line, and every client from Client gets FastOptions, which wire in this test's fake
 * clock and limiter.
 */
#include "artwork/uWebTestEnv.h"

#include "common/uLogging.h"
#include "platform/uPlatform.h"

namespace QuorTest {

namespace {
// "M dd-mm-yyyy hh:nn:ss.zzz " before the text of every log line.
constexpr int kLogPrefixLength = 26;
} // namespace

void TWebTest::SetUp()
{
    TIsolatedTest::SetUp();
    ASSERT_TRUE(server.IsRunning());
    server.UseInSettings();
    auto settings = Platform::OpenSettings();
    settings->setValue(QStringLiteral("log/Debug"), 4);
    Platform::CommitSettings(*settings);
    ASSERT_TRUE(StartLog());
    limiter.SetRate(TLimitedService::Fanart, 3);
    limiter.SetRate(TLimitedService::MusicBrainz, 1);
}

QStringList TWebTest::LogTexts() const
{
    QStringList texts;
    for (const QString &line : LogLines(ProgramFolder() + QStringLiteral("/QuorTools.log")))
        texts.append(line.mid(kLogPrefixLength));
    return texts;
}

QStringList TWebTest::LogLinesOfType(char marker) const
{
    QStringList texts;
    for (const QString &line : LogLines(ProgramFolder() + QStringLiteral("/QuorTools.log")))
        if (line.startsWith(QLatin1Char(marker)))
            texts.append(line.mid(kLogPrefixLength));
    return texts;
}

TWebClientOptions TWebTest::FastOptions()
{
    TWebClientOptions options;
    options.stallTimeoutMs = 1000;
    options.limiter = &limiter;
    options.clock = &clock;
    return options;
}

std::unique_ptr<TWebClient> TWebTest::Client(const QString &referer)
{
    return NewWebClient(referer, FastOptions());
}

} // namespace QuorTest
