// Launcher-entry progress for Linux docks.  Docks (KDE Plasma's task
// manager, Dash to Dock, Plank) match the entry by its desktop-file name.
#include "platform/uTaskbar.h"

#include <QVariantMap>

#ifdef QT_DBUS_LIB
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace Platform {

#ifdef QT_DBUS_LIB
namespace {

const QString cLauncherEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/QuorTools");
const QString cLauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString cApplicationUri = QStringLiteral("application://QuorTools.desktop");

// The session bus, asked for once: a machine without one (a server, a test
// run) never tries again.
bool sessionBusAvailable()
{
    static const bool available = QDBusConnection::sessionBus().isConnected();
    return available;
}

} // namespace
#endif

TTaskbarResult ShowTaskbarProgress(quintptr window, TTaskBarProgressState state, quint64 completed, quint64 total)
{
    Q_UNUSED(window);
#ifdef QT_DBUS_LIB
    if (!sessionBusAvailable())
        return TTaskbarResult::NotAvailable;
    // Docks have no "indeterminate" bar: the entry shows progress only when
    // there is a position to show, and asks for attention on an error.
    const bool visible = state == tbpsNormal || state == tbpsPaused || state == tbpsError;
    const double fraction = total > 0 ? qBound(0.0, double(completed) / double(total), 1.0) : 0.0;
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), fraction);
    properties.insert(QStringLiteral("progress-visible"), visible);
    properties.insert(QStringLiteral("urgent"), state == tbpsError);
    QDBusMessage signal = QDBusMessage::createSignal(cLauncherEntryPath, cLauncherEntryInterface, QStringLiteral("Update"));
    signal << cApplicationUri << properties;
    return QDBusConnection::sessionBus().send(signal) ? TTaskbarResult::Shown : TTaskbarResult::Failed;
#else
    Q_UNUSED(state);
    Q_UNUSED(completed);
    Q_UNUSED(total);
    return TTaskbarResult::NotAvailable;
#endif
}

} // namespace Platform
