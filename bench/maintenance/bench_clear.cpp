// ClearUnusedPictures against the plain loop it must stay close to: list the
// folder, delete every file whose name is not expected, the same way (through
// DeletePath).  Each round fills one picture folder with `files` pictures, half
// of them named after the items of the list, and runs one side; the sides
// alternate (A B A B ...).  Run with deleting for good, to the trash, or both.
//
//   bench_clear [files] [rounds] [off|on|both]
//       (default 100000 files, 15 rounds, both: trash off, then on)
//
// At least 15 rounds; fewer (at least 3) only when asked for, for a side that
// takes minutes a round, and the figures say so.
// Goal: the job's median within 2x the loop's.
#include "uBenchFigures.h"
#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "maintenance/uClear.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void Fill(const QString &folder, int files)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QString::number(100000 + i) + QStringLiteral(".png"));
        file.open(QIODevice::WriteOnly);
        file.write("png");
    }
}

// The floor: what any clear has to do at least.
int PlainLoop(const QString &folder, const QSet<QString> &expected)
{
    int deleted = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (!expected.contains(name.toLower()) && DeletePath(folder + name, QStringLiteral("Clear.Files:")))
            ++deleted;
    return deleted;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    // The trash of this run lives in the temporary folder, never the user's.
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication application(argc, argv);
    const int files = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    const int rounds = std::max(3, argc > 2 ? atoi(argv[2]) : 15);
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArrayLiteral("both");
    std::vector<bool> trashModes;
    if (mode != "on")
        trashModes.push_back(false);
    if (mode != "off")
        trashModes.push_back(true);

    QDir().mkpath(root.filePath(QStringLiteral("data/Trash/files")));
    QDir().mkpath(root.filePath(QStringLiteral("data/Trash/info")));
    Series = true;
    SeriesFolder = root.filePath(QStringLiteral("ClearArt/Series")) + QLatin1Char('/');
    TItemList list;
    QSet<QString> expected;
    for (int i = 0; i < files; i += 2) {
        TDBData item;
        item.ID = QString::number(100000 + i);
        item.Name = QStringLiteral("Series ") + item.ID;
        list.Append(item);
        expected.insert(item.ID + QStringLiteral(".png"));
    }
    TTextStatusBar bar;

    for (const bool trash : trashModes) {
        RecycleBin = trash;
        std::vector<double> job, loop;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            Fill(SeriesFolder, files);
            timer.start();
            ClearUnusedPictures(ccSeries, list, bar);
            job.push_back(timer.nsecsElapsed() / 1e6);
            const int jobCleared = CountCleared;

            Fill(SeriesFolder, files);
            timer.start();
            const int loopCleared = PlainLoop(SeriesFolder, expected);
            loop.push_back(timer.nsecsElapsed() / 1e6);
            if (jobCleared != loopCleared || jobCleared != files / 2) {
                std::fprintf(stderr, "cleared %d, the loop %d, expected %d\n", jobCleared, loopCleared, files / 2);
                return 1;
            }
            std::fprintf(stderr, "  round %d (%s): job %.1f ms, loop %.1f ms\n", round + 1, trash ? "trash" : "for good",
                         job.back(), loop.back());
            QDir(root.filePath(QStringLiteral("data"))).removeRecursively();
            QDir().mkpath(root.filePath(QStringLiteral("data/Trash/files")));
            QDir().mkpath(root.filePath(QStringLiteral("data/Trash/info")));
        }
        const TFigure a = FigureOf(job), b = FigureOf(loop);
        std::vector<double> ratios;
        for (size_t i = 0; i < job.size(); ++i)
            ratios.push_back(job[i] / loop[i]);
        const TFigure r = FigureOf(ratios);
        std::printf("%d pictures, %d deleted, %s, %d rounds%s\n", files, files / 2,
                    trash ? "to the trash" : "for good", rounds, rounds < 15 ? " (fewer than 15: long rounds)" : "");
        std::printf("  ClearUnusedPictures  median %10.1f ms  min %10.1f  max %10.1f\n", a.median, a.low, a.high);
        std::printf("  plain loop (floor)   median %10.1f ms  min %10.1f  max %10.1f\n", b.median, b.low, b.high);
        std::printf("  ratio of medians %.2f; per round median %.2f (min %.2f, max %.2f) (goal: at most 2)\n",
                    a.median / b.median, r.median, r.low, r.high);
        std::fflush(stdout);
    }
    return 0;
}
