/*
 * Assembles uptime and boot-time readings from what the platform layer reports, and names the boot
 * mode.
 */
#include "common/UpTime.h"

#include "platform/uSystemInfo.h"

#include <array>

qint64 UpTimeFromCounter(std::optional<qint64> counter, qint64 frequency)
{
    // Integer division drops the fraction: 12345 counts at 1000 per second give 12.
    if (!counter || frequency <= 0)
        return 0;
    return *counter / frequency;
}

TUpTimeReading MakeUpTimeReading(std::optional<qint64> seconds, const QDateTime &kernelBootTime, const QDateTime &now)
{
    TUpTimeReading reading;
    if (seconds)
        reading.upTime = SplitUpTime(*seconds);
    // The kernel's boot time wins. Otherwise it is derived from the uptime, and with neither it
    // stays invalid.
    if (kernelBootTime.isValid())
        reading.bootTime = kernelBootTime;
    else if (seconds)
        reading.bootTime = now.addSecs(-*seconds);
    return reading;
}

TUpTimeReading GetUpTime(bool ntFamily)
{
    return MakeUpTimeReading(Platform::SystemUpTimeSeconds(ntFamily), Platform::SystemBootTime(),
                             QDateTime::currentDateTime());
}

QString BootModeText(int cleanBootMetric)
{
    static const std::array<QString, 3> texts = {QStringLiteral("Normal boot"), QStringLiteral("Fail-safe boot"),
                                                 QStringLiteral("Fail-safe with network boot")};
    return cleanBootMetric >= 0 && cleanBootMetric < int(texts.size()) ? texts[size_t(cleanBootMetric)] : QString();
}

QString GetBootMode()
{
    return Platform::SystemBootMode();
}
