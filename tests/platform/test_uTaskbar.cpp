// Launcher-entry progress on Linux: the signal docks read, checked on a
// private session bus of its own (never the desktop's).
#include "platform/uTaskbar.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Keeps every Update signal heard on the private bus, in arrival order, as the sending application
// and its property map. The test reads them by index.
class TLauncherListener : public QObject
{
    Q_OBJECT
public:
    // Grows by one for each signal received. The i-th case waits until the list holds more than i
    // entries.
    QList<std::pair<QString, QVariantMap>> updates;

public Q_SLOTS:
    void Update(const QString &application, const QVariantMap &properties) { updates.append({application, properties}); }
};

class LauncherEntryTest : public ::testing::Test
{
protected:
    // Starts a private session daemon that prints its address as its first output line. The test
    // stops here if the daemon is missing or prints nothing within five seconds.
    void SetUp() override
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon is needed (package dbus-daemon)";
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
        // The program's own connection is the session bus; this process has
        // not touched it yet, so it takes the private daemon.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    void TearDown() override
    {
        // The listener's named connection is closed before the daemon is killed, so the connection
        // does not outlive the bus it was made to.
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    QProcess m_daemon;
    QString m_address;
};

TEST_F(LauncherEntryTest, ProgressStatesReachTheDocks)
{
    // A separate named connection, apart from the one the program under test uses, so the test
    // receives the signal like any other client on the bus.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("listener"));
    ASSERT_TRUE(bus.isConnected());
    TLauncherListener listener;
    // An empty service name accepts the signal from any sender; only the path, interface and
    // member must match.
    ASSERT_TRUE(bus.connect(QString(), QStringLiteral("/com/canonical/unity/launcherentry/QuorTools"),
                            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), &listener,
                            SLOT(Update(QString, QVariantMap))));

    struct Case {
        TTaskBarProgressState state;
        quint64 completed;
        quint64 total;
        bool visible;
        double progress;
        bool urgent;
    };
    // progress is completed divided by total: 3 of 4 gives 0.75 and 1 of 4 gives 0.25. The error
    // state also sets urgent, and tbpsNone with 0 of 0 hides the bar at 0.
    const std::vector<Case> cases = {
        {tbpsNormal, 3, 4, true, 0.75, false},
        {tbpsPaused, 1, 4, true, 0.25, false},
        {tbpsError, 1, 4, true, 0.25, true},
        {tbpsIndeterminate, 100, 100, false, 1.0, false}, // docks have no indeterminate bar
        {tbpsNone, 0, 0, false, 0.0, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        // The i-th signal received is matched to the i-th case, so each call is expected to send
        // exactly one signal. A missing signal stops the test after five seconds.
        EXPECT_EQ(Platform::ShowTaskbarProgress(0, c.state, c.completed, c.total), Platform::TTaskbarResult::Shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() > qsizetype(i); }, 5000)) << "state " << c.state;
        const auto &[application, properties] = listener.updates.at(qsizetype(i));
        EXPECT_EQ(application, QStringLiteral("application://QuorTools.desktop"));
        EXPECT_EQ(properties.value(QStringLiteral("progress-visible")).toBool(), c.visible) << "state " << c.state;
        EXPECT_DOUBLE_EQ(properties.value(QStringLiteral("progress")).toDouble(), c.progress) << "state " << c.state;
        EXPECT_EQ(properties.value(QStringLiteral("urgent")).toBool(), c.urgent) << "state " << c.state;
    }
}

} // namespace

#include "test_uTaskbar.moc"
