#pragma once
// Parameter lines of external programs.  Users write them the Windows way
// (a file name in double quotes, "%fn%" -w); the program starts every external
// program directly with an argument list, never through a shell, so a
// parameter line is split into arguments first and placeholders are replaced
// inside each argument afterwards: a substituted text can never become a new
// argument or an option.

#include <QString>
#include <QStringList>

class QProcess;

namespace Platform {

// Splits `line` into arguments by the rules of the Windows C runtime:
// - blanks and tabs separate arguments;
// - double quotes group (they can start or end anywhere in an argument, and
//   are removed); inside quotes, a doubled quote is one literal quote;
// - 2n backslashes before a quote give n backslashes and the quote groups;
//   2n+1 backslashes before a quote give n backslashes and a literal quote;
//   backslashes before anything else are themselves;
// - "" on its own is an empty argument; an unclosed quote runs to the end.
// The same on every platform, so a stored parameter line means the same
// everywhere.
QStringList SplitCommandLine(const QString &line);

// The program to start for `program`: a name with a folder (absolute or
// relative to the current folder) when that file exists; a bare name searched
// on the executable search path (PATH; on Windows first the current folder,
// as the Windows loader does, and with the PATHEXT extensions).  Absolute
// path, or empty when nothing is found.
QString FindProgram(const QString &program);

// A command line for "cmd.exe /c": every character cmd treats specially
// ( ) % ! ^ " < > & | gets a caret before it, so cmd passes the text on
// unchanged and runs nothing of it; line breaks, which would end the command,
// become blanks.
QString EscapeForCmd(const QString &line);

// Whether `program` is a batch file (".cmd" or ".bat", letter case ignored).
// Windows runs a batch file through cmd.exe, which reads its arguments as
// commands once more when the batch file hands them on (%*), so text from
// outside must not reach a batch program unquoted.
bool IsBatchProgram(const QString &program);

// Whether `text` holds a character cmd.exe treats specially ( ) % ! ^ " < > &
// | or a blank or control character: such a text cannot be handed to a batch
// program without quotes, and so not as a bare argument that the batch file
// passes on.
bool HoldsCmdSpecial(const QString &text);

// The parameter line for "cmd.exe /d /v:off /c" that runs the batch file
// `program` with `arguments`: the program and every argument in double
// quotes, so the batch file gets each as one quoted argument, and the whole
// line escaped (EscapeForCmd).  Empty when an argument holds a double quote or
// a line break, which no quoting carries safely through cmd.exe.
QString BatchCommandLine(const QString &program, const QStringList &arguments);

// Sets up `process` to start `program` (a full path) with a whole parameter
// line, for programs whose parameter line is kept as the user wrote it and
// shown so in the log (the fake disc maker), hidden and without a shell:
//   Windows: the program with `parameters` as its native command line; a
//            ".cmd" or ".bat" program runs through cmd.exe /d /c with the
//            whole line escaped (EscapeForCmd); no console window shows.
//   Linux:   the program with SplitCommandLine(parameters) as its arguments
//            (a script with a "#!" line runs as itself).
void SetCommandLine(QProcess &process, const QString &program, const QString &parameters);

// Sets up `process` to start `program` (a full path) with `arguments`, each
// passed as the one argument it is, hidden (no console window on Windows) and
// without a shell.  For programs whose arguments are built one by one (the
// video downloader: split first, placeholders replaced inside each argument).
// On Windows a batch program runs through cmd.exe with BatchCommandLine; when
// that is empty the process is left without a program, so its start fails.
void SetArguments(QProcess &process, const QString &program, const QStringList &arguments);

} // namespace Platform
