#pragma once
// Readers of the Linux system files behind the environment report.  Each takes
// the folder that stands for "/", so tests read fixture files instead.

#include "platform/uSystemInfo.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace Platform::LinuxSystem {

// The KEY=value pairs of os-release: <root>/etc/os-release, else
// <root>/usr/lib/os-release; values unquoted.  Empty when neither can be read.
QHash<QString, QString> ReadOsRelease(const QString &root);

// The first lines of the report: PRETTY_NAME ("Linux" when it has none) with
// " x64" on x86-64 (another processor's own name elsewhere); the kernel release;
// VERSION_CODENAME; the kernel's build string.
TOSDescription ReadOSDescription(const QString &root, const QString &cpuArchitecture);

// The kernel's uptime in whole seconds (<root>/proc/uptime).
std::optional<qint64> ReadUpTimeSeconds(const QString &root);

// The kernel's boot time (btime of <root>/proc/stat) as local time; invalid
// when it cannot be read.
QDateTime ReadBootTime(const QString &root);

// "Normal boot", or the rescue or emergency target the kernel command line
// (<root>/proc/cmdline) starts.
QString ReadBootMode(const QString &root);

// The install date: `rootBirthTime` when the root file system keeps one, else
// the oldest modification time of the installer's log folder
// (<root>/var/log/installer) and the machine id (<root>/etc/machine-id);
// invalid when there is none of them.
QDateTime ReadInstallDate(const QString &root, const QDateTime &rootBirthTime);

// When `path` was created, for file systems that record it; invalid otherwise
// (also for the zero stamp of images made with fixed time stamps).
QDateTime BirthTime(const QString &path);

} // namespace Platform::LinuxSystem
