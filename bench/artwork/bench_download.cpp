// Two figures of the download job, each side against its floor, the sides
// alternating (A B A B), at least 15 rounds, median and spread printed.
//
//   bench_download update [items] [rounds]
//       An update run with nothing to do: every series has three seasons and
//       every state is "OK", every season banner is on disk.  Floor: one stat
//       per picture file the update test looks at, in a plain loop over the
//       same paths.
//   bench_download check [rounds]
//       The picture check of the download path (structure) against the full
//       decode (CheckPicture) on pictures of realistic size and content: a
//       1000x562 clear art PNG with alpha, a 1000x1000 disc PNG, a 1920x1080
//       JPEG background.
#include "uBenchFigures.h"
#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uPrivateFolders.h"
#include "library/uItemList.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace {

QTextStream out(stdout);

void Print(const char *name, const TFigure &figure, const char *unit)
{
    out << QStringLiteral("  %1: median %2 %3 (min %4, max %5)\n")
               .arg(QLatin1String(name))
               .arg(figure.median, 0, 'f', 3)
               .arg(QLatin1String(unit))
               .arg(figure.low, 0, 'f', 3)
               .arg(figure.high, 0, 'f', 3);
    out.flush();
}

int UpdateBench(int items, int rounds)
{
    QTemporaryDir dir;
    QuorFixture::UsePrivateFolders(dir.path());
    Series = true;
    SeriesFolder = dir.filePath(QStringLiteral("clearart")) + QLatin1Char('/');
    SeriesBFolder = dir.filePath(QStringLiteral("banner")) + QLatin1Char('/');
    SeasonBFolder = dir.filePath(QStringLiteral("seasons")) + QLatin1Char('/');
    for (const QString &folder : {SeriesFolder, SeriesBFolder, SeasonBFolder})
        QDir().mkpath(folder);

    TItemList list;
    QStringList paths; // what the floor looks at: the same files
    list.BeginUpdate();
    for (int i = 0; i < items; ++i) {
        const QString id = QString::number(70000 + i);
        list.Append(TDBData{.ID = id, .Name = QStringLiteral("Series ") + id, .HCA = cStateOK, .HBP = cStateOK,
                            .Add = QStringLiteral("1|2|3")});
        for (int season = 1; season <= 3; ++season) {
            const QString path = SeasonBFolder + id + QStringLiteral("_s%1.png").arg(season);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(path));
            paths.append(path);
        }
    }
    list.EndUpdate();
    StartLog();

    TTextStatusBar bar;
    std::vector<double> job, floor;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        DownloadArt(gdbSeries, list, bar, dmUpdate);
        job.push_back(timer.nsecsElapsed() / 1e6);
        if (CountDownloaded != 0 || CountMissing != 0)
            qFatal("the update run did something");

        timer.restart();
        int present = 0;
        struct stat info;
        for (const QString &path : paths)
            present += ::stat(QFile::encodeName(path).constData(), &info) == 0;
        floor.push_back(timer.nsecsElapsed() / 1e6);
        if (present != paths.size())
            qFatal("files missing");
    }
    StopLog();
    out << QStringLiteral("Update run with nothing to do, %1 series, %2 season files, %3 rounds (A B alternating)\n")
               .arg(items)
               .arg(paths.size())
               .arg(rounds);
    const TFigure a = FigureOf(job), b = FigureOf(floor);
    Print("DownloadArt(update)", a, "ms");
    Print("floor: one stat per file", b, "ms");
    std::vector<double> ratios;
    for (size_t i = 0; i < job.size(); ++i)
        ratios.push_back(job[i] / floor[i]);
    Print("ratio per round", FigureOf(ratios), "x");
    return 0;
}

QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, qstrcmp(format, "png") == 0 ? -1 : 90); // PNG at the usual compression
    return bytes;
}

// Pictures with the texture of real art: soft shapes with a little grain.
QImage Artwork(QSize size, bool alpha)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(3)); // grain, as scans and renders have
            const int r = (x * 255 / size.width() + noise) & 0xFF;
            const int g = (y * 255 / size.height() + noise) & 0xFF;
            const int b = int(128 + 100 * std::sin((x + y) / 40.0)) & 0xFF;
            const int dx = x - size.width() / 2, dy = y - size.height() / 2;
            const int a = alpha ? (dx * dx + dy * dy < size.height() * size.height() / 4 ? 255 : 0) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return image;
}

int CheckBench(int rounds)
{
    QTemporaryDir dir;
    struct TPicture {
        const char *name;
        QByteArray data;
        QString file;
    };
    std::vector<TPicture> pictures = {
        {"clear art 1000x562 PNG (alpha)", Encode(Artwork(QSize(1000, 562), true), "png"), QString()},
        {"disc 1000x1000 PNG (alpha)", Encode(Artwork(QSize(1000, 1000), true), "png"), QString()},
        {"background 1920x1080 JPEG", Encode(Artwork(QSize(1920, 1080), false), "jpg"), QString()},
    };
    for (TPicture &picture : pictures) {
        picture.file = dir.filePath(QString::fromLatin1(picture.name).section(QLatin1Char(' '), 0, 0)
                                    + (picture.data.startsWith("\x89PNG") ? QStringLiteral(".png") : QStringLiteral(".jpg")));
        QFile file(picture.file);
        file.open(QIODevice::WriteOnly);
        file.write(picture.data);
    }
    out << QStringLiteral("Picture check of the download path, %1 rounds (A B alternating)\n").arg(rounds);
    for (const TPicture &picture : pictures) {
        std::vector<double> structure, decode;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            if (CheckPictureStructure(picture.data) != TPictureStructure::Whole)
                qFatal("not whole");
            structure.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            if (!CheckPicture(picture.file))
                qFatal("not decodable");
            decode.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double mbit = picture.data.size() * 8.0 / 100e6 * 1000; // ms at 100 Mbit/s
        out << QStringLiteral(" %1, %2 bytes (%3 ms at 100 Mbit/s)\n")
                   .arg(QLatin1String(picture.name))
                   .arg(picture.data.size())
                   .arg(mbit, 0, 'f', 1);
        const TFigure a = FigureOf(structure), b = FigureOf(decode);
        Print("structure", a, "ms");
        Print("full decode", b, "ms");
        out << QStringLiteral("  decode / structure: %1x; structure / transfer at 100 Mbit/s: %2%\n")
                   .arg(b.median / a.median, 0, 'f', 1)
                   .arg(a.median / mbit * 100, 0, 'f', 2);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1, QStringLiteral("update"));
    if (mode == QLatin1String("check"))
        return CheckBench(std::max(15, args.value(2, QStringLiteral("21")).toInt()));
    return UpdateBench(args.value(2, QStringLiteral("100000")).toInt(), std::max(15, args.value(3, QStringLiteral("15")).toInt()));
}
