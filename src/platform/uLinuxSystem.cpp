/*
 * Reads the Linux system files below a root folder and turns them into the environment report's
 * values. Each reader appends an absolute system path to the root, so an empty root reads the
 * running system and a fixture folder reads test files. A file that cannot be read gives an empty
 * text, and each reader turns that into its own empty result: an empty hash or name part, nullopt,
 * or an invalid time.
 */
#include "platform/uLinuxSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform::LinuxSystem {

namespace {

// At most 64 KiB is read, which is plenty for the short files here. A file that cannot be opened
// gives an empty array.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc files report a size of 0: read until the end instead of by size.
    return file.read(64 * 1024);
}

QString firstLine(const QString &path)
{
    return QString::fromUtf8(readSmallFile(path)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// One value of os-release: shell-style quotes and backslash escapes.
QString unquote(const QString &raw)
{
    const QString value = raw.trimmed();
    if (value.isEmpty())
        return value;
    // Only a value that starts with a quote is unquoted; any other value comes back trimmed and
    // otherwise as written.
    const QChar quote = value.front();
    if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
        return value;
    QString result;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == quote)
            break;
        // Inside double quotes a backslash takes the next character literally, so "A \"B\" C"
        // gives A "B" C; single quotes keep backslashes. The closing quote ends the value and
        // drops what follows it, and an unclosed quote runs to the end.
        if (quote == QLatin1Char('"') && c == QLatin1Char('\\') && i + 1 < value.size()) {
            result.append(value[++i]);
            continue;
        }
        result.append(c);
    }
    return result;
}

} // namespace

QHash<QString, QString> ReadOsRelease(const QString &root)
{
    QHash<QString, QString> values;
    for (const char *candidate : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(root + QLatin1String(candidate));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QString text = line.trimmed();
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            // eq <= 0 skips lines without '=' and lines with an empty key. A later duplicate key
            // replaces the earlier value.
            if (text.startsWith(QLatin1Char('#')) || eq <= 0)
                continue;
            values.insert(text.left(eq).trimmed(), unquote(text.mid(eq + 1)));
        }
        // Only the first file that opens is read, even when it holds no pairs.
        break;
    }
    return values;
}

TOSDescription ReadOSDescription(const QString &root, const QString &cpuArchitecture)
{
    const QHash<QString, QString> release = ReadOsRelease(root);
    TOSDescription os;
    os.name = release.value(QStringLiteral("PRETTY_NAME"));
    if (os.name.isEmpty())
        os.name = QStringLiteral("Linux");
    // For example, "Linux" with x86_64 gives "Linux x64", and with aarch64 "Linux aarch64". The
    // trim drops the trailing blank when the architecture is empty.
    os.name += QLatin1Char(' ')
               + (cpuArchitecture == QLatin1String("x86_64") ? QStringLiteral("x64") : cpuArchitecture);
    os.name = os.name.trimmed();
    os.version = firstLine(root + QStringLiteral("/proc/sys/kernel/osrelease"));
    os.codename = release.value(QStringLiteral("VERSION_CODENAME"));
    os.buildLab = firstLine(root + QStringLiteral("/proc/sys/kernel/version"));
    return os;
}

std::optional<qint64> ReadUpTimeSeconds(const QString &root)
{
    // "<seconds since boot> <idle seconds of all processors>", both with two decimals
    const QString first = firstLine(root + QStringLiteral("/proc/uptime")).section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const double seconds = first.toDouble(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return qint64(seconds);
}

QDateTime ReadBootTime(const QString &root)
{
    const QStringList lines = QString::fromUtf8(readSmallFile(root + QStringLiteral("/proc/stat"))).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Only the first btime line counts, and mid(6) skips "btime ". Zero, a negative value or
        // text gives an invalid time.
        if (!line.startsWith(QStringLiteral("btime ")))
            continue;
        bool ok = false;
        const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
        return ok && seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime();
    }
    return QDateTime();
}

QString ReadBootMode(const QString &root)
{
    // The switches that start the rescue or emergency target instead of the
    // default one (systemd and the older init both read them).
    const QStringList arguments =
        QString::fromUtf8(readSmallFile(root + QStringLiteral("/proc/cmdline"))).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString mode = QStringLiteral("Normal boot");
    for (const QString &raw : arguments) {
        // Trimming removes the line break that ends the file, which would otherwise stick to the
        // last switch.
        const QString argument = raw.trimmed();
        // An emergency switch returns at once, so it wins over a rescue switch wherever that
        // stands. A rescue switch only records its mode, and the scan goes on.
        if (argument == QLatin1String("systemd.unit=emergency.target") || argument == QLatin1String("emergency")
            || argument == QLatin1String("-b"))
            return QStringLiteral("Emergency boot (emergency.target)");
        if (argument == QLatin1String("systemd.unit=rescue.target") || argument == QLatin1String("rescue")
            || argument == QLatin1String("single") || argument == QLatin1String("s")
            || argument == QLatin1String("S") || argument == QLatin1String("1"))
            mode = QStringLiteral("Rescue boot (rescue.target)");
    }
    return mode;
}

QDateTime ReadInstallDate(const QString &root, const QDateTime &rootBirthTime)
{
    if (rootBirthTime.isValid())
        return rootBirthTime;
    // The earlier of the two modification times is taken; missing files and invalid times are
    // skipped.
    QDateTime oldest;
    for (const char *candidate : {"/var/log/installer", "/etc/machine-id"}) {
        const QFileInfo info(root + QLatin1String(candidate));
        if (!info.exists())
            continue;
        const QDateTime modified = info.lastModified();
        if (modified.isValid() && (!oldest.isValid() || modified < oldest))
            oldest = modified;
    }
    return oldest;
}

QDateTime BirthTime(const QString &path)
{
#if defined(STATX_BTIME)
    struct statx result {};
    const QByteArray native = QFile::encodeName(path);
    // A successful call is not enough: stx_mask tells whether the file system reported a birth
    // time at all.
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_BTIME, &result) != 0 || !(result.stx_mask & STATX_BTIME))
        return QDateTime();
    // Images built for reproducibility carry a zero stamp: no birth recorded.
    if (result.stx_btime.tv_sec <= 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(result.stx_btime.tv_sec);
#else
    Q_UNUSED(path);
    return QDateTime();
#endif
}

} // namespace Platform::LinuxSystem
