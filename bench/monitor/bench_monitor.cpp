// Monitoring over a long run: checks one after the other (the timer's ticks
// without the minutes between them) while ten new items per check go into
// the media centre's databases, a different library each check (series,
// movies, artists in turn), the downloads answered by the service double.
//
// It prints whether every new item was processed exactly once (one list node
// each, and one fanart.tv request for each new series and movie), the time of
// a check (median and spread, by the hundred checks), and the process's
// resident memory after the first 100 checks and after the last: the goal is
// the second within 10% of the first.  The lists and snapshots grow by the
// items added, which is part of the figure.
//
// Usage: bench_monitor [checks (1000)] [items per check (10)] [items at start per library (50)]

#include "uBenchFigures.h"
#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "fixturelib/uPrivateFolders.h"
#include "monitor/uMonitor.h"
#include "monitor/uMonitorTimer.h"
#include "servicedouble/uServiceDouble.h"
#include "store/uQuorDB.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace QuorFixture;

namespace {

// Resident memory of this process in KiB (VmRSS), 0 when unknown.
long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

QString Folder(const QString &base, const char *name)
{
    const QString path = base + QStringLiteral("/art/") + QLatin1String(name) + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, store and log of this run live in a folder of its own, set
    // before the application reads any of them.
    QTemporaryDir folder;
    const QString base = folder.path();
    UsePrivateFolders(base);
    QGuiApplication application(argc, argv);
    const int checks = std::max(argc > 1 ? std::atoi(argv[1]) : 1000, 1);
    const int perCheck = std::max(argc > 2 ? std::atoi(argv[2]) : 10, 1);
    const int atStart = std::max(argc > 3 ? std::atoi(argv[3]) : 50, 1);

    ResetSettingsToDefaults();
    LogConf = TLogConf{};
    LogConf.isLog = false;
    if (!StartQuorDB()) {
        std::fprintf(stderr, "the local store could not be created in %s\n", qPrintable(base));
        return 1;
    }
    QuorTest::TServiceDouble server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "the service double did not start\n");
        return 1;
    }
    server.UseInSettings();

    QDir().mkpath(base + QStringLiteral("/mc"));
    TTVSeriesDB series(base + QStringLiteral("/mc/TVSeriesDatabase4.db3"));
    TMovingPicturesDB movies(base + QStringLiteral("/mc/movingpictures.db3"));
    TMusicDB music(base + QStringLiteral("/mc/MusicDatabaseV13.db3"));
    Series = Movies = Music = true;
    MoviesCollections = MusicMVC = false;
    // The writer's page caches are this program's, not monitoring's: kept
    // small, so that the memory figure shows what monitoring keeps.
    for (TFixtureDB *db : {static_cast<TFixtureDB *>(&series), static_cast<TFixtureDB *>(&movies),
                           static_cast<TFixtureDB *>(&music)})
        db->Exec(QStringLiteral("PRAGMA cache_size = 16;"));
    SeriesDB = series.Path();
    MoviesDB = movies.Path();
    MusicDB = music.Path();
    SeriesFolder = Folder(base, "series");
    MoviesFolder = Folder(base, "movies");
    MusicFolder = Folder(base, "music");

    // Items are numbered from 1; the key of item n in its library.
    const auto keyOf = [](int library, int n) {
        if (library == 0)
            return QString::number(100000 + n);
        if (library == 1)
            return QStringLiteral("tt%1").arg(n, 7, 10, QLatin1Char('0'));
        return QStringLiteral("Artist %1").arg(n);
    };
    int nextItem = 0;
    // Adds `count` items to library `library` (0 series, 1 movies, 2 artists).
    const auto addItems = [&](int library, int count) {
        TFixtureDB &db = library == 0 ? static_cast<TFixtureDB &>(series)
                                      : library == 1 ? static_cast<TFixtureDB &>(movies) : static_cast<TFixtureDB &>(music);
        db.Begin();
        for (int i = 0; i < count; ++i) {
            const int n = ++nextItem;
            if (library == 0) {
                series.AddSeries(100000 + n, QStringLiteral("Series %1").arg(n), QStringLiteral("2001-01-01"));
                series.AddEpisode(100000 + n, 1, 1);
            } else if (library == 1) {
                TMPMovie movie;
                movie.imdb = keyOf(1, n);
                movie.title = QStringLiteral("Movie %1").arg(n);
                movie.year = 2001;
                movies.AddMovie(movie);
            } else {
                music.AddAlbumArtist(keyOf(2, n));
            }
        }
        db.Commit();
    };
    for (int library = 0; library < 3; ++library)
        addItems(library, atStart);

    TMonitorLists host;
    TMonitorTimer timer;
    TMonitor monitor(host, timer);
    TWebClientOptions web;
    web.limiter = nullptr; // the double needs no politeness
    monitor.SetWebOptions(web);
    QDateTime now = QDateTime::currentDateTime();
    monitor.SetClock([&now] { return now; });
    host.ReadLists();
    monitor.StartMonitoring(TMonitor::TLists::Fresh);

    // The fanart.tv requests for each item, counted in a table made before
    // the run, so that the bookkeeping adds nothing to the memory figure.
    const int firstNew = nextItem + 1;
    const int lastNew = nextItem + checks * perCheck;
    std::vector<quint8> requests(size_t(lastNew) + 1, 0);
    std::vector<double> checkMs;
    checkMs.reserve(size_t(checks));
    long rssAfter100 = 0;
    qsizetype listsAfter100 = 0;
    const auto listBytes = [&host] {
        qsizetype bytes = 0;
        for (const TGetDB kind : {gdbSeries, gdbMovies, gdbMusic})
            bytes += host.MediaList(kind).MemoryUsage();
        return bytes;
    };
    QElapsedTimer clock;
    std::printf("monitoring: %d checks, %d new items per check, %d items per library at the start\n", checks, perCheck,
                atStart);
    for (int check = 1; check <= checks; ++check) {
        const int library = (check - 1) % 3;
        addItems(library, perCheck);
        now = now.addSecs(60);
        clock.start();
        monitor.CheckMonitoring();
        ProcessMessages();
        checkMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        for (const QuorTest::TRecordedRequest &request : server.RequestsTo(QStringLiteral("/fanart/v3/"))) {
            const QString id = request.path.section(QLatin1Char('/'), -1);
            const int n = request.path.startsWith(QStringLiteral("/fanart/v3/tv/")) ? id.toInt() - 100000
                                                                                     : id.mid(2).toInt();
            if (n >= firstNew && n <= lastNew && requests[size_t(n)] < 255)
                ++requests[size_t(n)];
        }
        server.ClearRequests();
        if (check == std::min(100, checks)) {
            rssAfter100 = ResidentKiB();
            listsAfter100 = listBytes();
        }
        if (check % 100 == 0) {
            const TFigure figure = FigureOf(std::vector<double>(checkMs.end() - 100, checkMs.end()));
            std::printf("  checks %4d-%4d: %.1f ms a check (%.1f .. %.1f), RSS %ld KiB\n", check - 99, check,
                        figure.median, figure.low, figure.high, ResidentKiB());
            std::fflush(stdout);
        }
    }
    const long rssAtEnd = ResidentKiB();
    const qsizetype listsAtEnd = listBytes();

    // Every new item: one node in its list, and for series and movies one request.
    int missed = 0;
    int twice = 0;
    const TGetDB kinds[3] = {gdbSeries, gdbMovies, gdbMusic};
    std::vector<QHash<QString, int>> nodes(3);
    for (int library = 0; library < 3; ++library) {
        const TItemList &list = host.MediaList(kinds[library]);
        for (int row = 0; row < list.Count(); ++row)
            ++nodes[size_t(library)][library == 2 ? list.Field(row, &TDBData::Name) : list.Field(row, &TDBData::ID)];
    }
    for (int n = firstNew; n <= lastNew; ++n) {
        const int library = ((n - firstNew) / perCheck) % 3;
        const int inList = nodes[size_t(library)].value(keyOf(library, n));
        // Artists are looked up by name first; their node is the count.
        const int asked = library == 2 ? inList : requests[size_t(n)];
        if (inList == 0 || asked == 0)
            ++missed;
        else if (inList > 1 || asked > 1)
            ++twice;
    }
    const int total = lastNew - firstNew + 1;
    const TFigure all = FigureOf(checkMs);
    std::printf("new items: %d, processed once: %d, missed: %d, processed more than once: %d\n", total,
                total - missed - twice, missed, twice);
    std::printf("a check: median %.1f ms (%.1f .. %.1f) over %d checks\n", all.median, all.low, all.high, checks);
    const double growth = rssAfter100 > 0 ? 100.0 * double(rssAtEnd - rssAfter100) / double(rssAfter100) : 0;
    std::printf("RSS after %d checks: %ld KiB; after %d: %ld KiB (%+.1f%%; goal within 10%%)\n", std::min(100, checks),
                rssAfter100, checks, rssAtEnd, growth);
    std::printf("of which the lists' own records (the items a user sees): %lld KiB after %d checks, %lld KiB after %d\n",
                static_cast<long long>(listsAfter100 / 1024), std::min(100, checks),
                static_cast<long long>(listsAtEnd / 1024), checks);
    monitor.StopMonitoring();
    return missed == 0 && twice == 0 ? 0 : 1;
}
