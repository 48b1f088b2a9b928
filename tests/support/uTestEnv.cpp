#include "support/uTestEnv.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "config/uCredentials.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace QuorTest {

void UseFolders(const QString &root)
{
    const auto folder = [&root](const char *name) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        return QFile::encodeName(path);
    };
    qputenv("HOME", folder("home"));
    qputenv("XDG_CONFIG_HOME", folder("config"));
    qputenv("XDG_DATA_HOME", folder("data"));
    qputenv("XDG_CACHE_HOME", folder("cache"));
    const QByteArray runtime = folder("runtime");
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    // The login session's runtime folder (/run/user/<uid>) stays out of reach
    // too, and so does the short folder below /tmp for sockets whose path
    // would be too long.
    qputenv("QUORTOOLS_RUN_USER_BASE", folder("run-user"));
    qputenv("QUORTOOLS_SOCKET_BASE", folder("sockets"));
    // The user's keyring stays out of reach: no credential store in this
    // process, and a session bus address that leads nowhere for the programs
    // a test starts.
    SetCredentialBackend(TCredentialBackend::None);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/no-session-bus");
    folder("bin");
    Platform::SetExecutablePathForTesting(root + QStringLiteral("/bin/QuorTools"));
}

QString FixturePath(const QString &relative)
{
    return QStringLiteral(QUOR_FIXTURES_DIR "/") + relative;
}

QString ProgramPath()
{
    return QStringLiteral(QUOR_EXECUTABLE);
}

void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList LogLines(const QString &logFile)
{
    QString text = QString::fromUtf8(ReadFile(logFile));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TIsolatedTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    UseFolders(m_dir.path());
    ResetSettingsToDefaults();
    LogConf = TLogConf{};
    LogConf.isLog = false;
    ProcessBusy = ProcessRun = false;
    CountAll = CountMissing = CountDownloaded = CountCleared = 0;
}

void TIsolatedTest::TearDown()
{
    StopLog();
    Platform::SetExecutablePathForTesting(QString());
}

} // namespace QuorTest
