#pragma once
// Access to the settings store of a test's private configuration: the
// settings file of its XDG folder on Linux, a registry key of its own on
// Windows.  Written and read through the platform's settings backend.

#include "common/uLogging.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace QuorTest {

// Where the disc maker that comes with the program is installed: beside the
// executable, in `programFolder`.
// beside the executable, in `programFolder`, with the system's extension for
// programs (the one the real program has).
inline QString BundledDiscMakerPath(const QString &programFolder)
{
    const QString suffix = QFileInfo(ProgramPath()).suffix();
    return programFolder + QStringLiteral("/QuorFakeCD") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

class SettingsFixture : public TIsolatedTest
{
protected:
    // The settings file on Linux: $XDG_CONFIG_HOME/zkw Programs/<application>.conf
    // (only the tests of what a file alone can hold use it).
    static QString StorePath(const QString &application = QStringLiteral("Quor Tools"))
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/zkw Programs/") + application
               + QStringLiteral(".conf");
    }

    // Replaces the whole store of `application` by the values of `ini`, a
    // settings file's text, as the platform's backend stores them.
    static void WriteStore(const QString &ini, const QString &application = QStringLiteral("Quor Tools"))
    {
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString file = scratch.filePath(QStringLiteral("store.ini"));
        WriteFile(file, ini.toUtf8());
        const QSettings parsed(file, QSettings::IniFormat);
        ASSERT_EQ(parsed.status(), QSettings::NoError) << qPrintable(ini);
        const std::unique_ptr<QSettings> store = Platform::OpenSettings(application);
        store->clear();
        for (const QString &key : parsed.allKeys())
            store->setValue(key, parsed.value(key));
        ASSERT_TRUE(Platform::CommitSettings(*store));
    }

    // A fresh reader, so what it shows is what is stored.
    static std::unique_ptr<QSettings> ReadStore(const QString &application = QStringLiteral("Quor Tools"))
    {
        return Platform::OpenSettings(application);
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
