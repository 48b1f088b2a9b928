/*
 * Joins the executable's file version, formatted through a mask, with the build's CPU
 * architecture, writing x86_64 as x64.
 */
#include "common/uVersion.h"

#include "common/uTools.h"
#include "platform/uPlatform.h"

#include <QSysInfo>

QString VersionText()
{
    const QString architecture = QSysInfo::buildCpuArchitecture() == QStringLiteral("x86_64")
                                     ? QStringLiteral("x64")
                                     : QSysInfo::buildCpuArchitecture();
    return FormatFileVersion(Platform::ExecutablePath(), QStringLiteral("#vma.#vmi build #vbd")) + QLatin1Char(' ')
           + architecture;
}
