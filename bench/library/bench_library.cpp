// Library readers at the size of a large media centre: a music library of
// 100,000 albums by 20,000 artists (half of them with a MusicBrainz id in the
// local store, every picture folder configured, a third of the pictures
// present, two backgrounds for each of those artists: 13,000 files in one
// folder) and a TVSeries library of 5,000 series.
//
// For each kind it sets LoadDBItems (A) against its floor (B): what the work
// cannot do without, done with the bare system calls: the SQLite library
// running the same statement to its last row (every column read as text),
// and for music the local store's ids read whole the same way, one stat()
// per picture file the reader has to look for, and one plain directory read
// (opendir/readdir) of every folder the reader lists.  The two
// sides take turns (A B A B ...) so that a noisy machine falls on both alike.
//   - warm: both sides over and over in this process;
//   - first read: each measurement in a fresh process of its own (this
//     program started again), the way a user's first read after start-up
//     runs; the disk cache is warm in both.
// Every figure is the median of the rounds with its spread (lowest and
// highest), as time on the clock and as processor time (which other work on
// a shared machine inflates less).  Goal: each reader within 1.5x of its
// floor, first read included.
// Then the memory the loaded list takes against the UTF-16 size of its texts,
// right after reading and after a job's walk over every row (goal: no more
// than 2x each).
//
// Usage: bench_library [--artists N] [--albums-per-artist M] [--series N]
//                      [--rounds R] [--fresh R] [--library DIR]
// --library keeps the generated library in DIR and takes it from there when
// it is there already (the sizes must then match).
// (internally: bench_library --child reader|floor --kind K --base DIR)

#include "uBenchFigures.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uDB.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uQuorDB.h"
#include "store/uSQLite3.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <dirent.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace QuorFixture;

namespace {

struct TOptions {
    int artists = 20000;
    int albumsPerArtist = 5;
    int series = 5000;
    int rounds = 21;
    int fresh = 15;
    // child mode
    QString child; // "reader" or "floor"
    int kind = -1;
    QString base;
    QString library; // kept library folder; empty: a temporary one
};

TOptions ParseOptions(const QStringList &arguments)
{
    TOptions options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments[i];
        const QString &value = arguments[i + 1];
        if (name == QStringLiteral("--artists"))
            options.artists = value.toInt();
        else if (name == QStringLiteral("--albums-per-artist"))
            options.albumsPerArtist = value.toInt();
        else if (name == QStringLiteral("--series"))
            options.series = value.toInt();
        else if (name == QStringLiteral("--rounds"))
            options.rounds = std::max(15, value.toInt());
        else if (name == QStringLiteral("--fresh"))
            options.fresh = std::max(15, value.toInt());
        else if (name == QStringLiteral("--child"))
            options.child = value;
        else if (name == QStringLiteral("--kind"))
            options.kind = value.toInt();
        else if (name == QStringLiteral("--base"))
            options.base = value;
        else if (name == QStringLiteral("--library"))
            options.library = QDir(value).absolutePath();
    }
    return options;
}

// Keeps the floor's reads from being optimised away.
volatile size_t gSink = 0;

// Bytes the allocator has handed out; -1 where the C library cannot tell.
qint64 HeapInUse()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

// Processor time of this process (user and system), in milliseconds.
double CpuMs()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// One measurement: the time on the clock, and the processor time, which a
// machine shared with other work inflates less.
struct TTime {
    double wall = -1;
    double cpu = -1;
};

TTime MsOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    const double cpu = CpuMs();
    timer.start();
    run();
    return {double(timer.nsecsElapsed()) / 1e6, CpuMs() - cpu};
}

// ---------------------------------------------------------------------------
// The library on disk and the settings that point at it.  The parent builds
// it; every child process points its settings at the same files.

QString ArtFolder(const QString &base, const char *name)
{
    return base + QStringLiteral("/art/") + QLatin1String(name);
}

// Which picture files and folders the floor of a kind touches: written by the
// parent, one path per line, "D " before a folder that is listed.
QString FloorListFile(const QString &base, int kind)
{
    return base + QStringLiteral("/floor-%1.txt").arg(kind);
}

void Configure(const QString &base)
{
    Platform::SetExecutablePathForTesting(base + QStringLiteral("/bin/QuorTools"));
    ResetSettingsToDefaults();
    LogConf = TLogConf{};
    LogConf.isLog = false;
    PathMap = PathMapFor(base + QStringLiteral("/media"));
    DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));

    Music = true;
    MusicDB = base + QStringLiteral("/mc/MusicDatabaseV13.db3");
    MusicMVC = false;
    MusicAfromT = true;
    MusicFolder = ArtFolder(base, "music/clearart");
    MusicFolderBanner = ArtFolder(base, "music/banner");
    MusicFolderBackground = ArtFolder(base, "music/backgrounds") + QLatin1Char('/');
    MusicFolderAlbums = ArtFolder(base, "music/cdart");
    ThumbsFolder = ArtFolder(base, "thumbs");

    Series = true;
    SeriesDB = base + QStringLiteral("/mc/TVSeriesDatabase4.db3");
    SeriesFolder = ArtFolder(base, "tv/clearart");
    SeriesLFolder = ArtFolder(base, "tv/logo");
    SeriesCFolder = ArtFolder(base, "tv/cdart");
    SeriesBFolder = ArtFolder(base, "tv/banner");
    SeriesCharFolder = ArtFolder(base, "tv/character");
}

struct TFloorList {
    std::vector<QByteArray> files;   // one stat() each
    std::vector<QByteArray> folders; // one plain directory read each
};

void WriteFloorList(const QString &path, const TFloorList &list)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    for (const QByteArray &name : list.files)
        file.write(name + '\n');
    for (const QByteArray &name : list.folders)
        file.write("D " + name + '\n');
}

TFloorList ReadFloorList(const QString &path)
{
    TFloorList list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().chopped(1);
        if (line.startsWith("D "))
            list.folders.push_back(line.mid(2));
        else
            list.files.push_back(line);
    }
    return list;
}

void Generate(const QString &base, const TOptions &options)
{
    QDir().mkpath(base + QStringLiteral("/bin"));
    Configure(base);
    for (const QString *folder : {&MusicFolder, &MusicFolderBanner, &MusicFolderBackground, &MusicFolderAlbums,
                                  &SeriesFolder, &SeriesLFolder, &SeriesCFolder, &SeriesBFolder, &SeriesCharFolder})
        QDir().mkpath(*folder);
    QDir().mkpath(ThumbsFolder + QStringLiteral("/Music/Albums"));
    if (!StartQuorDB())
        std::fprintf(stderr, "the local store could not be created in %s\n", qPrintable(base));

    const auto native = [](const QString &path) { return QFile::encodeName(path); };

    TMusicDB music(MusicDB);
    const QList<QPair<QString, QString>> albums = GenerateMusic(music, {options.artists, options.albumsPerArtist, 1});
    music.Close();

    TFloorList artists;
    {
        // Half the artists have an id in the local store (one transaction).
        TSQLite3Database store(DBFileName, TSQLiteOpen::ReadWrite);
        store.BeginTransaction();
        TSQLite3Statement insert = store.Prepare(QStringLiteral("INSERT INTO Artists (Artist, MID) VALUES (?, ?);"));
        for (int a = 1; a <= options.artists; ++a) {
            const QString name = ArtistName(a);
            const QString clearArt = MusicFolder + QLatin1Char('/') + name + QStringLiteral(".png");
            const QString banner = MusicFolderBanner + QLatin1Char('/') + name + QStringLiteral(".png");
            artists.files.push_back(native(clearArt));
            artists.files.push_back(native(banner));
            if (a % 3 == 0) {
                PlacePicture(clearArt);
                PlacePicture(banner);
                PlacePicture(MusicFolderBackground + name + QStringLiteral(" (1).jpg"));
                PlacePicture(MusicFolderBackground + name + QStringLiteral(" (2).jpg"));
            }
            if (a % 2 == 0) {
                insert.Reset();
                insert.BindAll({StoreKey(name), QStringLiteral("%1-0000-4000-8000-000000000000").arg(a, 8, 16, QLatin1Char('0'))});
                insert.Execute();
            }
        }
        store.Commit();
    }
    artists.folders.push_back(native(MusicFolderBackground));
    WriteFloorList(FloorListFile(base, gdbMusic), artists);

    TFloorList albumFiles;
    for (qsizetype i = 0; i < albums.size(); ++i) {
        const QString disc = MusicFolderAlbums + QLatin1Char('/') + albums[i].first + QStringLiteral(" - ")
                             + albums[i].second + QStringLiteral(".png");
        const QString cover = ThumbsFolder + QStringLiteral("/Music/Albums/") + albums[i].first + QLatin1Char('-')
                              + albums[i].second + QStringLiteral("L.jpg");
        albumFiles.files.push_back(native(disc));
        albumFiles.files.push_back(native(cover));
        if (i % 3 == 0) {
            PlacePicture(disc);
            PlacePicture(cover);
        }
    }
    WriteFloorList(FloorListFile(base, gdbMusicAlbums), albumFiles);

    TTVSeriesDB tv(SeriesDB);
    const QList<int> seriesIds = GenerateTVSeries(tv, options.series, QStringLiteral("D:\\TV"));
    tv.Close();
    TFloorList series;
    for (qsizetype i = 0; i < seriesIds.size(); ++i)
        for (const QString &folder : {SeriesFolder, SeriesLFolder, SeriesCFolder, SeriesBFolder, SeriesCharFolder}) {
            const QString file = folder + QLatin1Char('/') + QString::number(seriesIds[i]) + QStringLiteral(".png");
            series.files.push_back(native(file));
            if (i % 3 == 0)
                PlacePicture(file);
        }
    WriteFloorList(FloorListFile(base, gdbSeries), series);
}

// ---------------------------------------------------------------------------
// The two sides

// The statement run by the SQLite library alone, every column of every row
// taken as text.
qint64 RunStatement(const TDBSource &source)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    qint64 rows = 0;
    if (sqlite3_open_v2(QFile::encodeName(source.path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, source.sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        const int columns = sqlite3_column_count(statement);
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                sqlite3_column_text(statement, c);
                bytes += size_t(sqlite3_column_bytes(statement, c));
            }
            ++rows;
        }
        gSink = gSink + bytes;
    } else {
        std::fprintf(stderr, "statement failed: %s\n", sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// One stat() per file and one plain directory read per folder.
int TouchFiles(const TFloorList &list)
{
    int found = 0;
    struct stat info;
    for (const QByteArray &file : list.files)
        if (::stat(file.constData(), &info) == 0)
            ++found;
    for (const QByteArray &folder : list.folders) {
        if (DIR *dir = ::opendir(folder.constData())) {
            while (::readdir(dir))
                ++found;
            ::closedir(dir);
        }
    }
    return found;
}

TTime Floor(TGetDB kind, const TFloorList &list)
{
    const TDBSource source = DBSourceOf(kind, TReadPass::First);
    // Music items take their MusicBrainz ids from the local store, read whole.
    const TDBSource ids = kind == gdbMusic         ? TDBSource{DBFileName, QStringLiteral("SELECT Artist, MID FROM Artists;")}
                          : kind == gdbMusicAlbums ? TDBSource{DBFileName, QStringLiteral("SELECT Album, MID FROM Albums;")}
                                                   : TDBSource{};
    return MsOf([&] {
        RunStatement(source);
        if (!ids.path.isEmpty())
            RunStatement(ids);
        gSink = gSink + size_t(TouchFiles(list));
    });
}

TTime Reader(TGetDB kind)
{
    TItemList list;
    const TTime time = MsOf([&] { LoadDBItems(kind, list, TReadPass::First); });
    gSink = gSink + size_t(list.Count());
    return time;
}

// ---------------------------------------------------------------------------
// Figures

struct TSides {
    std::vector<TTime> reader, floor;
};

void PrintRow(const char *kind, const char *how, const TSides &sides)
{
    for (const bool cpu : {false, true}) {
        std::vector<double> a, b, ratios;
        for (size_t i = 0; i < std::min(sides.reader.size(), sides.floor.size()); ++i) {
            a.push_back(cpu ? sides.reader[i].cpu : sides.reader[i].wall);
            b.push_back(cpu ? sides.floor[i].cpu : sides.floor[i].wall);
            ratios.push_back(a.back() / b.back());
        }
        const TFigure fa = FigureOf(a), fb = FigureOf(b), r = FigureOf(ratios);
        const double ratio = fa.median / fb.median;
        std::printf("%-12s %-11s %-5s %8.1f [%7.1f..%7.1f] %8.1f [%7.1f..%7.1f] %6.2f  (per round %4.2f [%4.2f..%4.2f])  %s\n",
                    kind, how, cpu ? "cpu" : "clock", fa.median, fa.low, fa.high, fb.median, fb.low, fb.high, ratio,
                    r.median, r.low, r.high, ratio <= 1.5 ? "met" : "MISSED");
    }
}

// One measurement in a fresh process, as the child printed it.
TTime InFreshProcess(const QString &side, TGetDB kind, const QString &base)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), side, QStringLiteral("--kind"), QString::number(int(kind)),
                 QStringLiteral("--base"), base});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(side), child.readAllStandardError().constData());
        return {};
    }
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    return numbers.size() == 2 ? TTime{numbers[0].toDouble(), numbers[1].toDouble()} : TTime{};
}

qint64 TextBytes(const TItemList &list)
{
    qint64 chars = 0;
    for (int row = 0; row < list.Count(); ++row)
        for (QString TDBData::*field : TDBDataFields)
            chars += list.Field(row, field).size();
    return chars * 2;
}

struct TKind {
    const char *name;
    TGetDB kind;
};

int RunChild(const TOptions &options)
{
    Configure(options.base);
    const TGetDB kind = TGetDB(options.kind);
    TTime time;
    if (options.child == QStringLiteral("reader")) {
        time = Reader(kind);
    } else {
        const TFloorList list = ReadFloorList(FloorListFile(options.base, kind));
        time = Floor(kind, list);
    }
    std::printf("%.3f %.3f\n", time.wall, time.cpu);
    return time.wall < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const TOptions options = ParseOptions(application.arguments());
    if (!options.child.isEmpty())
        return RunChild(options);

    // Everything the program writes goes to a temporary folder: the local
    // store beside a pretend executable, the databases, the pictures.
    QTemporaryDir root;
    const QString base = options.library.isEmpty() ? root.path() : options.library;
    QElapsedTimer generation;
    generation.start();
    if (QFile::exists(FloorListFile(base, gdbSeries))) {
        std::printf("Library taken from %s\n", qPrintable(base));
        Configure(base);
    } else {
        std::printf("Generating %d artists x %d albums and %d series in %s ...\n", options.artists,
                    options.albumsPerArtist, options.series, qPrintable(base));
        Generate(base, options);
    }
    std::printf("Ready in %.1f s. %d warm rounds, %d first reads per side; milliseconds, median [low..high].\n\n",
                double(generation.elapsed()) / 1000.0, options.rounds, options.fresh);
    std::fflush(stdout);

    std::printf("%-12s %-11s %-5s %8s %17s %8s %17s %6s  %-31s %s\n", "kind", "", "", "reader A", "", "floor B", "",
                "A/B", "", "goal <= 1.5");
    const TKind kinds[] = {{"series (0)", gdbSeries}, {"artists (3)", gdbMusic}, {"albums (4)", gdbMusicAlbums}};
    for (const TKind &kind : kinds) {
        const TFloorList list = ReadFloorList(FloorListFile(base, kind.kind));
        TSides fresh;
        for (int round = 0; round < options.fresh; ++round) {
            fresh.reader.push_back(InFreshProcess(QStringLiteral("reader"), kind.kind, base));
            fresh.floor.push_back(InFreshProcess(QStringLiteral("floor"), kind.kind, base));
        }
        TSides warm;
        for (int round = 0; round < options.rounds; ++round) {
            warm.reader.push_back(Reader(kind.kind));
            warm.floor.push_back(Floor(kind.kind, list));
        }
        PrintRow(kind.name, "first read", fresh);
        PrintRow(kind.name, "warm", warm);
        std::fflush(stdout);
    }

    std::printf("\n%-12s %14s %14s %16s %9s %16s %9s  %s\n", "kind", "heap bytes", "list bytes",
                "UTF-16 text bytes", "read/text", "after a walk", "walk/text", "goal <= 2 (read, walk)");
    for (const TKind &kind : kinds) {
        TItemList list;
        const qint64 before = HeapInUse();
        LoadDBItems(kind.kind, list, TReadPass::First);
        const qint64 heap = HeapInUse() - before;
        const qint64 reported = qint64(list.MemoryUsage());
        const qint64 text = TextBytes(list);
        // A job walks the list with Item(), every row once.
        for (int row = 0; row < list.Count(); ++row)
            gSink = gSink + size_t(list.Item(row).Name.size());
        const qint64 walked = HeapInUse() - before;
        const auto verdict = [text](qint64 bytes) { return bytes <= 2 * text ? "met" : "MISSED"; };
        std::printf("%-12s %14lld %14lld %16lld %9.2f %16lld %9.2f  %s, %s\n", kind.name,
                    static_cast<long long>(heap), static_cast<long long>(reported), static_cast<long long>(text),
                    double(heap) / double(text), static_cast<long long>(walked), double(walked) / double(text),
                    verdict(heap), verdict(walked));
    }
    std::printf("\nfirst read: each side measured once in a fresh process of its own, the sides taking turns;\n"
                "warm: the sides taking turns in this process.  per round: the median of A/B of the rounds.\n"
                "clock: time on the clock; cpu: processor time of the process (user and system) in the same span.\n"
                "heap bytes: growth of the allocator's bytes in use across one LoadDBItems into an empty list;\n"
                "list bytes: what the list itself reports holding;\n"
                "after a walk: heap growth once Item() has been asked for every row, as a job does;\n"
                "goal: both no more than twice the list's UTF-16 text.\n");
    return 0;
}
