#pragma once
// Pretty folders: a folder.jpg in every series, season, artist and album
// folder, made from the pictures the media centre already keeps (or, for
// music, fetched from fanart.tv), and a tvshow.nfo with the address of the
// series' TheTVDB page in every series folder.  Both tasks only fill gaps: an
// existing folder.jpg or tvshow.nfo is never replaced, not even when two runs
// race for the same folder.
//
// Folder paths read from the media centre (import paths, episode and track
// folders, music shares) are Windows paths; they are mapped to local paths
// (PathMap) before anything touches the disk.  Folders are matched in one
// form: mapped, cleaned, with a trailing delimiter, lower-cased.

#include "artwork/uInternet.h"
#include "library/uDBData.h"

#include <QList>
#include <QString>
#include <QStringList>

class TStatusBar;

// ---------------------------------------------------------------------------
// The tasks

// Copies the series poster or season banner into every series and season
// folder, the artist thumb and album cover into every artist and album folder
// of the music shares (FolderSeries, FolderMusic; FolderMusicFanArt fetches
// missing music pictures from fanart.tv first).  True when at least one
// folder matched the libraries.  Panel 4 of `StatusBar` shows the progress,
// panel 2 ("D:") the files made so far (CountDownloaded).  `Web` configures the
// web clients the run creates.
bool CreatePrettyFolders(TStatusBar &StatusBar, const TWebClientOptions &Web = {});

// Writes a tvshow.nfo into every series folder (see MakeNFOFiles).  True when
// at least one folder matched the library.  Status bar as above.
bool CreateSeriesNFO(TStatusBar &StatusBar, const TWebClientOptions &Web = {});

// ---------------------------------------------------------------------------
// The folder map

// One line of the folder map: a media folder of the library and what belongs
// to it.  `value` holds "|"-separated fields:
//   series, pictures: import path | series banner | season banner
//   series, NFO:      import path | series id
//   music:            artist ("|" as "_") + "\" + album | Artists\<safe artist>L.jpg | Albums\<safe artist-album>L.jpg
// The import path is the mapped local path with a trailing delimiter; banner
// names are relative to the thumbs folder's MPTVSeriesBanners folder.
struct TFolderMapLine {
    QString name;  // the media folder as FolderKey gives it
    QString value;
    bool operator==(const TFolderMapLine &) const = default;
};

// Sorted by name, then by value (letter case ignored), each line once (letter
// case ignored): the folders below a folder follow one another.
using TFolderMap = QList<TFolderMapLine>;

// The form in which folders are compared: cleaned, with a trailing "/",
// lower-cased with the user's locale.  Empty for a blank path.
QString FolderKey(const QString &Path);

enum class TFolderMapUse { Pictures, NFO };

// The statement LoadFolderMap runs for gdbSeries or gdbMusic.
QString FolderMapSQL(TGetDB Kind);

// Fills `Map` from the TVSeries database (gdbSeries) or the music database
// (gdbMusic).  Leaves it empty unless ThumbsFolder is set and the kind's
// switch (FolderSeries, FolderMusic) is on.
void LoadFolderMap(TGetDB Kind, TFolderMap &Map, TFolderMapUse Use);

// ---------------------------------------------------------------------------
// Folders on disk

// Appends every folder below `Folder` (a local path), at any depth, with a
// trailing delimiter and in its real letter case, in name order, each folder
// before its sub-folders.  A folder whose name holds `Exclude` (letter case
// ignored) is left out with everything below it; an empty `Exclude` leaves out
// nothing.  Linked folders are followed, each real folder once.  While a
// task runs, the window's events are let in every few hundred folders, and
// Stop ends the listing with what was found.
void ListSubFolders(const QString &Folder, QStringList &List, const QString &Exclude = QString());

// The music share folders of the media centre's configuration file
// (MediaPortal.xml): the texts of the "sharepath..." entries of its "music"
// section, blank ones left out, as stored (Windows paths).  False when the file
// is missing or cannot be read.
bool ReadMusicShares(const QString &XMLFile, QStringList &List);

// The configuration file whose music shares CreatePrettyFolders reads:
// MediaPortal.xml in the folder above DBsFolder; empty when DBsFolder is blank.
QString MediaPortalConfigFile();

// ---------------------------------------------------------------------------
// Steps of the tasks

// Makes the folder.jpg files of the real folders (gdbSeries or gdbMusic) that
// the map describes.  True when at least one folder matched.
bool MakeFolderPictures(TGetDB Kind, const TFolderMap &Map, const QStringList &RealFolders, TStatusBar &StatusBar,
                        const TWebClientOptions &Web = {});

// Writes tvshow.nfo into the series folders: the highest real folders whose
// episodes (below them) all belong to one series; a folder holding episodes
// itself gets none, and neither does any folder below a series folder.  True
// when at least one folder matched.
bool MakeNFOFiles(const TFolderMap &Map, const QStringList &RealFolders, TStatusBar &StatusBar,
                  const TWebClientOptions &Web = {});

// Fetches the fanart.tv artist thumb (gdbMusic, Name the artist) or album
// cover (gdbMusicAlbums, Name the artist, Separator and album) into `Target`,
// looking up a missing MusicBrainz id first.  For artists TheAudioDB's thumb
// stands in when fanart.tv has none and AudioDBThumb is on.  True when the
// picture was saved.
bool FetchFolderPicture(TGetDB Kind, const QString &Name, const QString &Target, const TWebClientOptions &Web = {});

// Downloads `URL` and saves it as `Target` when the request succeeded, the
// result is a usable picture and no file of that name exists.  True when
// saved.  `ArtName` and `Name` are for the log.
bool SaveFolderPicture(const QString &ArtName, TWebClient &Client, const QString &URL, const QString &Target,
                       const QString &Name);

// The artist thumb address of a TheAudioDB artist reply (the last one named),
// or empty.
QString AudioDBThumbURL(const QString &Reply);
