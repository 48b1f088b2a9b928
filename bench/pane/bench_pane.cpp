// The picture pane beside a series list of N items (10,000 by default), each
// with four pictures of 1920x1080 (clear art, logo and disc transparent, a
// banner), in the main window.  Side A: the pane shown; side B: the pane
// hidden, the floor (the list and the window alone).  The sides alternate,
// A B A B, one round each; per round:
//   - the down arrow held from the first item to the last: the main thread's
//     longest stall (the longest a key press and what it set off kept the
//     window's thread from its loop), and, for A, the time from the last key
//     press to the last item's pictures shown;
//   - stepping through 250 further items one by one, each item's pictures
//     waited for (1,000 large pictures decoded): the main thread's longest
//     busy span while the pictures are read.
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

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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

// Busy spans of the main thread: from waking up to going to sleep again.
class TBusySpans : public QObject
{
public:
    TBusySpans()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_awake.start(); });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_awake.isValid())
                longest = std::max(longest, msSince(m_awake));
            m_awake.invalidate();
        });
    }
    double longest = 0;

private:
    QElapsedTimer m_awake;
};

// Lets events run until the pane has the focused item's pictures.
bool waitShown(TPicturePane &pane)
{
    QElapsedTimer limit;
    limit.start();
    while (!pane.AllShown()) {
        if (limit.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents(); // and painted
    return true;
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
    TFigures slowBusy[2];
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

        // The arrow held down.
        double longest = 0;
        QElapsedTimer lastPress;
        for (int step = 0; step < heldSteps; ++step) {
            QElapsedTimer press;
            press.start();
            lastPress.start();
            QTest::keyClick(view, Qt::Key_Down);
            QCoreApplication::processEvents();
            longest = std::max(longest, msSince(press));
        }
        heldStall[side].Add(longest);
        {
            TBusySpans spans;
            if (!waitShown(pane))
                std::fprintf(stderr, "round %d: the last item's pictures did not come\n", round);
            if (side == 0)
                lastPictures[side].Add(msSince(lastPress));
            heldStall[side].values.back() = std::max(longest, spans.longest);
        }

        // One item at a time, each item's pictures waited for.
        TBusySpans spans;
        for (int step = 0; step < cSlowSteps; ++step) {
            QTest::keyClick(view, Qt::Key_Down);
            if (!waitShown(pane))
                std::fprintf(stderr, "round %d: item %d's pictures did not come\n", round, step);
        }
        slowBusy[side].Add(spans.longest);
        if (side == 0)
            decodes += pane.Loader()->DecodeCount() - decodesBefore;
        std::fprintf(stderr, "round %d (%s): held stall %.1f ms, slow busy %.1f ms\n", round, side == 0 ? "A" : "B",
                     heldStall[side].values.back(), slowBusy[side].values.back());
    }

    std::printf("%d rounds per side; A: the pane shown, B: the pane hidden (floor); ms, median (min .. max)\n", rounds);
    std::printf("held arrow: %d items per round; then %d items one by one (%d pictures decoded per A round)\n", heldSteps,
                cSlowSteps, decodes / rounds);
    print("longest main-thread stall, arrow held", heldStall[0], heldStall[1], 16);
    print("last key press to the pictures shown", lastPictures[0], lastPictures[1], 150);
    print("longest main-thread busy span, 1,000 decodes", slowBusy[0], slowBusy[1], 16);
    return 0;
}
