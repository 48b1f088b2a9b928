// A stand-in for the video downloader (yt-dlp, youtube-dl) for tests and the
// offline demo.  It understands what the program relies on:
//   <reference> -o <template> [options]   writes a video file at <template>,
//                                         "%(ext)s" replaced by the extension
//   -U                                    a self-update: writes nothing
// and exits with a code the caller chooses.  Environment:
//   QUOR_STANDIN_LOG     file to which each run appends its arguments as one
//                        JSON array per line
//   QUOR_STANDIN_EXIT    exit code of every run (default 0); a run that exits
//                        with another code writes no file
//   QUOR_STANDIN_FAIL    references, separated by blanks, that exit with 1
//   QUOR_STANDIN_NOFILE  "1": exit 0 without writing a file
//   QUOR_STANDIN_SIZE    bytes of the video file (default 4096)
//   QUOR_STANDIN_EXT     the extension for "%(ext)s" (default "mp4")
//   QUOR_STANDIN_SLEEP_MS  milliseconds to wait before the file is written
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace {

QString setting(const char *name, const QString &fallback = QString())
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : fallback;
}

void logRun(const QStringList &arguments)
{
    const QString logFile = setting("QUOR_STANDIN_LOG");
    if (logFile.isEmpty())
        return;
    QFile log(logFile);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    logRun(arguments);

    QThread::msleep(setting("QUOR_STANDIN_SLEEP_MS", QStringLiteral("0")).toULong());
    if (arguments.contains(QStringLiteral("-U")))
        return setting("QUOR_STANDIN_EXIT", QStringLiteral("0")).toInt();

    const int code = setting("QUOR_STANDIN_EXIT", QStringLiteral("0")).toInt();
    const QStringList failing = setting("QUOR_STANDIN_FAIL").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!arguments.isEmpty() && failing.contains(arguments.first()))
        return 1;
    if (code != 0)
        return code;
    if (setting("QUOR_STANDIN_NOFILE") == QLatin1String("1"))
        return 0;

    const qsizetype output = arguments.indexOf(QStringLiteral("-o"));
    if (output < 0 || output + 1 >= arguments.size()) {
        fprintf(stderr, "standin_downloader: no -o <template>\n");
        return 2;
    }
    const QString file =
        QString(arguments[output + 1]).replace(QStringLiteral("%(ext)s"), setting("QUOR_STANDIN_EXT", QStringLiteral("mp4")));
    if (arguments.contains(QStringLiteral("-w")) && QFileInfo::exists(file))
        return 0; // no overwrites
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile video(file);
    if (!video.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "standin_downloader: cannot write %s\n", qPrintable(file));
        return 3;
    }
    const qint64 size = setting("QUOR_STANDIN_SIZE", QStringLiteral("4096")).toLongLong();
    // A sparse file: a "30 MB video" costs no disk.
    video.resize(size);
    return 0;
}
