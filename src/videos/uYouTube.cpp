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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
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

// Whether a reply is short enough to be searched; a longer one is logged.
bool searchable(const QString &reply)
{
    if (reply.size() <= cMaxReplyLength)
        return true;
    WriteLog(3, QStringLiteral("- Reply of %1 characters not searched: longer than %2.").arg(reply.size()).arg(cMaxReplyLength));
    return false;
}

QString firstValue(const QRegularExpression &pattern, const QString &reply)
{
    if (!searchable(reply))
        return QString();
    const QRegularExpressionMatch match = pattern.match(reply);
    return match.hasMatch() ? name(match, 1) : QString();
}

// The objects of the array that follows the first "key": in `reply` (or the
// one object, where a single entry is given as an object), each from its "{"
// to the "}" that closes it.  Braces inside strings do not count; an object
// left open runs to the end of the reply.
QList<QStringView> arrayEntries(QStringView reply, QLatin1StringView key)
{
    QList<QStringView> entries;
    const QString quotedKey = QStringLiteral("\"") + key + QStringLiteral("\"");
    qsizetype at = reply.indexOf(quotedKey, 0, Qt::CaseInsensitive);
    if (at < 0)
        return entries;
    at += quotedKey.size();
    const auto skipBlanks = [&] {
        while (at < reply.size() && reply.at(at).isSpace())
            ++at;
    };
    skipBlanks();
    if (at >= reply.size() || reply.at(at) != QLatin1Char(':'))
        return entries;
    ++at;
    skipBlanks();
    if (at >= reply.size())
        return entries;
    const bool array = reply.at(at) == QLatin1Char('[');
    if (!array && reply.at(at) != QLatin1Char('{'))
        return entries;
    if (array)
        ++at;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1;
    for (qsizetype i = at; i < reply.size(); ++i) {
        const QChar c = reply.at(i);
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{')) {
            if (depth++ == 0)
                start = i;
        } else if (c == QLatin1Char('}') && depth > 0) {
            if (--depth == 0) {
                entries.append(reply.sliced(start, i + 1 - start));
                if (!array)
                    return entries;
            }
        } else if (depth == 0 && (c == QLatin1Char(']') || c == QLatin1Char('}'))) {
            return entries; // the end of the array
        }
    }
    if (depth > 0)
        entries.append(reply.sliced(start));
    return entries;
}

// Runs `pattern` over each entry of the reply's `key` array and hands every
// match to `take`.  The reply patterns can run far beyond any real entry
// (".+?" and "[^{]+" cross an entry's end), and their time grows steeply with
// the text they run over, so they never see more than one entry, and within
// bounds far above anything real: a reply longer than cMaxReplyLength is not
// searched, an entry longer than cMaxVideoEntryLength is left out, and the
// search ends after cVideoSearchBudgetMs with what it found.  Each bound hit
// writes one error line.
template <typename Take>
void searchEntries(const QString &reply, QLatin1StringView key, const QRegularExpression &pattern, Take take)
{
    if (!searchable(reply))
        return;
    const QList<QStringView> entries = arrayEntries(reply, key);
    QElapsedTimer timer;
    timer.start();
    qsizetype skipped = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (timer.elapsed() >= cVideoSearchBudgetMs) {
            WriteLog(3, QStringLiteral("- Search of %1 stopped after %2 ms: %3 of %4 entries not searched.")
                            .arg(key)
                            .arg(timer.elapsed())
                            .arg(entries.size() - i)
                            .arg(entries.size()));
            break;
        }
        if (entries[i].size() > cMaxVideoEntryLength) {
            ++skipped;
            continue;
        }
        QRegularExpressionMatchIterator matches = pattern.globalMatch(entries[i]);
        while (matches.hasNext())
            take(matches.next());
    }
    if (skipped > 0)
        WriteLog(3, QStringLiteral("- %1 %2 entries skipped: longer than %3 characters.")
                        .arg(skipped)
                        .arg(key)
                        .arg(cMaxVideoEntryLength));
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

// What the downloader writes beside a video or instead of it until the video
// is complete: partial downloads, subtitles, descriptions, thumbnails, and
// the video's cover.  None of them is the video.
bool sideExtension(const QString &extension)
{
    static const QStringList side = {
        QStringLiteral("part"), QStringLiteral("ytdl"),  QStringLiteral("temp"), QStringLiteral("tmp"),
        QStringLiteral("json"), QStringLiteral("description"), QStringLiteral("annotations"),
        QStringLiteral("vtt"),  QStringLiteral("srt"),   QStringLiteral("ass"),  QStringLiteral("ssa"),
        QStringLiteral("lrc"),  QStringLiteral("ttml"),  QStringLiteral("sbv"),  QStringLiteral("srv1"),
        QStringLiteral("srv2"), QStringLiteral("srv3"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"),  QStringLiteral("webp"),  QStringLiteral("url"),  QStringLiteral("desktop"),
        QStringLiteral("webloc"),
    };
    return side.contains(extension, Qt::CaseInsensitive);
}

// The file present for a target: the last one matching it.  Where the
// downloader chooses the extension, only "<name>.<extension>" counts, with an
// extension of its own (no further ".": not "X.mp4.part", "X.en.vtt" or
// another track "X.Live.mp4") that is not a side file's.  The video's cover
// has the same name with ".jpg"; it is not the video (a deleted video would
// otherwise count as present for ever).
QString presentFile(const QString &target)
{
    const QStringList found =
        FindFilesByMask(QString(target).replace(cExtPlaceholder, QStringLiteral("*")), TFindOptions{.withPath = true});
    const QString cover = CoverPath(target);
    const QString name = QFileInfo(target).fileName();
    const qsizetype placeholder = name.indexOf(cExtPlaceholder);
    const qsizetype fixedLength = name.size() - cExtPlaceholder.size();
    for (auto file = found.crbegin(); file != found.crend(); ++file) {
        if (file->compare(cover, Qt::CaseInsensitive) == 0)
            continue;
        if (placeholder >= 0) {
            const QString foundName = QFileInfo(*file).fileName();
            const QString extension = foundName.mid(placeholder, foundName.size() - fixedLength);
            if (extension.isEmpty() || extension.contains(QLatin1Char('.')) || sideExtension(extension))
                continue;
        }
        return *file;
    }
    return QString();
}

// The downloaders an earlier Stop left running, by target: while one still
// writes its target, no second one may start on it.
QHash<QString, QPointer<QProcess>> &abandonedDownloads()
{
    static QHash<QString, QPointer<QProcess>> downloads;
    return downloads;
}

bool stillWriting(const QString &target)
{
    auto &downloads = abandonedDownloads();
    for (auto entry = downloads.begin(); entry != downloads.end();) {
        if (entry.value().isNull() || entry.value()->state() == QProcess::NotRunning)
            entry = downloads.erase(entry);
        else
            ++entry;
    }
    return downloads.contains(target);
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
    searchEntries(reply, QLatin1String("track"), pattern, [&list](const QRegularExpressionMatch &match) {
        const QString track = name(match, 1);
        const int playCount = TextToInt(value(match, 2), -1);
        const int listeners = TextToInt(value(match, 3), -1);
        const QString address = value(match, 4);
        const QString artist = name(match, 5);
        const QString text = artist + QStringLiteral(" - ") + track + QLatin1Char('|') + QString::number(playCount)
                             + QLatin1Char('|') + QString::number(listeners) + QLatin1Char('|') + address;
        if (playCount < YoutubePlayCount || listeners < YoutubeListeners) {
            WriteLog(4, QStringLiteral("  S: ") + text);
            return;
        }
        WriteLog(4, QStringLiteral("  A: ") + text);
        list.append({YoutubeCorrect ? artist + QLatin1Char('|') + track : track, address});
    });
    return int(list.size());
}

int ParseSimilarArtists(TCandidateList &list, const QString &reply)
{
    static const QRegularExpression pattern =
        replyPattern(R"(name.:.([^"]+)[^{]+mbid.:.([^"]+)[^{]+match.:.([^"]+))");
    if (reply.trimmed().isEmpty())
        return -1;
    int taken = 0;
    searchEntries(reply, QLatin1String("artist"), pattern, [&list, &taken](const QRegularExpressionMatch &match) {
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
            return;
        }
        WriteLog(4, QStringLiteral("  A: ") + text);
        ++taken;
        const TVideoCandidate entry{artist, id};
        const auto place = std::lower_bound(list.begin(), list.end(), entry, [](const auto &a, const auto &b) {
            return a.Text().compare(b.Text(), Qt::CaseInsensitive) < 0;
        });
        if (place == list.end() || place->Text().compare(entry.Text(), Qt::CaseInsensitive) != 0)
            list.insert(place, entry);
    });
    return taken;
}

int ParseAudioDBVideos(TCandidateList &list, const QString &reply)
{
    static const QRegularExpression pattern =
        replyPattern(R"(strTrack.:.([^"]+).+?strTrackThumb.:.([^"]+).+?strMusicVid.:.([^"]+))");
    // What the groups read from a JSON null followed by a comma.
    static const QString null = QStringLiteral("ull,");
    list.clear();
    if (reply.trimmed().isEmpty())
        return -1;
    searchEntries(reply, QLatin1String("mvids"), pattern, [&list](const QRegularExpressionMatch &match) {
        const QString track = name(match, 1);
        QString thumbnail = value(match, 2);
        if (thumbnail == null)
            thumbnail.clear();
        const QString video = value(match, 3);
        if (video == null) { // an entry without a video
            WriteLog(4, QStringLiteral("  S: ") + track + QStringLiteral("||") + thumbnail);
            return;
        }
        WriteLog(4, QStringLiteral("  A: ") + track + QLatin1Char('|') + video + QLatin1Char('|') + thumbnail);
        list.append({track, YoutubeADBCover ? video + QLatin1Char('|') + thumbnail : video});
    });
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

TDownloadResult RunDownloader(TGetDB mediaKind, const QString &videoRef, const QString &artist, const QString &track,
                              TDownloaderRun run)
{
    const bool selfUpdate = run == TDownloaderRun::SelfUpdate;
    // A failure line; every one counts a missing video (never the update).
    const auto missing = [selfUpdate](TDownloadResult result, const QString &line, quint8 type = 4) {
        WriteLog(type, line);
        if (!selfUpdate)
            ++CountMissing;
        return result;
    };

    QString target;
    QStringList arguments;
    QString parameterLine;
    QString reference;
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
            return TDownloadResult::Unavailable;
        }
        if (!insideFolder(target, folder))
            return missing(TDownloadResult::NotRun,
                           QStringLiteral("  Youtube: Target file outside ") + folder + QStringLiteral(": ") + target, 3);
        if (stillWriting(target)) {
            WriteLog(4, QStringLiteral("  Youtube: A download stopped earlier still writes ") + target
                            + QStringLiteral(", not started again."));
            return TDownloadResult::NotRun;
        }
    }

    const QString program = Platform::FindProgram(YoutubeProgram);
    if (program.isEmpty())
        return missing(TDownloadResult::Unavailable, QStringLiteral("  Youtube: ") + YoutubeProgram + QStringLiteral(" not found."), 3);

    if (!selfUpdate) {
        // A batch program gets its arguments through cmd.exe: only a
        // reference without cmd's special characters is handed to it.
        reference = downloaderReference(videoRef);
        if (reference.isEmpty() || (Platform::IsBatchProgram(program) && Platform::HoldsCmdSpecial(reference)))
            return missing(TDownloadResult::Failed,
                           QStringLiteral("  Youtube: Video reference refused: [") + videoRef + QLatin1Char(']'), 3);
        // Split first, replace then: the target stays one argument whatever
        // the artist or the track is called.
        arguments = QStringList{reference, QStringLiteral("-o")};
        for (QString argument : Platform::SplitCommandLine(YoutubeParameter))
            arguments.append(argument.replace(cFileNamePlaceholder, target));
        parameterLine = reference + QStringLiteral(" -o ") + QString(YoutubeParameter).replace(cFileNamePlaceholder, target);
    }

    WriteLog(4, QStringLiteral("  Youtube: Execute ") + YoutubeProgram + QLatin1Char(' ') + parameterLine);
    const TProgramRun end = RunProgram(program, arguments, TStopRule::EndOnStop);
    if (end.end == TProgramRun::TEnd::NotStarted)
        return missing(TDownloadResult::Unavailable, QStringLiteral("  Youtube: Execution failed: ") + end.errorText);
    if (end.end == TProgramRun::TEnd::Abandoned) {
        // Stop or the application closing ended the wait: the video was not
        // tried to the end.  The code is that of a program still running.
        if (!selfUpdate)
            abandonedDownloads().insert(target, end.left);
        return missing(TDownloadResult::NotRun,
                       QStringLiteral("  Youtube: Execution completed with error: ") + QString::number(cStillActive));
    }
    // A crash has no code of its own.
    const int exitCode = end.end == TProgramRun::TEnd::Exited ? end.exitCode : -1;
    if (exitCode != 0)
        return missing(TDownloadResult::Failed,
                       QStringLiteral("  Youtube: Execution completed with error: ") + QString::number(exitCode));
    WriteLog(4, QStringLiteral("  Youtube: Execution completed successfully. [") + elapsedText(end.elapsedMs) + QLatin1Char(']'));
    if (selfUpdate)
        return TDownloadResult::NotRun;

    const QString file = presentFile(target);
    if (file.isEmpty())
        return missing(TDownloadResult::Failed, QStringLiteral("  Youtube: Target file not found :("));
    if (YoutubeSmallDelete && FileSizeOf(file) < qint64(YoutubeSmallSize) * 1048576) {
        WriteLog(4, QStringLiteral("  Youtube: Target file size less then ") + QString::number(YoutubeSmallSize)
                        + QStringLiteral("Mb. Delete!"));
        DeletePath(file, QStringLiteral("Youtube.Less:"));
        ++CountMissing;
    } else {
        ++CountDownloaded;
    }
    return TDownloadResult::Downloaded;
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
