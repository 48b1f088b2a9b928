/*
 * Checks the program's log from the outside: which message types each debug level lets through,
 * how lines are marked and laid out, that a message never breaks its line, how and when files
 * rotate, and which settings the log reads and writes. Each test stores its settings through
 * Platform::OpenSettings and CommitSettings before calling StartLog, because starting reads them.
 * StopLog closes the file and stores the log configuration. LogLines and ReadFile then inspect
 * what reached the disk, and LogConf.LogName holds the file name the log actually chose.
 */
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace QuorTest;

namespace {

// DefaultLog is the name StartLog falls back to when no LogName is configured. Tests compare it
// literally, so its separators must be the native ones.
class LogTest : public TIsolatedTest
{
protected:
    // As the program names it: with the system's delimiters.
    QString DefaultLog() const { return QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/QuorTools.log")); }

    // Stores the debug level that filters message types and the number of old generations kept on
    // rotation. StartLog must come after this call to see the new values.
    void Configure(int debugLevel, int rotateLevel = 1)
    {
        auto settings = Platform::OpenSettings();
        settings->setValue(QStringLiteral("log/Debug"), debugLevel);
        settings->setValue(QStringLiteral("log/RotateLevel"), rotateLevel);
        Platform::CommitSettings(*settings);
    }
};

// One row of the filter table: a debug level and exactly the types 1..10 it writes. Any type
// missing from the list must be dropped.
struct FilterCase {
    quint8 debugLevel;
    std::vector<quint8> written;
};

TEST_F(LogTest, DebugLevelFilterTable)
{
    // Each level adds to the one below it: 0 writes seven types, 1 adds type 7, 2 adds type 1 and
    // 3 adds type 4. Level 4 writes the same as level 3.
    const std::vector<FilterCase> cases = {
        {0, {2, 3, 5, 6, 8, 9, 10}},
        {1, {2, 3, 5, 6, 7, 8, 9, 10}},
        {2, {1, 2, 3, 5, 6, 7, 8, 9, 10}},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const FilterCase &c : cases) {
        for (quint8 type = 1; type <= 10; ++type) {
            // A type passes only if it is listed for the level. For example, with level 2 and type
            // 4, type 4 is not in the list, so LogTypePasses must be false.
            const bool expected = std::find(c.written.begin(), c.written.end(), type) != c.written.end();
            EXPECT_EQ(LogTypePasses(type, c.debugLevel), expected) << int(c.debugLevel) << " type " << int(type);
            // 11..20 are filtered like 1..10
            EXPECT_EQ(LogTypePasses(type + 10, c.debugLevel), expected) << int(c.debugLevel) << " alias " << int(type);
        }
    }
}

TEST_F(LogTest, WritesMarkedLinesThroughTheFilter)
{
    // Level 2 drops type 4 and its alias 14 but writes types 1 and 13. WriteLog's result tells
    // whether a line was written.
    Configure(2);
    ASSERT_TRUE(StartLog());
    EXPECT_FALSE(WriteLog(4, QStringLiteral("detail")));
    EXPECT_FALSE(WriteLog(14, QStringLiteral("detail alias")));
    EXPECT_TRUE(WriteLog(1, QStringLiteral("information")));
    EXPECT_TRUE(WriteLog(13, QStringLiteral("error alias")));
    ASSERT_TRUE(StopLog());

    const QStringList lines = LogLines(DefaultLog());
    // Four lines: the start line, the type 1 line marked I, the type 13 line marked E, and the end
    // line written by StopLog.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("# ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Log started...")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("I ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" information")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("E ")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" Log ended...")));

    // UTF-8 without a byte-order mark, CR LF line ends.
    const QByteArray raw = ReadFile(DefaultLog());
    EXPECT_FALSE(raw.startsWith("\xEF\xBB\xBF"));
    // Four CR LF pairs and four LF in all means every line ends in CR LF and no bare LF slipped
    // in.
    EXPECT_EQ(raw.count("\r\n"), 4);
    EXPECT_EQ(raw.count('\n'), 4);
}

TEST_F(LogTest, LineFormat)
{
    // A day and month below ten and a millisecond value of 42 check the zero padding of the time
    // stamp.
    const QDateTime moment(QDate(2021, 3, 7), QTime(9, 5, 3, 42));
    // Type 4 is marked with two blanks, type 19 with # and type 10 with @. The line is the mark, a
    // blank, the time stamp, a blank and the text.
    EXPECT_EQ(FormatLogLine(4, QStringLiteral("text"), moment), QStringLiteral("  07-03-2021 09:05:03.042 text"));
    EXPECT_EQ(FormatLogLine(19, QStringLiteral("x"), moment), QStringLiteral("# 07-03-2021 09:05:03.042 x"));
    EXPECT_EQ(FormatLogLine(10, QStringLiteral("x"), moment), QStringLiteral("@ 07-03-2021 09:05:03.042 x"));
}

TEST_F(LogTest, AnyMessageStaysOnOneLine)
{
    Configure(4);
    ASSERT_TRUE(StartLog());
    // As the expected text one##two##three##four shows, CR LF, a lone LF and a lone CR each become
    // ##. Neither 20000 characters nor a lone surrogate may split the line.
    QString hostile = QStringLiteral("one\r\ntwo\nthree\rfour ") + QString(20000, QLatin1Char('x'));
    hostile += QChar(0x00E9);
    hostile += QChar(0xD800); // a lone surrogate
    WriteLog(4, hostile);
    StopLog();
    const QStringList lines = LogLines(DefaultLog());
    // The start line, the message and the end line: the message took exactly one line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" one##two##three##four xxx")));
    // The é comes back when the file is read, so it was not lost when the line was written.
    EXPECT_TRUE(lines[1].contains(QChar(0x00E9)));
}

TEST_F(LogTest, RotationKeepsGenerationsUpToTheLevel)
{
    // Generations are log.0, log.1 and so on, and a higher number holds older content.
    struct Case {
        int rotateLevel;
        QStringList before;          // existing generations (content = their number)
        QMap<int, QByteArray> after; // generation -> first bytes of its content
        int absent;                  // generation that must not exist afterwards
    };
    // RotateLevel 0 keeps only log.0. Level 2 keeps log.0 to log.2, so every generation moves up
    // by one and gen2 is dropped.
    const std::vector<Case> cases = {
        {0, {}, {{0, "current"}}, 1},
        {2, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
         {{0, "current"}, {1, "gen0"}, {2, "gen1"}}, 3},
    };
    for (const Case &c : cases) {
        const QString log = DefaultLog();
        // Removing the log and .0 to .3 first keeps files left by the previous case out of this
        // one.
        QFile::remove(log);
        for (int g = 0; g < 4; ++g)
            QFile::remove(log + QLatin1Char('.') + QString::number(g));
        for (const QString &g : c.before)
            WriteFile(log + QLatin1Char('.') + g, "gen" + g.toLatin1());
        // After rotation, this content must be found at the start of log.0.
        WriteFile(log, "current\r\n");

        Configure(2, c.rotateLevel);
        ASSERT_TRUE(StartLog());
        ASSERT_TRUE(RotateLog()) << c.rotateLevel;
        for (auto it = c.after.cbegin(); it != c.after.cend(); ++it)
            EXPECT_TRUE(ReadFile(log + QLatin1Char('.') + QString::number(it.key())).startsWith(it.value()))
                << "level " << c.rotateLevel << " generation " << it.key();
        EXPECT_FALSE(QFile::exists(log + QLatin1Char('.') + QString::number(c.absent)));
        // the old log ends with the rotation line, the new one starts afresh
        EXPECT_TRUE(LogLines(log + QStringLiteral(".0")).last().endsWith(QStringLiteral("Log rotated...")));
        // The new log holds a single line, the first one written after the rotation.
        EXPECT_EQ(LogLines(log).size(), 1);
        StopLog();
    }
}

TEST_F(LogTest, StartUpRotationOnlyAboveOneMebibyte)
{
    // StartLog adds its first line: "# dd-mm-yyyy hh:nn:ss.zzz Log started...\r\n", 42 bytes.
    constexpr qint64 firstLine = 42;
    // Once StartLog has added its 42-byte line, the two sizes put the file at exactly
    // cLogRotateLimit and at one byte over it. Only the second must rotate, so rotation needs
    // strictly more than the limit.
    for (const qint64 size : {cLogRotateLimit - firstLine, cLogRotateLimit + 1 - firstLine}) {
        QFile::remove(DefaultLog());
        QFile::remove(DefaultLog() + QStringLiteral(".0"));
        WriteFile(DefaultLog(), QByteArray(size, 'x'));
        ASSERT_TRUE(StartLog());
        // Confirms the first line really is 42 bytes; otherwise the two sizes would not straddle
        // the limit.
        ASSERT_EQ(QFileInfo(DefaultLog()).size(), size + firstLine);
        const bool rotated = CheckLogRotation();
        EXPECT_EQ(rotated, size + firstLine > cLogRotateLimit) << size + firstLine;
        EXPECT_EQ(QFile::exists(DefaultLog() + QStringLiteral(".0")), rotated);
        if (rotated) {
            const QStringList old = LogLines(DefaultLog() + QStringLiteral(".0"));
            // The rotation message quotes the file name and 1048576 bytes, and it sits just before
            // the last line of the old file.
            EXPECT_TRUE(old[old.size() - 2].endsWith(QStringLiteral("# Log rotate :: Size of ") + DefaultLog()
                                                     + QStringLiteral(" > 1048576 bytes.")));
        }
        StopLog();
    }
}

TEST_F(LogTest, LoggingOffCreatesNoFileButStopStillSavesTheConfiguration)
{
    // Logging 0 switches the log off entirely.
    auto settings = Platform::OpenSettings();
    settings->setValue(QStringLiteral("log/Logging"), 0);
    Platform::CommitSettings(*settings);
    settings.reset();

    // With the log off, every call reports false and no file is made.
    EXPECT_FALSE(StartLog());
    EXPECT_FALSE(WriteLog(3, QStringLiteral("nothing")));
    EXPECT_FALSE(StopLog());
    EXPECT_FALSE(QFile::exists(DefaultLog()));

    settings = Platform::OpenSettings();
    settings->beginGroup(QStringLiteral("log"));
    // StopLog still wrote the whole log group of five keys, and it kept Logging at 0 instead of
    // its default.
    EXPECT_EQ(settings->childKeys().size(), 5);
    EXPECT_EQ(settings->value(QStringLiteral("Logging")).toInt(), 0);
}

TEST_F(LogTest, FirstStopWritesTheDefaults)
{
    // Nothing is configured, so StartLog works on the defaults and the first StopLog stores them.
    ASSERT_TRUE(StartLog());
    StopLog();
    auto settings = Platform::OpenSettings();
    settings->beginGroup(QStringLiteral("log"));
    EXPECT_EQ(settings->value(QStringLiteral("Logging")).toInt(), 1);
    EXPECT_EQ(settings->value(QStringLiteral("LogName")).toString(), QString());
    EXPECT_EQ(settings->value(QStringLiteral("AddName")).toInt(), 0);
    EXPECT_EQ(settings->value(QStringLiteral("RotateLevel")).toInt(), 1);
    EXPECT_EQ(settings->value(QStringLiteral("Debug")).toInt(), 2);
    // and the store stays private to its owner
    EXPECT_EQ(QFileInfo(settings->fileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(LogTest, FileNameRules)
{
    // a configured mask with placeholders, AddName, SharedLog
    auto settings = Platform::OpenSettings();
    // %YYYY in the mask becomes the current year, and AddName 1 appends .QuorTools to the name.
    // The year folder must exist after StartLog.
    settings->setValue(QStringLiteral("log/LogName"), Path(QStringLiteral("logs/%YYYY/q.log")));
    settings->setValue(QStringLiteral("log/AddName"), 1);
    Platform::CommitSettings(*settings);
    ASSERT_TRUE(StartLog());
    EXPECT_EQ(LogConf.LogName, Path(QStringLiteral("logs/")) + QString::number(QDate::currentDate().year())
                                   + QStringLiteral("/q.log.QuorTools"));
    EXPECT_TRUE(QFile::exists(LogConf.LogName));
    StopLog();

    settings->setValue(QStringLiteral("log/LogName"), QString());
    settings->setValue(QStringLiteral("log/AddName"), 0);
    Platform::CommitSettings(*settings);
    // With SharedLog set and no configured name, the default name gains the computer name in lower
    // case, and the first line ends with the [S] mark.
    SharedLog = true;
    ASSERT_TRUE(StartLog());
    EXPECT_EQ(LogConf.LogName, QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/QuorTools.")
                                                        + Platform::ComputerName().toLower() + QStringLiteral(".log")));
    EXPECT_TRUE(LogLines(LogConf.LogName).first().endsWith(QStringLiteral("Log started...[S]")));
}

TEST_F(LogTest, UnwritableFolderLeavesTheProgramWithoutALog)
{
    // A configured path that cannot be prepared falls back to the default;
    // when the default cannot be written either, the log stays closed.
    WriteFile(Path(QStringLiteral("blocker")), "x");
    auto settings = Platform::OpenSettings();
    settings->setValue(QStringLiteral("log/LogName"), Path(QStringLiteral("blocker/sub/q.log")));
    Platform::CommitSettings(*settings);
    ASSERT_TRUE(StartLog());
    // blocker is a file, so blocker/sub cannot be made and the default name is used instead.
    EXPECT_EQ(LogConf.LogName, DefaultLog());
    StopLog();

    QFile::remove(DefaultLog());
    QDir().mkpath(DefaultLog()); // a folder where the file should be
    // The default cannot be opened either: StartLog fails, and the later calls write nothing.
    EXPECT_FALSE(StartLog());
    EXPECT_FALSE(WriteLog(3, QStringLiteral("lost")));
    EXPECT_FALSE(StopLog());
}

TEST_F(LogTest, CorruptSettingsFileGivesTheDefaults)
{
    auto settings = Platform::OpenSettings();
    const QString file = settings->fileName();
    settings.reset();
    // The explicit length of 34 keeps the leading zero byte from ending the literal. Neither the
    // group nor the values in this text can be read.
    WriteFile(file, QByteArray("\x00\xff[log\nDebug=banana\nLogging=\x01\x02\n[[[", 34));
    const TLogConf conf = ReadLogConf();
    // Unreadable settings fall back to the defaults: logging on, debug level 2 and RotateLevel 1.
    EXPECT_TRUE(conf.isLog);
    EXPECT_EQ(conf.DebugLevel, 2);
    EXPECT_EQ(conf.RotateLevel, 1);
}

} // namespace
