// Linux: programs start directly with an argument list.
#include "platform/uProcess.h"

#include <QProcess>

namespace Platform {

void SetCommandLine(QProcess &process, const QString &program, const QString &parameters)
{
    process.setProgram(program);
    process.setArguments(SplitCommandLine(parameters));
}

} // namespace Platform
