// ClearUnusedPictures against the plain loop it must stay close to: list the
// folder, delete every file whose name is not expected, the same way (through
// DeletePath).  Each round fills one picture folder with `files` pictures, half
// of them named after the items of the list, and runs one side; the sides
// alternate (A B A B ...).  Run with deleting for good, to the trash, or both.
//
//   bench_clear [files] [rounds] [off|on|both]     (see uDeleteBench.h)
//
// Goal: the job's median within 2x the loop's.
#include "uDeleteBench.h"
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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    // The trash of this run lives in the temporary folder, never the user's.
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication application(argc, argv);
    const TDeleteBenchArgs args = DeleteBenchArgs(argc, argv);
    const int files = args.files;
    const QString data = root.filePath(QStringLiteral("data"));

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

    for (const bool trash : args.trashModes) {
        RecycleBin = trash;
        if (!RunDeleteBench(
                "ClearUnusedPictures", "pictures", args, trash, data, [&] { Fill(SeriesFolder, files); },
                [&] {
                    ClearUnusedPictures(ccSeries, list, bar);
                    return CountCleared;
                },
                [&] { return PlainLoop(SeriesFolder, expected); }))
            return 1;
    }
    return 0;
}
