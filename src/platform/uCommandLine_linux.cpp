// Linux: programs start directly with an argument list.
#include "platform/uCommandLine.h"

#include <QProcess>

namespace Platform {

void SetCommandLine(QProcess &process, const QString &program, const QString &parameters)
{
    process.setProgram(program);
    process.setArguments(SplitCommandLine(parameters));
}

void SetArguments(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
}

} // namespace Platform
