// The parts of the platform layer that are the same on every system.
#include "platform/uPlatform.h"

#include "config/uSettings.h"
#include "platform/uBuildInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

namespace detail {
QString NativeExecutablePath(); // uPlatform_<system>.cpp
}

namespace {
QString &executableOverride()
{
    static QString path;
    return path;
}
} // namespace

void SetExecutablePathForTesting(const QString &path)
{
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
    if (folder.isDir() && folder.isWritable() && !IsInstalledCopy())
        return QDir::toNativeSeparators(folder.absoluteFilePath() + QLatin1Char('/'));

    // Installed (a system package, or read-only): keep the files in the user's data folder.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString path = base + QLatin1Char('/') + QLatin1String(kOrganisation) + QLatin1Char('/')
                         + QLatin1String(kApplication) + QLatin1Char('/');
    QDir().mkpath(path);
    return QDir::toNativeSeparators(path);
}

QString ProgramFilePath(const QString &extension)
{
    return ProgramFilesFolder() + ExecutableBaseName() + extension;
}

QString MapLocalPath(const QString &path, const QString &map)
{
    QString result = path;
    bool mapped = false;
    const QStringList pairs = map.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString from = pair.left(eq).trimmed();
        const QString to = pair.mid(eq + 1).trimmed();
        if (!from.isEmpty() && path.startsWith(from, Qt::CaseInsensitive)) {
            result = to + path.mid(from.size());
            mapped = true;
            break;
        }
    }
#ifdef Q_OS_WIN
    Q_UNUSED(mapped);
    return result;
#else
    Q_UNUSED(mapped);
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
#endif
}

QString LocalPath(const QString &path)
{
    return MapLocalPath(path, PathMap);
}

const std::array<const char *, 10> &VersionTextNames()
{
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
    const QString version = QString::fromLatin1(BuildInfo::kVersionText) + QLatin1Char('.') + QString::number(info.build);
#ifdef Q_OS_WIN
    const QString fileName = QStringLiteral("QuorTools.exe");
#else
    const QString fileName = QStringLiteral("QuorTools");
#endif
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
    time.setTimeSpec(Qt::UTC);
    return time;
}

} // namespace Platform
