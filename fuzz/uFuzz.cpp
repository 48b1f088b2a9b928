/*
 * Sets up what every fuzz target shares and gives it its helpers. LLVMFuzzerInitialize runs once,
 * before any input: it creates the application object and a temporary private folder, points the
 * program's folders there and resets settings, so PrivatePath only works after it. Finding prints
 * and aborts so libFuzzer keeps the input. CheckTime reads a TCpuTimer, which counts this thread's
 * processor time in nanoseconds and reports whole milliseconds.
 */
#include "uFuzz.h"

#include "config/uSettings.h"
#include "fixturelib/uPrivateFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
QTemporaryDir *privateFolder = nullptr;
}

namespace QuorFuzz {

QString PrivatePath(const QString &name)
{
    return privateFolder->filePath(name);
}

void Finding(const QString &what)
{
    std::fprintf(stderr, "==== finding: %s\n", qPrintable(what));
    std::abort();
}

namespace {

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds folded into one count: 2 s and 5 ns give 2000000005.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

void TCpuTimer::start()
{
    m_startNs = threadCpuNs();
}

qint64 TCpuTimer::elapsed() const
{
    // Integer division truncates: 1999999 ns counts as 1 ms.
    return (threadCpuNs() - m_startNs) / 1000000;
}

void CheckTime(const TCpuTimer &timer, qint64 limitMs, const char *what)
{
    const qint64 elapsed = timer.elapsed();
    if (elapsed > limitMs)
        Finding(QStringLiteral("%1 took %2 ms of processor time (limit %3 ms)").arg(QLatin1String(what)).arg(elapsed).arg(limitMs));
}

} // namespace QuorFuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so the application outlives this function for the whole fuzzing run.
    static QCoreApplication application(*argc, *argv);
    // In memory where the system offers it: the targets that write files
    // would otherwise wait for the disk on every run.
    const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    privateFolder = new QTemporaryDir(base + QStringLiteral("/quor-fuzz-XXXXXX"));
    QuorFixture::UsePrivateFolders(privateFolder->path());
    ResetSettingsToDefaults();
    return 0;
}
