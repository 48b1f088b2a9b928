#pragma once
// What the log's environment report says about the machine, asked of the
// system: the registry and system calls on Windows, os-release, /proc and
// the root file system on Linux.  None of these fails: a value that cannot
// be read comes back empty (or invalid), and the report leaves it out.

#include "common/WinVer.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace Platform {

// The texts of the report's first lines.
struct TOSDescription {
    QString name;      // "Microsoft Windows 10 April 2018 Update Professional x64", "Debian GNU/Linux 12 (bookworm) x64"
    QString version;   // "10.0.17134 ", the kernel release
    QString codename;  // "Redstone 4", "bookworm"
    QString buildLab;  // Windows' BuildLab value, the kernel's build string; empty: no line
    QString buildType; // Windows' CurrentType value; empty: no line
    bool windows = false; // the lifetime line says "Windows Lifetime", else "System Lifetime"
};

TOSDescription OSDescription();

// The numbers GetWinVer classifies (Windows); elsewhere a record marked unread.
TWinVerInput ReadWindowsVersion();

// When the system was installed, as a wall-clock time.  Windows: the
// registry's rule (30 December 1899 when nothing is recorded); Linux: the root
// file system's birth, else the oldest of the installer's log folder and the
// machine id; invalid when none is known.
QDateTime SystemInstallDate();

// Seconds since the system started.  Windows: the performance counter on the
// NT family (0 without one), the tick count otherwise; Linux: the kernel's
// uptime; nothing when it cannot be read.
std::optional<qint64> SystemUpTimeSeconds(bool ntFamily);

// The moment the system started as the kernel keeps it (Linux); invalid where
// it is to be taken as now minus the uptime (Windows).
QDateTime SystemBootTime();

// "Normal boot", or the safe mode (Windows) or rescue target (Linux) the
// system runs in.
QString SystemBootMode();

// Whether a Citrix product is installed (Windows); false elsewhere.
bool IsCitrix();

} // namespace Platform
