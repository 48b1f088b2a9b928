#pragma once
// Cleaning the media centre's thumbnail folder (ThFolder): for each database
// file of DBFolder that a handler knows by name, the pictures in that plugin's
// thumbnail folders that the database no longer names are deleted; some caches
// lose their files and folders older than OldAge days; and corrupted or tiny
// pictures anywhere below ThFolder can go too.  The clean list holds one node
// per database (ID its position, Name the file name, HCA its status).
//
// Safety contract:
// - Nothing is deleted against an expected list that is empty, that could not
//   be read to its end, or none of whose full paths lies below the thumbnail
//   root (ThFolder's last folder name): a database that cannot be read, or a
//   thumbnail folder that is mounted under another name, never empties a
//   folder.
// - Deletions go through DeletePath, only below ThFolder; folders that are
//   symbolic links are neither entered nor deleted.
// - The media centre's databases are opened read-only.
//
// Paths below ThFolder are handled as the media centre writes them: relative,
// "\"-separated ("MovingPictures\DVDArt\fullsize\tt0111161.png").  Found
// entries keep the letter case they have on disk, so that a case-sensitive
// file system finds them again; they are compared without regard to case.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class TItemList;
class TStatusBar;

// The queries sent to the plugins' databases, character for character.
struct TCleanQueries {
    QString dvdArt;        // DVDArt: fullsize\ and thumbs\ pictures of processed movies and series
    QString version;       // FanartHandler: its database version
    QString fanartHandler2; // FanartHandler 2.x: Disk_Image of every *_Fanart table
    QString fanartHandler; // FanartHandler 3.x and later: Image.FullPath
    QString labels;        // FanartHandler 3.7 and later: record labels
    QString movingPictures; // MovingPictures: covers and backdrops
    QString mvCentral;     // mvCentral: album, artist and track art
    QString tvSeries;      // MP-TVSeries: banners, posters, episode thumbs, season banners
    QString tvFanart;      // MP-TVSeries: fan art
    QString video;         // My Videos: title pictures
};
const TCleanQueries &CleanQueries();

// Fills the clean list from the *.db3 files of DBFolder, plus the pseudo
// entry "Corrupted thumbs" when CorruptDelete is on.  False when CleanSupport
// is off or DBFolder is empty.
bool LoadCleanList(TItemList &list);

// Runs every node of the clean list through its handlers.  False when
// CleanSupport is off or DBFolder or ThFolder is empty.  Stop is noticed
// between databases.  The pictures of `kept` (KeptPictureKey texts, as
// PicturesTheListsExpect gives them: what the lists' items own and this
// program saved) are never deleted as unknown to a database.
bool CleanThumbs(TItemList &list, TStatusBar &statusBar, const QSet<QString> &kept = {});

// ---------------------------------------------------------------------------
// Steps, for the jobs and their tests

// Adds the entries of the first column of every row of `sql` run on
// DBFolder + dbFile: each value split at "|", empty parts dropped, a leading
// "\" removed, "/" made "\", lower-cased.  False when the file cannot be
// opened, the query fails (both logged) or no row had a value.
// `values` are bound to the statement's parameters, in order.
bool SelectList(const QString &dbFile, const QString &sql, QStringList &list, const QVariantList &values = {});

// The trimmed first column of the last row of `sql` on DBFolder + dbFile;
// empty when there is none or the query fails (logged).
QString SelectValue(const QString &dbFile, const QString &sql);
// The same on a database given by its full path.
QString SelectValueFrom(const QString &path, const QString &sql);

// Appends the pictures (".jpg", ".png") below ThFolder\relDir, at any depth,
// as relDir + "\" + the path below it.  Entries (files or folders) whose name
// holds `exclude` (letter case ignored) are left out; an empty `exclude`
// leaves out nothing.
void ListFilesRec(const QString &relDir, QStringList &list, const QString &exclude = QString());
// Appends the folders below ThFolder\relDir, at any depth, as relDir + "\" +
// the path below it + "\", each before its sub-folders.
void ListDirsRec(const QString &relDir, QStringList &list, const QString &exclude = QString());

// Removes `prefix` and the delimiter after it from every entry that starts
// with it (letter case ignored).
void StripPrefix(const QString &prefix, QStringList &list);

// Cuts every entry that contains the thumbnail root ("\" + ThFolder's last
// folder name + "\", letter case ignored) to the part after its first
// occurrence ("D:\MP\Thumbs\Music\Artists\x.jpg" becomes
// "music\artists\x.jpg").  Other entries stay as they are and so match
// nothing.  Returns how many entries were cut.
int CutToThumbRoot(QStringList &list);

// Deletes the files ThFolder\relDir\entry of `files` that are not `expected`
// (a set of lower-cased entries); nothing when `expected` is empty.  Counts
// every delete in CountCleared.
bool DeleteFilesNotIn(const QStringList &files, const QSet<QString> &expected, const QString &relDir);
// Deletes the folders of `dirs` (with their content) that no expected entry
// contains (letter case ignored); nothing when `expected` is empty.  A folder
// that holds an entry named like `exclude` somewhere below it stays, so that
// what the listing left out is never deleted with its parent.
bool DeleteDirsNotIn(const QStringList &dirs, const QSet<QString> &expected, const QString &relDir,
                     const QString &exclude = QString());

// How far a walk goes: the folder itself, or every folder below it too.
enum class TWalk { TopOnly, Recursive };

// Deletes the pictures of ThFolder\relDir (and below, when Recursive) last
// written more than `days` whole days ago.
void DeleteOldFiles(const QString &relDir, int days, TWalk walk, const QString &exclude = QString());
// Deletes, with their content, the folders of ThFolder\relDir (looking into
// each first, when Recursive) last written more than `days` whole days ago.
void DeleteOldDirs(const QString &relDir, int days, TWalk walk, const QString &exclude = QString());

// Deletes the pictures of `folder` (an absolute path; and below, when
// Recursive) that are not usable or smaller than 10 pixels, counting them in
// CountCleared.
void DeleteCorrupted(const QString &folder, TWalk walk, TStatusBar &statusBar, const QString &exclude = QString());
