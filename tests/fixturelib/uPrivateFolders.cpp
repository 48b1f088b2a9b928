#include "uPrivateFolders.h"

#include "config/uCredentials.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>

namespace QuorFixture {

void UsePrivateFolders(const QString &root)
{
    const auto folder = [&root](const char *name) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        return QFile::encodeName(path);
    };
    qputenv("HOME", folder("home"));
    qputenv("XDG_CONFIG_HOME", folder("config"));
    qputenv("XDG_DATA_HOME", folder("data"));
    qputenv("XDG_CACHE_HOME", folder("cache"));
    const QByteArray runtime = folder("runtime");
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    // The login session's runtime folder (/run/user/<uid>) stays out of reach
    // too, and so does the short folder below /tmp for sockets whose path
    // would be too long.
    qputenv("QUORTOOLS_RUN_USER_BASE", folder("run-user"));
    qputenv("QUORTOOLS_SOCKET_BASE", folder("sockets"));
    // The user's keyring stays out of reach: no credential store in this
    // process, and a session bus address that leads nowhere for the programs
    // it starts.
    SetCredentialBackend(TCredentialBackend::None);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/no-session-bus");
    // The registry has no folders to point elsewhere: the settings of this
    // process and of the programs it starts go below a key of its own.
    QString key = QDir::toNativeSeparators(QDir::cleanPath(root));
    key.replace(QLatin1Char('\\'), QLatin1Char('_'));
    qputenv("QUORTOOLS_REGISTRY_ROOT", QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Quor Tools tests\\%1").arg(key).toUtf8());
    folder("bin");
    Platform::SetExecutablePathForTesting(root + QStringLiteral("/bin/QuorTools"));
}

} // namespace QuorFixture
