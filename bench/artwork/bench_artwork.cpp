// Picture downloads through SaveArtPicture against plain downloads of the same
// addresses with the same client, from the local service double.  The
// difference is the program's own work per picture: log lines, the picture
// check, the state and list refresh, the temporary file and its move.
//
//   bench_artwork [count] [bytes]      defaults: 1000 pictures of 200 KB
#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uPrivateFolders.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "servicedouble/uServiceDouble.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <filesystem>

namespace {

double PlainRun(TWebClient &client, const QStringList &urls)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray body;
    for (const QString &url : urls) {
        FetchReply(client, url, body);
        if (body.isEmpty())
            qFatal("empty picture");
    }
    return timer.nsecsElapsed() / 1e6;
}

double SaveRun(TWebClient &client, const QStringList &urls, TItemList &list, const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < urls.size(); ++i) {
        TArtPicture picture;
        picture.artName = QStringLiteral("ClearArt");
        picture.url = urls[i];
        picture.folder = folder;
        if (SaveArtPicture(client, picture, TStateField(list, i, &TDBData::HCA)) != TSaveOutcome::Saved)
            qFatal("picture not saved");
    }
    return timer.nsecsElapsed() / 1e6;
}

// The parts of the overhead, each repeated for every saved picture, in ms per picture.
struct TParts {
    double check = 0;  // the picture check (decoding the file)
    double file = 0;   // writing under a temporary name and moving into place
    double log = 0;    // the four detail lines of a saved picture
    double state = 0;  // two state changes with repaint notices and two event pumps
};

TParts MeasureParts(const QString &folder, int count, TItemList &list)
{
    TParts parts;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QElapsedTimer timer;

    timer.start();
    for (const QString &file : files)
        CheckPicture(folder + file);
    parts.check = timer.nsecsElapsed() / 1e6 / files.size();

    QFile first(folder + files.first());
    first.open(QIODevice::ReadOnly);
    const QByteArray picture = first.readAll();
    const QString copies = folder + QStringLiteral("copies/");
    QDir().mkpath(copies);
    timer.restart();
    for (int i = 0; i < count; ++i) {
        const QString temporary = copies + QStringLiteral("%1.part-x.png").arg(i);
        QFile out(temporary);
        out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        out.write(picture);
        out.close();
        std::error_code code;
        std::filesystem::rename(out.filesystemFileName(),
                                QFile(copies + QStringLiteral("%1.png").arg(i)).filesystemFileName(), code);
    }
    parts.file = timer.nsecsElapsed() / 1e6 / count;

    timer.restart();
    for (int i = 0; i < count; ++i) {
        WriteLog(4, QStringLiteral("  Fanart.tv [: ClearArt :] picture for %1 Item %1").arg(i));
        WriteLog(4, QStringLiteral("  Try save fanart.tv ClearArt picture to: ") + folder + QString::number(i));
        WriteLog(4, QStringLiteral("  Check saved fanart.tv ClearArt picture"));
        WriteLog(4, QStringLiteral("  Fanart.tv ClearArt picture saved."));
    }
    parts.log = timer.nsecsElapsed() / 1e6 / count;

    timer.restart();
    for (int i = 0; i < count; ++i) {
        const TStateField state(list, i, &TDBData::HCA);
        state.Set(QStringLiteral("Get ClearArt picture..."));
        ProcessMessages();
        state.Set(cStateOK);
        ProcessMessages();
    }
    parts.state = timer.nsecsElapsed() / 1e6 / count;
    return parts;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int bytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200 * 1024;

    QTemporaryDir root;
    // Everything the run writes (settings, log, pictures) stays in `root`.
    QuorFixture::UsePrivateFolders(root.path());
    ResetSettingsToDefaults();
    RecycleBin = false;
    {
        auto settings = Platform::OpenSettings();
        settings->setValue(QStringLiteral("log/Debug"), 4); // every detail line is written, as at its most costly
        Platform::CommitSettings(*settings);
    }
    StartLog();

    QuorTest::TServiceDouble server;
    if (!server.IsRunning())
        qFatal("the service double did not start");
    QStringList urls;
    for (int i = 0; i < count; ++i)
        urls.append(server.PictureURL(QStringLiteral("bench/%1.png").arg(i), bytes));

    TItemList list;
    for (int i = 0; i < count; ++i)
        list.Append(TDBData{.ID = QString::number(100000 + i), .Name = QStringLiteral("Item %1").arg(i)});
    const QString folder = root.path() + QStringLiteral("/pictures/");

    TWebClientOptions options;
    options.limiter = nullptr; // the picture host is not limited anyway; nothing may wait here
    auto client = NewWebClient(cRefererFanart, options);

    PlainRun(*client, urls.mid(0, 20)); // warm up: connections, the double's picture cache

    // Alternate the two modes so that drift of the machine hits both alike.
    constexpr int kRounds = 3;
    std::vector<double> plain, saved;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(PlainRun(*client, urls));
        QDir(folder).removeRecursively();
        saved.push_back(SaveRun(*client, urls, list, folder));
    }
    const TParts parts = MeasureParts(folder, count, list);
    StopLog();

    const double plainBest = *std::min_element(plain.begin(), plain.end());
    const double savedBest = *std::min_element(saved.begin(), saved.end());
    const double overhead = savedBest - plainBest;
    QTextStream out(stdout);
    out << "Pictures: " << count << " x " << bytes << " bytes, " << kRounds << " rounds, best round of each\n";
    out << "Plain download:  " << QString::number(plainBest, 'f', 1) << " ms  ("
        << QString::number(plainBest / count, 'f', 3) << " ms per picture)\n";
    out << "SaveArtPicture:  " << QString::number(savedBest, 'f', 1) << " ms  ("
        << QString::number(savedBest / count, 'f', 3) << " ms per picture)\n";
    out << "Overhead:        " << QString::number(overhead, 'f', 1) << " ms  ("
        << QString::number(overhead / count, 'f', 3) << " ms per picture) = "
        << QString::number(100.0 * overhead / plainBest, 'f', 1) << " % of the transfer time (goal: under 15 %)\n";
    out << "Parts (ms per picture): picture check " << QString::number(parts.check, 'f', 3) << ", temporary file and move "
        << QString::number(parts.file, 'f', 3) << ", log lines " << QString::number(parts.log, 'f', 3)
        << ", state and events " << QString::number(parts.state, 'f', 3) << "\n";
    out << "All rounds (plain / save, ms):";
    for (int round = 0; round < kRounds; ++round)
        out << "  " << QString::number(plain[size_t(round)], 'f', 0) << " / " << QString::number(saved[size_t(round)], 'f', 0);
    out << "\nCounters: downloaded " << CountDownloaded << ", missing " << CountMissing << "\n";
    return 0;
}
