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
//   bench_download save [rounds]
//       The picture-saving path (SaveArtPicture: fetch, write under a
//       temporary name, structural check, move over the target, state and
//       counters) over loopback from the service double, against a plain
//       download of the same bytes through the same web layer written
//       straight to a file; the same three pictures.  The overhead in percent.
//   bench_download run [series] [rounds]
//       A download run (All) of `series` series against the service double
//       with the real politeness limit (3 requests per second to fanart.tv,
//       pictures not limited); each series names three pictures.  Against
//       the floor the limit sets: series / 3 seconds.  Each round takes as
//       long as the floor, so fewer rounds (at least 3) are allowed.
#include "uBenchFigures.h"
#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uPrivateFolders.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "servicedouble/uServiceDouble.h"
#include "store/uQuorDB.h"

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

// Shared by every bench below; Print flushes after each figure, and RunBench flushes after each
// round, so lines appear while a long run is still going.
QTextStream out(stdout);

// Writes one indented line per figure, with the median first and then the lowest and highest
// values as min and max, all to three decimals; the unit follows only the median.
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

// Builds `items` series whose clear art and banner states are OK, each naming seasons 1, 2 and 3
// in Add with a season banner file for each. It then times an update run of DownloadArt against a
// plain stat of the same files, job first and floor second in every round.
int UpdateBench(int items, int rounds)
{
    QTemporaryDir dir;
    QuorFixture::UsePrivateFolders(dir.path());
    Series = true;
    // The folders end in a slash because the file paths below are made by plain string
    // concatenation, for example SeasonBFolder + "70000_s1.png".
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
        // Each season file is created empty, because the file is opened for writing and closed
        // again when it goes out of scope; the floor only needs it to exist.
        for (int season = 1; season <= 3; ++season) {
            const QString path = SeasonBFolder + id + QStringLiteral("_s%1.png").arg(season);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(path));
            paths.append(path);
        }
    }
    list.EndUpdate();
    // Logging starts once, before the timed loop, so opening the log is not counted in any round.
    StartLog();

    TTextStatusBar bar;
    std::vector<double> job, floor;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        DownloadArt(gdbSeries, list, bar, dmUpdate);
        job.push_back(timer.nsecsElapsed() / 1e6);
        // Any download or missing picture means the run did real work, so its time would not be
        // that of an update with nothing to do; the bench stops instead of printing a misleading
        // figure.
        if (CountDownloaded != 0 || CountMissing != 0)
            qFatal("the update run did something");

        timer.restart();
        int present = 0;
        struct stat info;
        // The comparison yields true (1) for each file that stat finds, so `present` counts
        // existing files; QFile::encodeName gives stat the path in the local file-system encoding.
        for (const QString &path : paths)
            present += ::stat(QFile::encodeName(path).constData(), &info) == 0;
        floor.push_back(timer.nsecsElapsed() / 1e6);
        // Checking the count makes sure the floor really touched every file rather than timing
        // failed lookups.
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
    // Each ratio pairs the job and the floor of the same round, so a slow spell of the machine
    // that hits both sides of a round largely cancels out.
    std::vector<double> ratios;
    for (size_t i = 0; i < job.size(); ++i)
        ratios.push_back(job[i] / floor[i]);
    Print("ratio per round", FigureOf(ratios), "x");
    return 0;
}

// Encodes the image into memory through a QBuffer, so the bytes can be served, checked and written
// without a file.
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
    // The fixed seed gives the same grain on every call, so each call of RealisticPictures yields
    // the same bytes and every round and bench works on identical data.
    QRandomGenerator random(42);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(3)); // grain, as scans and renders have
            // Red runs from 0 to 254 across the width, and the grain of 0 to 2 can push it past
            // 255; the mask wraps that. For example, at x = 999 on a 1000-wide image, 999 * 255 /
            // 1000 = 254, plus 2 gives 256, which becomes 0.
            const int r = (x * 255 / size.width() + noise) & 0xFF;
            const int g = (y * 255 / size.height() + noise) & 0xFF;
            // Blue stays within 28..228, because the sine only adds or takes away up to 100 from
            // 128, so the mask never changes it.
            const int b = int(128 + 100 * std::sin((x + y) / 40.0)) & 0xFF;
            const int dx = x - size.width() / 2, dy = y - size.height() / 2;
            // With alpha, only a centred disc whose radius is half the height is opaque; for
            // 1000x562 that is 562 * 562 / 4 = 78961 = 281 squared, so the corners are fully
            // transparent.
            const int a = alpha ? (dx * dx + dy * dy < size.height() * size.height() / 4 ? 255 : 0) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return image;
}

struct TPicture {
    const char *name;
    QByteArray data;
    QString file;

    // Tests for the PNG file signature; the result picks both the file extension and the content
    // type that is served.
    bool IsPNG() const { return data.startsWith("\x89PNG"); }
};

// The pictures of realistic size and content.
std::vector<TPicture> RealisticPictures()
{
    // The file path is left empty here; CheckBench fills it in once it has written each picture to
    // disk.
    return {
        {"clear art 1000x562 PNG (alpha)", Encode(Artwork(QSize(1000, 562), true), "png"), QString()},
        {"disc 1000x1000 PNG (alpha)", Encode(Artwork(QSize(1000, 1000), true), "png"), QString()},
        {"background 1920x1080 JPEG", Encode(Artwork(QSize(1920, 1080), false), "jpg"), QString()},
    };
}

// Milliseconds the bytes take at 100 Mbit/s.
double At100Mbit(const QByteArray &data)
{
    // Bytes times 8 gives bits, divided by 100e6 bits per second gives seconds, and times 1000
    // gives milliseconds. For example, 204800 bytes are 1638400 bits, or about 16.4 ms.
    return data.size() * 8.0 / 100e6 * 1000;
}

int CheckBench(int rounds)
{
    QTemporaryDir dir;
    std::vector<TPicture> pictures = RealisticPictures();
    for (TPicture &picture : pictures) {
        // The first word of the name plus the extension gives "clear.png", "disc.png" and
        // "background.jpg", so the three files never collide.
        picture.file = dir.filePath(QString::fromLatin1(picture.name).section(QLatin1Char(' '), 0, 0)
                                    + (picture.IsPNG() ? QStringLiteral(".png") : QStringLiteral(".jpg")));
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
            // The structural check works on the bytes already in memory, while CheckPicture below
            // is given the path, so the decode side also includes reading the file.
            if (CheckPictureStructure(picture.data) != TPictureStructure::Whole)
                qFatal("not whole");
            structure.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            if (!CheckPicture(picture.file))
                qFatal("not decodable");
            decode.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double mbit = At100Mbit(picture.data);
        out << QStringLiteral(" %1, %2 bytes (%3 ms at 100 Mbit/s)\n")
                   .arg(QLatin1String(picture.name))
                   .arg(picture.data.size())
                   .arg(mbit, 0, 'f', 1);
        const TFigure a = FigureOf(structure), b = FigureOf(decode);
        Print("structure", a, "ms");
        Print("full decode", b, "ms");
        // The first figure is how many times slower the full decode is than the structural check.
        // The second is the structural check's cost as a percentage of the time the same bytes
        // take to transfer at 100 Mbit/s.
        out << QStringLiteral("  decode / structure: %1x; structure / transfer at 100 Mbit/s: %2%\n")
                   .arg(b.median / a.median, 0, 'f', 1)
                   .arg(a.median / mbit * 100, 0, 'f', 2);
    }
    return 0;
}

int SaveBench(int rounds)
{
    QTemporaryDir dir;
    QuorFixture::UsePrivateFolders(dir.path());
    QuorTest::TServiceDouble server;
    // Done before NewWebClient and SaveArtPicture run, so that the program's settings refer to the
    // double for this bench.
    server.UseInSettings();
    StartLog();
    const TJobRun job; // the web layer fetches for a running job
    TWebClientOptions options;
    options.limiter = nullptr; // pictures are not rate-limited anyway
    const std::unique_ptr<TWebClient> client = NewWebClient(cRefererFanart, options);
    TItemList list;
    // Every save reports its state into this single row's clear art field; it starts as missing.
    list.Append(TDBData{.ID = QStringLiteral("1"), .Name = QStringLiteral("Bench"), .HCA = cStateMissing});
    const QString folder = dir.filePath(QStringLiteral("pictures")) + QLatin1Char('/');
    QDir().mkpath(folder);

    out << QStringLiteral("Picture saving over loopback against a plain download, %1 rounds (A B alternating)\n")
               .arg(rounds);
    int index = 0;
    for (const TPicture &picture : RealisticPictures()) {
        const QString suffix = picture.IsPNG() ? QStringLiteral(".png") : QStringLiteral(".jpg");
        // The counter gives each picture its own served path: bench1.png, bench2.png, bench3.jpg.
        const QString path = QStringLiteral("/pictures/bench%1").arg(++index) + suffix;
        server.Serve(path, {},
                     QuorTest::TCannedReply{200, picture.data,
                                            picture.IsPNG() ? QByteArrayLiteral("image/png") : QByteArrayLiteral("image/jpeg"),
                                            {}});
        const QString url = server.BaseURL() + path;
        const QString target = folder + QStringLiteral("saved") + suffix;
        const QString plainTarget = folder + QStringLiteral("plain") + suffix;
        std::vector<double> save, plain, overhead;
        for (int round = 0; round < rounds; ++round) {
            // Removing the saved file first means each round starts with no file at the target.
            QFile::remove(target);
            TArtPicture art;
            art.artName = QStringLiteral("ClearArt");
            art.url = url;
            art.folder = folder;
            art.target = target;
            QElapsedTimer timer;
            timer.start();
            if (SaveArtPicture(*client, art, TStateField(list, 0, &TDBData::HCA)) != TSaveOutcome::Saved)
                qFatal("the picture was not saved");
            save.push_back(timer.nsecsElapsed() / 1e6);

            // The plain side also starts from no file, so both sides create their file from
            // scratch.
            QFile::remove(plainTarget);
            timer.restart();
            QByteArray body;
            FetchReply(*client, url, body);
            QFile file(plainTarget);
            if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
                qFatal("cannot write %s", qPrintable(plainTarget));
            file.close();
            plain.push_back(timer.nsecsElapsed() / 1e6);
            // Both sides must have moved the same payload: the plain body is compared byte for
            // byte, and the saved file by its size only.
            if (body != picture.data || QFileInfo(target).size() != picture.data.size())
                qFatal("the bytes differ");
            // Overhead as a percentage of the plain time in the same round; for example, a save of
            // 12 ms against a plain download of 10 ms gives 20 %.
            overhead.push_back((save.back() - plain.back()) / plain.back() * 100);
        }
        out << QStringLiteral(" %1, %2 bytes (%3 ms at 100 Mbit/s)\n")
                   .arg(QLatin1String(picture.name))
                   .arg(picture.data.size())
                   .arg(At100Mbit(picture.data), 0, 'f', 1);
        const TFigure a = FigureOf(save), b = FigureOf(plain);
        Print("SaveArtPicture", a, "ms");
        Print("plain download", b, "ms");
        Print("overhead per round", FigureOf(overhead), "%");
        // The same median difference is shown three ways: in milliseconds, relative to the
        // loopback download, and relative to a 100 Mbit/s transfer, which is closer to what a real
        // download would take.
        out << QStringLiteral("  overhead of the medians: %1 ms, %2% of the plain download on loopback, %3% of the "
                              "transfer at 100 Mbit/s\n")
                   .arg(a.median - b.median, 0, 'f', 3)
                   .arg((a.median - b.median) / b.median * 100, 0, 'f', 1)
                   .arg((a.median - b.median) / At100Mbit(picture.data) * 100, 0, 'f', 1);
    }
    StopLog();
    return 0;
}

// Each series gets a canned fanart.tv reply naming three pictures on the double: clear art, logo
// and banner. Every round resets the states, runs DownloadArt in All mode, and compares its time
// with the time the rate limit alone sets.
int RunBench(int count, int rounds)
{
    QTemporaryDir dir;
    QuorFixture::UsePrivateFolders(dir.path());
    DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
    if (!DBInit())
        qFatal("no local store");
    QuorTest::TServiceDouble server;
    server.UseInSettings();
    FanartAPIKey = QStringLiteral("bench");
    Series = true;
    SeriesRandom = false;
    SeriesFolder = dir.filePath(QStringLiteral("clearart")) + QLatin1Char('/');
    SeriesLFolder = dir.filePath(QStringLiteral("clearlogo")) + QLatin1Char('/');
    SeriesBFolder = dir.filePath(QStringLiteral("banner")) + QLatin1Char('/');
    for (const QString &folder : {SeriesFolder, SeriesLFolder, SeriesBFolder})
        QDir().mkpath(folder);

    TItemList list;
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(70000 + i);
        const auto entry = [&server, &id](const char *key, const char *kind) {
            return QStringLiteral("\"%1\": [{\"id\": \"1\", \"url\": \"%2\", \"lang\": \"en\", \"likes\": \"0\"}]")
                .arg(QLatin1String(key), server.PictureURL(id + QLatin1Char('-') + QLatin1String(kind) + QStringLiteral(".png")));
        };
        const QString reply = QStringLiteral("{\"name\": \"Series %1\", \"thetvdb_id\": \"%1\", %2, %3, %4}")
                                  .arg(id, entry("hdclearart", "clearart"), entry("hdtvlogo", "logo"),
                                       entry("tvbanner", "banner"));
        server.Serve(QStringLiteral("/fanart/v3/tv/") + id, {}, QuorTest::TCannedReply{200, reply.toUtf8()});
        list.Append(TDBData{.ID = id, .Name = QStringLiteral("Series ") + id});
    }
    StartLog();
    TTextStatusBar bar;
    // At 3 requests per second, `count` requests take count / 3 seconds; for example, 300 series
    // give 100000 ms.
    const double floor = count / 3.0 * 1000;
    std::vector<double> times, ratios;
    for (int round = 0; round < rounds; ++round) {
        // Marking the picture states missing again before each round makes every round download
        // everything again instead of finding the work done.
        for (int row = 0; row < list.Count(); ++row)
            for (QString TDBData::*field : {&TDBData::HCA, &TDBData::HCL, &TDBData::HBP, &TDBData::HAC})
                list.SetField(row, field, cStateMissing);
        // Clearing the recorded requests makes the count checked after the run cover only this
        // round.
        server.ClearRequests();
        QElapsedTimer timer;
        timer.start();
        DownloadArt(gdbSeries, list, bar, dmAll);
        times.push_back(timer.nsecsElapsed() / 1e6);
        ratios.push_back(times.back() / floor);
        // Exactly three pictures per series and one fanart.tv request per series are required; any
        // other result stops the bench, since the time would not match the floor's model.
        if (CountDownloaded != 3 * count || server.RequestsTo(QStringLiteral("/fanart")).size() != count)
            qFatal("downloaded %d pictures with %d fanart.tv requests", CountDownloaded,
                   int(server.RequestsTo(QStringLiteral("/fanart")).size()));
        out << QStringLiteral("  round %1: %2 ms\n").arg(round + 1).arg(times.back(), 0, 'f', 0);
        out.flush();
    }
    StopLog();
    out << QStringLiteral("Download run (All) of %1 series, 3 pictures each, fanart.tv at 3 requests per second, "
                          "%2 rounds\n")
               .arg(count)
               .arg(rounds);
    Print("DownloadArt", FigureOf(times), "ms");
    out << QStringLiteral("  floor (%1 requests at 3 per second): %2 ms\n").arg(count).arg(floor, 0, 'f', 0);
    Print("ratio to the floor", FigureOf(ratios), "x");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With no argument, or with any word that matches none of the modes, the update bench runs.
    const QString mode = args.value(1, QStringLiteral("update"));
    if (mode == QLatin1String("save"))
        return SaveBench(std::max(15, args.value(2, QStringLiteral("21")).toInt()));
    if (mode == QLatin1String("run"))
        return RunBench(std::max(3, args.value(2, QStringLiteral("300")).toInt()),
                        std::max(3, args.value(3, QStringLiteral("3")).toInt()));
    if (mode == QLatin1String("check"))
        return CheckBench(std::max(15, args.value(2, QStringLiteral("21")).toInt()));
    // For update, the second argument is the number of series, which is not clamped, and the third
    // is the rounds, at least 15.
    return UpdateBench(args.value(2, QStringLiteral("100000")).toInt(), std::max(15, args.value(3, QStringLiteral("15")).toInt()));
}
