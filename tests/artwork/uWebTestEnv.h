#pragma once
// What the web-layer tests share: the service double pointed at by the
// settings, the detail log, a clock that shows the politeness waits.

#include "artwork/uInternet.h"
#include "servicedouble/uServiceDouble.h"
#include "support/uTestEnv.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace QuorTest {

// Records the waits it is asked for and lets them pass at once.
class TFakeClock final : public TWebClock
{
public:
    qint64 now = 0;
    QList<qint64> waits;
    qint64 NowMs() override { return now; }
    bool WaitMs(qint64 ms) override
    {
        waits.append(ms);
        now += ms;
        return true;
    }
};

class TWebTest : public TIsolatedTest
{
protected:
    void SetUp() override;

    // The detail log's texts (without marker and time), and the markers.
    QStringList LogTexts() const;
    QStringList LogLinesOfType(char marker) const;

    // Options for a client of this test: no waiting on the shared limiter,
    // the fake clock, a one-second stall time-out.
    TWebClientOptions FastOptions();
    std::unique_ptr<TWebClient> Client(const QString &referer = cRefererFanart);

    // Text of a fixture reply as the double serves it.
    QString Reply(const QString &fileName) const { return QString::fromUtf8(server.RecordedReply(fileName)); }

    TServiceDouble server;
    TFakeClock clock;
    TRateLimiter limiter{clock};
};

} // namespace QuorTest
