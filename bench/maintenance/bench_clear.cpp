// ClearUnusedPictures against the plain loop it must stay close to: list the
// folder, delete every file whose name is not expected, the same way (through
// DeletePath).  Each round fills one picture folder with `files` pictures, half
// of them named after the items of the list, and runs one side; the sides
// alternate (A B A B ...).  Run once with deleting for good, once to the trash.
//
//   bench_clear [files] [rounds]     (default 100000 files, 15 rounds)
//
// Goal: the job's median within 2x the loop's.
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

struct TFigures {
    double median, low, high;
};

TFigures Figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.25), at(0.75)};
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    // The trash of this run lives in the temporary folder, never the user's.
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication application(argc, argv);
    const int files = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    const int rounds = std::max(15, argc > 2 ? atoi(argv[2]) : 15);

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

    for (const bool trash : {false, true}) {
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
            QDir(root.filePath(QStringLiteral("data"))).removeRecursively();
            QDir().mkpath(root.filePath(QStringLiteral("data/Trash/files")));
            QDir().mkpath(root.filePath(QStringLiteral("data/Trash/info")));
        }
        const TFigures a = Figures(job), b = Figures(loop);
        std::printf("%d pictures, %d deleted, %s, %d rounds\n", files, files / 2,
                    trash ? "to the trash" : "for good", rounds);
        std::printf("  ClearUnusedPictures  median %8.1f ms  IQR %8.1f .. %8.1f\n", a.median, a.low, a.high);
        std::printf("  plain loop (floor)   median %8.1f ms  IQR %8.1f .. %8.1f\n", b.median, b.low, b.high);
        std::printf("  ratio %.2f (goal: at most 2)\n", a.median / b.median);
    }
    return 0;
}
