// The one-copy check between real processes: each copy is a child process
// that takes the instance lock as the program does, in folders of this case.
#include "platform/uSingleInstance.h"
#include "support/uTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

using namespace QuorTest;

namespace {

// A runtime folder whose socket path would exceed the system's limit for a
// local socket's address (108 bytes).
#define LONG_RUNTIME "runtime/a-runtime-folder-far-below-the-home-folder-of-a-user-whose-name-is-long/and-deeper-still"

enum class TFolders {
    Runtime,     // a private XDG_RUNTIME_DIR
    LongRuntime, // as Runtime, with a long path
    Login,     // no XDG_RUNTIME_DIR (a cron job), but the login session's runtime folder exists
    TempTaken, // no XDG_RUNTIME_DIR; "quortools-<uid>" in the temporary folder is open to everyone
    None,      // as before, and the cache folder cannot be made either
};

struct TInstanceCase {
    const char *situation;
    TFolders folders;
    const char *lockFolder;  // below the case's folder, where the lock file lies; nullptr: none
    const char *secondCopy;  // the later copy's first line
};

void PrintTo(const TInstanceCase &c, std::ostream *out)
{
    *out << c.situation;
}

class SingleInstanceTest : public TIsolatedTest, public ::testing::WithParamInterface<TInstanceCase>
{
protected:
    void TearDown() override
    {
        for (QProcess *copy : m_copies) {
            copy->kill();
            copy->waitForFinished(5000);
            delete copy;
        }
        TIsolatedTest::TearDown();
    }

    QProcess *StartCopy(const QProcessEnvironment &env, const QString &request)
    {
        auto *copy = new QProcess;
        m_copies.push_back(copy);
        copy->setProcessEnvironment(env);
        copy->setProcessChannelMode(QProcess::MergedChannels);
        copy->start(QStringLiteral(QUOR_INSTANCE_CHILD), {ProgramFolder() + QStringLiteral("/QuorTools"), request});
        return copy;
    }

    // The copy's next line of output; empty when none comes in time.
    static QString NextLine(QProcess *copy)
    {
        for (int i = 0; i < 100 && !copy->canReadLine(); ++i)
            copy->waitForReadyRead(100);
        return QString::fromUtf8(copy->readLine()).trimmed();
    }

    std::vector<QProcess *> m_copies;
};

TEST_P(SingleInstanceTest, OnlyAHeldLockMakesASecondCopy)
{
    const TInstanceCase &c = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString temp = Path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    env.insert(QStringLiteral("TMPDIR"), temp);
    if (c.folders == TFolders::LongRuntime) {
        const QString runtime = Path(QStringLiteral(LONG_RUNTIME));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // the short folder the socket moves to, inside this case's folder
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("s"))));
        env.insert(QStringLiteral("QUORTOOLS_SOCKET_BASE"), Path(QStringLiteral("s")));
        ASSERT_GT(QFile::encodeName(runtime).size() + 40, 108);
    } else if (c.folders == TFolders::Login) {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString session = Path(QStringLiteral("run/user/")) + QString::number(::getuid());
        ASSERT_TRUE(QDir().mkpath(session));
        ASSERT_TRUE(QFile::setPermissions(session, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        env.insert(QStringLiteral("QUORTOOLS_RUN_USER_BASE"), Path(QStringLiteral("run/user")));
    } else if (c.folders != TFolders::Runtime) {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        // Taken before this user came: a folder anyone may write into.
        const QString taken = temp + QStringLiteral("/quortools-") + QString::number(::getuid());
        ASSERT_TRUE(QDir().mkpath(taken));
        ASSERT_TRUE(QFile::setPermissions(taken, QFileDevice::Permissions(0x7777)));
    }
    if (c.folders == TFolders::None) {
        WriteFile(Path(QStringLiteral("cache-is-a-file")), "x");
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache-is-a-file")));
    }

    // Where no lock can be made, each copy starts with the warning.
    const auto expectWarning = [&c](QProcess *copy) {
        if (!c.lockFolder) {
            EXPECT_TRUE(NextLine(copy).contains(QStringLiteral("no private folder takes the instance lock")));
        }
    };
    QProcess *first = StartCopy(env, QStringLiteral("unused"));
    expectWarning(first);
    ASSERT_EQ(NextLine(first), QStringLiteral("first"));
    ASSERT_EQ(NextLine(first), c.lockFolder ? QStringLiteral("listening") : QStringLiteral("deaf"));
    QProcess *second = StartCopy(env, QStringLiteral("/auto"));
    expectWarning(second);
    EXPECT_EQ(NextLine(second), QString::fromUtf8(c.secondCopy));
    if (!c.lockFolder)
        return;

    EXPECT_EQ(NextLine(first), QStringLiteral("got /auto"));
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    const QString folder =
        Path(QString::fromUtf8(c.lockFolder).replace(QStringLiteral("<uid>"), QString::number(::getuid())));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1) << c.lockFolder;
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "open to others";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleInstanceTest,
    ::testing::Values(
        TInstanceCase{"private runtime folder", TFolders::Runtime, "runtime", "second delivered"},
        // The socket goes to a short private folder; both copies find it.
        TInstanceCase{"runtime folder too long for a socket", TFolders::LongRuntime, LONG_RUNTIME, "second delivered"},
        // A scheduled copy without a session environment meets the desktop's copy.
        TInstanceCase{"login session's runtime folder", TFolders::Login, "run/user/<uid>", "second delivered"},
        TInstanceCase{"temporary folder of someone else: the cache folder instead", TFolders::TempTaken,
                      "cache/quortools", "second delivered"},
        // Nothing takes a lock: both copies run rather than one ending unseen.
        TInstanceCase{"no folder at all", TFolders::None, nullptr, "first"}));

} // namespace
