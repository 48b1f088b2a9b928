// The personal key in a real credential store: a Secret Service
// (gnome-keyring-daemon) on a D-Bus session bus that the test starts for
// itself, with the keyring in a private folder.  The user's own session bus
// and keyring are never contacted.
#include "common/uLogging.h"
#include "common/uSecure.h"
#include "config/uCredentials.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "uSettingsFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

using namespace QuorTest;

namespace {

const QString kAccount = QStringLiteral("PersonalAPIKey");

// A session bus that activates nothing, and a Secret Service on it, both with
// folders of their own.  They are started once per test process and end with
// it: a session bus that closes under a running program makes GLib end the
// program, and the store's client caches its connection for the process.
struct TPrivateSecretService {
    QTemporaryDir folder;
    QProcess *bus = nullptr;
    QProcess *keyring = nullptr;
    QString address;
    QString failure; // why it could not be started
    bool missing = false; // the daemons are not installed
};

QProcess *startDaemon(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    auto *process = new QProcess; // lives as long as the test process
    process->setProcessEnvironment(env);
    // The kernel ends the daemon when this process ends, however it ends.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->start(program, arguments);
    return process;
}

TPrivateSecretService startPrivateSecretService()
{
    TPrivateSecretService service;
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (busDaemon.isEmpty() || keyringDaemon.isEmpty()) {
        service.missing = true;
        return service;
    }
    const QString root = service.folder.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"home", "data", "runtime"}) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));

    const QString config = root + QStringLiteral("/session.conf");
    WriteFile(config, QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                          .arg(root)
                          .toUtf8());
    service.bus = startDaemon(busDaemon,
                              {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")},
                              env);
    if (!service.bus->waitForStarted(10000) || !service.bus->waitForReadyRead(10000)) {
        service.failure = QStringLiteral("dbus-daemon did not start");
        return service;
    }
    service.address = QString::fromUtf8(service.bus->readLine()).trimmed();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), service.address);

    // The keyring is created and unlocked with the password on standard input.
    service.keyring = startDaemon(
        keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")},
        env);
    if (!service.keyring->waitForStarted(10000)) {
        service.failure = QStringLiteral("gnome-keyring-daemon did not start");
        return service;
    }
    service.keyring->write("test password");
    service.keyring->waitForBytesWritten(10000);
    service.keyring->closeWriteChannel();

    const QString probeName = QStringLiteral("quor-test-probe");
    QDBusConnection probe = QDBusConnection::connectToBus(service.address, probeName);
    QDeadlineTimer deadline(10000);
    while (probe.isConnected()
           && !probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()
           && !deadline.hasExpired())
        QThread::msleep(50);
    if (!probe.isConnected() || deadline.hasExpired())
        service.failure = QStringLiteral("the keyring daemon did not appear on the bus: ")
                          + QString::fromUtf8(service.keyring->readAllStandardError());
    QDBusConnection::disconnectFromBus(probeName);
    return service;
}

class SecretServiceTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (HasFatalFailure())
            return;
        static TPrivateSecretService service = startPrivateSecretService();
        if (service.missing)
            GTEST_SKIP() << "needs dbus-daemon and gnome-keyring-daemon (scripts/deps installs them)";
        ASSERT_TRUE(service.failure.isEmpty()) << qPrintable(service.failure);
        m_keyring = service.keyring;

        qputenv("DBUS_SESSION_BUS_ADDRESS", service.address.toUtf8());
        // The Secret Service backend, whatever desktop the developer runs.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                                 "GNOME_DESKTOP_SESSION_ID"})
            qunsetenv(name);
        SetCredentialBackend(TCredentialBackend::System);
        ASSERT_EQ(StoreCredential(kAccount, QString()), TCredentialStatus::Done); // no entry left from another case
    }

    void TearDown() override
    {
        if (m_keyring)
            ::kill(pid_t(m_keyring->processId()), SIGCONT);
        SetCredentialBackend(TCredentialBackend::None);
        SettingsFixture::TearDown();
    }

    // Stops the keyring daemon: it keeps its name on the bus and answers nothing.
    void FreezeKeyring() { ASSERT_EQ(::kill(pid_t(m_keyring->processId()), SIGSTOP), 0); }
    void ThawKeyring() { ASSERT_EQ(::kill(pid_t(m_keyring->processId()), SIGCONT), 0); }

    static bool FileHolds(const QString &text) { return ReadFile(StorePath()).contains(text.toUtf8()); }

    QProcess *m_keyring = nullptr;
};

TEST_F(SecretServiceTest, KeyGoesToTheStoreAndNeverToTheFileOrTheLog)
{
    const QString key = QStringLiteral("7d3f0a9b2c1e48d6a5f3b0c9e2d17a84");
    StartDetailedLog();
    PersonalAPIKey = key;

    ASSERT_TRUE(SaveSettings());
    const TCredentialReply stored = ReadCredential(kAccount);
    EXPECT_EQ(stored.status, TCredentialStatus::Done);
    EXPECT_EQ(stored.secret, key);
    EXPECT_FALSE(ReadStore()->contains(kAccount));
    EXPECT_FALSE(FileHolds(key));
    EXPECT_FALSE(FileHolds(ScrambleKey(key)));

    ResetSettingsToDefaults();
    LoadSettings();
    LogSettingsProblems();
    EXPECT_EQ(PersonalAPIKey, key);
    EXPECT_FALSE(ReadStore()->contains(kAccount));

    ExpectLogWithout(key);
}

TEST_F(SecretServiceTest, ScrambledValueFromASaveWithoutStoreWinsAndMovesIn)
{
    // An earlier save found no store and kept the newer key in the file; the
    // store still holds the one before.
    ASSERT_EQ(StoreCredential(kAccount, QStringLiteral("older-key")), TCredentialStatus::Done);
    WriteStore(QStringLiteral("[General]\nPersonalAPIKey=") + ScrambleKey(QStringLiteral("newer-key")) + QLatin1Char('\n'));

    LoadSettings();

    EXPECT_EQ(PersonalAPIKey, QStringLiteral("newer-key"));
    EXPECT_EQ(ReadCredential(kAccount).secret, QStringLiteral("newer-key"));
    EXPECT_FALSE(ReadStore()->contains(kAccount));
}

TEST_F(SecretServiceTest, EmptyKeyRemovesTheEntry)
{
    PersonalAPIKey = QStringLiteral("some-key");
    ASSERT_TRUE(SaveSettings());
    ASSERT_EQ(ReadCredential(kAccount).status, TCredentialStatus::Done);

    PersonalAPIKey.clear();
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadCredential(kAccount).status, TCredentialStatus::NotFound);
    EXPECT_FALSE(ReadStore()->contains(kAccount));
}

TEST_F(SecretServiceTest, StoreThatDoesNotAnswerCountsAsAbsent)
{
    WriteStore(QStringLiteral("[General]\nPersonalAPIKey=") + ScrambleKey(QStringLiteral("file-key")) + QLatin1Char('\n'));
    FreezeKeyring();

    // A frozen store would hold each call for the bus's own time-out (25
    // seconds); the program gives it one second.  The bound here is wide
    // enough for a busy machine and far below the bus's time-out.
    QElapsedTimer clock;
    clock.start();
    LoadSettings();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(PersonalAPIKey, QStringLiteral("file-key"));

    PersonalAPIKey = QStringLiteral("changed-key");
    clock.restart();
    ASSERT_TRUE(SaveSettings());
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(ReadStore()->value(kAccount).toString(), ScrambleKey(QStringLiteral("changed-key")));
}

struct TUnknownKeyCase {
    const char *situation;
    const char *typed;      // what the user enters before the save; nullptr: nothing
    const char *nextLoaded; // the key the next start finds
};

void PrintTo(const TUnknownKeyCase &c, std::ostream *out)
{
    *out << c.situation;
}

class UnknownKeyTest : public SecretServiceTest, public ::testing::WithParamInterface<TUnknownKeyCase> {};

TEST_P(UnknownKeyTest, AKeyTheLoadCouldNotReadSurvivesTheSave)
{
    // The key lives in the store only; at this start the store does not answer.
    const TUnknownKeyCase &c = GetParam();
    ASSERT_EQ(StoreCredential(kAccount, QStringLiteral("store-key")), TCredentialStatus::Done);
    FreezeKeyring();
    LoadSettings();
    ASSERT_EQ(PersonalAPIKey, QString());

    if (c.typed)
        PersonalAPIKey = QString::fromUtf8(c.typed);
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadStore()->contains(kAccount), c.typed != nullptr);

    ThawKeyring();
    ResetSettingsToDefaults();
    LoadSettings();
    EXPECT_EQ(PersonalAPIKey, QString::fromUtf8(c.nextLoaded));
    EXPECT_EQ(ReadCredential(kAccount).secret, QString::fromUtf8(c.nextLoaded));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnknownKeyTest,
                         ::testing::Values(TUnknownKeyCase{"left as loaded", nullptr, "store-key"},
                                           TUnknownKeyCase{"typed meanwhile", "typed-key", "typed-key"}));

} // namespace
