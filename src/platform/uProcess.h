#pragma once
// Starting external programs (the fake disc maker, the video downloader)
// without a shell.
//
// Their parameters come as one Windows-style parameter line built from a
// setting ("\"%s\" \"%t\" %rm %ns"), with texts from the media centre's
// databases and from web replies inside it.  No shell ever reads that line,
// so a title can never run a command: on Windows the line goes to the program
// as its own command line (a batch file goes through cmd.exe with every
// character cmd treats specially escaped); on Linux the line is split into an
// argument list by the Windows rules and the program is started directly.

#include <QString>
#include <QStringList>

class QProcess;

namespace Platform {

// Splits a parameter line into arguments by the Windows command-line rules:
// blanks and tabs separate arguments; a double quote starts or ends a quoted
// part, in which blanks are kept; inside quotes a doubled double quote stands
// for one double quote of the text; a backslash is always itself.  "" on its
// own gives an empty argument.  Used for every external program's parameters
// on Linux.
QStringList SplitCommandLine(const QString &line);

// A command line for "cmd.exe /c": every character cmd treats specially
// ( ) % ! ^ " < > & | gets a caret before it, so cmd passes the text on
// unchanged and runs nothing of it; line breaks, which would end the command,
// become blanks.
QString EscapeForCmd(const QString &line);

// Sets up `process` to start `program` (a full path) with `parameters` (a
// Windows-style parameter line), hidden and without a shell:
//   Windows: the program with `parameters` as its native command line; a
//            ".cmd" or ".bat" program runs through cmd.exe /d /c with the
//            whole line escaped (EscapeForCmd); no console window shows.
//   Linux:   the program with SplitCommandLine(parameters) as its arguments
//            (a script with a "#!" line runs as itself).
void SetCommandLine(QProcess &process, const QString &program, const QString &parameters);

} // namespace Platform
