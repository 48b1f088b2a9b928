#include "uFuzz.h"

#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace QuorFuzz {

namespace {
QTemporaryDir *privateFolder = nullptr;
}

void Start(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    // In memory where the system offers it: the targets that write files
    // would otherwise wait for the disk on every run.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    privateFolder = new QTemporaryDir(base + QStringLiteral("/quor-fuzz-XXXXXX"));
    const QString root = privateFolder->path();
    for (const char *name : {"config", "data", "cache", "bin"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    Platform::SetExecutablePathForTesting(root + QStringLiteral("/bin/QuorTools"));
    ResetSettingsToDefaults();
}

QString PrivatePath(const QString &name)
{
    return privateFolder->filePath(name);
}

void Finding(const QString &what)
{
    std::fprintf(stderr, "==== finding: %s\n", qPrintable(what));
    std::abort();
}

void CheckTime(const QElapsedTimer &timer, qint64 limitMs, const char *what)
{
    const qint64 elapsed = timer.elapsed();
    if (elapsed > limitMs)
        Finding(QStringLiteral("%1 took %2 ms (limit %3 ms)").arg(QLatin1String(what)).arg(elapsed).arg(limitMs));
}

} // namespace QuorFuzz
