// The executable's build stamp (build number and build moment) is written by
// cmake/BuildStamp.cmake each time the executable is built; run here on a
// small repository of its own.
#include "support/uTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace QuorTest;

namespace {

class BuildStampTest : public TIsolatedTest
{
protected:
    QString Repository() const { return Path(QStringLiteral("repository")); }
    QString Input() const { return Path(QStringLiteral("libquor_gui.a")); }
    QString Output() const { return Path(QStringLiteral("uBuildStamp.cpp")); }

    static bool Run(const QString &program, const QStringList &arguments, const QString &folder)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    bool Commit()
    {
        return Run(QStringLiteral("git"),
                   {QStringLiteral("-c"), QStringLiteral("user.name=Build"), QStringLiteral("-c"),
                    QStringLiteral("user.email=build@example.invalid"), QStringLiteral("commit"), QStringLiteral("--quiet"),
                    QStringLiteral("--allow-empty"), QStringLiteral("-m"), QStringLiteral("change")},
                   Repository());
    }

    // Runs the stamp as the build does; `buildNumber` as the cache option gives it.
    bool Stamp(const QString &buildNumber = QString())
    {
        return Run(QStringLiteral(QUOR_CMAKE_COMMAND),
                   {QStringLiteral("-DSOURCE_DIR=") + Repository(), QStringLiteral("-DBUILD_NUMBER=") + buildNumber,
                    QStringLiteral("-DINPUTS=") + Input() + QLatin1Char(';') + Path(QStringLiteral("not-built-yet.a")),
                    QStringLiteral("-DOUTPUT=") + Output(), QStringLiteral("-P"), QStringLiteral(QUOR_BUILD_STAMP_SCRIPT)},
                   Folder());
    }

    static void SetModified(const QString &file, const char *utc)
    {
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        QDateTime time = QDateTime::fromString(QString::fromLatin1(utc), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        time.setTimeSpec(Qt::UTC);
        ASSERT_TRUE(handle.setFileTime(time, QFileDevice::FileModificationTime));
    }

    QString Stamped() const { return QString::fromUtf8(ReadFile(Output())); }
    QDateTime OutputModified() const { return QFileInfo(Output()).lastModified(); }
};

TEST_F(BuildStampTest, EachBuildTakesTheCommitCountAndTheNewestInputsTime)
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_SKIP() << "git is not installed";
    ASSERT_TRUE(QDir().mkpath(Repository()));
    ASSERT_TRUE(Run(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("--quiet")}, Repository()));
    ASSERT_TRUE(Commit());
    WriteFile(Input(), "library");
    SetModified(Input(), "2024-05-02 18:11:10");

    ASSERT_TRUE(Stamp());
    EXPECT_TRUE(Stamped().contains(QStringLiteral("return {1, \"2024-05-02 18:11:10\"};"))) << qPrintable(Stamped());

    // Nothing changed: the stamp keeps its file untouched, so nothing is
    // compiled or linked again.
    SetModified(Output(), "2020-01-01 00:00:00");
    const QDateTime untouched = OutputModified();
    ASSERT_TRUE(Stamp());
    EXPECT_EQ(OutputModified(), untouched);

    // New commits: the next build carries the new number.
    ASSERT_TRUE(Commit());
    ASSERT_TRUE(Commit());
    ASSERT_TRUE(Stamp());
    EXPECT_TRUE(Stamped().contains(QStringLiteral("return {3, \"2024-05-02 18:11:10\"};"))) << qPrintable(Stamped());

    // The libraries built anew: the build moment moves with them.
    SetModified(Input(), "2024-06-01 09:30:00");
    ASSERT_TRUE(Stamp());
    EXPECT_TRUE(Stamped().contains(QStringLiteral("return {3, \"2024-06-01 09:30:00\"};"))) << qPrintable(Stamped());

    // A build number given to the build wins over the count.
    ASSERT_TRUE(Stamp(QStringLiteral("57")));
    EXPECT_TRUE(Stamped().contains(QStringLiteral("return {57, "))) << qPrintable(Stamped());
}

} // namespace
