#include "platform/uSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

constexpr auto kConnectPatience = std::chrono::milliseconds(3000);
constexpr int kReplyPatienceMs = 5000;
constexpr qsizetype kMaxRequestBytes = 4096;

// Whether `path` is a folder of this user that nobody else may enter.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 0077) == 0;
}

// `path` created (mode 0700) when missing; empty unless it is private to this user.
QString privateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700);
    return isPrivateFolder(native) ? path : QString();
}

QString xdgRuntimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!xdg.isEmpty() && ::stat(QFile::encodeName(xdg).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::getuid() && ::access(QFile::encodeName(xdg).constData(), W_OK) == 0)
        return xdg;
    return QString();
}

// The login session's runtime folder when XDG_RUNTIME_DIR is not set (a cron
// job): the same folder a desktop session of the user has as XDG_RUNTIME_DIR,
// so a scheduled copy meets an interactive one instead of running beside it.
// Tests point QUORTOOLS_RUN_USER_BASE at a folder of their own.
QString loginRuntimeFolder()
{
    QString base = qEnvironmentVariable("QUORTOOLS_RUN_USER_BASE");
    if (base.isEmpty())
        base = QStringLiteral("/run/user");
    const QString folder = base + QLatin1Char('/') + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    return isPrivateFolder(native) && ::access(native.constData(), W_OK) == 0 ? folder : QString();
}

QString tempFolder()
{
    return privateFolder(QDir::tempPath() + QStringLiteral("/quortools-") + QString::number(::getuid()));
}

// For a machine whose temporary folder holds a "quortools-<uid>" of someone
// else: a folder in this user's cache, which nobody else can have taken.
QString cacheFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        cache = home + QStringLiteral("/.cache");
    }
    QDir().mkpath(cache);
    return privateFolder(cache + QStringLiteral("/quortools"));
}

// Where the lock and the socket may lie, in the order they are tried.  Every
// copy walks the same order, so copies started alike meet in the same folder.
using TFolderSource = QString (*)();
constexpr TFolderSource kFolderSources[] = {xdgRuntimeFolder, loginRuntimeFolder, tempFolder, cacheFolder};

// The folder Acquire settled on; empty when it found none.  Until Acquire has
// run, the first usable folder.
std::optional<QString> instanceFolder;

QString folderInUse()
{
    if (instanceFolder)
        return *instanceFolder;
    for (const TFolderSource source : kFolderSources)
        if (const QString folder = source(); !folder.isEmpty())
            return folder;
    return QString();
}

// Whether `path` fits a local socket's address (sun_path, with its closing zero).
bool fitsSocketAddress(const QString &path)
{
    return !path.isEmpty() && size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// Where a socket goes whose natural path is too long: a private folder below
// /tmp itself (TMPDIR may be the long part).  Tests point QUORTOOLS_SOCKET_BASE
// at a folder of their own.
QString shortSocketFolder()
{
    QString base = qEnvironmentVariable("QUORTOOLS_SOCKET_BASE");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    return privateFolder(base + QStringLiteral("/quortools-") + QString::number(::getuid()));
}

// The socket beside the lock; when that path exceeds the system's limit (a
// long XDG_RUNTIME_DIR, TMPDIR or HOME), a short name hashed from it in the
// short folder, which every copy that uses the same lock folder derives alike.
// Empty when neither fits.
QString socketPath(const QString &executablePath)
{
    const QString folder = folderInUse();
    if (folder.isEmpty())
        return QString();
    const QString beside = folder + QLatin1Char('/') + SingleInstanceName(executablePath) + QStringLiteral(".sock");
    if (fitsSocketAddress(beside))
        return beside;
    const QString shortFolder = shortSocketFolder();
    if (shortFolder.isEmpty())
        return QString();
    const QString hashed =
        shortFolder + QStringLiteral("/q")
        + QString::fromLatin1(QCryptographicHash::hash(beside.toUtf8(), QCryptographicHash::Sha1).toHex().left(20))
        + QStringLiteral(".sock");
    return fitsSocketAddress(hashed) ? hashed : QString();
}

int heldLock = -1; // open for the life of the process

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

struct TSingleInstance::TPrivate {
    QLocalServer server;
    QString error;
};

TSingleInstance::TRole TSingleInstance::Acquire(const QString &executablePath)
{
    const QString lockName = QLatin1Char('/') + SingleInstanceName(executablePath) + QStringLiteral(".lock");
    for (const TFolderSource source : kFolderSources) {
        const QString folder = source();
        if (folder.isEmpty())
            continue;
        const int fd = ::open(QFile::encodeName(folder + lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            heldLock = fd;
            instanceFolder = folder;
            return TRole::First;
        }
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            instanceFolder = folder;
            return TRole::Second;
        }
    }
    // No folder takes a lock.  Running as a second copy would end this one
    // without doing what it was started for, unseen when it runs from a
    // schedule; running as a first copy at worst lets two copies work side by
    // side.  Two copies are the smaller harm, so this one runs as the first,
    // and says why.
    instanceFolder = QString();
    std::fprintf(stderr, "Quor Tools: no private folder takes the instance lock; "
                         "running without the check for another copy.\n");
    return TRole::First;
}

bool TSingleInstance::SendToFirst(const QString &executablePath, const QString &text)
{
    const QString socket = socketPath(executablePath);
    if (!fitsSocketAddress(socket))
        return false;
    const QByteArray path = QFile::encodeName(socket);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);

    // The first copy may hold the lock but not listen yet: keep trying a little.
    const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
    int fd = -1;
    while (true) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
            break;
        ::close(fd);
        fd = -1;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    bool delivered = writeAll(fd, text.left(kMaxMessageLength).toUtf8() + '\n');
    ::shutdown(fd, SHUT_WR);
    if (delivered) {
        // Like a sent window message, wait until the first copy took it.
        pollfd wait {fd, POLLIN, 0};
        char reply[4] = {};
        delivered = ::poll(&wait, 1, kReplyPatienceMs) == 1 && ::read(fd, reply, sizeof reply) > 0
                    && reply[0] == 'O';
    }
    ::close(fd);
    return delivered;
}

TSingleInstance::TSingleInstance(QObject *parent)
    : QObject(parent), d(std::make_unique<TPrivate>())
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ErrorString() const
{
    return d->error;
}

bool TSingleInstance::Listen(const QString &executablePath)
{
    const QString path = socketPath(executablePath);
    if (path.isEmpty()) {
        d->error = folderInUse().isEmpty() ? QStringLiteral("no private folder for the socket")
                                           : QStringLiteral("no socket path within the system's limit");
        return false;
    }
    // We hold the lock, so a socket file left there belongs to a copy that died.
    QLocalServer::removeServer(path);
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(path)) {
        d->error = path + QStringLiteral(": ") + d->server.errorString();
        return false;
    }

    connect(&d->server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = d->server.nextPendingConnection()) {
            // Only copies run by the same user may talk to us.
            ucred peer {};
            socklen_t length = sizeof(peer);
            if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
                || peer.uid != ::getuid()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            auto finish = [this, socket, buffer] {
                if (socket->property("handled").toBool())
                    return;
                socket->setProperty("handled", true);
                QByteArray line = *buffer;
                const qsizetype end = line.indexOf('\n');
                if (end >= 0)
                    line.truncate(end);
                socket->write("OK\n");
                socket->flush();
                socket->disconnectFromServer();
                socket->deleteLater();
                Q_EMIT MessageReceived(QString::fromUtf8(line).left(kMaxMessageLength));
            };
            connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, finish] {
                buffer->append(socket->read(kMaxRequestBytes - buffer->size()));
                if (buffer->contains('\n') || buffer->size() >= kMaxRequestBytes)
                    finish();
            });
            connect(socket, &QLocalSocket::disconnected, this, [socket, finish] {
                if (!socket->property("handled").toBool())
                    finish();
            });
        }
    });
    return true;
}

} // namespace Platform
