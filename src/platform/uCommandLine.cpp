/*
 * Splits command lines by the Windows runtime's quoting rules, finds a program's file, and
 * prepares text for cmd.exe. SplitCommandLine reads arguments one character at a time, tracking
 * whether an argument has begun and whether a quote is open. FindProgram turns a name into an
 * absolute path, or an empty string when nothing is found. BatchCommandLine quotes a batch file
 * and its arguments, then caret-escapes the whole line through EscapeForCmd, returning an empty
 * string for arguments it cannot pass.
 */
#include "platform/uCommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

// `a "b c" d\"e` gives a, b c and d"e; `""` gives one empty argument.
QStringList SplitCommandLine(const QString &line)
{
    QStringList arguments;
    QString current;
    bool started = false; // an argument has begun (it may still be empty: "")
    bool quoted = false;
    const qsizetype length = line.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = line.at(i);
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (started) {
                arguments.append(current);
                current.clear();
                started = false;
            }
            ++i;
            continue;
        }
        started = true;
        if (c == QLatin1Char('\\')) {
            qsizetype backslashes = 0;
            while (i < length && line.at(i) == QLatin1Char('\\')) {
                ++backslashes;
                ++i;
            }
            if (i < length && line.at(i) == QLatin1Char('"')) {
                // Before a quote, backslashes halve: four and a quote give two backslashes and the
                // quote opens or closes a group; three give one backslash and a literal quote.
                current += QString(backslashes / 2, QLatin1Char('\\'));
                if (backslashes % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
                // An even run leaves the quote to group, below.
            } else {
                // Backslashes not before a quote are kept as they are.
                current += QString(backslashes, QLatin1Char('\\'));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Inside quotes a doubled quote is one literal quote, and the group stays open.
            if (quoted && i + 1 < length && line.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // An unclosed quote simply ends with the line.
    if (started)
        arguments.append(current);
    return arguments;
}

QString FindProgram(const QString &program)
{
    if (program.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    const bool withFolder = program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'));
#else
    const bool withFolder = program.contains(QLatin1Char('/'));
#endif
    // A name with a folder is checked relative to the current folder only, never on the search
    // path.
    if (withFolder || QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() ? info.absoluteFilePath() : QString();
    }
#ifdef Q_OS_WIN
    // The Windows loader looks in the current folder before the search path.
    const QFileInfo local(program);
    if (local.isFile())
        return local.absoluteFilePath();
#endif
    // Searches the PATH; empty when not found.
    return QStandardPaths::findExecutable(program);
}

QString EscapeForCmd(const QString &line)
{
    static const QString special = QStringLiteral("()%!^\"<>&|");
    QString result;
    result.reserve(line.size() * 2);
    for (const QChar c : line) {
        // cmd.exe ends a command at a line break, so breaks become spaces.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result += QLatin1Char(' ');
            continue;
        }
        // Each special character gets a caret: a&b becomes a^&b.
        if (special.contains(c))
            result += QLatin1Char('^');
        result += c;
    }
    return result;
}

bool IsBatchProgram(const QString &program)
{
    const QString suffix = QFileInfo(program).suffix();
    return suffix.compare(QLatin1String("cmd"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("bat"), Qt::CaseInsensitive) == 0;
}

bool HoldsCmdSpecial(const QString &text)
{
    // Beyond the caret-escaped characters, any whitespace or control character also counts.
    static const QString special = QStringLiteral("()%!^\"<>&|");
    for (const QChar c : text)
        if (special.contains(c) || c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString BatchCommandLine(const QString &program, const QStringList &arguments)
{
    const auto quoted = [](const QString &argument) {
        // Backslashes before the closing quote are doubled, so the program
        // the batch file starts does not read them as escaping the quote.
        qsizetype trailing = 0;
        while (trailing < argument.size() && argument.at(argument.size() - 1 - trailing) == QLatin1Char('\\'))
            ++trailing;
        return QLatin1Char('"') + argument + QString(trailing, QLatin1Char('\\')) + QLatin1Char('"');
    };
    QString line = quoted(QDir::toNativeSeparators(program));
    for (const QString &argument : arguments) {
        // Any argument with a quote or line break makes the whole line empty, which callers must
        // treat as refusal.
        if (argument.contains(QLatin1Char('"')) || argument.contains(QLatin1Char('\r'))
            || argument.contains(QLatin1Char('\n')))
            return QString();
        line += QLatin1Char(' ') + quoted(argument);
    }
    // The quotes are escaped too, becoming ^".
    return EscapeForCmd(line);
}

} // namespace Platform
