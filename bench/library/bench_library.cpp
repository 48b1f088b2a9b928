// Library readers at the size of a large media centre: a music library of
// 100,000 albums by 20,000 artists (half of them with a MusicBrainz id in the
// local store, every picture folder configured, a third of the pictures
// present) and a TVSeries library of 5,000 series.
//
// For each kind it prints the time LoadDBItems takes beside what the work
// cannot do without: the SQLite library running the same statement to its
// last row (every column read as text) plus one stat() per picture file the
// reader has to look for.  Goal: each reader within 2x of that sum.  Then the
// memory the loaded list takes against the UTF-16 size of its texts (goal:
// no more than 2x).
//
// Usage: bench_library [--artists N] [--albums-per-artist M] [--series N] [--rounds R]

#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uDB.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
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
    int rounds = 3;
};

TOptions ParseOptions(const QStringList &arguments)
{
    TOptions options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const int value = arguments[i + 1].toInt();
        if (arguments[i] == QStringLiteral("--artists"))
            options.artists = value;
        else if (arguments[i] == QStringLiteral("--albums-per-artist"))
            options.albumsPerArtist = value;
        else if (arguments[i] == QStringLiteral("--series"))
            options.series = value;
        else if (arguments[i] == QStringLiteral("--rounds"))
            options.rounds = std::max(1, value);
    }
    return options;
}

// Keeps the column reads from being optimised away.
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

// The best of `rounds` runs, in milliseconds.
double BestOf(int rounds, const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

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

struct TPictureSet {
    std::vector<QByteArray> files;  // one stat() each
    std::vector<QByteArray> folders; // listed once each
};

int StatAll(const TPictureSet &set)
{
    int found = 0;
    struct stat info;
    for (const QByteArray &file : set.files)
        if (::stat(file.constData(), &info) == 0)
            ++found;
    for (const QByteArray &folder : set.folders)
        found += int(QDir(QFile::decodeName(folder)).entryList(QDir::Files).size());
    return found;
}

qint64 TextBytes(const TItemList &list)
{
    qint64 chars = 0;
    for (int row = 0; row < list.Count(); ++row)
        for (QString TDBData::*field : TDBDataFields)
            chars += list.Field(row, field).size();
    return chars * 2;
}

struct TKindRun {
    const char *name;
    TGetDB kind;
    TPictureSet pictures;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const TOptions options = ParseOptions(application.arguments());

    // Everything the program writes goes to a temporary folder: the local
    // store beside a pretend executable, the databases, the pictures.
    QTemporaryDir root;
    const QString base = root.path();
    QDir().mkpath(base + QStringLiteral("/bin"));
    Platform::SetExecutablePathForTesting(base + QStringLiteral("/bin/QuorTools"));
    ResetSettingsToDefaults();
    LogConf = TLogConf{};
    LogConf.isLog = false;
    PathMap = PathMapFor(base + QStringLiteral("/media"));
    if (!StartQuorDB()) {
        std::fprintf(stderr, "the local store could not be created in %s\n", qPrintable(base));
        return 1;
    }

    const auto folder = [&base](const char *name) {
        const QString path = base + QStringLiteral("/art/") + QLatin1String(name);
        QDir().mkpath(path);
        return path;
    };
    const auto native = [](const QString &path) { return QFile::encodeName(path); };

    std::printf("Generating %d artists x %d albums and %d series in %s ...\n", options.artists,
                options.albumsPerArtist, options.series, qPrintable(base));
    QElapsedTimer generation;
    generation.start();

    // Music
    TMusicDB music(base + QStringLiteral("/mc/MusicDatabaseV13.db3"));
    const QList<QPair<QString, QString>> albums =
        GenerateMusic(music, {options.artists, options.albumsPerArtist, 1});
    music.Close();
    Music = true;
    MusicDB = music.Path();
    MusicMVC = false;
    MusicAfromT = true;
    MusicFolder = folder("music/clearart");
    MusicFolderBanner = folder("music/banner");
    MusicFolderBackground = folder("music/backgrounds") + QLatin1Char('/');
    MusicFolderAlbums = folder("music/cdart");
    ThumbsFolder = folder("thumbs");
    QDir().mkpath(ThumbsFolder + QStringLiteral("/Music/Albums"));

    TKindRun artists{"artists (3)", gdbMusic, {}};
    for (int a = 1; a <= options.artists; ++a) {
        const QString name = ArtistName(a);
        const QString clearArt = MusicFolder + QLatin1Char('/') + name + QStringLiteral(".png");
        const QString banner = MusicFolderBanner + QLatin1Char('/') + name + QStringLiteral(".png");
        artists.pictures.files.push_back(native(clearArt));
        artists.pictures.files.push_back(native(banner));
        if (a % 3 == 0) {
            PlacePicture(clearArt);
            PlacePicture(banner);
            PlacePicture(MusicFolderBackground + name + QStringLiteral(" (1).jpg"));
            PlacePicture(MusicFolderBackground + name + QStringLiteral(" (2).jpg"));
        }
        if (a % 2 == 0)
            SetMID(name, QStringLiteral("%1-0000-4000-8000-000000000000").arg(a, 8, 16, QLatin1Char('0')), gdbMusic);
    }
    artists.pictures.folders.push_back(native(MusicFolderBackground));

    TKindRun albumRun{"albums (4)", gdbMusicAlbums, {}};
    for (qsizetype i = 0; i < albums.size(); ++i) {
        const QString disc = MusicFolderAlbums + QLatin1Char('/') + albums[i].first + QStringLiteral(" - ")
                             + albums[i].second + QStringLiteral(".png");
        const QString cover = ThumbsFolder + QStringLiteral("/Music/Albums/") + albums[i].first + QLatin1Char('-')
                              + albums[i].second + QStringLiteral("L.jpg");
        albumRun.pictures.files.push_back(native(disc));
        albumRun.pictures.files.push_back(native(cover));
        if (i % 3 == 0) {
            PlacePicture(disc);
            PlacePicture(cover);
        }
    }

    // TV series
    TTVSeriesDB tv(base + QStringLiteral("/mc/TVSeriesDatabase4.db3"));
    const QList<int> seriesIds = GenerateTVSeries(tv, options.series, QStringLiteral("D:\\TV"));
    tv.Close();
    Series = true;
    SeriesDB = tv.Path();
    SeriesFolder = folder("tv/clearart");
    SeriesLFolder = folder("tv/logo");
    SeriesCFolder = folder("tv/cdart");
    SeriesBFolder = folder("tv/banner");
    SeriesCharFolder = folder("tv/character");
    TKindRun seriesRun{"series (0)", gdbSeries, {}};
    for (qsizetype i = 0; i < seriesIds.size(); ++i)
        for (const QString &picturesFolder : {SeriesFolder, SeriesLFolder, SeriesCFolder, SeriesBFolder, SeriesCharFolder}) {
            const QString file = picturesFolder + QLatin1Char('/') + QString::number(seriesIds[i]) + QStringLiteral(".png");
            seriesRun.pictures.files.push_back(native(file));
            if (i % 3 == 0)
                PlacePicture(file);
        }
    std::printf("Generated in %.1f s\n\n", double(generation.elapsed()) / 1000.0);

    std::printf("%-12s %8s %11s %11s %9s %11s %7s  %s\n", "kind", "items", "reader ms", "sqlite ms", "stat ms",
                "sum ms", "ratio", "goal <= 2");
    std::vector<TKindRun *> runs = {&seriesRun, &artists, &albumRun};
    struct TMemory {
        const char *name;
        qint64 heap, reported, text, walked;
    };
    std::vector<TMemory> memory;
    for (TKindRun *run : runs) {
        const TDBSource source = DBSourceOf(run->kind, TReadPass::First);
        qint64 rows = 0;
        int present = 0;
        const double sqliteMs = BestOf(options.rounds, [&] { rows = RunStatement(source); });
        const double statMs = BestOf(options.rounds, [&] { present = StatAll(run->pictures); });
        TItemList list;
        const double readerMs = BestOf(options.rounds, [&] { LoadDBItems(run->kind, list, TReadPass::First); });
        const double sum = sqliteMs + statMs;
        std::printf("%-12s %8d %11.1f %11.1f %9.1f %11.1f %7.2f  %s   (rows %lld, pictures found %d)\n", run->name,
                    list.Count(), readerMs, sqliteMs, statMs, sum, readerMs / sum, readerMs <= 2 * sum ? "met" : "MISSED",
                    static_cast<long long>(rows), present);

        list.Clear();
        const qint64 before = HeapInUse();
        LoadDBItems(run->kind, list, TReadPass::First);
        const qint64 heap = HeapInUse() - before;
        const qint64 reported = qint64(list.MemoryUsage());
        const qint64 text = TextBytes(list);
        // A job that walks the list with Item() unpacks every record.
        for (int row = 0; row < list.Count(); ++row)
            gSink = gSink + size_t(list.Item(row).Name.size());
        memory.push_back({run->name, heap, reported, text, HeapInUse() - before});
    }

    std::printf("\n%-12s %14s %14s %16s %7s  %-9s %16s\n", "kind", "heap bytes", "list bytes", "UTF-16 text bytes",
                "ratio", "goal <= 2", "after a walk");
    for (const TMemory &m : memory)
        std::printf("%-12s %14lld %14lld %16lld %7.2f  %-9s %16lld\n", m.name, static_cast<long long>(m.heap),
                    static_cast<long long>(m.reported), static_cast<long long>(m.text), double(m.heap) / double(m.text),
                    m.heap <= 2 * m.text ? "met" : "MISSED", static_cast<long long>(m.walked));
    std::printf("\nheap bytes: growth of the allocator's bytes in use across one LoadDBItems into an empty list;\n"
                "list bytes: what the list itself reports holding;\n"
                "after a walk: heap growth once Item() has been asked for every row, as a job does (the unpacked\n"
                "records are kept until the list is read again).\n");
    return 0;
}
