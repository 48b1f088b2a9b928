// The main window on a generated library of 100,000 albums and 20,000
// artists (the fixture library's music database, a third of the pictures
// present, half the artists with a stored MusicBrainz id):
//   - the readers' own time for the two lists against the time from creating
//     the window (which reads every list) to its first shown frame;
//   - sorting the album list by each column, against the floor: an index sort
//     (std::stable_sort of row numbers) of the same records, unpacked
//     beforehand, with the same comparison (TreeCompareNodes), from the same
//     starting order;
//   - the process's peak memory.
// The two sides of each comparison alternate (A B, B A, ...) for a number of
// rounds; medians and their spread (lowest..highest) are printed.
//
//   bench_window [artists] [albums per artist] [rounds]   (QT_QPA_PLATFORM=offscreen or under Xvfb)
#include "uBenchFigures.h"
#include "app/uMain.h"
#include "app/uTrees.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uDB.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `a` and `b` for `rounds` rounds, a first in even rounds and b first in
// odd ones, each side after its own `prepare` (not measured); returns their
// times in milliseconds.
void alternate(int rounds, const std::function<void()> &prepareA, const std::function<void()> &a,
               const std::function<void()> &prepareB, const std::function<void()> &b, std::vector<double> &timesA,
               std::vector<double> &timesB)
{
    const auto measure = [](const std::function<void()> &prepare, const std::function<void()> &side,
                            std::vector<double> &times) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        side();
        times.push_back(msSince(timer));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            measure(prepareA, a, timesA);
            measure(prepareB, b, timesB);
        } else {
            measure(prepareB, b, timesB);
            measure(prepareA, a, timesA);
        }
    }
}

// The window as the program creates it, on the albums tab, until its first
// frame is shown.
void showAlbums(TfrmMain &window)
{
    window.resize(1000, 600);
    window.SetActiveTab(ltAlbums);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not exposed\n");
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int artists = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int albumsPerArtist = argc > 2 ? std::atoi(argv[2]) : 5;
    const int rounds = std::max(argc > 3 ? std::atoi(argv[3]) : 15, 1);
    using namespace QuorFixture;

    // Everything goes to a temporary folder: the local store beside a
    // pretend executable, the database, the pictures.
    QTemporaryDir folder;
    const QString base = folder.path();
    QDir().mkpath(base + QStringLiteral("/bin"));
    Platform::SetExecutablePathForTesting(base + QStringLiteral("/bin/QuorTools"));
    ResetSettingsToDefaults();
    LogConf = TLogConf{};
    LogConf.isLog = false;
    if (!StartQuorDB()) {
        std::fprintf(stderr, "the local store could not be created in %s\n", qPrintable(base));
        return 1;
    }
    const auto pictureFolder = [&base](const char *name) {
        const QString path = base + QStringLiteral("/art/") + QLatin1String(name);
        QDir().mkpath(path);
        return path;
    };

    QElapsedTimer timer;
    timer.start();
    TMusicDB music(base + QStringLiteral("/mc/MusicDatabaseV13.db3"));
    const QList<QPair<QString, QString>> albums = GenerateMusic(music, {artists, albumsPerArtist, 1});
    music.Close();
    Music = true;
    MusicDB = music.Path();
    MusicMVC = false;
    MusicFolder = pictureFolder("clearart");
    MusicFolderBanner = pictureFolder("banner");
    MusicFolderBackground = pictureFolder("backgrounds") + QLatin1Char('/');
    MusicFolderAlbums = pictureFolder("cdart");
    for (int a = 1; a <= artists; ++a) {
        const QString name = ArtistName(a);
        if (a % 3 == 0)
            PlacePicture(MusicFolder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (a % 2 == 0)
            SetMID(name, QStringLiteral("%1-0000-4000-8000-000000000000").arg(a, 8, 16, QLatin1Char('0')), gdbMusic);
    }
    for (qsizetype i = 0; i < albums.size(); i += 3)
        PlacePicture(MusicFolderAlbums + QLatin1Char('/') + albums[i].first + QStringLiteral(" - ") + albums[i].second
                     + QStringLiteral(".png"));
    std::printf("library: %lld albums, %d artists (generated in %.0f ms)\n", static_cast<long long>(albums.size()),
                artists, msSince(timer));

    // The readers on their own, after one untimed read that warms the file
    // cache as the window's read will find it; then, alternating with them,
    // the window from its creation to its first shown frame.
    {
        TItemList warmUp;
        LoadDBItems(gdbMusicAlbums, warmUp, TReadPass::First);
    }
    int readArtists = 0;
    int readAlbums = 0;
    std::vector<double> readerTimes;
    std::vector<double> windowTimes;
    double peakShownMiB = 0;
    alternate(
        rounds, [] {},
        [&] {
            TItemList artistList;
            TItemList albumList;
            LoadDBItems(gdbMusic, artistList, TReadPass::First);
            LoadDBItems(gdbMusicAlbums, albumList, TReadPass::First);
            readArtists = artistList.Count();
            readAlbums = albumList.Count();
        },
        [] {},
        [&] {
            TfrmMain window;
            showAlbums(window);
            peakShownMiB = std::max(peakShownMiB, double(peakMemoryKiB()) / 1024.0);
        },
        readerTimes, windowTimes);
    const TFigure readers = FigureOf(readerTimes);
    const TFigure shown = FigureOf(windowTimes);
    std::printf("%d rounds, sides alternating; median (lowest..highest) in ms\n", rounds);
    std::printf("readers alone (%d artists, %d albums): %.0f (%.0f..%.0f)\n", readArtists, readAlbums, readers.median,
                readers.low, readers.high);
    std::printf("window created and shown:          %.0f (%.0f..%.0f) = %.2f x the readers (goal < 2)\n", shown.median,
                shown.low, shown.high, shown.median / readers.median);
    std::printf("peak memory with the window shown: %.1f MiB\n", peakShownMiB);

    // Sorting.  Each side starts from the same order: the one the window shows
    // after sorting by Name (unique here) and then by the column before (by
    // ID for Name itself), as a user who clicked that header before.  The
    // window's time is its model's sort; the repaint that follows is not
    // counted (the floor paints nothing).
    TfrmMain window;
    showAlbums(window);
    TItemList &list = window.List(ltAlbums);
    auto *model = window.Tree(ltAlbums)->Model();
    std::vector<TDBData> records(size_t(list.Count())); // by list row, read field by field: the list stays packed
    for (int row = 0; row < list.Count(); ++row)
        for (QString TDBData::*field : TDBDataFields)
            records[size_t(row)].*field = list.Field(row, field);

    std::printf("sorting %d albums ascending, ms: median (lowest..highest); ratio = window / index sort "
                "(goal <= 1.0)\n", list.Count());
    std::printf("  column             window                index sort            ratio (per round)\n");
    double worst = 0;
    bool allSame = true;
    for (int column = 0; column < model->columnCount(); ++column) {
        const int before = column == 1 ? 0 : (column == 0 ? 1 : column - 1);
        std::vector<int> start;
        const auto startOrder = [&] {
            model->sort(1, Qt::AscendingOrder);
            model->sort(before, Qt::DescendingOrder);
            QApplication::processEvents();
            start.resize(size_t(model->rowCount()));
            for (int row = 0; row < model->rowCount(); ++row)
                start[size_t(row)] = model->SourceRow(row);
        };
        std::vector<int> floorOrder;
        std::vector<double> windowSide;
        std::vector<double> floorSide;
        alternate(
            rounds, startOrder, [&] { model->sort(column, Qt::AscendingOrder); },
            [&] {
                startOrder();
                floorOrder = start;
            },
            [&] {
                std::stable_sort(floorOrder.begin(), floorOrder.end(), [&records, column](int a, int b) {
                    return TreeCompareNodes(ltAlbums, records[size_t(a)], records[size_t(b)], column) < 0;
                });
            },
            windowSide, floorSide);
        QApplication::processEvents();
        startOrder();
        floorOrder = start;
        std::stable_sort(floorOrder.begin(), floorOrder.end(), [&records, column](int a, int b) {
            return TreeCompareNodes(ltAlbums, records[size_t(a)], records[size_t(b)], column) < 0;
        });
        model->sort(column, Qt::AscendingOrder);
        bool sameOrder = true;
        for (int row = 0; sameOrder && row < model->rowCount(); ++row)
            sameOrder = model->SourceRow(row) == floorOrder[size_t(row)];
        allSame = allSame && sameOrder;
        if (!sameOrder)
            std::printf("  column %d: the window's order differs from the index sort's\n", column);

        std::vector<double> ratios;
        for (size_t i = 0; i < windowSide.size(); ++i)
            ratios.push_back(windowSide[i] / std::max(floorSide[i], 0.001));
        const TFigure w = FigureOf(windowSide);
        const TFigure f = FigureOf(floorSide);
        const TFigure r = FigureOf(ratios);
        const double ratio = w.median / std::max(f.median, 0.001);
        worst = std::max(worst, ratio);
        const char *caption = TreeColumns(ltAlbums)[size_t(column)].caption;
        std::printf("  %2d %-11s %6.1f (%5.1f..%6.1f)   %6.1f (%5.1f..%6.1f)   %.2f (%.2f..%.2f)\n", column,
                    caption[0] ? caption : "(hidden)", w.median, w.low, w.high, f.median, f.low, f.high,
                    ratio, r.low, r.high);
    }
    std::printf("worst sort ratio: %.2f (goal <= 1.0: %s); orders %s\n", worst, worst <= 1.0 ? "met" : "NOT met",
                allSame ? "equal on every column" : "DIFFER");
    std::printf("peak memory at the end (with the unpacked copy of the records): %.1f MiB\n",
                double(peakMemoryKiB()) / 1024.0);
    return allSame ? 0 : 1;
}
