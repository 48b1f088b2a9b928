// The parts of the platform layer that are the same on every system.
#include "platform/uPlatform.h"

#include "config/uSettings.h"
#include "platform/uBuildInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace Platform {

namespace detail {
QString NativeExecutablePath(); // uPlatform_<system>.cpp
}

namespace {
// Holds the path set by SetExecutablePathForTesting for the life of the process; an empty value
// means no path was set, and ExecutablePath then asks the system.
QString &executableOverride()
{
    static QString path;
    return path;
}
} // namespace

void SetExecutablePathForTesting(const QString &path)
{
    // An empty path clears the setting. A relative path is made absolute against the current
    // folder at the time of this call, so later changes of folder do not move it.
    executableOverride() = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString ExecutablePath()
{
    if (!executableOverride().isEmpty())
        return executableOverride();
    // Asked of the system, not of the application object: the single-instance
    // check runs before that object exists.
    return detail::NativeExecutablePath();
}

QString ExecutableBaseName()
{
    return QFileInfo(ExecutablePath()).completeBaseName();
}

// An executable is counted as installed when a desktop entry sits in the share folder beside its
// bin folder. For example, /usr/bin/QuorTools checks
// /usr/bin/../share/applications/QuorTools.desktop.
bool IsInstalledCopy()
{
#ifdef Q_OS_WIN
    return false;
#else
    const QString prefix = QFileInfo(ExecutablePath()).absolutePath() + QStringLiteral("/..");
    return QFileInfo::exists(prefix + QStringLiteral("/share/applications/QuorTools.desktop"));
#endif
}

QString ProgramFilesFolder()
{
    const QFileInfo exe(ExecutablePath());
    const QFileInfo folder(exe.absolutePath());
    // A portable copy in a folder it can write to keeps its files beside itself. The returned
    // folder always ends with a separator, so ProgramFilePath can append a name directly.
    if (folder.isDir() && folder.isWritable() && !IsInstalledCopy())
        return QDir::toNativeSeparators(folder.absoluteFilePath() + QLatin1Char('/'));

    // Installed (a system package, or read-only): keep the files in the user's data folder.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, following the XDG rule.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString path = base + QLatin1Char('/') + QLatin1String(kOrganisation) + QLatin1Char('/')
                         + QLatin1String(kApplication) + QLatin1Char('/');
    QDir().mkpath(path);
    return QDir::toNativeSeparators(path);
}

QString ProgramFilePath(const QString &extension)
{
    // For example, /opt/q/QuorTools with ".ini" gives /opt/q/QuorTools.ini. completeBaseName drops
    // only the last suffix, so "QuorTools.exe" becomes "QuorTools".
    return ProgramFilesFolder() + ExecutableBaseName() + extension;
}

namespace {

// The from=to pair of `map` whose `from` starts `path` (letter case ignored);
// the first such pair counts.
bool findMapPair(const QString &path, const QString &map, QString &from, QString &to)
{
    const QStringList pairs = map.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // Skips pairs with no "=" and pairs that start with "=". If nothing matches, from and to
        // keep the last pair read, and callers then ignore them.
        if (eq <= 0)
            continue;
        from = pair.left(eq).trimmed();
        to = pair.mid(eq + 1).trimmed();
        if (!from.isEmpty() && path.startsWith(from, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString MapLocalPath(const QString &path, const QString &map)
{
    QString from;
    QString to;
    // Example: with the map "C:\Media=/mnt/media", the path "c:\media\Films\a.jpg" becomes
    // "/mnt/media\Films\a.jpg". The replace below then turns it into "/mnt/media/Films/a.jpg".
    QString result = findMapPair(path, map, from, to) ? to + path.mid(from.size()) : path;
#ifndef Q_OS_WIN
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return result;
}

QString LocalPath(const QString &path)
{
    return MapLocalPath(path, PathMap);
}

QString ResolvePathCase(const QString &path)
{
#ifdef Q_OS_WIN
    return path;
#else
    // A path that exists as written needs no per-component search.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString result;
    bool lost = false; // a component exists in no spelling: the rest is kept as written
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i > 0)
            result += QLatin1Char('/');
        // Empty parts (a leading or doubled slash), "." and ".." are copied unchanged, as is any
        // component that already exists in its written case.
        if (lost || part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || QFileInfo::exists(result + part)) {
            result += part;
            continue;
        }
        // A relative path is searched from the current folder.
        const QDir folder(result.isEmpty() ? QStringLiteral(".") : result);
        const QStringList entries =
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // When several spellings differ only in case, the first in name order is taken.
        const auto match = std::find_if(entries.cbegin(), entries.cend(), [&part](const QString &entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.cend()) {
            lost = true;
            result += part;
        } else {
            result += *match;
        }
    }
    return result;
#endif
}

QString ExistingLocalPath(const QString &path)
{
    return ResolvePathCase(LocalPath(path));
}

TPathRoot MapPathRoot(const QString &path, const QString &map)
{
    QString from;
    QString to;
    // A mapped prefix is its own root, paired with the folder it maps to.
    if (findMapPair(path, map, from, to))
        return {from, MapLocalPath(from, map)};
    QString windows = path;
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QString root;
    // For example, "C:/x" gives the root "C:\" and "\\srv\share\dir" gives "\\srv\share\". A bare
    // "\\srv" has no second separator, so it gets no root.
    if (windows.size() >= 2 && windows.at(0).isLetter() && windows.at(1) == QLatin1Char(':')) {
        root = windows.left(2) + QLatin1Char('\\');
    } else if (windows.startsWith(QLatin1String("\\\\"))) {
        const qsizetype server = windows.indexOf(QLatin1Char('\\'), 2);
        if (server > 2) {
            const qsizetype share = windows.indexOf(QLatin1Char('\\'), server + 1);
            root = share < 0 ? windows + QLatin1Char('\\') : windows.left(share + 1);
            if (root.size() == server + 2) // "\\server\" without a share
                root.clear();
        }
    }
    // Relative paths and paths with no drive or share return an empty TPathRoot.
    if (root.isEmpty())
        return {};
    return {root, MapLocalPath(root, map)};
}

TPathRoot PathRoot(const QString &path)
{
    return MapPathRoot(path, PathMap);
}

const std::array<const char *, 10> &VersionTextNames()
{
    // The position of each name matches its slot in TVersionInfo::texts; both OwnVersionInfo and
    // the Windows reader index by this order.
    static const std::array<const char *, 10> names = {
        "CompanyName",    "FileDescription", "FileVersion",      "InternalName", "LegalCopyright",
        "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};
    return names;
}

TVersionInfo OwnVersionInfo()
{
    TVersionInfo info;
    info.major = BuildInfo::kVersion[0];
    info.minor = BuildInfo::kVersion[1];
    info.release = BuildInfo::kVersion[2];
    info.build = BuildInfo::Stamp().build;
    // The version text gets the build number appended, so build 57 adds ".57".
    const QString version = QString::fromLatin1(BuildInfo::kVersionText) + QLatin1Char('.') + QString::number(info.build);
#ifdef Q_OS_WIN
    const QString fileName = QStringLiteral("QuorTools.exe");
#else
    const QString fileName = QStringLiteral("QuorTools");
#endif
    // Listed in VersionTextNames order; the empty entry is LegalTradeMarks.
    info.texts = {QStringLiteral("zkw Programs"),
                  QStringLiteral("Quor Tools - artwork for MediaPortal libraries"),
                  version,
                  QStringLiteral("QuorTools"),
                  QStringLiteral("Copyright (C) zkw Programs"),
                  QString(),
                  fileName,
                  QStringLiteral("Quor Tools"),
                  version,
                  QStringLiteral("Keeps the artwork of MediaPortal libraries complete")};
    return info;
}

QDateTime EmbeddedBuildTime()
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(BuildInfo::Stamp().timeUtc),
                                           QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The stamp is parsed as local wall-clock time, and setTimeSpec then relabels the same fields
    // as UTC without shifting them. A stamp that does not match the format gives an invalid time.
    time.setTimeSpec(Qt::UTC);
    return time;
}

} // namespace Platform
