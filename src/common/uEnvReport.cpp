/*
 * Gathers a picture of the running system into a TEnvironment, turns it into typed lines and
 * writes them to the log. ReadEnvironment does all the asking of the platform.
 * EnvironmentReportLines only formats: the time and locale are handed in, so the same environment
 * always gives the same lines. WriteEnvironmentReport chains the two with the current time and the
 * system locale. WriteLog then filters each line by its type against the debug level, so type-4
 * lines reach the file only at debug level 3 or above.
 */
#include "common/uEnvReport.h"

#include "common/InsDate.h"
#include "common/UpTime.h"
#include "common/uLogging.h"

std::vector<TReportLine> EnvironmentReportLines(const TEnvironment &environment, const QDateTime &now,
                                                const QLocale &locale)
{
    // Name and version are type 1, which LogTypePasses keeps from debug level 2 up; every other
    // line is type 4 and is dropped at the default level 2.
    std::vector<TReportLine> lines = {
        {1, QStringLiteral("- OS Name:               ") + environment.os.name},
        {1, QStringLiteral("- OS Version:            ") + environment.os.version},
        {4, QStringLiteral("- OS Codename:           ") + environment.os.codename},
    };
    if (!environment.os.buildLab.isEmpty())
        lines.push_back({4, QStringLiteral("- OS Abstraction Layer:  ") + environment.os.buildLab});
    if (!environment.os.buildType.isEmpty())
        lines.push_back({4, QStringLiteral("- OS Build Type:         ") + environment.os.buildType});
    if (environment.installDate.isValid()) {
        lines.push_back({4, QStringLiteral("- Original Install Date: ")
                                + FormatDateByCode(102, environment.installDate, locale)});
        // Lifetime counts seconds from the install date to `now`; an install exactly one day
        // before `now` gives 86400.
        lines.push_back({4, (environment.os.windows ? QStringLiteral("- Windows Lifetime:      ")
                                                    : QStringLiteral("- System Lifetime:       "))
                                + LifetimeText(environment.installDate.secsTo(now))});
    }
    // The boot mode is appended in parentheses without a check, so an empty mode leaves "()".
    if (environment.bootTime.isValid())
        lines.push_back({4, QStringLiteral("- Last Boot Time:        ")
                                + FormatDayMonthYearTime(environment.bootTime, locale) + QStringLiteral(" (")
                                + environment.bootMode + QLatin1Char(')')});
    if (environment.upTime)
        lines.push_back({4, QStringLiteral("- System Up Time:        ") + UpTimeText(*environment.upTime)});
    lines.push_back({4, QStringLiteral("- SQLite Version:        ") + environment.sqliteVersion});
    return lines;
}

Platform::TOSDescription WindowsOSDescription(const TWinVer &ver)
{
    Platform::TOSDescription os;
    os.name = QStringLiteral("Microsoft Windows ") + ver.Name + QLatin1Char(' ') + ver.AddInfo;
    // Major 10, minor 0, build 19045 and an empty CSDVersion give "10.0.19045 ", with a trailing
    // space.
    os.version = QStringLiteral("%1.%2.%3 %4").arg(ver.MajorVersion).arg(ver.MinorVersion).arg(ver.BuildNumber).arg(
        ver.CSDVersion);
    os.codename = ver.Codename;
    os.windows = true;
    return os;
}

TEnvironment ReadEnvironment(const QString &sqliteVersion)
{
    TEnvironment environment;
    environment.os = Platform::OSDescription();
    environment.installDate = GetInstallDate();
    const TWinVerInput windows = Platform::ReadWindowsVersion();
    // A Windows version that could not be read counts as NT class, so the up-time reading is asked
    // for in its NT form.
    const bool ntFamily = !windows.read || IsNTClass(WindowsClass(windows.platformId, windows.major, windows.minor));
    const TUpTimeReading upTime = GetUpTime(ntFamily);
    environment.upTime = upTime.upTime;
    environment.bootTime = upTime.bootTime;
    environment.bootMode = GetBootMode();
    environment.sqliteVersion = sqliteVersion;
    return environment;
}

void WriteEnvironmentReport(const QString &sqliteVersion)
{
    const std::vector<TReportLine> lines =
        EnvironmentReportLines(ReadEnvironment(sqliteVersion), QDateTime::currentDateTime(), QLocale::system());
    for (const TReportLine &line : lines)
        WriteLog(line.type, line.text);
}
