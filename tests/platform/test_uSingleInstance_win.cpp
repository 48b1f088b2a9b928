// One running copy on Windows: the named mutex, the hidden "TfrmMain" window
// and the WM_COPYDATA request, between real processes (instance_child).
// Wine makes top-level windows only with a display, so these run with one.
#include "platform/uSingleInstance.h"
#include "support/uTestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace QuorTest;

class WindowsSingleInstanceTest : public TIsolatedTest
{
protected:
    void TearDown() override
    {
        for (const auto &copy : m_copies) {
            copy->kill();
            copy->waitForFinished(5000);
        }
        TIsolatedTest::TearDown();
    }

    QProcess *StartCopy(const QString &executable, const QString &request)
    {
        m_copies.push_back(std::make_unique<QProcess>());
        QProcess *copy = m_copies.back().get();
        copy->start(QStringLiteral(QUOR_INSTANCE_CHILD), {executable, request});
        return copy;
    }

    static QString NextLine(QProcess *copy)
    {
        for (int i = 0; i < 200 && !copy->canReadLine(); ++i)
            copy->waitForReadyRead(100);
        return QString::fromUtf8(copy->readLine()).trimmed();
    }

    std::vector<std::unique_ptr<QProcess>> m_copies;
};

TEST_F(WindowsSingleInstanceTest, TheSecondCopyHandsItsRequestToTheFirstOfTheSamePath)
{
    const QString executable = ProgramFolder() + QStringLiteral("/QuorTools.exe");
    QProcess *first = StartCopy(executable, QStringLiteral("unused"));
    ASSERT_EQ(NextLine(first), QStringLiteral("first"));
    ASSERT_EQ(NextLine(first), QStringLiteral("listening"));

    // the same program written another way (letter case, slashes) is the same program
    QString sameProgram = executable.toUpper();
    sameProgram.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QProcess *second = StartCopy(sameProgram, QStringLiteral("RUN::AUTO"));
    EXPECT_EQ(NextLine(second), QStringLiteral("second delivered"));
    EXPECT_EQ(NextLine(first), QStringLiteral("got RUN::AUTO"));
    // It may have ended already while the first copy's line was awaited;
    // waitForFinished() is false for a process that has.
    ASSERT_TRUE(second->state() == QProcess::NotRunning || second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    // a copy in another folder is a program of its own
    QProcess *other = StartCopy(Folder() + QStringLiteral("/other/QuorTools.exe"), QStringLiteral("RUN::AUTO"));
    EXPECT_EQ(NextLine(other), QStringLiteral("first"));
    EXPECT_EQ(NextLine(other), QStringLiteral("listening"));
}

TEST_F(WindowsSingleInstanceTest, AVeryLongPathStillGivesOneCopy)
{
    // Longer than a mutex name may be.
    const QString executable = ProgramFolder() + QLatin1Char('/') + QString(300, QLatin1Char('x')) + QStringLiteral(".exe");
    QProcess *first = StartCopy(executable, QStringLiteral("unused"));
    ASSERT_EQ(NextLine(first), QStringLiteral("first"));
    ASSERT_EQ(NextLine(first), QStringLiteral("listening"));
    QProcess *second = StartCopy(executable, QStringLiteral("RUN::AUTO"));
    EXPECT_EQ(NextLine(second), QStringLiteral("second delivered"));
    EXPECT_EQ(NextLine(first), QStringLiteral("got RUN::AUTO"));
}

// The real program: a copy of QuorTools.exe in a folder of the test's own
// (its log goes beside it), finding the Qt libraries and plugins of the build.
class WindowsProgramInstanceTest : public WindowsSingleInstanceTest
{
protected:
    void SetUp() override
    {
        WindowsSingleInstanceTest::SetUp();
        m_program = Folder() + QStringLiteral("/copy/QuorTools.exe");
        QDir().mkpath(QFileInfo(m_program).absolutePath());
        ASSERT_TRUE(QFile::copy(ProgramPath(), m_program));
        // detail lines on, so the hand-over shows in the log
        QSettings log(qEnvironmentVariable("QUORTOOLS_REGISTRY_ROOT") + QStringLiteral("\\zkw Programs\\Quor Tools\\log"),
                      QSettings::NativeFormat);
        log.setValue(QStringLiteral("Debug"), 3);
    }

    QProcess *Start(const QStringList &arguments)
    {
        m_copies.push_back(std::make_unique<QProcess>());
        QProcess *copy = m_copies.back().get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString built = QDir::toNativeSeparators(QFileInfo(ProgramPath()).absolutePath());
        env.insert(QStringLiteral("PATH"), built + QLatin1Char(';') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), built);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        copy->setProcessEnvironment(env);
        copy->start(m_program, arguments);
        EXPECT_TRUE(copy->waitForStarted(10000));
        return copy;
    }

    int Run(const QStringList &arguments, QString *errors = nullptr)
    {
        QProcess *copy = Start(arguments);
        EXPECT_TRUE(copy->waitForFinished(60000));
        if (errors)
            *errors = QString::fromUtf8(copy->readAllStandardError());
        return copy->exitStatus() == QProcess::NormalExit ? copy->exitCode() : -1;
    }

    bool WaitForLogLine(const QString &text) const
    {
        const QString log = QFileInfo(m_program).absolutePath() + QStringLiteral("/QuorTools.log");
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            for (const QString &line : LogLines(log))
                if (line.endsWith(text))
                    return true;
            QThread::msleep(100);
        }
        return false;
    }

    QString m_program;
};

TEST_F(WindowsProgramInstanceTest, SecondCopyHandsItsRequestToTheFirstAndExits)
{
    Start({});
    ASSERT_TRUE(WaitForLogLine(QStringLiteral("Log started...")));
    EXPECT_EQ(Run({QStringLiteral("/auto")}), 0);
    EXPECT_TRUE(WaitForLogLine(QStringLiteral("- Request from another copy: RUN::AUTO")));
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(WaitForLogLine(QStringLiteral("- Request from another copy: Is already running ...")));
}

} // namespace
