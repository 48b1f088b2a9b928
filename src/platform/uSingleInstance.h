#pragma once
// One running copy per executable path and user.
//
// Windows: a named mutex whose name is the executable's path, and a WM_COPYDATA
// message to the first copy's hidden window of class "TfrmMain", whose title is
// that name too, so that a copy in another folder never takes the message.
// Linux: an advisory lock (released by the kernel when a copy dies, so a
// crashed copy never blocks the next start) and a local socket that only the
// same user can reach; both named after the executable's path and the user.

#include <QObject>
#include <QString>

#include <memory>

namespace Platform {

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class TRole { First, Second };

    // Takes the instance lock for `executablePath`; runs before the
    // application object exists.  The lock is held until the process ends.
    // On Linux, Second only when another copy holds the lock; when no lock
    // can be made at all this copy runs as the first and says so on stderr.
    static TRole Acquire(const QString &executablePath);

    // Second copy: hands `text` to the first copy and waits until it was
    // received.  False when no first copy could be reached within the time
    // (the first copy may still be starting); the message is then lost.
    static bool SendToFirst(const QString &executablePath, const QString &text);

    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // First copy: starts receiving requests of later copies.  False when it
    // cannot; ErrorString() then says why.
    bool Listen(const QString &executablePath);
    QString ErrorString() const;

    // Requests are cut to this many characters.
    static constexpr int kMaxMessageLength = 100;

Q_SIGNALS:
    // A later copy's request, cut to kMaxMessageLength characters (not trimmed).
    void MessageReceived(const QString &text);

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

// The name both copies derive from the executable's path (and, on Linux, the user).
QString SingleInstanceName(const QString &executablePath);

} // namespace Platform
