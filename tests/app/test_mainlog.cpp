// The on-screen log: its lines, their file lines, the repeated-line update.
#include "app/uMainLog.h"
#include "common/uLogging.h"
#include "uAppTest.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace QuorTest;

namespace {

// Each test runs with `log` attached as the on-screen log, so AddLogLine and WriteLog reach it.
// TearDown detaches it before the base teardown, and members are destroyed only after TearDown, so
// no line reaches `log` once it is gone.
class MainLogTest : public TLoggedTest
{
protected:
    void SetUp() override
    {
        TLoggedTest::SetUp();
        AttachMainLog(&log);
    }
    void TearDown() override
    {
        AttachMainLog(nullptr);
        TLoggedTest::TearDown();
    }
    // The file lines after "Log started...".
    QStringList LinesWritten() const { return FileLines().mid(1); }

    TLogModel log;
    // Declared after `log`, so it is built after the model and destroyed before it. Fatal mode
    // aborts the test at the first inconsistent model signal or index.
    QAbstractItemModelTester tester{&log, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(MainLogTest, EachLevelWritesItsFileType)
{
    // Each level is paired with the one-character marker its file line starts with, followed by a
    // space. For llDebug that marker is a blank.
    const std::vector<std::pair<TLLevel, const char *>> cases = {
        {llInt, "#"}, {llInfo, "I"}, {llDebug, " "}, {llWait, "N"}, {llWarning, "W"}, {llError, "E"},
    };
    for (const auto &[level, marker] : cases)
        AddLogLine(QStringLiteral("level %1").arg(int(level)), level);
    const QStringList lines = LinesWritten();
    // Each call gives one file line and one model row, in order, so index i of `lines`, of `log`
    // and of `cases` all match.
    ASSERT_EQ(lines.size(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(lines[int(i)].startsWith(QString::fromLatin1(cases[i].second) + QLatin1Char(' '))) << qPrintable(lines[int(i)]);
        EXPECT_EQ(log.Item(int(i)).iD, cases[i].first);
    }
}

TEST_F(MainLogTest, UpdateLogLine)
{
    // an empty log: nothing at all
    UpdateLogLine(QStringLiteral("Waiting for changes..."), llInfo);
    // With no earlier line to update, the call adds nothing, neither a row nor a file line.
    EXPECT_EQ(log.Count(), 0);
    EXPECT_TRUE(LinesWritten().isEmpty());

    AddLogLine(QStringLiteral("Waiting for changes..."), llInfo);
    const QDateTime first = log.Item(0).DTime;
    // The wait makes the updated time strictly later than `first`, so the EXPECT_GT below can see
    // the refresh.
    QTest::qWait(20);

    // the same text: the line takes the new level and time, the file is not written again
    UpdateLogLine(QStringLiteral("Waiting for changes..."), llWait);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Item(0).iD, llWait);
    EXPECT_GT(log.Item(0).DTime, first);
    EXPECT_EQ(LinesWritten().size(), 1);

    // another text: a new line, written
    UpdateLogLine(QStringLiteral("Check DBs..."), llInfo);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.Item(1).MsgText, QStringLiteral("Check DBs..."));
    EXPECT_EQ(LinesWritten().size(), 2);
}

TEST_F(MainLogTest, ErrorLinesOfTheFileShowOnScreenOnce)
{
    // The numeric levels 3 and 13 are expected on screen as llError, while 1 and 2 stay in the
    // file. The file gets all five calls (five lines) but the model only three rows.
    WriteLog(3, QStringLiteral("Open /media/TVSeries.db3 failed"));
    WriteLog(13, QStringLiteral("the alias of an error"));
    WriteLog(1, QStringLiteral("progress stays in the file"));
    WriteLog(2, QStringLiteral("a warning too"));
    AddLogLine(QStringLiteral("an error of the on-screen log"), llError);
    ASSERT_EQ(log.Count(), 3);
    EXPECT_EQ(log.Item(0).MsgText, QStringLiteral("Open /media/TVSeries.db3 failed"));
    EXPECT_EQ(log.Item(1).MsgText, QStringLiteral("the alias of an error"));
    EXPECT_EQ(log.Item(2).MsgText, QStringLiteral("an error of the on-screen log"));
    for (int row = 0; row < log.Count(); ++row)
        EXPECT_EQ(log.Item(row).iD, llError);
    EXPECT_EQ(LinesWritten().size(), 5);

    // Also with the log file off: the user still learns of the error.
    LogConf.isLog = false;
    WriteLog(3, QStringLiteral("with the log off"));
    EXPECT_EQ(log.Item(log.Count() - 1).MsgText, QStringLiteral("with the log off"));
    LogConf.isLog = true;

    AttachMainLog(nullptr); // no window: nothing to show it in
    WriteLog(3, QStringLiteral("after the window"));
    // The count stays at four: the three rows above plus the one written with the log off.
    EXPECT_EQ(log.Count(), 4);
}

TEST_F(MainLogTest, WithoutAWindowOnlyTheFileGetsTheLine)
{
    AttachMainLog(nullptr);
    AddLogLine(QStringLiteral("Automation flag recieved..."), llInfo);
    EXPECT_EQ(log.Count(), 0);
    ASSERT_EQ(LinesWritten().size(), 1);
    EXPECT_TRUE(LinesWritten().first().endsWith(QStringLiteral("Automation flag recieved...")));
}

TEST(MainLogGetImageIndex, ByLevelAndWaitingTexts)
{
    // For llInfo the text also decides the image: a waiting text gives 28 instead of 5. llWait
    // with the same text gives 9.
    const std::vector<std::tuple<TLLevel, const char *, int>> cases = {
        {llInt, "Start monitoring...", 6},     {llInfo, "Check DBs...", 5},
        {llInfo, "Waiting for changes", 28},   {llInfo, "Nothing happens more than 1 h", 28},
        {llDebug, "detail", 22},               {llWait, "Waiting for changes", 9},
        {llWarning, "warning", 7},             {llError, "error", 8},
    };
    for (const auto &[level, text, image] : cases)
        EXPECT_EQ(MainLogGetImageIndex({level, QDateTime(), QString::fromLatin1(text)}), image) << text;
}

} // namespace
