#pragma once
// Music videos for the artists of the music library.
//
// Candidates come from TheAudioDB (an artist's music videos: addresses, track
// names, thumbnails) and from Last.fm (an artist's top tracks, whose pages
// name a YouTube video); optionally the artist list is first extended with
// Last.fm's similar artists.  The video store (store/uVideos.h) remembers per
// video name which video was fetched, from which provider, and how often a
// video failed, so a video is fetched once and given up after a set number of
// attempts.  The videos themselves are fetched by an external downloader
// (yt-dlp, or youtube-dl) started directly with an argument list.
//
// Values are taken out of the replies with the regular expressions of this
// unit only; they are the contract with the services' reply formats.

#include "artwork/uInternet.h"
#include "library/uDBData.h"

#include <QList>
#include <QString>

class TItemList;
class TStatusBar;

// One candidate: a name part and a value part, shown in the log as
// name "=" value.  What the parts hold depends on the list:
//   TheAudioDB videos      track name        video address ["|" thumbnail address]
//   Last.fm top tracks     track, or artist "|" track     track page address
//   Last.fm similar        artist name       MusicBrainz artist id
struct TVideoCandidate {
    QString name;
    QString value;

    QString Text() const { return name + QLatin1Char('=') + value; }
    bool operator==(const TVideoCandidate &) const = default;
};
using TCandidateList = QList<TVideoCandidate>;

// The parsers.  Each writes its "  A: " (taken) and "  S: " (skipped) detail
// lines.  -1 for a blank reply, else the number of entries taken.
//
// The list parsers run their pattern over each entry of the reply's array
// ("track", "artist", "mvids") on its own, so no match takes values from two
// entries, and within bounds far above anything real (an entry has about a
// kilobyte; one reply's search takes milliseconds): a reply longer than
// cMaxReplyLength is not searched, a longer entry is left out, a search that
// has run out of time ends with what it found; each writes one error line.
inline constexpr qsizetype cMaxVideoEntryLength = 4096;
inline constexpr qint64 cVideoSearchBudgetMs = 500;
//
// Top tracks below YoutubePlayCount plays or YoutubeListeners listeners are
// skipped.  Clears `list` first.
int ParseTopTracks(TCandidateList &list, const QString &reply);
// Artists whose match is at least YoutubeSimilarPerc percent.  Adds to `list`,
// which stays sorted (letter case ignored) and without duplicates.
int ParseSimilarArtists(TCandidateList &list, const QString &reply);
// An entry without a video (null) is skipped.  Clears `list` first.
int ParseAudioDBVideos(TCandidateList &list, const QString &reply);
// The artist's name in a TheAudioDB artist reply, or empty.
QString ParseAudioDBArtist(const QString &reply);
// The YouTube video id on a Last.fm track page, or empty; writes the
// "    Youtube ID: " line.
QString ParseYouTubeID(const QString &reply);

// Where a video of `artist` and `track` goes, by the YoutubeMask setting.
struct TVideoTarget {
    // Full path; may hold "%(ext)s", the downloader's placeholder for the
    // extension it chooses.
    QString target;
    // The file present for the target (where the target has the
    // placeholder: any single extension but those of partial downloads and
    // of the downloader's side files), full path; empty when there is none.
    QString present;
    // The file name without folder and extension: the video store's key.
    QString videoName;
};
TVideoTarget VideoTarget(const QString &artist, const QString &track);

// The cover picture of a video file: the same path with the extension ".jpg".
QString CoverPath(const QString &videoFile);

enum class TDownloaderRun {
    Video,      // fetch one video into its target
    SelfUpdate, // let the downloader update itself ("-U"); counts nothing
};

// How one run of the downloader ended, for the job's bookkeeping.
enum class TDownloadResult {
    Downloaded,  // a video arrived (also when it was then deleted as too small)
    Failed,      // the video failed: the downloader ended with an error or
                 // without the file, or its reference was refused; counts one
                 // failed attempt for the video
    NotRun,      // nothing was tried for this video: Stop ended the wait, the
                 // target lies outside the video folder, or a downloader left
                 // running by an earlier Stop still writes the same target;
                 // no attempt is counted
    Unavailable, // the downloader cannot run at all (settings empty, program
                 // not found or not startable): no run will do better, the
                 // job ends its walk; no attempt is counted
};

// Runs the downloader once and waits for it while events run.  `videoRef` is
// a video address (TheAudioDB) or a YouTube video id (Last.fm); it reaches the
// downloader as exactly one argument and only when it is an http or https
// address or a bare id of letters, digits, "-" and "_" (an id starting with
// "-" is passed in its address form, so it cannot be read as an option); for
// a batch program (".cmd", ".bat") a reference holding a character cmd.exe
// treats specially is refused too.
// The YoutubeParameter line is split into arguments before "%fn%" is replaced
// by the target.  The wait ends when the downloader ends, the application
// closes, or (during a job) Stop clears ProcessRun; the downloader is then
// left running, and until it ends no other run starts for its target.
// Every failure but empty settings and a target still being written counts
// one missing video.  The self-update never reports Downloaded.
TDownloadResult RunDownloader(TGetDB mediaKind, const QString &videoRef, const QString &artist, const QString &track,
                              TDownloaderRun run);

// Fetches the cover picture at `address` into `coverPath` through the job's
// client.  Nothing is written unless a usable picture arrived, so a failed
// cover is tried again by the next run.  False when there is no address or
// path, or the picture could not be fetched.
bool FetchCover(const QString &videoName, TWebClient &client, const QString &address, const QString &coverPath);

// The music-video job over the artist list (media kind gdbMusic): method 0
// all artists, 1 the same (logged "Update"), 2 the focused artist.  Artists
// added for similar artists are removed from the list when the job ends.
// False when nothing was done: another media kind, Youtube off, or neither
// YoutubeTopTracks nor YoutubeADB on.  `options` configure the job's web
// client; its clock also times the pause after the downloader's self-update.
bool DownloadVideos(TGetDB mediaKind, TItemList &list, TStatusBar &statusBar, int method,
                    const TWebClientOptions &options = {});
