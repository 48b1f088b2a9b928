// Start-up, run modes and the hand-over between copies, checked on the real
// program: a private copy of the executable in a temporary folder, with its
// own settings, log and runtime folder.
#include "fixturelib/uFixtureLibrary.h"
#include "support/uTestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sqlite3.h>

using namespace QuorTest;

namespace {

// Each test gets a temporary folder holding its own copy of the executable and a settings file
// with Debug=3. HOME and the XDG folders also live in that folder, so runs never touch the user's
// settings, log or sockets.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here stops the test before its body runs.
        ASSERT_TRUE(m_dir.isValid());
        m_program = InstallCopy(QStringLiteral("bin"));
        // detail lines on, so the hand-over shows in the log
        WriteFile(m_dir.filePath(QStringLiteral("xdg_config_home/zkw Programs/Quor Tools.conf")), "[log]\nDebug=3\n");
    }

    void TearDown() override
    {
        // Every process started through Start is killed, waited for up to 5 s and deleted, whether
        // or not the test already ended it.
        for (QProcess *process : m_running) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
    }

    // Each folder gets its own "QuorTools" copy, and a copy in another folder counts as another
    // instance. QFile::copy does not overwrite, so installing twice into one folder fails the
    // expectation.
    QString InstallCopy(const QString &folder)
    {
        const QString target = m_dir.filePath(folder + QStringLiteral("/QuorTools"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(ProgramPath(), target));
        return target;
    }

    // Points HOME and every XDG variable at a lower-cased folder of the same name, e.g.
    // XDG_RUNTIME_DIR at "xdg_runtime_dir". The runtime folder is made owner-only, as the XDG base
    // directory spec requires.
    QProcessEnvironment Environment(bool withDisplay = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_dir.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(folder);
            env.insert(QString::fromLatin1(name), folder);
        }
        QFile::setPermissions(m_dir.filePath(QStringLiteral("xdg_runtime_dir")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // With the display variables removed, `withDisplay` alone decides whether the offscreen
        // platform is set. Without it, no display is available.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (withDisplay)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    // The process is registered in m_running, so TearDown ends it even if the test fails first.
    QProcess *Start(const QString &program, const QStringList &arguments, bool withDisplay = true)
    {
        auto *process = new QProcess;
        process->setProcessEnvironment(Environment(withDisplay));
        process->setProgram(program);
        process->setArguments(arguments);
        process->start();
        EXPECT_TRUE(process->waitForStarted(5000));
        m_running.append(process);
        return process;
    }

    struct TResult {
        // -1 marks a run that did not exit normally, such as one that crashed or was killed.
        int exitCode = -1;
        QString output;
        QString errors;
    };

    // Waits up to 30 s, then reads stdout and stderr in full; a crash is reported as exit code -1.
    TResult Run(const QString &program, const QStringList &arguments, bool withDisplay = true)
    {
        QProcess *process = Start(program, arguments, withDisplay);
        EXPECT_TRUE(process->waitForFinished(30000)) << qPrintable(arguments.join(QLatin1Char(' ')));
        return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                QString::fromUtf8(process->readAllStandardOutput()), QString::fromUtf8(process->readAllStandardError())};
    }

    // The log sits next to the program, so copies in different folders keep separate logs.
    QString LogOf(const QString &program) const { return QFileInfo(program).absolutePath() + QStringLiteral("/QuorTools.log"); }

    // Waits until the program's log holds a line ending with `text`.
    bool WaitForLogLine(const QString &program, const QString &text, int milliseconds = 15000) const
    {
        // Re-reads the whole log every 50 ms until a line matches or the deadline passes (15 s by
        // default).
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            for (const QString &line : LogLines(LogOf(program)))
                if (line.endsWith(text))
                    return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The socket files of the first copy, once it listens.
    QStringList WaitForSockets() const
    {
        // QDir::System is needed because sockets are not regular files; the names are turned into
        // full paths before they are returned.
        const QDir runtime(m_dir.filePath(QStringLiteral("xdg_runtime_dir")));
        QStringList sockets;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            sockets = runtime.entryList({QStringLiteral("*.sock")}, QDir::System);
            return !sockets.isEmpty();
        }));
        for (QString &socket : sockets)
            socket = runtime.filePath(socket);
        return sockets;
    }

    // Reads the log once without waiting, for use after the program has exited.
    bool LogHas(const QString &program, const QString &text) const
    {
        for (const QString &line : LogLines(LogOf(program)))
            if (line.endsWith(text))
                return true;
        return false;
    }

    // Sends SIGTERM itself. A normal exit with code 0 shows the program handles the signal and
    // shuts down cleanly instead of dying from it.
    void Terminate(QProcess *process)
    {
        ::kill(pid_t(process->processId()), SIGTERM);
        ASSERT_TRUE(process->waitForFinished(15000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    QTemporaryDir m_dir;
    QString m_program;
    QList<QProcess *> m_running;
};

// While a first copy runs, later copies exit with 0 after handing their request over. The first
// copy logs "RUN::AUTO" for /auto and "Is already running ..." for a plain start.
TEST_F(StartupTest, SecondCopyHandsItsRequestToTheFirstAndExits)
{
    QProcess *first = Start(m_program, {});
    ASSERT_TRUE(WaitForLogLine(m_program, QStringLiteral("Log started...")));

    const TResult automation = Run(m_program, {QStringLiteral("/auto")});
    EXPECT_EQ(automation.exitCode, 0);
    EXPECT_TRUE(WaitForLogLine(m_program, QStringLiteral("- Request from another copy: RUN::AUTO")));

    const TResult plain = Run(m_program, {});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(WaitForLogLine(m_program, QStringLiteral("- Request from another copy: Is already running ...")));

    // The second copies never started a log of their own.
    EXPECT_EQ(LogLines(LogOf(m_program)).filter(QStringLiteral("Log started...")).size(), 1);

    Terminate(first);
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("Log ended...")));
}

// An unknown first switch yields one stderr line with the usage, exit code 0, and a plain start's
// hand-over.
TEST_F(StartupTest, AnUnknownSwitchIsToldWithTheUsageAndOtherwiseIgnored)
{
    QProcess *first = Start(m_program, {});
    ASSERT_TRUE(WaitForLogLine(m_program, QStringLiteral("Log started...")));

    const TResult bogus = Run(m_program, {QStringLiteral("/bogus"), QStringLiteral("/auto")});
    EXPECT_EQ(bogus.exitCode, 0);
    const QStringList told = bogus.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(told.size(), 1) << qPrintable(bogus.errors);
    EXPECT_TRUE(told.first().contains(QStringLiteral("unknown switch \"/bogus\""))) << qPrintable(bogus.errors);
    EXPECT_TRUE(told.first().contains(QStringLiteral("usage: QuorTools [/auto | /moni"))) << qPrintable(bogus.errors);
    // the second argument is never looked at: a plain start's request
    EXPECT_TRUE(WaitForLogLine(m_program, QStringLiteral("- Request from another copy: Is already running ...")));

    // Known switches are matched regardless of letter case, so neither is reported.
    for (const char *known : {"/AUTO", "/moni"}) {
        const TResult result = Run(m_program, {QString::fromLatin1(known)});
        EXPECT_FALSE(result.errors.contains(QStringLiteral("unknown switch"))) << known;
    }
    Terminate(first);
}

// The other copy runs the automation itself and logs the completion next to itself, not to the
// first copy.
TEST_F(StartupTest, ACopyInAnotherFolderIsAnotherInstance)
{
    QProcess *first = Start(m_program, {});
    ASSERT_TRUE(WaitForLogLine(m_program, QStringLiteral("Log started...")));
    const QString other = InstallCopy(QStringLiteral("elsewhere"));
    const TResult result = Run(other, {QStringLiteral("/auto")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(LogHas(other, QStringLiteral("# Automatic mode complete...")));
    Terminate(first);
}

// With the socket files gone the first copy still holds the lock, so the second cannot hand over.
// It exits non-zero and names the request on stderr.
TEST_F(StartupTest, ASecondCopyWhoseRequestIsNotTakenSaysSo)
{
    QProcess *first = Start(m_program, {});
    ASSERT_TRUE(WaitForLogLine(m_program, QStringLiteral("Log started...")));
    // The first copy holds the lock but can no longer be reached.
    const QStringList sockets = WaitForSockets();
    ASSERT_FALSE(sockets.isEmpty());
    for (const QString &socket : sockets)
        ASSERT_TRUE(QFile::remove(socket));

    const TResult second = Run(m_program, {QStringLiteral("/auto")});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.errors.contains(QStringLiteral("did not take the request \"RUN::AUTO\""))) << qPrintable(second.errors);
    Terminate(first);
}

TEST_F(StartupTest, AFirstCopyThatCannotTakeRequestsLogsWhy)
{
    // A copy that died left its socket; something that is no socket now
    // stands in that place.
    QProcess *first = Start(m_program, {});
    ASSERT_TRUE(WaitForLogLine(m_program, QStringLiteral("Log started...")));
    const QStringList sockets = WaitForSockets();
    ASSERT_FALSE(sockets.isEmpty());
    // Killing leaves the old socket behind. It is replaced by a folder with a file in it, so the
    // path can be neither reused nor simply removed.
    first->kill();
    first->waitForFinished(5000);
    ASSERT_TRUE(QFile::remove(sockets.first()));
    WriteFile(sockets.first() + QStringLiteral("/blocker"), "x");

    const TResult automation = Run(m_program, {QStringLiteral("/auto")});
    // The new copy still completes its automation. The log holds exactly one "E " line saying why
    // later copies cannot reach it.
    EXPECT_EQ(automation.exitCode, 0);
    const QStringList lines = LogLines(LogOf(m_program)).filter(QStringLiteral("Requests of later copies cannot be received: "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("E "))) << qPrintable(lines.first());
}

TEST_F(StartupTest, ACrashedCopyDoesNotBlockTheNextStart)
{
    QProcess *first = Start(m_program, {});
    ASSERT_TRUE(WaitForLogLine(m_program, QStringLiteral("Log started...")));
    // Whatever lock or socket the killed copy held is left behind, and the next start must get
    // past it.
    first->kill(); // SIGKILL: no clean-up at all
    first->waitForFinished(5000);

    const TResult result = Run(m_program, {QStringLiteral("/auto")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("# Automatic mode complete...")));
}

// `automation` says whether the run ends by itself or must be terminated.
struct SwitchCase {
    QStringList arguments;
    const char *expectedLine; // nullptr: no mode line
    bool automation;
};

// Each case deletes the log first, so the lines checked belong to that run alone. The expected
// mode comes from the prefix of `expectedLine`, and a null line expects neither mode line.
TEST_F(StartupTest, OnlyTheFirstArgumentDecidesInAnyLetterCase)
{
    const std::vector<SwitchCase> cases = {
        {{QStringLiteral("/AUTO")}, "# Automatic mode detected...", true},
        {{QStringLiteral("/auto"), QStringLiteral("/moni")}, "# Automatic mode detected...", true},
        {{QStringLiteral("/Moni")}, "# Monitoring mode detected...", false},
        {{QStringLiteral("/something")}, nullptr, false},
        {{QStringLiteral("/x"), QStringLiteral("/auto")}, nullptr, false},
    };
    for (const SwitchCase &c : cases) {
        QFile::remove(LogOf(m_program));
        if (c.automation) {
            EXPECT_EQ(Run(m_program, c.arguments).exitCode, 0);
        } else {
            QProcess *process = Start(m_program, c.arguments);
            ASSERT_TRUE(WaitForLogLine(m_program, QStringLiteral("Log started...")));
            Terminate(process);
        }
        const QStringList lines = LogLines(LogOf(m_program));
        const bool automatic = !lines.filter(QStringLiteral("# Automatic mode detected...")).isEmpty();
        const bool monitoring = !lines.filter(QStringLiteral("# Monitoring mode detected...")).isEmpty();
        const QString expected = c.expectedLine ? QString::fromLatin1(c.expectedLine) : QString();
        EXPECT_EQ(automatic, expected.startsWith(QStringLiteral("# Automatic"))) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(monitoring, expected.startsWith(QStringLiteral("# Monitoring"))) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(!lines.filter(QStringLiteral("# Automatic mode complete...")).isEmpty(), c.automation);
    }
}

// Old names get ".dat" appended. When the new name is already taken, the rename is refused with
// EEXIST and neither file is touched. The two prefixes "LDB:" and "LBD:" are matched as the log
// writes them.
TEST_F(StartupTest, OldDataFilesAreRenamedAndATakenNameIsReported)
{
    const QString folder = QFileInfo(m_program).absolutePath();
    WriteFile(folder + QStringLiteral("/QuorTools.martistid"), "[a]\n");
    WriteFile(folder + QStringLiteral("/QuorTools.video"), "old");
    WriteFile(folder + QStringLiteral("/QuorTools.video.dat"), "already there");

    ASSERT_EQ(Run(m_program, {QStringLiteral("/auto")}).exitCode, 0);

    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/QuorTools.martistid.dat")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/QuorTools.martistid")));
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("LDB: QuorTools.martistid - QuorTools.martistid.dat - upgrade successfully")));
    // the taken name: reported with the system's error number, both files kept as they were
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("LBD: QuorTools.video - upgrade error - ") + QString::number(EEXIST)));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/QuorTools.video")), QByteArray("old"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/QuorTools.video.dat")), QByteArray("already there"));
    // the log marks a failure with "A" and a success with "N"
    const QStringList lines = LogLines(LogOf(m_program));
    EXPECT_TRUE(lines.filter(QStringLiteral("LBD: ")).first().startsWith(QStringLiteral("A ")));
    EXPECT_TRUE(lines.filter(QStringLiteral("LDB: ")).first().startsWith(QStringLiteral("N ")));
}

// A menu launcher or the autostart entry starts the program in the home
// folder; a relative database or folder setting still names what lies below
// the program's folder.
TEST_F(StartupTest, RelativeSettingsAreBelowTheProgramWhateverFolderItStartsIn)
{
    // The database is created below the program's folder, while the settings name it with a
    // relative path.
    const QString folder = QFileInfo(m_program).absolutePath();
    {
        QuorFixture::TTVSeriesDB tv(folder + QStringLiteral("/mc/TVSeriesDatabase4.db3"));
        tv.AddSeries(97, QStringLiteral("The Simpsons"), QStringLiteral("1989-12-17"));
        tv.Close();
    }
    WriteFile(m_dir.filePath(QStringLiteral("xdg_config_home/zkw Programs/Quor Tools.conf")),
              "[General]\nSeries=1\nSeriesDB=mc/TVSeriesDatabase4.db3\n[log]\nDebug=4\n");
    // Built by hand to set the working directory, but still added to m_running so TearDown cleans
    // it up.
    auto *process = new QProcess;
    m_running.append(process);
    process->setProcessEnvironment(Environment());
    process->setWorkingDirectory(m_dir.filePath(QStringLiteral("home")));
    process->start(m_program, {QStringLiteral("/auto")});
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("Database: mc/TVSeriesDatabase4.db3 found. Getting data...")));
    EXPECT_FALSE(LogHas(m_program, QStringLiteral("Database: mc/TVSeriesDatabase4.db3 not found.")));
}

TEST_F(StartupTest, BannerLineOpensTheLog)
{
    ASSERT_EQ(Run(m_program, {QStringLiteral("/auto")}).exitCode, 0);
    const QStringList lines = LogLines(LogOf(m_program));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Log started...")));
    // "Quor Tools :: 1.0 build N x64 [M-O] yyyy-mm-dd hh:nn:ss GMT"
    const QRegularExpression banner(QStringLiteral(
        R"(^# \d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3} Quor Tools :: 1\.0 build \d+ \S+ \[M-O\] \d{4}-\d\d-\d\d \d\d:\d\d:\d\d GMT$)"));
    EXPECT_TRUE(banner.match(lines[1]).hasMatch()) << qPrintable(lines[1]);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Log ended...")));
}

// Each log line is: marker, blank, 23 characters of time ("dd-mm-yyyy hh:nn:ss.zzz"), blank. That
// gives 1 + 1 + 23 + 1 = 26, which textOf skips.
TEST_F(StartupTest, TheEnvironmentReportFollowsTheBanner)
{
    ASSERT_EQ(Run(m_program, {QStringLiteral("/auto")}).exitCode, 0);
    const QStringList lines = LogLines(LogOf(m_program));
    ASSERT_GE(lines.size(), 7);
    // marker, blank, 23 characters of time, blank
    auto textOf = [&lines](int i) { return lines[i].mid(26); };
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("I ")));
    EXPECT_TRUE(textOf(2).startsWith(QStringLiteral("- OS Name:               "))) << qPrintable(lines[2]);
    if (QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64")) {
        EXPECT_TRUE(textOf(2).endsWith(QStringLiteral(" x64"))) << qPrintable(lines[2]);
    }
    // The OS version must equal the kernel release read from /proc.
    const QString kernel = QString::fromLatin1(ReadFile(QStringLiteral("/proc/sys/kernel/osrelease"))).trimmed();
    EXPECT_EQ(textOf(3), QStringLiteral("- OS Version:            ") + kernel);
    EXPECT_TRUE(textOf(4).startsWith(QStringLiteral("- OS Codename:           ")));

    // every line up to the SQLite line belongs to the report; the database follows it
    const QString sqlite = QStringLiteral("- SQLite Version:        ") + QString::fromLatin1(sqlite3_libversion());
    int last = 2;
    while (last < lines.size() && textOf(last) != sqlite) {
        EXPECT_TRUE(textOf(last).startsWith(QStringLiteral("- "))) << qPrintable(lines[last]);
        ++last;
    }
    ASSERT_LT(last + 1, lines.size()) << "no SQLite line";
    EXPECT_TRUE(lines[last + 1].endsWith(QStringLiteral("# QuorTools DB initialized.")));
    // lines.mid(2, last - 1) covers indices 2 to `last`, the whole report, and each of these
    // labels must appear in it exactly once.
    for (const char *label : {"- Last Boot Time:        ", "- System Up Time:        "})
        EXPECT_EQ(lines.mid(2, last - 1).filter(QString::fromLatin1(label)).size(), 1) << label;
}

// The first run creates the database without an integrity check, the second run checks it, and a
// file of 4096 'x' bytes makes the third run fail with exit code 3 before any automation.
TEST_F(StartupTest, TheLocalDatabaseIsCreatedThenCheckedAndABadOneKeepsAutomationFromStarting)
{
    const QString folder = QFileInfo(m_program).absolutePath();
    const QString database = folder + QStringLiteral("/QuorTools.db3");
    ASSERT_EQ(Run(m_program, {QStringLiteral("/auto")}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(database));
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("# QuorTools DB initialized.")));
    EXPECT_FALSE(LogHas(m_program, QStringLiteral("# QuorTools DB Integrity check...")));

    ASSERT_EQ(Run(m_program, {QStringLiteral("/auto")}).exitCode, 0);
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("# QuorTools DB Integrity check...")));

    // The WAL and shared-memory files are removed so that only the garbage main file is left to
    // open.
    QFile::remove(database + QStringLiteral("-wal"));
    QFile::remove(database + QStringLiteral("-shm"));
    WriteFile(database, QByteArray(4096, 'x'));
    // Automation cannot start without it, and tells a scheduler so.
    ASSERT_EQ(Run(m_program, {QStringLiteral("/auto")}).exitCode, 3);
    const QStringList lines = LogLines(LogOf(m_program));
    const QStringList failed = lines.filter(QStringLiteral("# QuorTools DB initialized failed."));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("E "))) << qPrintable(failed.first());
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("Automation cannot start: the local database failed.")));
    // Only the two good runs logged a completion; the third never began its automation.
    EXPECT_EQ(lines.filter(QStringLiteral("# Automatic mode complete...")).size(), 2); // the first two runs only
}

// Automation runs without QT_QPA_PLATFORM, but the window does not: it exits non-zero and says "no
// display" on stderr.
TEST_F(StartupTest, AutomationRunsWithoutADisplayButTheWindowNeedsOne)
{
    const TResult automation = Run(m_program, {QStringLiteral("/auto")}, false);
    EXPECT_EQ(automation.exitCode, 0);
    EXPECT_TRUE(LogHas(m_program, QStringLiteral("# Automatic mode complete...")));

    const TResult interactive = Run(m_program, {}, false);
    EXPECT_NE(interactive.exitCode, 0);
    EXPECT_TRUE(interactive.errors.contains(QStringLiteral("no display"))) << qPrintable(interactive.errors);
}

// Both switches print to stdout and exit with 0; no log file may appear afterwards.
TEST_F(StartupTest, HelpAndVersion)
{
    const TResult help = Run(m_program, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("/auto")));
    EXPECT_TRUE(help.output.contains(QStringLiteral("/moni")));
    const TResult version = Run(m_program, {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.startsWith(QStringLiteral("Quor Tools 1.0 build "))) << qPrintable(version.output);
    // neither started the program or its log
    EXPECT_FALSE(QFile::exists(LogOf(m_program)));
}

} // namespace
