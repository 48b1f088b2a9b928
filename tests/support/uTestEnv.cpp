/*
 * Implements the test support that is the same on every system. It covers folder isolation through
 * the fixture library, paths taken from build-time macros, whole-file writes and reads, a
 * letter-case probe of a file system, and splitting the log file into lines. TIsolatedTest::SetUp
 * moves the folders into its own temporary directory, then resets the settings, the log
 * configuration, the process flags and the counters. TearDown stops the log and clears the
 * executable path override.
 */
#include "support/uTestEnv.h"

#include "fixturelib/uPrivateFolders.h"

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
    QuorFixture::UsePrivateFolders(root);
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
    // Missing parent folders are created first, so callers can write to new nested paths such as
    // "poster/x.jpg".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    // A short write fails the test; because ASSERT returns from this void function, the caller
    // carries on.
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file reads as empty, so LogLines then returns no lines.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool FileNamesIgnoreCase(const QString &folder)
{
    // Writes the name in lower case and then looks for it in upper case; it is found only when the
    // file system ignores letter case.
    const QString probe = folder + QStringLiteral("/case-probe-a.tmp");
    WriteFile(probe, "x");
    const bool ignored = QFileInfo::exists(folder + QStringLiteral("/CASE-PROBE-A.tmp"));
    QFile::remove(probe);
    return ignored;
}

QStringList LogLines(const QString &logFile)
{
    QString text = QString::fromUtf8(ReadFile(logFile));
    // The log uses CRLF line ends; the text after the final CRLF is an empty piece, and it is
    // dropped.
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
    // The log stays off until a fixture starts it, as TStoreTest::SetUp does.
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
