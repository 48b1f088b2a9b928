// The environment report: its date forms, lifetimes, uptimes, the install
// date's registry forms and the lines as the log shows them.
#include "common/DateTime.h"
#include "common/InsDate.h"
#include "common/UpTime.h"
#include "common/uEnvReport.h"
#include "store/uSQLite3.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The reference moment for these tests; the expected dates are all computed from it.
const QDateTime cMoment(QDate(2016, 5, 2), QTime(18, 11, 10));

TEST(EnvReportTest, LifetimeStartsAtItsLargestUnit)
{
    struct TCase {
        qint64 seconds;
        const char *text;
    };
    // Years count as 365 days, so 31536000 minus one second is still 364 days. The output starts
    // at the largest nonzero unit but always shows at least minutes and seconds, and any negative
    // count gives the unknown text.
    const std::vector<TCase> cases = {
        {3 * 86400 + 5 * 60, "3 days, 0 hours, 5 minutes, 0 seconds"},
        {31536000 + 2 * 86400 + 7, "1 years, 2 days, 0 hours, 0 minutes, 7 seconds"},
        {31536000 - 1, "364 days, 23 hours, 59 minutes, 59 seconds"},
        {3600, "1 hours, 0 minutes, 0 seconds"},
        {86399, "23 hours, 59 minutes, 59 seconds"},
        {59, "0 minutes, 59 seconds"},
        {0, "0 minutes, 0 seconds"},
        {-1, "unknown (the install date lies after the clock's time)"},
        {-31536000 - 86400, "unknown (the install date lies after the clock's time)"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(LifetimeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(EnvReportTest, UptimeFromAPerformanceCounterAndTheBootTimeThatGoesWithIt)
{
    // no performance counter: zero uptime, booted "now"
    const qint64 none = UpTimeFromCounter(std::nullopt, 0);
    EXPECT_EQ(none, 0);
    // A frequency of 0 would make the division meaningless, so the counter is treated as absent
    // and the uptime is 0.
    EXPECT_EQ(UpTimeFromCounter(12345, 0), 0); // a counter without a frequency counts as none
    // With an uptime of 0 and no kernel boot time, the boot time is the moment itself.
    const TUpTimeReading zero = MakeUpTimeReading(none, QDateTime(), cMoment);
    ASSERT_TRUE(zero.upTime.has_value());
    EXPECT_EQ(UpTimeText(*zero.upTime), QStringLiteral("0 days, 0 hours, 0 minutes, 0 seconds."));
    EXPECT_EQ(zero.bootTime, cMoment);

    // The counter is divided by its frequency and the remainder dropped: 90061 ticks-per-second
    // units plus 9999999 leftover ticks give 90061 seconds, which is 1 day, 1 hour, 1 minute and 1
    // second.
    const qint64 seconds = UpTimeFromCounter(qint64(10000000) * 90061 + 9999999, 10000000);
    EXPECT_EQ(seconds, 90061);
    const TUpTimeReading day = MakeUpTimeReading(seconds, QDateTime(), cMoment);
    EXPECT_EQ(UpTimeText(*day.upTime), QStringLiteral("1 days, 1 hours, 1 minutes, 1 seconds."));
    EXPECT_EQ(day.bootTime, cMoment.addSecs(-90061));

    // the kernel's own boot time wins over the subtraction
    const QDateTime kernelBoot = cMoment.addSecs(-90000);
    // A valid kernel boot time is returned as is, even though it differs from the moment minus the
    // uptime.
    EXPECT_EQ(MakeUpTimeReading(seconds, kernelBoot, cMoment).bootTime, kernelBoot);
    // nothing known
    const TUpTimeReading unknown = MakeUpTimeReading(std::nullopt, QDateTime(), cMoment);
    EXPECT_FALSE(unknown.upTime.has_value());
    EXPECT_FALSE(unknown.bootTime.isValid());
}

// Maps the values 0, 1 and 2 to mode texts; any other value gives an empty string.
TEST(EnvReportTest, BootModesOfTheCleanBootMetric)
{
    EXPECT_EQ(BootModeText(0), QStringLiteral("Normal boot"));
    EXPECT_EQ(BootModeText(1), QStringLiteral("Fail-safe boot"));
    EXPECT_EQ(BootModeText(2), QStringLiteral("Fail-safe with network boot"));
    EXPECT_EQ(BootModeText(3), QString());
}

TEST(EnvReportTest, InstallDateFromEachRegistryForm)
{
    using TForm = TInstallDateValue::TForm;
    struct TCase {
        const char *situation;
        TInstallDateValue value;
        QDateTime expected;
    };
    // The seconds form is read as wall-clock time and gives the moment exactly. The DOS stamp
    // gives the same moment with zero bias, and the result is the stamp minus the bias in minutes:
    // -120 adds 7200 seconds and 300 subtracts 18000. An out-of-range stamp or a missing value
    // falls back to midnight on 30 December 1899.
    const std::vector<TCase> cases = {
        // wall-clock seconds: no time-zone correction
        {"seconds", {TForm::Seconds, 1462212670, 0, 0}, cMoment},
        {"DOS date without bias", {TForm::DosStamp, 0, 0x48A29165, 0}, cMoment},
        // UTC = local + bias: a zone two hours east of UTC has bias -120
        {"DOS date with bias", {TForm::DosStamp, 0, 0x48A29165, -120}, cMoment.addSecs(7200)},
        {"DOS date with daylight bias west", {TForm::DosStamp, 0, 0x48A29165, 300}, cMoment.addSecs(-18000)},
        {"DOS date out of range", {TForm::DosStamp, 0, 0x48A2FFFF, 0}, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"missing", {}, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
    };
    for (const TCase &c : cases) {
        const QDateTime date = InstallDateFromValue(c.value);
        // Date and time are compared separately, so only the wall-clock fields have to match.
        EXPECT_EQ(date.date(), c.expected.date()) << c.situation;
        EXPECT_EQ(date.time(), c.expected.time()) << c.situation;
    }
}

TEST(EnvReportTest, InstallDateFormsByCode)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QLocale finnish(QLocale::Finnish, QLocale::Finland); // "." between hours and minutes
    // The time separator comes from the locale, which is why the Finnish form uses dots. An
    // unknown code such as 7 falls back to the form of code 102.
    EXPECT_EQ(FormatDateByCode(102, cMoment, english), QStringLiteral("02/05/2016, 18:11:10"));
    EXPECT_EQ(FormatDateByCode(102, cMoment, finnish), QStringLiteral("02/05/2016, 18.11.10"));
    EXPECT_EQ(FormatDateByCode(7, cMoment, english), QStringLiteral("02/05/2016, 18:11:10")); // unknown code
    EXPECT_EQ(FormatDateByCode(111, cMoment, english), QStringLiteral("02/05/2016"));
    EXPECT_EQ(FormatDateByCode(108, cMoment, english),
              english.toString(cMoment.date(), QLocale::LongFormat) + QStringLiteral(", 18:11:10"));
    EXPECT_EQ(FormatDateByCode(115, cMoment, english), QStringLiteral("02/05/2016 18:11:10"));
    // the short form leaves out a time of exactly midnight
    EXPECT_EQ(FormatDateByCode(115, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), english),
              QStringLiteral("30/12/1899"));
    EXPECT_EQ(FormatDateByCode(102, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), english),
              QStringLiteral("30/12/1899, 00:00:00"));
    EXPECT_EQ(FormatDateByCode(102, QDateTime(), english), QString());
}

TEST(EnvReportTest, TheLinesInOrderWithTheirLabelsInOneColumn)
{
    TEnvironment environment;
    environment.os = {QStringLiteral("Debian GNU/Linux 12 (bookworm) x64"), QStringLiteral("6.1.0-13-amd64"),
                      QStringLiteral("bookworm"), QStringLiteral("#1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1"), QString()};
    environment.installDate = cMoment.addSecs(-(3 * 86400 + 5 * 60));
    environment.upTime = SplitUpTime(3 * 3600 + 2);
    environment.bootTime = cMoment.addSecs(-(3 * 3600 + 2));
    environment.bootMode = QStringLiteral("Normal boot");
    environment.sqliteVersion = QStringLiteral("3.40.1");
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);

    // The labels are padded so that every value starts at column 26. The first two lines have type
    // 1 and the rest type 4, and the install date lies 3 days and 5 minutes before the moment, at
    // 18:06:10.
    const std::vector<TReportLine> lines = EnvironmentReportLines(environment, cMoment, english);
    const std::vector<TReportLine> expected = {
        {1, QStringLiteral("- OS Name:               Debian GNU/Linux 12 (bookworm) x64")},
        {1, QStringLiteral("- OS Version:            6.1.0-13-amd64")},
        {4, QStringLiteral("- OS Codename:           bookworm")},
        {4, QStringLiteral("- OS Abstraction Layer:  #1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1")},
        {4, QStringLiteral("- Original Install Date: 29/04/2016, 18:06:10")},
        {4, QStringLiteral("- System Lifetime:       3 days, 0 hours, 5 minutes, 0 seconds")},
        {4, QStringLiteral("- Last Boot Time:        02/05/2016, 15:11:08 (Normal boot)")},
        {4, QStringLiteral("- System Up Time:        0 days, 3 hours, 0 minutes, 2 seconds.")},
        {4, QStringLiteral("- SQLite Version:        3.40.1")},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].type, expected[i].type) << i;
        EXPECT_EQ(lines[i].text, expected[i].text);
    }

    // Windows: the build type follows the abstraction layer, the lifetime is Windows'.
    environment.os.buildType = QStringLiteral("Multiprocessor Free");
    environment.os.windows = true;
    const std::vector<TReportLine> windows = EnvironmentReportLines(environment, cMoment, english);
    // The Windows report has one more line, the build type, placed after the abstraction layer,
    // which moves the lifetime to index 6 under a Windows label.
    ASSERT_EQ(windows.size(), expected.size() + 1);
    EXPECT_EQ(windows[4].text, QStringLiteral("- OS Build Type:         Multiprocessor Free"));
    EXPECT_EQ(windows[6].text, QStringLiteral("- Windows Lifetime:      3 days, 0 hours, 5 minutes, 0 seconds"));
}

TEST(EnvReportTest, UnknownValuesLeaveTheirLinesOutButNeverTheFirstThree)
{
    TEnvironment environment;
    environment.os.name = QStringLiteral("Linux x64");
    environment.sqliteVersion = QStringLiteral("3.40.1");
    // With only a name and the SQLite version given, the lines for name, version and codename stay
    // with empty values, and every other line is dropped.
    const std::vector<TReportLine> lines =
        EnvironmentReportLines(environment, cMoment, QLocale(QLocale::English, QLocale::UnitedKingdom));
    std::vector<QString> texts;
    for (const TReportLine &line : lines)
        texts.push_back(line.text);
    const std::vector<QString> expected = {
        QStringLiteral("- OS Name:               Linux x64"),
        QStringLiteral("- OS Version:            "),
        QStringLiteral("- OS Codename:           "),
        QStringLiteral("- SQLite Version:        3.40.1"),
    };
    EXPECT_EQ(texts, expected);
}

TEST(EnvReportTest, TheRunningSystemGivesEveryLine)
{
    // On this machine every value can be read: the report is complete, and
    // the SQLite line names the library actually loaded.
    const TEnvironment environment = ReadEnvironment(TSQLite3Database::LibraryVersion());
    EXPECT_FALSE(environment.os.name.isEmpty());
    EXPECT_FALSE(environment.os.version.isEmpty());
    ASSERT_TRUE(environment.upTime.has_value());
    EXPECT_TRUE(environment.bootTime.isValid());
    EXPECT_LE(environment.bootTime, QDateTime::currentDateTime());
    EXPECT_FALSE(environment.bootMode.isEmpty());
    EXPECT_TRUE(environment.sqliteVersion.startsWith(QStringLiteral("3."))) << qPrintable(environment.sqliteVersion);
}

} // namespace
