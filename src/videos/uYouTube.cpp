// The reply parsers, the video file names, the downloader runner and the
// cover pictures of the music-video job.
#include "videos/uYouTube.h"

#include "app/uMainLog.h"
#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uRunProgram.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "platform/uCommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

QRegularExpression replyPattern(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption
                                                                | QRegularExpression::DotMatchesEverythingOption);
}

// A value as the reply writes it, with JSON's "\/" undone.
QString value(const QRegularExpressionMatch &match, int group)
{
    return match.captured(group).replace(QStringLiteral("\\/"), QStringLiteral("/"));
}

// A name: also its "\u" escapes replaced.
QString name(const QRegularExpressionMatch &match, int group)
{
    return UnescapeJSON(value(match, group));
}

QString firstValue(const QRegularExpression &pattern, const QString &reply)
{
    const QRegularExpressionMatch match = pattern.match(reply);
    return match.hasMatch() ? name(match, 1) : QString();
}

const QString cDefaultMask = QStringLiteral("%artist% - %track%.avi");
const QString cExtPlaceholder = QStringLiteral("%(ext)s");
const QString cFileNamePlaceholder = QStringLiteral("%fn%");

// The mask with its placeholders replaced in one pass, so that a name holding
// a placeholder's text is never replaced again.
QString expandMask(const QString &mask, const QString &artist, const QString &track)
{
    static const QRegularExpression placeholders(QStringLiteral("%(artist|track|ext)%"));
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : placeholders.globalMatch(mask)) {
        result += mask.mid(from, match.capturedStart() - from);
        const QString which = match.captured(1);
        if (which == QLatin1String("artist"))
            result += SafeFileName(artist, TSafeMode::FileName);
        else if (which == QLatin1String("track"))
            result += SafeFileName(track, TSafeMode::FileName);
        else
            result += cExtPlaceholder;
        from = match.capturedEnd();
    }
    return result + mask.mid(from);
}

QString withoutExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// Whether `path` lies below `folder`.  A name of ".." in a mask with folders
// could otherwise send a download, and the deletion of a too small one, out
// of the video folder.
bool insideFolder(const QString &path, const QString &folder)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(root, sensitivity);
}

// The reference as the downloader gets it: a bare video id, or an http or
// https address.  Empty when `videoRef` is neither: it comes from web replies
// and must never be able to pass options to the downloader (some have one that
// runs a command after the download).
QString downloaderReference(const QString &videoRef)
{
    static const QRegularExpression bareID(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (bareID.match(videoRef).hasMatch()) {
        if (videoRef.startsWith(QStringLiteral("--")))
            return QString();
        // A bare id starting with a hyphen would be read as an option.
        if (videoRef.startsWith(QLatin1Char('-')))
            return ServiceAddress(YouTubeURL, QStringLiteral("/v/") + videoRef);
        return videoRef;
    }
    for (const QChar c : videoRef)
        if (c.isSpace() || c.unicode() < 32 || c == QLatin1Char('"') || c == QLatin1Char('\'')
            || c == QLatin1Char('`') || c == QLatin1Char('\\'))
            return QString();
    const QUrl url(videoRef, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return videoRef;
}

// The exit code the wait reports when it ended before the downloader did
// (Windows' STILL_ACTIVE).
constexpr int cStillActive = 259;

// The file present for a target: the last one matching it, any extension
// where the downloader chooses it.  The video's cover has the same name with
// ".jpg"; it is not the video (a deleted video would otherwise count as
// present for ever).
QString presentFile(const QString &target)
{
    const QStringList found =
        FindFilesByMask(QString(target).replace(cExtPlaceholder, QStringLiteral("*")), TFindOptions{.withPath = true});
    const QString cover = CoverPath(target);
    for (auto file = found.crbegin(); file != found.crend(); ++file)
        if (file->compare(cover, Qt::CaseInsensitive) != 0)
            return *file;
    return QString();
}

QString elapsedText(qint64 ms)
{
    constexpr qint64 day = 24 * 3600 * 1000;
    return LongTimeText(QTime::fromMSecsSinceStartOfDay(int(ms % day)));
}

} // namespace

// ---------------------------------------------------------------------------
// Parsers

int ParseTopTracks(TCandidateList &list, const QString &reply)
{
    static const QRegularExpression pattern = replyPattern(
        R"(name.\:.([^"]+)[^{]+playcount.\:.([^"]+)[^{]+listeners.\:.([^"]+)[^{]+?url.\:.([^"]+).+?name.\:.([^"]+))");
    list.clear();
    if (reply.trimmed().isEmpty())
        return -1;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(reply)) {
        const QString track = name(match, 1);
        const int playCount = TextToInt(value(match, 2), -1);
        const int listeners = TextToInt(value(match, 3), -1);
        const QString address = value(match, 4);
        const QString artist = name(match, 5);
        const QString text = artist + QStringLiteral(" - ") + track + QLatin1Char('|') + QString::number(playCount)
                             + QLatin1Char('|') + QString::number(listeners) + QLatin1Char('|') + address;
        if (playCount < YoutubePlayCount || listeners < YoutubeListeners) {
            WriteLog(4, QStringLiteral("  S: ") + text);
            continue;
        }
        WriteLog(4, QStringLiteral("  A: ") + text);
        list.append({YoutubeCorrect ? artist + QLatin1Char('|') + track : track, address});
    }
    return int(list.size());
}

int ParseSimilarArtists(TCandidateList &list, const QString &reply)
{
    static const QRegularExpression pattern =
        replyPattern(R"(name.:.([^"]+)[^{]+mbid.:.([^"]+)[^{]+match.:.([^"]+))");
    if (reply.trimmed().isEmpty())
        return -1;
    int taken = 0;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(reply)) {
        const QString artist = name(match, 1);
        const QString id = value(match, 2);
        const QString matchText = value(match, 3);
        bool isNumber = false;
        double matchValue = matchText.toDouble(&isNumber); // "." is the decimal separator
        if (!isNumber)
            matchValue = -1;
        const QString text = artist + QStringLiteral(" - ") + id + QLatin1Char('|') + matchText;
        if (matchValue < YoutubeSimilarPerc / 100.0) {
            WriteLog(4, QStringLiteral("  S: ") + text);
            continue;
        }
        WriteLog(4, QStringLiteral("  A: ") + text);
        ++taken;
        const TVideoCandidate entry{artist, id};
        const auto place = std::lower_bound(list.begin(), list.end(), entry, [](const auto &a, const auto &b) {
            return a.Text().compare(b.Text(), Qt::CaseInsensitive) < 0;
        });
        if (place == list.end() || place->Text().compare(entry.Text(), Qt::CaseInsensitive) != 0)
            list.insert(place, entry);
    }
    return taken;
}

int ParseAudioDBVideos(TCandidateList &list, const QString &reply)
{
    static const QRegularExpression pattern =
        replyPattern(R"(strTrack.:.([^"]+).+?strTrackThumb.:.([^"]+).+?strMusicVid.:.([^"]+))");
    list.clear();
    if (reply.trimmed().isEmpty())
        return -1;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(reply)) {
        const QString track = name(match, 1);
        QString thumbnail = value(match, 2);
        if (thumbnail == QLatin1String("ull,")) // "strTrackThumb":null,
            thumbnail.clear();
        const QString video = value(match, 3);
        WriteLog(4, QStringLiteral("  A: ") + track + QLatin1Char('|') + video + QLatin1Char('|') + thumbnail);
        list.append({track, YoutubeADBCover ? video + QLatin1Char('|') + thumbnail : video});
    }
    return int(list.size());
}

QString ParseAudioDBArtist(const QString &reply)
{
    static const QRegularExpression pattern = replyPattern(R"(strArtist.:.([^"]+))");
    return firstValue(pattern, reply);
}

QString ParseYouTubeID(const QString &reply)
{
    // Track pages named the video in the player's attribute; today's pages
    // carry it in data-youtube-id.
    static const QRegularExpression player = replyPattern(R"(data-youtube-player-id=.([^"]+))");
    static const QRegularExpression today = replyPattern(R"(data-youtube-id=.([^"]+))");
    QString id = firstValue(player, reply);
    if (id.isEmpty())
        id = firstValue(today, reply);
    WriteLog(4, QStringLiteral("    Youtube ID: ") + id);
    return id;
}

// ---------------------------------------------------------------------------
// Video files

TVideoTarget VideoTarget(const QString &artist, const QString &track)
{
    const QString mask = YoutubeMask.isEmpty() ? cDefaultMask : YoutubeMask;
    TVideoTarget result;
    result.target = QDir::toNativeSeparators(QDir::cleanPath(
        QFileInfo(IncludeTrailingPathDelimiter(YoutubeFolder) + expandMask(mask, artist, track)).absoluteFilePath()));
    result.present = presentFile(result.target);
    result.videoName =
        withoutExtension(QFileInfo(QString(result.target).replace(cExtPlaceholder, QStringLiteral("avi"))).fileName());
    return result;
}

QString CoverPath(const QString &videoFile)
{
    const QFileInfo info(videoFile);
    return QDir::toNativeSeparators(info.path() + QLatin1Char('/') + withoutExtension(info.fileName())
                                    + QStringLiteral(".jpg"));
}

// ---------------------------------------------------------------------------
// The downloader

bool RunDownloader(TGetDB mediaKind, const QString &videoRef, const QString &artist, const QString &track,
                   TDownloaderRun run)
{
    const bool selfUpdate = run == TDownloaderRun::SelfUpdate;
    const auto failed = [selfUpdate](const QString &line, quint8 type = 4) {
        WriteLog(type, line);
        if (!selfUpdate)
            ++CountMissing;
        return false;
    };

    QString target;
    QStringList arguments;
    QString parameterLine;
    if (selfUpdate) {
        arguments = QStringList{QStringLiteral("-U")};
        parameterLine = arguments.first();
    } else {
        QString folder;
        if (mediaKind == gdbMusic) {
            WriteLog(4, QStringLiteral("  Youtube: Music mode."));
            folder = YoutubeFolder.trimmed();
            target = VideoTarget(artist, track).target;
        }
        if (folder.isEmpty() || YoutubeProgram.isEmpty() || YoutubeParameter.isEmpty()) {
            WriteLog(3, QStringLiteral("  Youtube: Path, Program, Parameter is empty [%1/%2/%3]")
                            .arg(folder.size())
                            .arg(YoutubeProgram.size())
                            .arg(YoutubeParameter.size()));
            return false;
        }
        if (!insideFolder(target, folder))
            return failed(QStringLiteral("  Youtube: Target file outside ") + folder + QStringLiteral(": ") + target, 3);
        const QString reference = downloaderReference(videoRef);
        if (reference.isEmpty())
            return failed(QStringLiteral("  Youtube: Video reference refused: [") + videoRef + QLatin1Char(']'), 3);
        // Split first, replace then: the target stays one argument whatever
        // the artist or the track is called.
        arguments = QStringList{reference, QStringLiteral("-o")};
        for (QString argument : Platform::SplitCommandLine(YoutubeParameter))
            arguments.append(argument.replace(cFileNamePlaceholder, target));
        parameterLine = reference + QStringLiteral(" -o ") + QString(YoutubeParameter).replace(cFileNamePlaceholder, target);
    }

    const QString program = Platform::FindProgram(YoutubeProgram);
    if (program.isEmpty())
        return failed(QStringLiteral("  Youtube: ") + YoutubeProgram + QStringLiteral(" not found."), 3);

    WriteLog(4, QStringLiteral("  Youtube: Execute ") + YoutubeProgram + QLatin1Char(' ') + parameterLine);
    const TProgramRun end = RunProgram(program, arguments, TStopRule::EndOnStop);
    if (end.end == TProgramRun::TEnd::NotStarted)
        return failed(QStringLiteral("  Youtube: Execution failed: ") + end.errorText);
    // A wait ended by Stop or by the application closing reads the code of a
    // program still running; a crash has no code of its own.
    const int exitCode = end.end == TProgramRun::TEnd::Exited    ? end.exitCode
                         : end.end == TProgramRun::TEnd::Abandoned ? cStillActive
                                                                   : -1;
    if (exitCode != 0)
        return failed(QStringLiteral("  Youtube: Execution completed with error: ") + QString::number(exitCode));
    WriteLog(4, QStringLiteral("  Youtube: Execution completed successfully. [") + elapsedText(end.elapsedMs) + QLatin1Char(']'));
    if (selfUpdate)
        return false;

    const QString file = presentFile(target);
    if (file.isEmpty())
        return failed(QStringLiteral("  Youtube: Target file not found :("));
    if (YoutubeSmallDelete && FileSizeOf(file) < qint64(YoutubeSmallSize) * 1048576) {
        WriteLog(4, QStringLiteral("  Youtube: Target file size less then ") + QString::number(YoutubeSmallSize)
                        + QStringLiteral("Mb. Delete!"));
        DeletePath(file, QStringLiteral("Youtube.Less:"));
        ++CountMissing;
    } else {
        ++CountDownloaded;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Covers

bool FetchCover(const QString &videoName, TWebClient &client, const QString &address, const QString &coverPath)
{
    if (coverPath.isEmpty() || address.isEmpty())
        return false;
    const QString subject = QStringLiteral("  AudioDB Cover for ") + videoName;
    WriteLog(4, subject + QStringLiteral(" download..."));
    QByteArray picture;
    bool received = true;
    try {
        FetchReply(client, address, picture);
    } catch (const TWebError &) {
        received = false;
    }
    if (!received || !SavePictureFile(picture, coverPath)) {
        WriteLog(4, subject + QStringLiteral(" download error. [") + StatusTextForLog(client) + QLatin1Char(']'));
        return false;
    }
    WriteLog(4, subject + QStringLiteral(" saved to ") + coverPath);
    return true;
}
