#include "platform/uSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <chrono>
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

// A folder only this user can use: $XDG_RUNTIME_DIR, or a private folder in /tmp.
QString runtimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!xdg.isEmpty() && ::stat(QFile::encodeName(xdg).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::getuid() && ::access(QFile::encodeName(xdg).constData(), W_OK) == 0)
        return xdg;
    const QString own = QDir::tempPath() + QStringLiteral("/quortools-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(own);
    ::mkdir(native.constData(), 0700);
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 0077) == 0)
        return own;
    return QString();
}

QString lockPath(const QString &executablePath)
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + SingleInstanceName(executablePath) + QStringLiteral(".lock");
}

QString socketPath(const QString &executablePath)
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + SingleInstanceName(executablePath) + QStringLiteral(".sock");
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
};

TSingleInstance::TRole TSingleInstance::Acquire(const QString &executablePath)
{
    const QString path = lockPath(executablePath);
    if (path.isEmpty())
        return TRole::Second;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return TRole::Second;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return TRole::Second;
    }
    heldLock = fd;
    return TRole::First;
}

bool TSingleInstance::SendToFirst(const QString &executablePath, const QString &text)
{
    const QByteArray path = QFile::encodeName(socketPath(executablePath));
    sockaddr_un address {};
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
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

bool TSingleInstance::Listen(const QString &executablePath)
{
    const QString path = socketPath(executablePath);
    if (path.isEmpty())
        return false;
    // We hold the lock, so a socket file left there belongs to a copy that died.
    QLocalServer::removeServer(path);
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(path))
        return false;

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
