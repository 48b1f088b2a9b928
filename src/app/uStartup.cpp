/*
 * Turns the command line into a run mode and the AutoMode/MoniMode flags, builds the banner line,
 * renames old data files beside the executable, and picks the text a second copy sends to the
 * first. Only the first argument counts, so "/AUTO extra" and "/auto" give the same mode.
 */
#include "app/uStartup.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "platform/uPEImage.h"
#include "platform/uPlatform.h"

#include <QFileInfo>
#include <QSysInfo>

bool AutoMode = false;
bool MoniMode = false;

namespace {
// An empty list gives an empty string, which matches no switch, so no arguments means Interactive.
QString firstArgument(const QStringList &arguments)
{
    return arguments.isEmpty() ? QString() : arguments.first().toLower();
}
} // namespace

QString BannerLine()
{
    return cAppTitle + QStringLiteral(" :: ") + VersionText() + QStringLiteral(" [") + cBuildTag + QStringLiteral("] ")
           + Platform::BuildDateText(Platform::ExecutablePath());
}

TRunMode RunModeFromArguments(const QStringList &arguments)
{
    const QString first = firstArgument(arguments);
    if (first == QStringLiteral("/auto"))
        return TRunMode::Automation;
    if (first == QStringLiteral("/moni"))
        return TRunMode::Monitoring;
    // Any other first argument, such as a file name, falls through to Interactive.
    return TRunMode::Interactive;
}

TRunMode ReadCommandLine(const QStringList &arguments)
{
    const TRunMode mode = RunModeFromArguments(arguments);
    // Interactive sets neither flag and logs nothing.
    if (mode == TRunMode::Automation) {
        AutoMode = true;
        WriteLog(9, QStringLiteral("# Automatic mode detected..."));
    } else if (mode == TRunMode::Monitoring) {
        MoniMode = true;
        WriteLog(9, QStringLiteral("# Monitoring mode detected..."));
    }
    return mode;
}

void ConvertOldDataFiles()
{
    const QString baseName = Platform::ExecutableBaseName();
    for (const QString &extension : cOldDataExtensions) {
        const QString oldFile = Platform::ProgramFilePath(extension);
        if (!QFileInfo::exists(oldFile))
            continue;
        // The new name is the old one with ".dat" appended, e.g. "x.video" becomes "x.video.dat";
        // a nonzero result is the platform's error code and is logged at level 5.
        const int error = Platform::RenameFile(oldFile, oldFile + QStringLiteral(".dat"));
        if (error == 0)
            WriteLog(7, QStringLiteral("LDB: ") + baseName + extension + QStringLiteral(" - ") + baseName + extension
                            + QStringLiteral(".dat - upgrade successfully"));
        else
            WriteLog(5, QStringLiteral("LBD: ") + baseName + extension + QStringLiteral(" - upgrade error - ")
                            + QString::number(error));
    }
}

QString InstanceRequestText(const QStringList &arguments)
{
    // Lower-cased like the run mode, so "/AUTO" also asks for a run; "/moni" or no argument sends
    // the already-running text.
    return firstArgument(arguments) == QStringLiteral("/auto") ? cRunAutoRequest : cAlreadyRunningRequest;
}
