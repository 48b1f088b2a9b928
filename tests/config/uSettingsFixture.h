#pragma once
// Access to the settings files of a test's private configuration folder.

#include "common/uLogging.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

#include <QSettings>

#include <memory>
#include <ostream>

namespace QuorTest {

// Where the disc maker that comes with the program is installed: beside the
// executable, in `programFolder`.
inline QString BundledDiscMakerPath(const QString &programFolder)
{
#ifdef Q_OS_WIN
    return programFolder + QStringLiteral("/QuorFakeCD.exe");
#else
    return programFolder + QStringLiteral("/QuorFakeCD");
#endif
}

class SettingsFixture : public TIsolatedTest
{
protected:
    // $XDG_CONFIG_HOME/zkw Programs/<application>.conf
    static QString StorePath(const QString &application = QStringLiteral("Quor Tools"))
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/zkw Programs/") + application
               + QStringLiteral(".conf");
    }

    static void WriteStore(const QString &ini, const QString &application = QStringLiteral("Quor Tools"))
    {
        WriteFile(StorePath(application), ini.toUtf8());
    }

    // A fresh reader, so what it shows is what is on the disk.
    static std::unique_ptr<QSettings> ReadStore(const QString &application = QStringLiteral("Quor Tools"))
    {
        return std::make_unique<QSettings>(StorePath(application), QSettings::IniFormat);
    }

    // Opens the log with every line type let through (writes the store's
    // log options, so call it first).
    static void StartDetailedLog()
    {
        WriteStore(QStringLiteral("[log]\nDebug=4\n"));
        ASSERT_TRUE(StartLog());
    }

    // Ends the log and checks that it has lines and none holds `secret`.
    static void ExpectLogWithout(const QString &secret)
    {
        StopLog();
        const QStringList lines = LogLines(Platform::ProgramFilePath(QStringLiteral(".log")));
        ASSERT_FALSE(lines.isEmpty());
        for (const QString &line : lines)
            EXPECT_FALSE(line.contains(secret)) << qPrintable(line);
    }
};

} // namespace QuorTest
