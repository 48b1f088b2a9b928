#pragma once
// The environment report: the lines that follow the banner at every start
// and tell a support request at once what system the program ran on.

#include "common/DateTime.h"
#include "platform/uSystemInfo.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

struct TEnvironment {
    Platform::TOSDescription os;
    QDateTime installDate;         // invalid: unknown
    std::optional<TUpTime> upTime; // nothing: unknown
    QDateTime bootTime;            // invalid: unknown
    QString bootMode;
    QString sqliteVersion;
};

struct TReportLine {
    quint8 type;
    QString text;
};

// The report's lines, labels padded to one column.  The name, version and
// codename lines are always there (a missing value leaves the field empty);
// a line whose value is unknown is left out.
std::vector<TReportLine> EnvironmentReportLines(const TEnvironment &environment, const QDateTime &now,
                                                const QLocale &locale);

// The first lines' texts of a Windows description: "Microsoft Windows " +
// Name + " " + AddInfo, and "%d.%d.%d %s" of the version numbers.
Platform::TOSDescription WindowsOSDescription(const TWinVer &ver);

// Everything the report shows, asked of the running system; the SQLite
// library's version is handed in by the program, which links it.
TEnvironment ReadEnvironment(const QString &sqliteVersion);

// Writes the report to the log.  Never fails: what cannot be read is left out.
void WriteEnvironmentReport(const QString &sqliteVersion);
