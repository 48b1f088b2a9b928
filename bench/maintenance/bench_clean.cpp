// CleanThumbs against the plain loop it must stay close to: walk the same
// thumbnail tree and delete, the same way (through DeletePath), every picture
// the database does not name.  Each round builds the tree anew: `files`
// pictures spread over the four MovingPictures folders (covers and backdrops,
// full size and thumbnails), half of them named by the plugin's database,
// and runs one side; the sides alternate (A B A B ...).
//
//   bench_clean [files] [rounds] [off|on|both]     (see uDeleteBench.h)
//
// Goal: the job's median within 2x the loop's.
#include "uDeleteBench.h"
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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    // Settings, log and trash of this run live in the temporary folder.
    QuorFixture::UsePrivateFolders(root.path());
    QCoreApplication application(argc, argv);
    const TDeleteBenchArgs args = DeleteBenchArgs(argc, argv);
    const int files = args.files;
    const QString data = root.filePath(QStringLiteral("data"));

    CleanSupport = true;
    CorruptDelete = false;
    OldDelete = false;
    DBFolder = root.filePath(QStringLiteral("database")) + QLatin1Char('/');
    ThFolder = root.filePath(QStringLiteral("Thumbs"));
    QDir().mkpath(DBFolder);

    // The plugin names the even pictures, as it stores them: full Windows
    // paths below its Thumbs folder, one picture a row.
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

    for (const bool trash : args.trashModes) {
        RecycleBin = trash;
        if (!RunDeleteBench(
                "CleanThumbs", "thumbs", args, trash, data, [&] { Fill(ThFolder, files); },
                [&] {
                    LoadCleanList(list);
                    CleanThumbs(list, bar);
                    return CountCleared;
                },
                [&] { return PlainLoop(ThFolder, expected); }))
            return 1;
    }
    return 0;
}
