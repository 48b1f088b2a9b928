// The picture pane beside a series list of N items (10,000 by default), each
// with four pictures of 1920x1080 (clear art, logo and disc transparent, a
// banner), in the main window.  Side A: the pane shown; side B: the pane
// hidden, the floor (the list and the window alone).  The sides alternate,
// A B A B, one round each.  A stall is the longest the window's thread stayed
// away from its event loop (a timer due every millisecond, the longest gap
// between its ticks).  Per round:
//   - the down arrow held from the first item to the N-th, key presses as
//     fast as the window takes them, then the wait for the N-th item's
//     pictures: the longest stall, and for A the time from the last key
//     press to the pictures shown;
//   - 250 further items one by one, each item's pictures waited for (1,000
//     large pictures decoded): the longest stall.
// Goals: no stall above 16 ms; the pictures within 150 ms of the last move.
//
//   bench_pane [items] [rounds per side]   (QT_QPA_PLATFORM=offscreen or under Xvfb)
#include "app/uMain.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "pane/uPicturePane.h"
#include "platform/uPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// CPU time of the calling thread, in ms.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Time the host of this virtual machine took its processors away (the "steal"
// column of /proc/stat), in ms; -1 where the kernel does not say.  Counted in
// whole clock ticks over every processor, so it shows a busy host rather
// than which stall it caused.
double stealMs()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    if (fields.size() < 9 || fields.at(0) != "cpu")
        return -1;
    return fields.at(8).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct TFigures {
    std::vector<double> values;
    void Add(double value) { values.push_back(value); }
    double Median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void print(const char *what, const TFigures &a, const TFigures &b, double goal)
{
    std::printf("%-44s A median %7.2f (%7.2f .. %7.2f)   B median %7.2f (%7.2f .. %7.2f)", what, a.Median(), a.Min(),
                a.Max(), b.Median(), b.Min(), b.Max());
    if (goal > 0)
        std::printf("   goal A < %.0f: %s", goal, a.Max() < goal ? "met in every round" : a.Median() < goal ? "met by the median" : "MISSED");
    std::printf("\n");
}

// A 1920x1080 picture: gradients and shapes, transparent around them when
// `transparent` (as clear art, logos and discs are).
void writeSource(const QString &path, int seed, bool transparent)
{
    QImage image(1920, 1080, QImage::Format_ARGB32);
    image.fill(transparent ? Qt::transparent : QColor::fromHsv(seed * 70 % 360, 120, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor::fromHsv(seed * 50 % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 50 + 120) % 360, 220, 120));
    painter.setBrush(gradient);
    painter.setPen(QPen(Qt::white, 12));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPoint(160 + i * 140, 540 + (i % 3 - 1) * 200), 180 + seed * 10, 300);
    painter.end();
    image.save(path, "PNG");
}

// What one key press cost the calling thread: wall and processor time, the
// times it was preempted (involuntary switches) or gave up the processor to
// wait (voluntary ones), and its page faults.
struct TKeyCost {
    double wallMs = 0;
    double cpuMs = 0;
    long switches = 0;
    long waits = 0;
    long faults = 0;
    long diskFaults = 0;
    double startedS = 0; // CLOCK_MONOTONIC, to find the key in a profiler's record

    static TKeyCost Now()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return {0, threadCpuMs(), usage.ru_nivcsw, usage.ru_nvcsw, usage.ru_minflt + usage.ru_majflt, usage.ru_majflt,
                double(now.tv_sec) + now.tv_nsec / 1e9};
    }
    TKeyCost operator-(const TKeyCost &earlier) const
    {
        return {0, cpuMs - earlier.cpuMs, switches - earlier.switches, waits - earlier.waits, faults - earlier.faults, diskFaults - earlier.diskFaults,
                earlier.startedS};
    }
    void KeepWorse(TKeyCost cost, double wall)
    {
        if (wall > wallMs) {
            *this = cost;
            wallMs = wall;
        }
    }
};

// The main thread's longest stall: a timer due every millisecond, and the
// longest time between two of its ticks.
class THeartbeat : public QObject
{
public:
    THeartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double gap = msSince(m_last);
            if (gap > longest) {
                longest = gap;
                longestEnded = msSince(m_started);
            }
            m_last.start();
        });
        m_started.start();
        m_last.start();
        m_timer.start();
    }
    double Now() const { return msSince(m_started); }
    double longest = 0;
    double longestEnded = 0; // when the longest stall ended, ms after the start

private:
    QTimer m_timer;
    QElapsedTimer m_started;
    QElapsedTimer m_last;
};

// Lets events run until the pane has the focused item's pictures, and once
// more for their painting.  The wait sleeps: a loop that polls would take a
// core from the decoding.
bool waitShown(TPicturePane &pane)
{
    QCoreApplication::processEvents();
    if (!pane.isVisible())
        return true; // side B: nothing to wait for
    if (!pane.AllShown()) {
        QEventLoop loop;
        QObject::connect(&pane, &TPicturePane::PicturesShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents();
    return pane.AllShown();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int items = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000; // held over
    constexpr int cSlowSteps = 250;
    const int listed = items + cSlowSteps;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    QTemporaryDir folder;
    const QString base = folder.path();
    QDir().mkpath(base + QStringLiteral("/bin"));
    Platform::SetExecutablePathForTesting(base + QStringLiteral("/bin/QuorTools"));
    ResetSettingsToDefaults();
    LogConf = TLogConf{};
    LogConf.isLog = false;
    Series = true;
    int next = 0;
    for (QString *setting : {&SeriesFolder, &SeriesLFolder, &SeriesCFolder, &SeriesBFolder}) {
        *setting = base + QStringLiteral("/art/%1/").arg(next++);
        QDir().mkpath(*setting);
    }

    // Four source pictures; every item's pictures are links to them, so that
    // each path is a picture of its own to the pane while the disk holds four.
    QElapsedTimer timer;
    timer.start();
    const char *const kinds[] = {"ClearArt", "ClearLogo", "CDArt", "Banner"};
    QStringList sources;
    for (int kind = 0; kind < 4; ++kind) {
        sources.append(base + QStringLiteral("/source%1.png").arg(kind));
        writeSource(sources.last(), kind, kind < 3);
    }
    std::vector<TDBData> records;
    for (int i = 1; i <= listed; ++i) {
        TDBData item;
        item.ID = QString::number(70000 + i);
        item.Name = QStringLiteral("Series %1").arg(i);
        item.HCA = item.HCL = item.HCD = item.HBP = cStateOK;
        for (int kind = 0; kind < 4; ++kind)
            QFile::link(sources[kind], PicturePath(gdbSeries, QLatin1String(kinds[kind]), item));
        records.push_back(item);
    }
    std::printf("library: %d series, %d picture files of 1920x1080 (made in %.0f ms)\n", listed, listed * 4, msSince(timer));

    TfrmMain window;
    TItemList &list = window.List(ltSeries);
    list.BeginUpdate();
    for (const TDBData &item : records)
        list.Append(item);
    list.EndUpdate();
    window.SortTrees();
    window.resize(1600, 1000);
    window.SetActiveTab(ltSeries);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not exposed\n");
    TPicturePane &pane = *window.PicturePane;
    pane.show();
    TListView *view = window.Tree(ltSeries);
    view->setFocus();
    QCoreApplication::processEvents();

    TFigures heldStall[2];
    TFigures lastPictures[2];
    TFigures slowStall[2];
    TFigures heldCpu[2];
    int decodes = 0;
    const int heldSteps = items - 1;
    for (int round = 0; round < 2 * rounds; ++round) {
        const int side = round % 2; // 0: A, the pane shown; 1: B, hidden
        pane.setVisible(side == 0);
        view->setCurrentIndex(view->model()->index(0, 0));
        if (!waitShown(pane))
            std::fprintf(stderr, "round %d: the first item's pictures did not come\n", round);
        pane.Loader()->ClearCache();
        const int decodesBefore = pane.Loader()->DecodeCount();

        // The arrow held down: a key press, then whatever it set off, as
        // fast as the window takes them; then the wait for the last item's
        // pictures.
        QElapsedTimer lastPress;
        double keysEnded = 0;
        double heldStallEnded = 0;
        TKeyCost worstKey;
        double heldSteal = 0;
        {
            const double stealBefore = stealMs();
            THeartbeat heartbeat;
            const double cpu = threadCpuMs();
            for (int step = 0; step < heldSteps; ++step) {
                lastPress.start();
                const TKeyCost before = TKeyCost::Now();
                QTest::keyClick(view, Qt::Key_Down);
                QCoreApplication::processEvents();
                worstKey.KeepWorse(TKeyCost::Now() - before, msSince(lastPress));
            }
            keysEnded = heartbeat.Now();
            heldSteal = stealMs() - stealBefore;
            if (!waitShown(pane))
                std::fprintf(stderr, "round %d: the last item's pictures did not come\n", round);
            if (side == 0)
                lastPictures[side].Add(msSince(lastPress));
            heldStall[side].Add(heartbeat.longest);
            heldStallEnded = heartbeat.longestEnded;
            heldCpu[side].Add((threadCpuMs() - cpu) * 1000 / heldSteps);
        }

        // One item at a time, each item's pictures waited for.
        {
            THeartbeat heartbeat;
            for (int step = 0; step < cSlowSteps; ++step) {
                QTest::keyClick(view, Qt::Key_Down);
                if (!waitShown(pane))
                    std::fprintf(stderr, "round %d: item %d's pictures did not come\n", round, step);
            }
            slowStall[side].Add(heartbeat.longest);
        }
        if (side == 0)
            decodes += pane.Loader()->DecodeCount() - decodesBefore;
        std::fprintf(stderr,
                     "round %d (%s): held stall %.1f ms (ended at %.0f ms; keys ended at %.0f ms; %.0f ms stolen by the host meanwhile), last pictures %.1f ms, slow stall %.1f ms, cpu/key %.0f us\n",
                     round, side == 0 ? "A" : "B", heldStall[side].values.back(),
                     heldStallEnded, keysEnded, heldSteal,
                     side == 0 ? lastPictures[0].values.back() : 0.0, slowStall[side].values.back(),
                     heldCpu[side].values.back());
        std::fprintf(stderr, "  slowest key: %.1f ms, %.1f ms of it on the processor, %ld involuntary switches, %ld waits, %ld page faults (%ld from disk), pressed at %.6f s (monotonic)\n",
                     worstKey.wallMs, worstKey.cpuMs, worstKey.switches, worstKey.waits, worstKey.faults, worstKey.diskFaults, worstKey.startedS);
    }

    std::printf("%d rounds per side; A: the pane shown, B: the pane hidden (floor); ms, median (min .. max)\n", rounds);
    std::printf("held arrow: %d items per round; then %d items one by one (%d pictures decoded per A round)\n", heldSteps,
                cSlowSteps, decodes / rounds);
    print("longest main-thread stall, arrow held", heldStall[0], heldStall[1], 16);
    print("last key press to the pictures shown", lastPictures[0], lastPictures[1], 150);
    print("longest main-thread stall, 1,000 decodes", slowStall[0], slowStall[1], 16);
    // (Only while the arrow is held do both sides do the same: one by one,
    // side A waits for pictures, and the heartbeat ticks meanwhile.)
    print("window thread's CPU per held key press (us)", heldCpu[0], heldCpu[1], 0);
    return 0;
}
