// The window's Settings command on real widgets (offscreen): what Cancel and
// OK leave behind, and the monitoring timer that OK may change.
#include "app/uMain.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "config/uSettingsDialog.h"
#include "config/uSettingsFixture.h"
#include "fixturelib/uFixtureLibrary.h"
#include "monitor/uMonitorTimer.h"
#include "support/uTestEnv.h"
#include "uAppTest.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <climits>
#include <functional>

using namespace QuorTest;

namespace {

// Tests run the real main window and dialog offscreen. They compare the settings store and the log
// file before and after the command.
class SettingsCommandTest : public TLoggedTest
{
protected:
    // Reads the settings file from under XDG_CONFIG_HOME, the file the tests check as INI.
    static QString StorePath()
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/zkw Programs/Quor Tools.conf");
    }

    // A series database with three series, at SeriesDB.
    static void WriteSeries()
    {
        // Called after ShowMainWindow in some tests, so the window's series list stays at zero
        // until something reads the lists again; a count of 3 later proves a new read.
        QuorFixture::TTVSeriesDB tv(SeriesDB);
        tv.AddSeries(97, QStringLiteral("The Simpsons"), QStringLiteral("1989-12-17"));
        tv.AddSeries(812, QStringLiteral("Twin Peaks"), QStringLiteral("1990-04-08"));
        tv.AddSeries(5, QStringLiteral("Babylon 5"), QStringLiteral("1993-02-22"));
        tv.Close();
    }

    // Answers the settings dialog the Settings command shows: `change`
    // works on it as the user would, then it is confirmed or cancelled.
    static void AnswerSettings(const std::function<void(TfrmSettings &)> &change, bool confirm)
    {
        // trigger() blocks in the dialog's modal loop, so the answer is queued with a zero timer
        // and runs from inside that loop. qWaitFor polls until the active modal widget is the
        // settings dialog; on timeout the lambda returns without touching the dialog.
        QTimer::singleShot(0, [change, confirm] {
            TfrmSettings *dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&dialog] {
                dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
                return dialog != nullptr;
            }));
            change(*dialog);
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
    }
};

// Cancel must leave the stored bytes, the log lines, the Series flag and the 5-minute interval as
// they were, and must not read the lists again (the count stays 0).
TEST_F(SettingsCommandTest, CancelSavesNothingLogsNothingAndReadsNothing)
{
    Series = true;
    SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
    const auto window = ShowMainWindow();
    WriteSeries(); // after the window read its lists
    const QByteArray stored = ReadFile(StorePath());
    const QStringList logged = FileLines();
    AnswerSettings(
        [](TfrmSettings &dialog) {
            dialog.SetControlText(QStringLiteral("cbSeries"), QStringLiteral("0"));
            dialog.SetControlText(QStringLiteral("sedtInterval"), QStringLiteral("20"));
        },
        false);
    window->actSettings->trigger();
    EXPECT_EQ(ReadFile(StorePath()), stored);
    EXPECT_EQ(FileLines(), logged);
    EXPECT_TRUE(Series);
    EXPECT_EQ(MonitorInt, 5);
    EXPECT_EQ(window->List(ltSeries).Count(), 0);
}

// OK from the welcome tab: the new values reach the store, the change is logged, the log restarts,
// and every list is read anew.
TEST_F(SettingsCommandTest, OKSavesLogsRestartsTheLogAndReadsTheListsAnew)
{
    SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
    WriteSeries();
    const auto window = ShowMainWindow(); // nothing switched on: the welcome tab
    ASSERT_TRUE(window->Pages->isTabVisible(cTabWellcome));
    EXPECT_TRUE(window->actSettings->isEnabled());
    AnswerSettings(
        [](TfrmSettings &dialog) {
            dialog.SetControlText(QStringLiteral("cbSeries"), QStringLiteral("1"));
            dialog.SetControlText(QStringLiteral("cboxDebugLevel"), QStringLiteral("3"));
        },
        true);
    window->actSettings->trigger();

    EXPECT_TRUE(Series);
    const auto store = std::make_unique<QSettings>(StorePath(), QSettings::IniFormat);
    EXPECT_EQ(store->value(QStringLiteral("Series")).toInt(), 1);
    EXPECT_EQ(store->value(QStringLiteral("log/Debug")).toInt(), 3);
    const QStringList lines = FileLines();
    // Gives the index of the first line at or after `from` that ends with `text`, or -1. Chaining
    // the `from` values checks the order: change line, then "Log ended...", then a new "Log
    // started...".
    const auto lineOf = [&lines](const QString &text, qsizetype from = 0) {
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines[i].endsWith(text))
                return i;
        return qsizetype(-1);
    };
    const qsizetype changed = lineOf(QStringLiteral(" Setting changed. Log: True. Debug level: 3"));
    ASSERT_GE(changed, 0) << qPrintable(lines.join(QLatin1Char('\n')));
    // "# " is the marker this change line is logged with.
    EXPECT_TRUE(lines[changed].startsWith(QStringLiteral("# ")));
    const qsizetype ended = lineOf(QStringLiteral(" Log ended..."), changed);
    ASSERT_GT(ended, changed);
    EXPECT_GT(lineOf(QStringLiteral(" Log started..."), ended), ended);

    // InitTrees, then every list read anew
    EXPECT_FALSE(window->Pages->isTabVisible(cTabWellcome));
    EXPECT_TRUE(window->Pages->isTabVisible(ltSeries));
    EXPECT_EQ(window->List(ltSeries).Count(), 3);
    // Series 5 was added last but heads the tree, so the tree is sorted rather than kept in
    // insertion order.
    EXPECT_EQ(window->Tree(ltSeries)->model()->index(0, 0).data().toString(), QStringLiteral("5")); // sorted
    // After the reload the status text is cleared, no busy cursor is left, and the command is
    // enabled again.
    EXPECT_EQ(window->Panels()->PanelText(TStatusBar::TextPanel), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->actSettings->isEnabled());
}

// OK while a job runs (automation that monitoring started pumps messages,
// so the dialog can open): the lists the job walks are read anew only after
// it has ended.
TEST_F(SettingsCommandTest, OKDuringARunningJobReadsTheListsWhenItEnds)
{
    Series = true;
    SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
    const auto window = ShowMainWindow();
    WriteSeries(); // after the window read its lists
    // Stands in for a running job. The command must then postpone reading the lists until the flag
    // drops.
    ProcessBusy = true;
    AnswerSettings([](TfrmSettings &dialog) { dialog.SetControlText(QStringLiteral("sedtInterval"), QStringLiteral("15")); },
                   true);
    window->actSettings->trigger();
    // Gives the event loop half a second in which a read that ignored the running job would
    // already show.
    QTest::qWait(500);
    EXPECT_EQ(window->List(ltSeries).Count(), 0) << "read under the running job";
    // Clearing the flag must let the postponed read run on its own within 5 s, and that read must
    // not leave the flag set.
    ProcessBusy = false;
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window->List(ltSeries).Count() == 3; }, 5000));
    EXPECT_FALSE(ProcessBusy);
}

// With monitoring running, a changed interval only restarts the timer: nothing else is read, and
// one log line records the change.
TEST_F(SettingsCommandTest, OKWhileMonitoringChangesOnlyTheTimerInterval)
{
    Series = true;
    SeriesDB = Path(QStringLiteral("mc/TVSeriesDatabase4.db3"));
    const auto window = ShowMainWindow();
    window->TimerMonitor->Start(MonitorInt);
    WriteSeries();
    AnswerSettings([](TfrmSettings &dialog) { dialog.SetControlText(QStringLiteral("sedtInterval"), QStringLiteral("15")); },
                   true);
    window->actSettings->trigger();

    EXPECT_EQ(MonitorInt, 15);
    EXPECT_TRUE(window->TimerMonitor->IsRunning());
    // 15 minutes × 60000 ms = 900000 ms.
    EXPECT_EQ(window->TimerMonitor->IntervalMs(), 900000);
    // The old 5-minute interval could leave at most 300000 ms, so more than that shows the
    // countdown began anew with 15 minutes.
    EXPECT_GT(window->TimerMonitor->RemainingMs(), 300000); // counting the new interval
    ASSERT_GT(window->LogModel().Count(), 0);
    const TLogItem &last = window->LogModel().Item(window->LogModel().Count() - 1);
    EXPECT_EQ(last.MsgText, QStringLiteral("Change monitoring interval to 15 min."));
    EXPECT_EQ(last.iD, llInt);
    EXPECT_EQ(FileLines().filter(QStringLiteral("# ")).filter(QStringLiteral("Change monitoring interval to 15 min.")).size(), 1);
    EXPECT_EQ(window->List(ltSeries).Count(), 0); // nothing read anew
}

// MonitorIntervalMs turns minutes into milliseconds with a floor of one minute. At the top it
// yields the largest whole-minute count that fits an int: INT_MAX / 60000 = 35791, and 35791 ×
// 60000 = 2147460000.
TEST_F(SettingsCommandTest, TheMonitoringTimerCountsWholeMinutes)
{
    const struct {
        int minutes;
        int ms;
    } cases[] = {
        {5, 300000}, {1, 60000}, {30, 1800000},
        {0, 60000},  {-4, 60000}, // a hand-edited value: never a timer without pause
        {INT_MAX, (INT_MAX / 60000) * 60000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MonitorIntervalMs(c.minutes), c.ms) << c.minutes;

    // A new timer is stopped with a one-minute interval. SetInterval only changes the interval,
    // and Start both sets it and starts the timer.
    TMonitorTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.IntervalMs(), 60000);
    timer.SetInterval(7); // a stopped timer stays stopped
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.IntervalMs(), 420000);
    timer.Start(2);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.IntervalMs(), 120000);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
}

} // namespace
