#pragma once
// Clearing unused pictures: for one list of the main window, every picture in
// that list's picture folders whose name belongs to no item of the list is
// deleted.  The names an item owns come from common/uPicturePaths.h, the same
// helpers the readers and the download job name their files with, so a
// picture that any of them considers an item's own is never cleared.
//
// Safety contract:
// - Nothing is deleted against an expected list that is empty, that was not
//   built to its end (Stop), or that comes from a list whose last reading
//   failed (TItemList::ReadError): a library that could not be read never
//   empties a picture folder.  A list read anew (or cleared) while the job
//   runs (TItemList::Generation) stops the job before its next delete.
// - Only the folders of the target's picture kinds are listed, files only,
//   and a file is deleted as folder + its listed name through DeletePath.  A
//   folder that another picture kind outside the target uses too (the series
//   and the movie clear art in one folder) is skipped, since the other kind's
//   pictures are not expected.
// - Names are compared without regard to letter case; files keep their name
//   as listed, so a case-sensitive file system deletes the file it listed.

#include "library/uDBData.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

class TItemList;
class TStatusBar;

// What the Clear command and automation ask to clear.
enum TClearCode : int {
    ccSeries = 0,
    ccSeriesSeasons = 1,
    ccMovies = 2,
    ccMoviesCollections = 3,
    ccMusicArtists = 4,
    ccMusicAlbums = 5,
};

// What an item adds to the log while its names are collected.
enum class TClearItemLog { None, Seasons, Discs };

// One folder of a clear target: a picture kind (common/uConst.h) and the
// mask of the files compared there.
struct TClearFolder {
    int mediaKind; // TGetDB
    const char *artKind;
    const char *mask;
};

// One clear target: the switch that must be on, the log prefix, the folders
// in the order they are cleared, and a name always kept besides the items'.
struct TClearTarget {
    TClearCode code;
    const char *requiredSetting;
    const char *prefix;
    std::span<const TClearFolder> folders;
    const char *alwaysKept; // nullptr: none
    TClearItemLog itemLog;
};

// The six targets, by code.
std::span<const TClearTarget> ClearTargets();

// Every picture the items of the main window's lists own, as Clear keeps
// them (ItemPictureNames in the folder of each picture kind, the fixed
// folders whatever their switch), and the background pictures of the listed
// artists that are on disk; as KeptPictureKey texts.  `listOf` gives the list
// of a media kind.  Other jobs that delete in the picture folders (Clean)
// keep these.
QSet<QString> PicturesTheListsExpect(const std::function<const TItemList &(TGetDB)> &listOf);

// A path as PicturesTheListsExpect names it: absolute, clean, lower case.
QString KeptPictureKey(const QString &path);

// Clears the folders of target `code` against the items of `list` (the
// series list for both series targets).  False when the target's switch is
// off, the list's reading failed, or no folder was cleared; otherwise the
// result of the last folder.
bool ClearUnusedPictures(int code, TItemList &list, TStatusBar &statusBar);

// The files ClearUnusedPictures(code, list) would delete now, with their
// folders, in its order; none where it would delete none (the target's switch
// off, the list's reading failed, no item names anything).  Deletes nothing
// and writes no log: the window shows them before it asks.
QStringList UnusedPictures(int code, const TItemList &list);

// Appends the names (as listed, without folder) of the files of `folder`
// matching `mask` (letter case ignored), hidden and system files included;
// stops early when ProcessRun is cleared.
void ListFiles(const QString &folder, QStringList &list, const QString &mask);

// Deletes the files folder + name of `found` whose lower-cased name is not in
// `expected`, counting each delete in CountCleared.  Nothing when `expected`
// is empty; stops when ProcessRun is cleared or `stillValid` (when given)
// says the list the names came from has changed.
bool DeleteUnlisted(const QString &folder, const QStringList &found, const QSet<QString> &expected,
                    const std::function<bool()> &stillValid = {});
