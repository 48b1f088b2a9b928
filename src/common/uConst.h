#pragma once
// Shared constants, tables and the process-wide job state.

#include "common/uDBData.h"

#include <QString>

#include <array>
#include <span>

// Picture states and markers.
inline const QString cStateOK = QStringLiteral("OK");        // the picture file exists
inline const QString cStateMissing = QStringLiteral("-");    // folder set, file missing; also "no value"
inline const QString cFakeMarker = QStringLiteral("Yes");     // Fake column of the main window
inline const QString cVideoDownload = QStringLiteral("D");    // an artist's videos are downloaded
inline const QString cVideoSkip = QStringLiteral("-");        // an artist's videos are not downloaded
inline const QString cSimilarLabel = QStringLiteral("Similar");
inline const QString cTMDBThumbSize = QStringLiteral("/w342");
inline const QString cTMDBFullSize = QStringLiteral("/w780");
inline const QString cBuildTag = QStringLiteral("M-O");
inline const QString cDBFileName = QStringLiteral("QuorTools.db3");
inline const QString cAppTitle = QStringLiteral("Quor Tools");

// fanart.tv picture languages; FanartLang - 1 is the row.  Row 0 ("All") has
// no code: no language preference.
struct TFanartLanguage {
    const char *code;
    const char *name;
};
inline constexpr std::array<TFanartLanguage, 24> FanartLanguages = {{
    {"", "All"},        {"en", "English"},   {"ru", "Russian"},   {"fr", "French"},
    {"de", "German"},   {"ja", "Japanese"},  {"zh", "Chinese"},   {"es", "Spanish"},
    {"it", "Italian"},  {"pt", "Portuguese"}, {"sv", "Swedish"},  {"nl", "Dutch"},
    {"ar", "Arabic"},   {"ko", "Korean"},    {"no", "Norwegian"}, {"hu", "Hungarian"},
    {"da", "Danish"},   {"hi", "Hindi"},     {"is", "Icelandic"}, {"pl", "Polish"},
    {"he", "Hebrew (modern)"}, {"bg", "Bulgarian"}, {"fi", "Finnish"}, {"xx", "Unknown"},
}};

// The language code for a FanartLang value (1..24); empty for "All" or a value
// out of range.
QString FanartLanguageCode(int fanartLang);

// Picture kinds per media kind and the folder setting that holds each.  An
// empty folder setting switches that picture kind off.  The file names are
// made in common/uPicturePaths from the last four columns.
enum class TPictureKey {
    Item,        // the item's file key: its ID or its name (PictureFileKey)
    ArtistAlbum, // an album's artist and album ("AC_DC-Back in Black")
};

struct TPictureKind {
    TGetDB mediaKind;
    const char *artKind;          // "ClearArt", "ClearLogo", "CDArt", "Banner", ...
    const char *folderSetting;    // name of the folder setting; nullptr for a fixed folder
    const char *defaultSubFolder; // proposed below ThumbsFolder ("/"-separated); nullptr: none
    const char *fixedFolder;      // fixed folder below ThumbsFolder ("/"-separated), when folderSetting is nullptr
    const char *condition;        // flag setting that switches a fixed folder on, or nullptr
    bool fakeOnly;                // filled by the fake CD maker only
    QString TDBData::*state;      // the item field showing the picture's state; nullptr: none
    TPictureKey key;              // what the file is named after
    const char *fileSuffix;       // after the key (and a season's or disc's part): ".png", "L.jpg"
    const char *thumbSuffix;      // the small copy saved beside the picture (".jpg"), or nullptr
};

std::span<const TPictureKind> PictureKinds();

// The row of a media kind's art kind ("ArtistThumb"); nullptr when there is none.
const TPictureKind *FindPictureKind(TGetDB mediaKind, QLatin1String artKind);

// The folder a picture kind uses now: the folder setting's value, or for the
// fixed folders FixedPictureFolder when its condition is on.  Empty when the
// kind is switched off.
QString PictureFolder(const TPictureKind &kind);

// A fixed folder whatever its condition says: ThumbsFolder, one delimiter and
// the fixed part, with a trailing delimiter.  Empty when ThumbsFolder is empty
// or the kind has a folder setting.
QString FixedPictureFolder(const TPictureKind &kind);
// The same below another thumbs folder (the settings dialog's field).
QString FixedPictureFolder(const TPictureKind &kind, const QString &thumbsFolder);

// How a picture job walks its list (the Download, Update and "Update
// Fanart.tv picture" commands).
enum TDownloadMethod : int {
    dmAll = 0,    // every item, every configured picture ("All")
    dmUpdate = 1, // every item, only missing pictures ("Update")
    dmSingle = 2, // only the focused item ("Single")
};

// Job state shared by every job and the command frame.
extern bool ProcessBusy;   // a job is in progress
extern bool ProcessRun;    // the running job may go on; cleared by Stop and by closing the window
extern int CountAll;       // "A:" items in the current list
extern int CountMissing;   // "M:" items without their main picture
extern int CountDownloaded; // "D:" pictures or files fetched or made
extern int CountCleared;   // "C:" files or entries removed

// A stop request outlives the job it stopped until the command or the
// automation step that ran the job ends (TStopScope), so that the second job
// of a command or step (the seasons after the series, the delete after the
// search) does not start after Stop.  Outside a scope it is never set.
extern bool StopRequested;

// What Stop, closing the window and a termination request do: the running
// job's ProcessRun is cleared, and inside a command or automation step the
// request stays for the jobs that follow in it.
void RequestStop();

// One command or automation step: a stop request made while it lives stays
// until it ends.  Nested scopes belong to the outermost one.
class TStopScope
{
public:
    TStopScope();
    ~TStopScope();
    TStopScope(const TStopScope &) = delete;
    TStopScope &operator=(const TStopScope &) = delete;
};

// A job's run: ProcessBusy and ProcessRun are set while the object lives and
// cleared however the job ends (a return, an exception).  A job that starts
// after Stop in the same command or step starts stopped.
class TJobRun
{
public:
    TJobRun()
    {
        ProcessBusy = true;
        ProcessRun = !StopRequested;
    }
    ~TJobRun()
    {
        ProcessRun = false;
        ProcessBusy = false;
    }
    TJobRun(const TJobRun &) = delete;
    TJobRun &operator=(const TJobRun &) = delete;
};
