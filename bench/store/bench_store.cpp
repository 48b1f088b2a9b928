// What a look-up in the local store costs, next to the bare SQLite calls of
// the same query on the same file.  The library reader asks GetMID for names
// the whole-library look-up does not know, each time opening and closing the
// database.
//
// A round runs a batch of look-ups of each side in turn (A B A B ...), so a
// noisy machine falls on all sides alike; a figure is the median over the
// rounds of the time per look-up, with its spread (lowest and highest round).
// Reads are measured in rounds without any write: a write leaves work behind
// (the write-ahead log) that the next read would pay for.  Writes come last,
// in rounds of their own.
//
//   bench_store [rounds [batch]]    (default 21 rounds of 200 look-ups per side)
#include "uBenchFigures.h"
#include "common/uLogging.h"
#include "platform/uPlatform.h"
#include "store/uFakeCDRecords.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uSQLite3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int cStoreRows = 50000;
constexpr int cOldSections = 20000;

QString artist(int i)
{
    return QStringLiteral("artist %1").arg(i);
}

QString mid(int i, int generation = 0)
{
    return QStringLiteral("%1-%2").arg(generation, 4, 10, QLatin1Char('0')).arg(i, 31, 10, QLatin1Char('0'));
}

// Runs the sides in turn, `rounds` times, each time a batch of `batch` calls
// (the call's argument counts on across rounds), and returns for each side
// the median and spread of the microseconds per call.
std::vector<TFigure> measure(int rounds, int batch, const std::vector<std::function<void(int)>> &sides)
{
    std::vector<std::vector<double>> times(sides.size());
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        for (size_t s = 0; s < sides.size(); ++s) {
            clock.start();
            for (int i = 0; i < batch; ++i)
                sides[s](round * batch + i);
            times[s].push_back(double(clock.nsecsElapsed()) / 1000.0 / batch);
        }
    }
    std::vector<TFigure> figures;
    for (const std::vector<double> &series : times)
        figures.push_back(FigureOf(series));
    return figures;
}

void print(const char *what, const TFigure &figure)
{
    std::printf("  %-58s median %9.1f us  [%9.1f .. %9.1f]\n", what, figure.median, figure.low, figure.high);
}

// The same query as GetMID, through nothing but the C library.
QString bareSelect(const QByteArray &file, const QString &key)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT MID FROM Artists WHERE Artist = ?;", -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray utf8 = key.toUtf8();
            sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW)
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

void fillStore()
{
    TSQLite3Database db(DBFileName, TSQLiteOpen::ReadWrite);
    db.BeginTransaction();
    TSQLite3Statement insert = db.Prepare(QStringLiteral("INSERT INTO Artists (Artist, MID) VALUES (?, ?);"));
    for (int i = 0; i < cStoreRows; ++i) {
        insert.Reset();
        insert.BindAll({artist(i), mid(i)});
        insert.Execute();
    }
    db.Commit();
}

void writeOldFile()
{
    QByteArray content;
    for (int i = 0; i < cOldSections; ++i)
        content += "[old artist " + QByteArray::number(i) + "]\r\nMID=" + mid(i, 9).toLatin1() + "\r\nDownload=1\r\n";
    QFile file(OldDataFile(QStringLiteral(".martistid")));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// A reader's pass over `count` names the store does not know: the look-ups
// alone, after the whole-library read, in milliseconds.
double unknownNamesPass(int count)
{
    const TMusicLookup lookup(gdbMusic);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        lookup.MID(QStringLiteral("stranger %1").arg(i), QStringLiteral("-"));
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(15, atoi(argv[1])) : 21;
    const int batch = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    QTemporaryDir folder;
    Platform::SetExecutablePathForTesting(folder.filePath(QStringLiteral("QuorTools")));
    DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
    if (!DBInit()) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(DBFileName));
        return 1;
    }
    fillStore();
    DBInit(); // as at a start: the check, and everything written through to the file
    const QByteArray file = QFile::encodeName(DBFileName);
    QRandomGenerator random(42);
    const auto anyArtist = [&random] { return artist(int(random.bounded(cStoreRows))); };
    const auto nobody = [](int i) { return QStringLiteral("nobody %1").arg(i); };

    std::printf("Local store, %d rows in Artists, SQLite %s, %d rounds of %d calls per side\n", cStoreRows,
                qPrintable(TSQLite3Database::LibraryVersion()), rounds, batch);

    const auto bareHit = [&](int) { bareSelect(file, anyArtist()); };
    const auto bareMiss = [&](int i) { bareSelect(file, nobody(i)); };
    const auto hit = [&](int) { GetMID(anyArtist(), QStringLiteral("-"), gdbMusic); };
    const auto miss = [&](int i) { GetMID(nobody(i), QStringLiteral("-"), gdbMusic); };

    std::printf("reads without an old id file:\n");
    const std::vector<TFigure> plain = measure(rounds, batch, {bareHit, hit, bareMiss, miss});
    print("bare open_v2 + prepare + step + close, hit", plain[0]);
    print("GetMID hit", plain[1]);
    print("bare open_v2 + prepare + step + close, miss", plain[2]);
    print("GetMID miss", plain[3]);

    const double unknownWithout = unknownNamesPass(rounds * batch);

    std::printf("reads with an old id file of %d sections:\n", cOldSections);
    writeOldFile();
    QElapsedTimer firstClock;
    firstClock.start();
    GetMID(nobody(-1), QStringLiteral("-"), gdbMusic);
    std::printf("  %-58s %9.1f us\n", "first GetMID miss (reads the old file once)",
                double(firstClock.nsecsElapsed()) / 1000.0);
    const std::vector<TFigure> withOld = measure(rounds, batch, {bareHit, hit, miss});
    print("bare open_v2 + prepare + step + close, hit", withOld[0]);
    print("GetMID hit", withOld[1]);
    print("GetMID miss (not in the old file either)", withOld[2]);

    std::printf("whole-library look-up (TMusicLookup) of %d names neither store knows:\n", rounds * batch);
    std::printf("  %-58s %9.1f ms\n", "without an old id file", unknownWithout);
    std::printf("  %-58s %9.1f ms\n", "with the old id file", unknownNamesPass(rounds * batch));

    std::printf("writes (after all reads):\n");
    const std::vector<TFigure> writes = measure(
        rounds, std::max(1, batch / 10),
        {[&](int) { SetMID(anyArtist(), mid(1, 1), gdbMusic); },
         [&](int i) { SetMID(QStringLiteral("new %1").arg(i), mid(i, 2), gdbMusic); },
         [&](int i) { GetMID(QStringLiteral("old artist %1").arg(i % cOldSections), QStringLiteral("-"), gdbMusic); }});
    print("SetMID upsert of an existing artist", writes[0]);
    print("SetMID upsert of a new artist", writes[1]);
    print("GetMID of an old entry (copied over on its first look-up)", writes[2]);

    std::printf("ratios of the medians (goal: look-up <= 3.0 x bare; miss with the old file <= hit):\n");
    std::printf("  GetMID hit / bare hit                       %5.2f\n", plain[1].median / plain[0].median);
    std::printf("  GetMID miss / bare miss                     %5.2f\n", plain[3].median / plain[2].median);
    std::printf("  GetMID miss with old file / GetMID hit      %5.2f\n", withOld[2].median / withOld[1].median);
    return 0;
}
