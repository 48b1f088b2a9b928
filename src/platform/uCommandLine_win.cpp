// Windows: the parameter line is the program's own command line, and no
// window shows.  Batch files are the one case that needs cmd.exe; it gets the
// line with every special character escaped.
#include "platform/uCommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <windows.h>

namespace Platform {

namespace {

// cmd.exe of the system folder (not %ComSpec%, which the environment could
// point anywhere).
QString CommandInterpreter()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return QStringLiteral("cmd.exe");
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\cmd.exe");
}

void HideWindow(QProcess &process)
{
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_NO_WINDOW;
        arguments->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        arguments->startupInfo->wShowWindow = SW_HIDE;
    });
}

} // namespace

void SetCommandLine(QProcess &process, const QString &program, const QString &parameters)
{
    const QString native = QDir::toNativeSeparators(program);
    const QString suffix = QFileInfo(program).suffix().toLower();
    process.setArguments({});
    if (suffix == QLatin1String("cmd") || suffix == QLatin1String("bat")) {
        // Started directly, a batch file would still be run by cmd.exe, which
        // would read the parameters as commands.
        process.setProgram(CommandInterpreter());
        process.setNativeArguments(QStringLiteral("/d /c ")
                                   + EscapeForCmd(QLatin1Char('"') + native + QStringLiteral("\" ") + parameters));
    } else {
        process.setProgram(native);
        process.setNativeArguments(parameters);
    }
    HideWindow(process);
}

void SetArguments(QProcess &process, const QString &program, const QStringList &arguments)
{
    if (IsBatchProgram(program)) {
        // Started directly, a batch file would get the arguments through
        // cmd.exe unescaped: "&" in an address would start a command.
        const QString line = BatchCommandLine(program, arguments);
        process.setProgram(line.isEmpty() ? QString() : CommandInterpreter());
        process.setArguments({});
        process.setNativeArguments(QStringLiteral("/d /v:off /c ") + line);
    } else {
        process.setProgram(QDir::toNativeSeparators(program));
        process.setArguments(arguments);
    }
    HideWindow(process);
}

} // namespace Platform
