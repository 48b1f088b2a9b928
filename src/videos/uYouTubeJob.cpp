// The music-video job: similar artists, the artist walk, the candidates of
// TheAudioDB and Last.fm and what the video store says about each.
#include "videos/uYouTube.h"

#include "app/W7TaskBar.h"
#include "app/uTrayHint.h"
#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "store/uMusic.h"
#include "store/uVideos.h"

#include <QFile>

namespace {

// Provider numbers stored per video name by SetProvider; GetProvider falls back to pvNone, so a
// stored id with pvNone never matches either provider and is passed over as "SDP".
enum TProvider : int { pvNone = 0, pvAudioDB = 1, pvLastFM = 2 };

// Media-centre ids are short numbers; longer ones are MusicBrainz ids.
constexpr int cLastFMIDLength = 9;
// Only ids longer than this are sent to TheAudioDB: a 36-character MusicBrainz id is asked, and a
// 7-digit media-centre id gives zero candidates.
constexpr int cAudioDBIDLength = 10;

// Used only for the log line; 0 prints All, 1 prints Update, and any other value prints Single.
QString methodName(int method)
{
    switch (method) {
    case 0:
        return QStringLiteral("All");
    case 1:
        return QStringLiteral("Update");
    default:
        return QStringLiteral("Single");
    }
}

// Ignores surrounding blanks and letter case, so " AbC " and "abc" count as one video.
bool sameVideo(const QString &a, const QString &b)
{
    return a.trimmed().toLower() == b.trimmed().toLower();
}

// Whether Last.fm is asked by the artist's MusicBrainz id rather than by name.
bool byMusicBrainzID(const TDBData &artist)
{
    // A 36-character id is longer than 9, so Last.fm gets "mbid="; an id of 9 characters or fewer
    // sends the name instead.
    return artist.ID.size() > cLastFMIDLength;
}

// A Last.fm web-service request: `method` with its fixed parameters, the
// limit and the artist.
QString lastFMRequest(const QString &method, int limit, const TDBData &artist)
{
    // The id is only trimmed before encoding, while the name first goes through SafeFileName in
    // Query mode.
    const QString who = byMusicBrainzID(artist)
                            ? QStringLiteral("mbid=") + EncodeQueryValue(artist.ID.trimmed())
                            : QStringLiteral("artist=") + EncodeQueryValue(SafeFileName(artist.Name, TSafeMode::Query));
    // `method` goes in unencoded right after "method=", so callers can pass extra parameters with
    // it, as in "artist.getsimilar&autocorrect=1".
    return ServiceAddress(LastFMURL, QStringLiteral("/2.0/?method=%1&format=json&api_key=").arg(method) + LastFMAPIKey
                                         + QStringLiteral("&limit=%1&%2").arg(limit).arg(who));
}

QString audioDBRequest(const QString &script, const TDBData &artist)
{
    // Always asks by id ("?i="); the callers send it only for ids longer than cAudioDBIDLength.
    return ServiceAddress(AudioDBURL, QStringLiteral("/api/v1/json/") + AudioDBAPIKey + QLatin1Char('/') + script
                                          + QStringLiteral("?i=") + EncodeQueryValue(artist.ID.trimmed()));
}

QString whom(const TDBData &artist)
{
    // For logs: "[id] name" when Last.fm is asked by MusicBrainz id, otherwise the bare name.
    return byMusicBrainzID(artist) ? QLatin1Char('[') + artist.ID + QStringLiteral("] ") + artist.Name : artist.Name;
}

// What a candidate handler returns: Candidate lets the loop go on to the artist's next candidate,
// and Artist ends that loop after Stop or once the downloader cannot run.
enum class TNext { Candidate, Artist };

// "M:" and "D:" as the job counts them.
void showCounters(TStatusBar &statusBar)
{
    // Panels 1 and 2 show the global counters as they stand; DownloadVideos zeroes both when the
    // job starts.
    statusBar.SetPanelText(1, FormatCounter(QStringLiteral("M:"), CountMissing));
    statusBar.SetPanelText(2, FormatCounter(QStringLiteral("D:"), CountDownloaded));
}

// One job per DownloadVideos call; it only holds references, and AddSimilarArtists must run before
// Walk so the appended similar artists are walked too.
class TVideoJob
{
public:
    // The list, status bar and client are referenced, not owned, and must outlive the job.
    TVideoJob(TItemList &list, TStatusBar &statusBar, int method, TWebClient &client)
        : m_list(list)
        , m_statusBar(statusBar)
        , m_method(method)
        , m_client(client)
    {
    }

    // Appends the similar artists as items of their own.  False when a
    // request failed: that ends the job.
    bool AddSimilarArtists();
    // Works each eligible row from the focused row (Single) or row 0, moving the focus along so
    // the user sees progress.
    void Walk();

private:
    struct TCandidate {
        QString entry;  // name "=" value, for the log
        QString artist; // A
        QString track;  // T
        // Built by VideoTarget from the possibly corrected artist and the track; its videoName
        // keys every store lookup, and `present` is the existing file, empty when there is none.
        TVideoTarget target;
        QString storedID; // S
        // The provider stored for videoName when the candidate was prepared.
        int provider = pvNone;
        int position = 0; // (i+1) "/" n
        int count = 0;
    };

    // True only for method 2: then only the focused row and the similar artists it brought are
    // worked.
    bool Single() const { return m_method == 2; }
    void ProcessArtist(const TDBData &artist);
    void AudioDBStep(const TDBData &artist);
    void LastFMStep(const TDBData &artist);
    TCandidate Prepare(const TDBData &artist, const QString &artistName, const TVideoCandidate &entry, int index,
                       int count, const char *source);
    TNext AudioDBCandidate(const TDBData &artist, const TCandidate &candidate, const QString &value);
    TNext LastFMCandidate(const TDBData &artist, const TCandidate &candidate, const QString &page);
    // Whether the video's failed attempts have reached YouTubeMaxAttempts ([SA]).
    bool Exhausted(const TCandidate &candidate, const QString &video, int attempts);
    // Whether `video` is the one stored for the name ([SDU]); another one is
    // logged to be downloaded again.
    bool StoredAlready(const TCandidate &candidate, const QString &video);
    // Runs the downloader; a failed video counts one more attempt.  True when
    // the video was downloaded.
    bool Download(const TDBData &artist, const TCandidate &candidate, const QString &video, int attempts);
    // Fetches a cover only when none exists beside the video file.
    void Cover(const TCandidate &candidate, const QString &videoFile, const QString &address);
    void Downloaded(const TCandidate &candidate, const QString &tag, int provider, const QString &video);
    void HTTPException(const TDBData &artist, const TWebError &error);
    // Writes to the text panel only.
    void Status(const QString &text) { m_statusBar.SetPanelText(TStatusBar::TextPanel, text); }

    TItemList &m_list;
    TStatusBar &m_statusBar;
    const int m_method;
    TWebClient &m_client;
    // Set when the downloader cannot run at all: the walk ends.
    bool m_noDownloader = false;
};

bool TVideoJob::AddSimilarArtists()
{
    const int focused = m_list.FocusedRow();
    // No focused row in Single mode: nothing is added and true is returned; Walk then finds no
    // start row and returns too.
    if (Single() && focused < 0)
        return true;
    TCandidateList similar;
    // Single starts at the focused row and breaks after it; otherwise every row is asked.
    for (int row = Single() ? focused : 0; row < m_list.Count(); ++row) {
        // Lets a Stop click clear ProcessRun between requests.
        ProcessMessages();
        if (!ProcessRun)
            break;
        const TDBData artist = m_list.Item(row);
        // Outside Single only artists flagged cVideoDownload are asked.
        if (Single() || artist.HYT == cVideoDownload) {
            Status(QStringLiteral("Get Last.fm Similar artists for ") + artist.Name + QStringLiteral("..."));
            WriteLog(4, QStringLiteral("- Get Last.fm Similar artists for ") + whom(artist));
            try {
                FetchReply(m_client, lastFMRequest(QStringLiteral("artist.getsimilar&autocorrect=1"), YoutubeSimilarMax, artist));
            } catch (const TWebError &error) {
                HTTPException(artist, error);
                // A failed request ends the whole job: DownloadVideos then skips Walk.
                return false;
            }
            // An empty reply adds nothing and is not an error.
            if (!m_client.Body().isEmpty()) {
                const int found = ParseSimilarArtists(similar, m_client.Text());
                WriteLog(4, QStringLiteral("  Last.fm Similar artists found [%1] for [").arg(found) + artist.ID
                                + QStringLiteral("] ") + artist.Name);
            }
        }
        if (Single())
            break;
    }
    // The total across all asked artists, collected in one list before anything is appended.
    WriteLog(4, QStringLiteral("- Last.fm Similar artists found [%1]").arg(similar.size()));

    // Appending happens after the request loop, so the request loop never sees these rows; Walk
    // reads Count() each pass and reaches them.
    for (const TVideoCandidate &entry : similar) {
        if (!ProcessRun)
            break;
        const QString &name = entry.name;
        const QString &id = entry.value;
        TDBData item;
        item.ID = id;
        item.Name = name;
        item.HCA = item.HCL = item.HCD = cStateMissing;
        // The stored download flag, with true when nothing is stored for the name.
        item.HYT = GetDownload(name, true, gdbMusic) ? cVideoDownload : cVideoSkip;
        // This label is how Walk picks the similar rows in Single mode and how
        // removeSimilarArtists finds them afterwards.
        item.Add = cSimilarLabel;
        // Only a real MusicBrainz id is kept: the store's ids end up in the
        // request paths of later jobs.
        if (GetMID(name, QString(), gdbMusic).isEmpty() && !id.isEmpty()) {
            // Returns empty for an id it does not accept, in which case nothing is stored.
            const QString mbid = AcceptedMusicBrainzID(id, name);
            if (!mbid.isEmpty())
                SetMID(name, mbid, gdbMusic);
        }
        m_list.Append(item);
    }
    return true;
}

void TVideoJob::Walk()
{
    // Taken once for the taskbar total; the loop bound reads Count() anew each pass.
    const int count = m_list.Count();
    const int start = Single() ? m_list.FocusedRow() : 0;
    if (start < 0)
        return;
    if (!Single()) {
        SetTaskbarProgress(0, quint64(count));
        SetTaskbarState(tbpsNormal);
    }
    for (int row = start; row < m_list.Count(); ++row) {
        // The focus moves before the Stop check, so a stop leaves it on a row that was never
        // worked unless it is moved back below.
        m_list.SetFocusedRow(row);
        if (!Single())
            SetTaskbarProgress(quint64(row), quint64(count));
        ProcessMessages();
        // m_noDownloader is set by Download when the downloader is unavailable.
        if (!ProcessRun || m_noDownloader) {
            // This artist was never worked on: the focus goes back to the
            // last one that was, where the user sees how far the job got.
            if (row > start)
                m_list.SetFocusedRow(row - 1);
            break;
        }
        const TDBData artist = m_list.Item(row);
        // The focused artist in Single mode is worked whatever its flag and even with no YouTube
        // folder set.
        const bool theFocused = Single() && row == start;
        // After the focused artist only the similar artists it brought are done.
        if (Single() && !theFocused && artist.Add != cSimilarLabel)
            continue;
        // Any other artist is skipped when flagged cVideoSkip or when YoutubeFolder is blank.
        if (!theFocused && (artist.HYT == cVideoSkip || YoutubeFolder.trimmed().isEmpty())) {
            WriteLog(4, QStringLiteral("- Skip [") + artist.HYT + QStringLiteral("] ") + artist.ID + QLatin1Char(' ')
                            + artist.Name);
            continue;
        }
        ProcessArtist(artist);
        // Counters are refreshed after each worked artist, not per video.
        showCounters(m_statusBar);
        // Without YoutubeSimilar no similar rows were appended, so Single stops after the focused
        // artist.
        if (Single() && !YoutubeSimilar)
            break;
    }
}

void TVideoJob::ProcessArtist(const TDBData &artist)
{
    // A web error in the TheAudioDB step is caught inside it, so the Last.fm step still runs.
    if (YoutubeADB)
        AudioDBStep(artist);
    // After Stop nothing more is asked for this artist.
    if (YoutubeTopTracks && ProcessRun && !m_noDownloader)
        LastFMStep(artist);
}

void TVideoJob::AudioDBStep(const TDBData &artist)
{
    try {
        Status(QStringLiteral("Get AudioDB URLs for ") + artist.ID + QLatin1Char(' ') + artist.Name + QStringLiteral("..."));
        QString corrected;
        TCandidateList videos;
        int count = 0;
        // Shorter ids leave count 0 and `videos` empty, so the candidate loop runs zero times.
        if (artist.ID.size() > cAudioDBIDLength) {
            // An extra request for the artist's name as TheAudioDB spells it; a non-empty answer
            // replaces artist.Name for the videos.
            if (YoutubeCorrect) {
                WriteLog(4, QStringLiteral("- Get AudioDB Artist Name for [") + artist.ID + QStringLiteral("] ") + artist.Name);
                FetchReply(m_client, audioDBRequest(QStringLiteral("artist-mb.php"), artist));
                if (!m_client.Body().isEmpty()) {
                    corrected = ParseAudioDBArtist(m_client.Text());
                    WriteLog(4, QStringLiteral("  Artist name: [") + corrected + QStringLiteral("] for ") + artist.Name);
                }
            }
            WriteLog(4, QStringLiteral("- Get AudioDB URLs for [") + artist.ID + QStringLiteral("] ") + artist.Name);
            FetchReply(m_client, audioDBRequest(QStringLiteral("mvid-mb.php"), artist));
            // Unlike the other requests, the body is parsed without an emptiness check.
            count = ParseAudioDBVideos(videos, m_client.Text());
        }
        WriteLog(4, QStringLiteral("  URLs [%1] retrive for ").arg(count) + artist.Name);
        int n = count;
        // A cap of 0 or less means no cap; 12 videos with YoutubeADBMax 5 give n = 5.
        if (YoutubeADBMax > 0 && YoutubeADBMax < count) {
            n = YoutubeADBMax;
            WriteLog(4, QStringLiteral("  URLs [%1] processed for ").arg(n) + artist.Name);
        }
        const QString artistName = YoutubeCorrect && !corrected.isEmpty() ? corrected : artist.Name.trimmed();
        // Also bounded by the list size, so n larger than the parsed list cannot index past it.
        for (int i = 0; i < n && i < videos.size(); ++i) {
            const TCandidate candidate = Prepare(artist, artistName, videos[i], i, n, "AudioDB");
            if (AudioDBCandidate(artist, candidate, videos[i].value) == TNext::Artist)
                break;
        }
    } catch (const TWebError &error) {
        HTTPException(artist, error);
    }
}

void TVideoJob::LastFMStep(const TDBData &artist)
{
    try {
        Status(QStringLiteral("Get Last.fm URLs for ") + artist.ID + QLatin1Char(' ') + artist.Name + QStringLiteral("..."));
        WriteLog(4, QStringLiteral("- Get Last.fm URLs for ") + whom(artist));
        // YoutubeMax is sent as the limit; every parsed track is then tried.
        FetchReply(m_client, lastFMRequest(QStringLiteral("artist.gettoptracks&autocorrect=1"), YoutubeMax, artist));
        TCandidateList tracks;
        const int count = ParseTopTracks(tracks, m_client.Text());
        WriteLog(4, QStringLiteral("  URLs [%1] retrive for ").arg(count) + artist.Name);
        for (int i = 0; i < tracks.size(); ++i) {
            // Last.fm candidates always use the artist's own name unless Prepare finds
            // "artist|track".
            const TCandidate candidate = Prepare(artist, artist.Name.trimmed(), tracks[i], i, int(tracks.size()), "Last.fm");
            if (LastFMCandidate(artist, candidate, tracks[i].value) == TNext::Artist)
                break;
        }
    } catch (const TWebError &error) {
        HTTPException(artist, error);
    }
}

TVideoJob::TCandidate TVideoJob::Prepare(const TDBData &artist, const QString &artistName, const TVideoCandidate &entry,
                                         int index, int count, const char *source)
{
    TCandidate candidate;
    candidate.entry = entry.Text();
    candidate.artist = artistName;
    candidate.track = entry.name.trimmed();
    // An entry "A|B" gives track "B"; "A" replaces the artist only with YoutubeCorrect on.
    const qsizetype bar = entry.name.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        if (YoutubeCorrect)
            candidate.artist = entry.name.left(bar).trimmed();
        candidate.track = entry.name.mid(bar + 1).trimmed();
    }
    candidate.position = index + 1;
    candidate.count = count;
    // 1-based, e.g. the third of five is "[3/5] ".
    const QString position = QStringLiteral("[%1/%2] ").arg(candidate.position).arg(count);
    WriteLog(4, QStringLiteral("  ") + QLatin1String(source) + QStringLiteral(" URL ") + position + QStringLiteral("for ")
                    + artist.Name + QStringLiteral(" :: ") + candidate.entry);
    Status(QStringLiteral("Get Youtube ") + position + candidate.track + QStringLiteral(" by ") + artist.Name);
    candidate.target = VideoTarget(candidate.artist, candidate.track);
    // Looked up by videoName, so every step after this sees what was stored before this candidate.
    candidate.storedID = GetVideoID(candidate.target.videoName);
    candidate.provider = GetProvider(candidate.target.videoName, pvNone);
    return candidate;
}

// A candidate passed over: "  [<tag>]: <target><why>".
void passOver(const QString &tag, const TVideoTarget &target, const QString &why)
{
    // Writes "  [<tag>]: <target><why>" at log level 4.
    WriteLog(4, QStringLiteral("  [") + tag + QStringLiteral("]: ") + target.target + why);
}

QString inTheList(const QString &stored)
{
    return QStringLiteral(" removed, ID ") + stored + QStringLiteral(" in the downloaded list.");
}

QString onOtherProvider(const QString &stored)
{
    return QStringLiteral(" removed, ID ") + stored + QStringLiteral(" in the downloaded list on other provider.");
}

TNext TVideoJob::AudioDBCandidate(const TDBData &artist, const TCandidate &candidate, const QString &value)
{
    // The value is "video|thumbnail": "abc|pic" gives video "abc" and thumbnail "pic"; without a
    // bar the whole value is the video and there is no thumbnail.
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    const QString video = bar < 0 ? value : value.left(bar);
    const QString thumbnail = bar < 0 ? QString() : value.mid(bar + 1);
    const TVideoTarget &target = candidate.target;
    const QString &stored = candidate.storedID;

    // Counted attempts for this video under this name, 0 when none are stored.
    const int attempts = GetAttempt(target.videoName, video, 0);
    if (Exhausted(candidate, video, attempts))
        return TNext::Candidate;
    // An existing file still gets its cover if it has none.
    if (!target.present.isEmpty()) {
        passOver(QStringLiteral("SE"), target, QStringLiteral(" already have."));
        Cover(candidate, target.present, thumbnail);
        return TNext::Candidate;
    }
    if (!stored.isEmpty()) {
        // A video stored by Last.fm is left alone here.
        if (candidate.provider != pvAudioDB) {
            passOver(QStringLiteral("SDP"), target, onOtherProvider(stored));
            return TNext::Candidate;
        }
        // Re-downloading a stored TheAudioDB video needs YouTubeADBUAlready and a video id.
        if (!YouTubeADBUAlready || video.isEmpty()) {
            passOver(QStringLiteral("SD"), target, inTheList(stored));
            return TNext::Candidate;
        }
        if (StoredAlready(candidate, video))
            return TNext::Candidate;
    }
    // Stop is checked only after the logged skips, so a stopped artist still logs them.
    if (!ProcessRun)
        return TNext::Artist;
    if (video.isEmpty())
        return TNext::Candidate;
    if (Download(artist, candidate, video, attempts)) {
        Downloaded(candidate, QStringLiteral("ADB"), pvAudioDB, video);
        // The downloader chose the extension; a file deleted as too small has no cover.
        const QString file = VideoTarget(candidate.artist, candidate.track).present;
        if (!file.isEmpty())
            Cover(candidate, file, thumbnail);
    }
    // An unavailable downloader ends this artist's loop; Walk then stops at the next row.
    return m_noDownloader ? TNext::Artist : TNext::Candidate;
}

// `page` is the track's Last.fm page, fetched only after the skips so skipped candidates cost no
// request.
TNext TVideoJob::LastFMCandidate(const TDBData &artist, const TCandidate &candidate, const QString &page)
{
    const TVideoTarget &target = candidate.target;
    const QString &stored = candidate.storedID;

    if (!target.present.isEmpty()) {
        passOver(QStringLiteral("SE"), target, QStringLiteral(" already have."));
        return TNext::Candidate;
    }
    if (!stored.isEmpty()) {
        // Without YouTubeUAlready any stored id is kept, whichever provider stored it.
        if (!YouTubeUAlready) {
            passOver(QStringLiteral("SDN"), target, inTheList(stored));
            return TNext::Candidate;
        }
        if (candidate.provider != pvLastFM) {
            passOver(QStringLiteral("SDP"), target, onOtherProvider(stored));
            return TNext::Candidate;
        }
    }
    QString video;
    try {
        // Errors are caught here, not in LastFMStep, so one failed page loses only this candidate:
        // `video` stays empty.
        FetchReply(m_client, page);
        if (!m_client.Body().isEmpty())
            video = ParseYouTubeID(m_client.Text());
    } catch (const TWebStopped &) {
        // Stop: the job ends quietly.
    } catch (const TWebError &) {
        WriteLog(3, QStringLiteral("- HTTP Exception for ") + artist.ID + QLatin1Char(' ') + artist.Name
                        + QStringLiteral(" [") + StatusTextForLog(m_client) + QLatin1Char(']'));
    }
    // The attempt check also runs with an empty video id, against the attempts stored under that
    // empty id.
    const int attempts = GetAttempt(target.videoName, video, 0);
    if (Exhausted(candidate, video, attempts))
        return TNext::Candidate;
    if (YouTubeUAlready && !video.isEmpty() && !stored.isEmpty() && StoredAlready(candidate, video))
        return TNext::Candidate;
    // After Stop this ends the artist's loop before any download.
    if (!ProcessRun)
        return TNext::Artist;
    if (video.isEmpty())
        return TNext::Candidate;
    if (Download(artist, candidate, video, attempts))
        Downloaded(candidate, QStringLiteral("LFM"), pvLastFM, video);
    return m_noDownloader ? TNext::Artist : TNext::Candidate;
}

bool TVideoJob::Exhausted(const TCandidate &candidate, const QString &video, int attempts)
{
    // With YouTubeMaxAttempts 3, 2 failed attempts still pass (3 >= 3) and 3 are exhausted (3 >= 4
    // is false).
    if (YouTubeMaxAttempts >= attempts + 1)
        return false;
    passOver(QStringLiteral("SA"), candidate.target, QStringLiteral(", ID ") + video + QLatin1Char('|') + VideoHash(video)
                                                         + QStringLiteral(", the number of attempts is exhausted."));
    return true;
}

bool TVideoJob::StoredAlready(const TCandidate &candidate, const QString &video)
{
    const QString &stored = candidate.storedID;
    // Same video, ignoring case and blanks: skipped as "SDU".
    if (sameVideo(stored, video)) {
        passOver(QStringLiteral("SDU"), candidate.target, inTheList(stored));
        return true;
    }
    WriteLog(4, QStringLiteral("  Re-Download ") + candidate.target.target + QStringLiteral(" ID [") + stored
                    + QStringLiteral("] <> [") + video + QLatin1Char(']'));
    return false;
}

bool TVideoJob::Download(const TDBData &artist, const TCandidate &candidate, const QString &video, int attempts)
{
    Status(QStringLiteral("Download Youtube [%1/%2] ").arg(candidate.position).arg(candidate.count) + candidate.track
           + QStringLiteral(" by ") + artist.Name);
    // Each result is handled: Failed counts one more attempt for this name and video, Unavailable
    // stops the walk, and NotRun counts nothing.
    switch (RunDownloader(gdbMusic, video, candidate.artist, candidate.track, TDownloaderRun::Video)) {
    case TDownloadResult::Downloaded:
        return true;
    case TDownloadResult::Failed:
        SetAttempt(candidate.target.videoName, video, attempts + 1);
        return false;
    case TDownloadResult::Unavailable:
        m_noDownloader = true;
        return false;
    case TDownloadResult::NotRun:
        return false;
    }
    // For a result value outside the four cases.
    return false;
}

void TVideoJob::Cover(const TCandidate &candidate, const QString &videoFile, const QString &address)
{
    const QString cover = CoverPath(videoFile);
    // An existing cover is never fetched again.
    if (!QFile::exists(cover))
        FetchCover(candidate.target.videoName, m_client, address, cover);
}

void TVideoJob::Downloaded(const TCandidate &candidate, const QString &tag, int provider, const QString &video)
{
    const QString &name = candidate.target.videoName;
    WriteLog(4, QStringLiteral("  [DB]: ") + name + QStringLiteral(" P:") + tag + QLatin1Char(':')
                    + QString::number(provider) + QStringLiteral(" V:") + video + QStringLiteral(" stored."));
    // Id, provider and a zeroed attempt count are stored under videoName; the later candidate
    // checks read these.
    SetVideoID(name, video);
    SetProvider(name, provider);
    SetAttempt(name, video, 0);
}

void TVideoJob::HTTPException(const TDBData &artist, const TWebError &error)
{
    // A request refused or ended by Stop is no error; the job ends quietly.
    if (dynamic_cast<const TWebStopped *>(&error))
        return;
    const QString subject = QStringLiteral("- HTTP Exception for ") + artist.ID + QLatin1Char(' ') + artist.Name;
    // Logged at level 3 with the client's status text; the status panel gets the subject only.
    WriteLog(3, subject + QLatin1Char(' ') + TWebError::ClassName() + QLatin1Char(' ') + error.Message()
                    + QStringLiteral(" [") + StatusTextForLog(m_client) + QLatin1Char(']'));
    Status(subject);
}

// Removes the items the similar-artist phase added, after the walk.
void removeSimilarArtists(TItemList &list)
{
    // Walks from the end and removes each run of consecutive similar rows in one call: with rows
    // 3, 4 and 5 similar, row 5 finds first = 3, Remove(3, 3), and the loop goes on from row 2.
    for (int row = list.Count() - 1; row >= 0; --row) {
        if (list.Field(row, &TDBData::Add) != cSimilarLabel)
            continue;
        int first = row;
        while (first > 0 && list.Field(first - 1, &TDBData::Add) == cSimilarLabel)
            --first;
        list.Remove(first, row - first + 1);
        row = first;
    }
}

} // namespace

// Returns false when no music-video job ran; a downloader self-update may still have run before
// that.
bool DownloadVideos(TGetDB mediaKind, TItemList &list, TStatusBar &statusBar, int method, const TWebClientOptions &options)
{
    CountDownloaded = 0;
    bool stoppedDuringUpdate = false;
    // The self-update runs before the media-kind check, so it happens for any kind.
    if (YoutubeUpdate && Youtube) {
        // The job is running from here on as far as Stop is concerned: Stop
        // ends the update's wait and the pause after it.
        const bool wasRunning = ProcessRun;
        // ProcessRun is forced on so Stop can end the update's wait and the 2000 ms pause; the
        // caller's value is restored after.
        ProcessRun = true;
        RunDownloader(mediaKind, QString(), QString(), QString(), TDownloaderRun::SelfUpdate);
        if (ProcessRun)
            options.clock->WaitMs(2000);
        // A Stop during the update is remembered and applied at 531, so the job then starts
        // already stopped.
        stoppedDuringUpdate = !ProcessRun;
        ProcessRun = wasRunning;
    }
    // Needs music, YouTube on and at least one of Last.fm top tracks or TheAudioDB.
    if (mediaKind != gdbMusic || !Youtube || !(YoutubeTopTracks || YoutubeADB))
        return false;

    WriteLog(1, QStringLiteral("Youtube Music (Artists) mode:"));
    SetTrayHint(cAppTitle + QLatin1Char('\n') + QStringLiteral("Youtube (Music) download ..."));
    WriteLog(1, QStringLiteral("- Metod: ") + methodName(method));
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    ProcessBusy = true;
    ProcessRun = !stoppedDuringUpdate;
    CountMissing = 0;

    // Shared by the normal and the exception path: similar rows are removed and the busy flags
    // cleared either way.
    const auto end = [&list, &statusBar] {
        if (YoutubeSimilar)
            removeSimilarArtists(list);
        showCounters(statusBar);
        WriteLog(1, QStringLiteral("Download complete. Missing: %1 Download: %2").arg(CountMissing).arg(CountDownloaded));
        statusBar.SetPanelText(TStatusBar::TextPanel, QString());
        SetTrayHint(cAppTitle);
        ProcessRun = false;
        ProcessBusy = false;
    };
    try {
        // Declared before the job, so the client outlives the job that references it.
        const std::unique_ptr<TWebClient> client = NewWebClient(LastFMSiteURL, options);
        TVideoJob job(list, statusBar, method, *client);
        // Walk runs only when the similar-artist phase is off or its requests all succeeded.
        if (!YoutubeSimilar || job.AddSimilarArtists())
            job.Walk();
    } catch (...) {
        // Whatever failed, the list loses its similar artists and the job
        // flags are cleared; the error goes on to the caller.
        end();
        // The exception goes on to the caller after cleanup.
        throw;
    }
    end();
    return true;
}
