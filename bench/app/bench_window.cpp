// The main window on a generated library of 100,000 albums and 20,000
// artists (a music database made from the fixture schema):
//   - the readers' own time for the two lists, and the time from creating the
//     window (which reads every list) to its first shown frame;
//   - sorting the album list by each column, against std::stable_sort of the
//     same records with the same comparison;
//   - the process's peak memory.
//
//   bench_window [albums] [artists]      (run with QT_QPA_PLATFORM=offscreen or under Xvfb)
#include "app/uMain.h"
#include "app/uTrees.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "library/uDB.h"
#include "platform/uPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool exec(sqlite3 *db, const QByteArray &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "SQL failed: %s\n", error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// The music database of the media centre with `artists` album artists and
// `albums` albums (one track each; every tenth album has two discs).
bool generateMusicDatabase(const QString &path, int albums, int artists)
{
    QFile schema(QStringLiteral(QUOR_FIXTURES_DIR "/schemas/musicdatabase.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = exec(db, schema.readAll()) && exec(db, "BEGIN");
    sqlite3_stmt *artist = nullptr;
    sqlite3_stmt *track = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO albumartist (strAlbumArtist) VALUES (?)", -1, &artist, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO tracks (strPath, strArtist, strAlbumArtist, strAlbum, strTitle, iTrack, "
                                  "iYear, iDisc, iNumDisc) VALUES (?, ?, ?, ?, 'Track 1', 1, ?, ?, ?)",
                                  -1, &track, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < artists; ++i) {
        const QByteArray name = QStringLiteral("Artist %1").arg(i * 7919 % artists, 5, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_text(artist, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(artist) == SQLITE_DONE;
        sqlite3_reset(artist);
    }
    for (int i = 0; ok && i < albums; ++i) {
        const QByteArray artistName = QStringLiteral("Artist %1").arg(i % artists, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray album = QStringLiteral("Album %1").arg((i * 104729) % albums).toUtf8();
        const QByteArray file = "D:\\Music\\" + artistName + "\\" + album + "\\01.flac";
        const int discs = i % 10 == 0 ? 2 : 1;
        sqlite3_bind_text(track, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(track, 2, artistName.constData(), int(artistName.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(track, 3, artistName.constData(), int(artistName.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(track, 4, album.constData(), int(album.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(track, 5, 1960 + i % 60);
        sqlite3_bind_int(track, 6, discs);
        sqlite3_bind_int(track, 7, discs);
        ok = sqlite3_step(track) == SQLITE_DONE;
        sqlite3_reset(track);
    }
    sqlite3_finalize(artist);
    sqlite3_finalize(track);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// The same records as the reader makes, put straight into the list (for
// when no reader is built in).
void generateAlbums(TItemList &list, int albums, int artists)
{
    list.BeginUpdate();
    for (int i = 0; i < albums; ++i) {
        TDBData item;
        item.ID = QString::number(i);
        item.Name = QStringLiteral("Artist %1 - Album %2")
                        .arg(i % artists, 5, 10, QLatin1Char('0'))
                        .arg((i * 104729) % albums);
        item.HCD = QStringLiteral("-");
        item.HFC = i % 3 == 0 ? QStringLiteral("OK") : QStringLiteral("-");
        item.HFA = QString::number(i % 10 == 0 ? 2 : 1);
        item.HAC = i % 2 == 0 ? QStringLiteral("OK") : QStringLiteral("-");
        item.Year = QString::number(1960 + i % 60);
        list.Append(item);
    }
    list.EndUpdate();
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
    const int albums = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int artists = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir folder;
    Platform::SetExecutablePathForTesting(folder.filePath(QStringLiteral("bin/QuorTools")));
    ResetSettingsToDefaults();

    const QString musicDB = folder.filePath(QStringLiteral("MusicDatabaseV13.db3"));
    QElapsedTimer timer;
    timer.start();
    if (!generateMusicDatabase(musicDB, albums, artists)) {
        std::fprintf(stderr, "could not generate the music database\n");
        return 1;
    }
    std::printf("library: %d albums, %d artists (generated in %.0f ms)\n", albums, artists, msSince(timer));

    Music = true;
    MusicMVC = false;
    MusicDB = musicDB;
    const QString art = folder.filePath(QStringLiteral("art/"));
    MusicFolder = art;
    MusicFolderBanner = art;
    MusicFolderBackground = art;
    MusicFolderAlbums = art;

    // The readers on their own.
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
    const bool readersBuiltIn = readAlbums > 0;
    if (readersBuiltIn)
        std::printf("readers alone: %.0f ms (%d artists, %d albums)\n", readersMs, readArtists, readAlbums);
    else
        std::printf("readers alone: no items read (the readers are not part of this build)\n");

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
    std::printf("window shown: %.0f ms", windowMs);
    if (readersBuiltIn)
        std::printf(" (%.2f x the readers' time; goal < 2)\n", windowMs / readersMs);
    else
        std::printf(" (with empty lists)\n");

    TItemList &list = window.List(ltAlbums);
    if (list.Count() == 0) {
        std::printf("album records generated straight into the list for the sort figures\n");
        generateAlbums(list, albums, artists);
        QApplication::processEvents();
    }

    auto *model = window.Tree(ltAlbums)->Model();
    std::printf("sorting %d albums, ascending (ms): column  window  std::stable_sort  ratio\n", list.Count());
    double worst = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Both sort the same records, starting from the order shown now.
        std::vector<TDBData> records;
        records.reserve(size_t(list.Count()));
        for (int row = 0; row < model->rowCount(); ++row)
            records.push_back(model->Item(row));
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
            sameOrder = model->Item(row) == records[size_t(row)];
        if (!sameOrder)
            std::printf("  column %d: the window's order differs from std::stable_sort's\n", column);
        const double ratio = windowSortMs / std::max(plainMs, 0.001);
        worst = std::max(worst, ratio);
        std::printf("  %2d %-11s %8.1f %12.1f %10.2f\n", column,
                    TreeColumns(ltAlbums)[size_t(column)].caption[0] ? TreeColumns(ltAlbums)[size_t(column)].caption : "(hidden)",
                    windowSortMs, plainMs, ratio);
    }
    std::printf("worst sort ratio: %.2f (goal < 2)\n", worst);
    std::printf("peak memory: %.1f MiB\n", double(peakMemoryKiB()) / 1024.0);
    return 0;
}
