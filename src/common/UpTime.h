#pragma once
// How long the system has been running, when it started and in which mode.

#include "common/DateTime.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Seconds a performance counter has counted: counter / frequency, 0 when the
// system has no such counter (no value or no frequency).
qint64 UpTimeFromCounter(std::optional<qint64> counter, qint64 frequency);

// The uptime and the boot time that goes with it.
struct TUpTimeReading {
    std::optional<TUpTime> upTime; // nothing when the system did not say
    QDateTime bootTime;            // invalid when unknown
};

// `seconds` split up; the boot time is `kernelBootTime` when the system keeps
// one, else `now` minus the uptime.
TUpTimeReading MakeUpTimeReading(std::optional<qint64> seconds, const QDateTime &kernelBootTime, const QDateTime &now);

// The system's uptime and boot time (`ntFamily` chooses the Windows source).
TUpTimeReading GetUpTime(bool ntFamily);

// The text of Windows' clean-boot metric: 0 "Normal boot", 1 "Fail-safe boot",
// 2 "Fail-safe with network boot"; empty for other values.
QString BootModeText(int cleanBootMetric);

// The running system's boot mode.
QString GetBootMode();
