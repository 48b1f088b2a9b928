// Running external programs: outcomes, the wait and what ends it, with real
// child processes (small stand-in scripts).
#include "common/uConst.h"
#include "common/uRunProgram.h"
#include "support/uTestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace QuorTest;

// Found by argument-dependent lookup, so beside the type's namespace.
static void PrintTo(TProgramRun::TEnd end, std::ostream *os)
{
    // Indexed by the value of TEnd, so the names here must follow the order of TEnd's members.
    static const char *const names[] = {"Exited", "NotStarted", "Crashed", "Abandoned"};
    *os << names[int(end)];
}

namespace {

using TEnd = TProgramRun::TEnd;

// Waits (with events) until `path` exists; false after `ms`.
bool AppearsWithin(const QString &path, int ms)
{
    // Checks every 20 ms and runs a short event loop between checks, so timers and queued events
    // keep working while it waits.
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class RunProgramTest : public TIsolatedTest
{
protected:
    // Writes the body as the shell script to run and returns its path. The NotExecutable row
    // removes its execute rights afterwards.
    QString StandIn(const QString &body) { return WriteStandIn(Path(QStringLiteral("standin.sh")), body); }
};

// What one script does and how the run must end.
struct TOutcomeCase {
    const char *situation;
    const char *script;    // body of the stand-in; nullptr: no program at all
    bool executable;
    TEnd end;
    int exitCode;          // when Exited
    // Expected standard error after trimming: '  cannot read x  ' must arrive as cannot read x.
    // Standard output is not kept.
    const char *errorOutput;
};

void PrintTo(const TOutcomeCase &c, std::ostream *os)
{
    *os << c.situation;
}

class RunProgramOutcomeTest : public RunProgramTest, public ::testing::WithParamInterface<TOutcomeCase>
{
};

TEST_P(RunProgramOutcomeTest, ReportsHowTheProgramEnded)
{
    const TOutcomeCase &c = GetParam();
    // Without a script, the path names a file that does not exist.
    QString program = Path(QStringLiteral("missing-program"));
    if (c.script) {
        program = StandIn(QString::fromUtf8(c.script));
        if (!c.executable)
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // With KeepWaiting, nothing here ends the wait except the program itself.
    const TProgramRun run = RunProgram(program, QString(), TStopRule::KeepWaiting);
    EXPECT_EQ(run.end, c.end);
    if (c.end == TEnd::Exited) {
        EXPECT_EQ(run.exitCode, c.exitCode);
    } else {
        // Any end other than Exited must come with a reason.
        EXPECT_FALSE(run.errorText.isEmpty());
    }
    EXPECT_EQ(run.errorOutput, QString::fromUtf8(c.errorOutput));
}

// A signal gives Crashed, and a missing or non-executable file gives NotStarted. A script that
// reads input gets none and exits with 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunProgramOutcomeTest,
    ::testing::Values(
        TOutcomeCase{"ExitCodeZero", "echo normal output is dropped", true, TEnd::Exited, 0, ""},
        TOutcomeCase{"ExitCodeWithErrorOutput", "echo '  cannot read x  ' >&2; exit 7", true, TEnd::Exited, 7,
                     "cannot read x"},
        TOutcomeCase{"KilledBySignal", "kill -9 $$", true, TEnd::Crashed, 0, ""},
        TOutcomeCase{"NoSuchProgram", nullptr, true, TEnd::NotStarted, 0, ""},
        TOutcomeCase{"NotExecutable", "exit 0", false, TEnd::NotStarted, 0, ""},
        // A program waiting for input must not hang the job.
        TOutcomeCase{"InputIsEmpty", "read line; exit 4", true, TEnd::Exited, 4, ""}));

struct TStopCase {
    const char *situation;
    TStopRule rule;
    TEnd end;
};

void PrintTo(const TStopCase &c, std::ostream *os)
{
    *os << c.situation;
}

class RunProgramStopTest : public RunProgramTest, public ::testing::WithParamInterface<TStopCase>
{
};

TEST_P(RunProgramStopTest, StopEndsTheWaitOnlyWhenAskedTo)
{
    const TStopCase &c = GetParam();
    const QString done = Path(QStringLiteral("done"));
    // The script needs a second to end, far longer than the 100 ms after which ProcessRun turns
    // false to ask for a stop.
    const QString program = StandIn(QStringLiteral("sleep 1; touch '%1'; exit 3").arg(done));
    ProcessRun = true;
    int ticks = 0;
    // Ticks every 20 ms, so more than two ticks prove that the wait ran the event loop.
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [&ticks] { ++ticks; });
    events.start(20);
    QTimer::singleShot(100, [] { ProcessRun = false; });

    const TProgramRun run = RunProgram(program, QString(), c.rule);

    EXPECT_GT(ticks, 2); // the window's timers ran during the wait
    EXPECT_EQ(run.end, c.end);
    if (c.end == TEnd::Exited) {
        EXPECT_EQ(run.exitCode, 3);
        // KeepWaiting ignored the stop and waited out the whole second.
        EXPECT_GE(run.elapsedMs, 900);
    } else {
        // EndOnStop gave up soon after 100 ms, before the program could touch the file.
        EXPECT_LT(run.elapsedMs, 900);
        EXPECT_FALSE(QFileInfo::exists(done));
        // abandoned, not killed: the program finishes its work
        EXPECT_TRUE(AppearsWithin(done, 5000));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunProgramStopTest,
                         ::testing::Values(TStopCase{"KeepWaiting", TStopRule::KeepWaiting, TEnd::Exited},
                                           TStopCase{"EndOnStop", TStopRule::EndOnStop, TEnd::Abandoned}));

TEST_F(RunProgramTest, ClosingTheApplicationEndsTheWaitAndLeavesTheProgramRunning)
{
    const QString done = Path(QStringLiteral("done"));
    const QString program = StandIn(QStringLiteral("sleep 1; touch '%1'").arg(done));
    TProgramRun run;
    // RunProgram is entered from inside the application's event loop, which is quit at 200 ms
    // while the script still sleeps.
    QTimer::singleShot(0, [&] { run = RunProgram(program, QString(), TStopRule::KeepWaiting); });
    QTimer::singleShot(200, [] { QCoreApplication::quit(); });
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::exec();

    // The wait ended with the loop, well before the script's one second.
    EXPECT_LT(timer.elapsed(), 900);
    EXPECT_EQ(run.end, TEnd::Abandoned);
    EXPECT_FALSE(run.errorText.isEmpty());
    EXPECT_TRUE(AppearsWithin(done, 5000));
}

TEST_F(RunProgramTest, OneProgramAtATime)
{
    // A 0.3 second run. The timer at 50 ms starts a second RunProgram from inside the first one's
    // wait.
    const QString program = StandIn(QStringLiteral("sleep 0.3"));
    TProgramRun inner;
    QTimer::singleShot(50, [&] { inner = RunProgram(program, QString(), TStopRule::KeepWaiting); });
    const TProgramRun outer = RunProgram(program, QString(), TStopRule::KeepWaiting);
    EXPECT_EQ(outer.end, TEnd::Exited);
    // Only one program may run at a time: the nested call is refused with a reason instead of
    // being queued.
    EXPECT_EQ(inner.end, TEnd::NotStarted);
    EXPECT_EQ(inner.errorText, QStringLiteral("another external program is still running"));
    // and the next one starts again
    EXPECT_EQ(RunProgram(program, QString(), TStopRule::KeepWaiting).end, TEnd::Exited);
}

} // namespace
