// The main window on a generated library of 100,000 albums and 20,000
// artists (the fixture library's music database, a third of the pictures
// present, half the artists with a stored MusicBrainz id):
//   - the readers' own time for the two lists, and the time from creating the
//     window (which reads every list) to its first shown frame;
//   - sorting the album list by each column, against std::stable_sort of the
//     same records with the same comparison;
//   - the process's peak memory.
//
//   bench_window [artists] [albums per artist]   (QT_QPA_PLATFORM=offscreen or under Xvfb)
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

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int artists = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int albumsPerArtist = argc > 2 ? std::atoi(argv[2]) : 5;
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
    // cache as the window's read will find it.
    {
        TItemList warmUp;
        LoadDBItems(gdbMusicAlbums, warmUp, TReadPass::First);
    }
    double readersMs = 0;
    int readArtists = 0;
    int readAlbums = 0;
    {
        TItemList artistList;
        TItemList albumList;
        timer.restart();
        LoadDBItems(gdbMusic, artistList, TReadPass::First);
        LoadDBItems(gdbMusicAlbums, albumList, TReadPass::First);
        readersMs = msSince(timer);
        readArtists = artistList.Count();
        readAlbums = albumList.Count();
    }
    std::printf("readers alone: %.0f ms (%d artists, %d albums)\n", readersMs, readArtists, readAlbums);

    // The window: creation reads every list, then the first frame.
    timer.restart();
    TfrmMain window;
    window.resize(1000, 600);
    window.SetActiveTab(ltAlbums);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not exposed\n");
    QApplication::processEvents();
    const double windowMs = msSince(timer);
    std::printf("window shown: %.0f ms (%.2f x the readers' time; goal < 2)\n", windowMs, windowMs / readersMs);
    std::printf("peak memory with the window shown: %.1f MiB\n", double(peakMemoryKiB()) / 1024.0);

    TItemList &list = window.List(ltAlbums);

    auto *model = window.Tree(ltAlbums)->Model();
    std::printf("sorting %d albums, ascending (ms): column  window  std::stable_sort  ratio\n", list.Count());
    double worst = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Both sort the same records, starting from the order shown now.
        std::vector<TDBData> records;
        records.reserve(size_t(list.Count()));
        for (int row = 0; row < model->rowCount(); ++row) {
            TDBData record; // read field by field: the list stays packed
            for (QString TDBData::*field : TDBDataFields)
                record.*field = model->Field(row, field);
            records.push_back(std::move(record));
        }
        timer.restart();
        std::stable_sort(records.begin(), records.end(), [column](const TDBData &a, const TDBData &b) {
            return TreeCompareNodes(ltAlbums, a, b, column) < 0;
        });
        const double plainMs = msSince(timer);

        timer.restart();
        model->sort(column, Qt::AscendingOrder);
        QApplication::processEvents(); // the view repaints
        const double windowSortMs = msSince(timer);
        bool sameOrder = true;
        for (int row = 0; sameOrder && row < model->rowCount(); ++row)
            for (QString TDBData::*field : TDBDataFields)
                sameOrder = sameOrder && model->Field(row, field) == records[size_t(row)].*field;
        if (!sameOrder)
            std::printf("  column %d: the window's order differs from std::stable_sort's\n", column);
        const double ratio = windowSortMs / std::max(plainMs, 0.001);
        worst = std::max(worst, ratio);
        std::printf("  %2d %-11s %8.1f %12.1f %10.2f\n", column,
                    TreeColumns(ltAlbums)[size_t(column)].caption[0] ? TreeColumns(ltAlbums)[size_t(column)].caption : "(hidden)",
                    windowSortMs, plainMs, ratio);
    }
    std::printf("worst sort ratio: %.2f (goal < 2)\n", worst);
    std::printf("peak memory at the end (with the comparison's copies of the records): %.1f MiB\n",
                double(peakMemoryKiB()) / 1024.0);
    return 0;
}
