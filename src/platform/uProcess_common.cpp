// The parts of starting programs that are plain text work, shared by the
// Windows and Linux implementations (and tested on both).
#include "platform/uProcess.h"

namespace Platform {

QStringList SplitCommandLine(const QString &line)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inArgument = false; // "" alone is an argument, an empty one
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            inArgument = true;
            if (quoted && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString EscapeForCmd(const QString &line)
{
    static const QString special = QStringLiteral("()%!^\"<>&|");
    QString result;
    result.reserve(line.size() * 2);
    for (const QChar c : line) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result += QLatin1Char(' ');
            continue;
        }
        if (special.contains(c))
            result += QLatin1Char('^');
        result += c;
    }
    return result;
}

} // namespace Platform
