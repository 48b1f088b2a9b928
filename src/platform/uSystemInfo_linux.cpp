// The environment report's facts on Linux, read from the running system.
#include "platform/uLinuxSystem.h"
#include "platform/uSystemInfo.h"

#include <QSysInfo>

namespace Platform {

namespace {
const QString cRoot; // "/" as the prefix of absolute paths
} // namespace

TOSDescription OSDescription()
{
    return LinuxSystem::ReadOSDescription(cRoot, QSysInfo::currentCpuArchitecture());
}

TWinVerInput ReadWindowsVersion()
{
    return TWinVerInput{};
}

QDateTime SystemInstallDate()
{
    return LinuxSystem::ReadInstallDate(cRoot, LinuxSystem::BirthTime(QStringLiteral("/")));
}

std::optional<qint64> SystemUpTimeSeconds(bool)
{
    return LinuxSystem::ReadUpTimeSeconds(cRoot);
}

QDateTime SystemBootTime()
{
    return LinuxSystem::ReadBootTime(cRoot);
}

QString SystemBootMode()
{
    return LinuxSystem::ReadBootMode(cRoot);
}

bool IsCitrix()
{
    return false;
}

} // namespace Platform
