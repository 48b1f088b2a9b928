// CleanThumbs against the plain loop it must stay close to: walk the same
// thumbnail tree and delete, the same way (through DeletePath), every picture
// the database does not name.  Each round builds the tree anew: `files`
// pictures spread over the four MovingPictures folders (covers and backdrops,
// full size and thumbnails), half of them named by the plugin's database,
// and runs one side; the sides alternate (A B A B ...).
//
//   bench_clean [files] [rounds] [off|on|both]
//       (default 100000 files, 15 rounds, both: trash off, then on)
//
// At least 15 rounds; fewer (at least 3) only when asked for, for a side that
// takes minutes a round, and the figures say so.
// Goal: the job's median within 2x the loop's.
#include "uBenchFigures.h"
#include "common/uConst.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureDB.h"
#include "fixturelib/uPrivateFolders.h"
#include "library/uItemList.h"
#include "maintenance/uClean.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const char *const cFolders[] = {"MovingPictures/Covers/FullSize", "MovingPictures/Covers/Thumbs",
                                "MovingPictures/Backdrops/FullSize", "MovingPictures/Backdrops/Thumbs"};

// The picture `i` below the thumbnail folder, "/"-separated.
QString Picture(int i)
{
    return QLatin1String(cFolders[i % 4]) + QStringLiteral("/%1 (%2).jpg").arg(i / 4).arg(i);
}

void Fill(const QString &thumbs, int files)
{
    QDir(thumbs).removeRecursively();
    for (const char *folder : cFolders)
        QDir().mkpath(thumbs + QLatin1Char('/') + QLatin1String(folder));
    for (int i = 0; i < files; ++i) {
        QFile file(thumbs + QLatin1Char('/') + Picture(i));
        file.open(QIODevice::WriteOnly);
        file.write("jpg");
    }
}

// The floor: what any clean has to do at least.
int PlainLoop(const QString &thumbs, const QSet<QString> &expected)
{
    int deleted = 0;
    const qsizetype below = thumbs.size() + 1;
    QDirIterator it(thumbs + QStringLiteral("/MovingPictures"), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
            && !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            continue;
        if (!expected.contains(path.mid(below).toLower()) && DeletePath(path, QStringLiteral("Clean.Files:")))
            ++deleted;
    }
    return deleted;
}

void ResetTrash(const QString &data)
{
    QDir(data + QStringLiteral("/Trash")).removeRecursively();
    QDir().mkpath(data + QStringLiteral("/Trash/files"));
    QDir().mkpath(data + QStringLiteral("/Trash/info"));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    // Settings, log and trash of this run live in the temporary folder.
    QuorFixture::UsePrivateFolders(root.path());
    QCoreApplication application(argc, argv);
    const int files = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    const int rounds = std::max(3, argc > 2 ? atoi(argv[2]) : 15);
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArrayLiteral("both");
    std::vector<bool> trashModes;
    if (mode != "on")
        trashModes.push_back(false);
    if (mode != "off")
        trashModes.push_back(true);
    const QString data = root.filePath(QStringLiteral("data"));

    CleanSupport = true;
    CorruptDelete = false;
    OldDelete = false;
    DBFolder = root.filePath(QStringLiteral("database")) + QLatin1Char('/');
    ThFolder = root.filePath(QStringLiteral("Thumbs"));
    QDir().mkpath(DBFolder);

    // The plugin names the even pictures, as it stores them: full Windows
    // paths below its Thumbs folder, cover and thumbnail in one row.
    QSet<QString> expected;
    {
        QuorFixture::TFixtureDB db(DBFolder + QStringLiteral("movingpictures.db3"), QStringLiteral("movingpictures.sql"));
        db.Begin();
        for (int i = 0; i < files; i += 2) {
            const QString windows = QStringLiteral("C:\\ProgramData\\Team MediaPortal\\MediaPortal\\Thumbs\\")
                                    + QString(Picture(i)).replace(QLatin1Char('/'), QLatin1Char('\\'));
            db.Insert(QStringLiteral("movie_info"), {QStringLiteral("coverfullpath")}, {windows});
            expected.insert(Picture(i).toLower());
        }
        db.Commit();
    }
    TItemList list;
    TTextStatusBar bar;

    for (const bool trash : trashModes) {
        RecycleBin = trash;
        std::vector<double> job, loop;
        for (int round = 0; round < rounds; ++round) {
            ResetTrash(data);
            Fill(ThFolder, files);
            QElapsedTimer timer;
            timer.start();
            LoadCleanList(list);
            CleanThumbs(list, bar);
            job.push_back(timer.nsecsElapsed() / 1e6);
            const int jobCleared = CountCleared;

            ResetTrash(data);
            Fill(ThFolder, files);
            timer.start();
            const int loopCleared = PlainLoop(ThFolder, expected);
            loop.push_back(timer.nsecsElapsed() / 1e6);
            if (jobCleared != loopCleared || jobCleared != files / 2) {
                std::fprintf(stderr, "cleaned %d, the loop %d, expected %d\n", jobCleared, loopCleared, files / 2);
                return 1;
            }
            std::fprintf(stderr, "  round %d (%s): job %.1f ms, loop %.1f ms\n", round + 1, trash ? "trash" : "for good",
                         job.back(), loop.back());
        }
        const TFigure a = FigureOf(job), b = FigureOf(loop);
        std::vector<double> ratios;
        for (size_t i = 0; i < job.size(); ++i)
            ratios.push_back(job[i] / loop[i]);
        const TFigure r = FigureOf(ratios);
        std::printf("%d thumbs, %d deleted, %s, %d rounds%s\n", files, files / 2, trash ? "to the trash" : "for good",
                    rounds, rounds < 15 ? " (fewer than 15: long rounds)" : "");
        std::printf("  CleanThumbs          median %10.1f ms  min %10.1f  max %10.1f\n", a.median, a.low, a.high);
        std::printf("  plain loop (floor)   median %10.1f ms  min %10.1f  max %10.1f\n", b.median, b.low, b.high);
        std::printf("  ratio of medians %.2f; per round median %.2f (min %.2f, max %.2f) (goal: at most 2)\n",
                    a.median / b.median, r.median, r.low, r.high);
        std::fflush(stdout);
    }
    return 0;
}
