#pragma once
// Redundant rows in the media centre's databases (DBsFolder): My Videos path
// and file rows whose folder or file is gone, FanartHandler rows of movies
// and series the libraries no longer hold, TVSeries fan art of unknown series,
// orphan rows of My Videos and empty FanartHandler keys.  FindExtraEntries
// lists them in the extra-entries list (DBsTree); DeleteExtraEntries deletes
// what the list holds.  This is the only place where the program writes into
// the media centre's databases.
//
// List nodes: ID the check's code, Name the path or a description, HCA the
// row id (or the number of rows of a bulk check), HCL the status ("-",
// "Deleted"), HCD a related id (a file row's movie, a fanart row's key).
//
// Safety contract:
// - Before the first change to a database file in a run, a copy of it is
//   written beside it with SQLite's online backup (<file>.bak, one
//   generation; no "*.db3" mask matches it); no copy, no change.
// - Each check's deletions run in one transaction; a database the media
//   centre holds locked is waited for a bounded time, then the check fails
//   and is logged, changing nothing.
// - Values reach SQL as bound parameters only; the log shows each statement
//   as its text reads with the values in place.
// - A path on a volume that cannot be reached (a drive, share or mapped root
//   that does not exist or is empty) is never listed as extra; the log says
//   so once per root.
// - Paths read from the databases are mapped with the PathMap setting before
//   any look at the disk.

#include <QString>
#include <QStringList>

#include <span>

class TItemList;
class TStatusBar;

// A check's run over one database; defined in uExtra.cpp.
struct TExtraFind;

struct TExtraCheck {
    const char *mask;       // the database file in DBsFolder
    const char *code;       // "VDBP", "VDBF", ...
    const char *secondMask; // the database a check compares with, or nullptr
    const char *automatic;  // "0": not deleted by automation
    void (*find)(TExtraFind &run);
};

// The seven checks in the order they run.
std::span<const TExtraCheck> ExtraChecks();

// The statements of the checks as the log shows them.  A marker stands for a
// value: <a> the node's trimmed HCA, <d> its trimmed HCD, <p> a path row's
// trimmed idPath, <k> a fanart row's trimmed key.  A marker between double
// quotes is a text; a bare marker a number.
struct TExtraStatements {
    QString paths;
    QString filesOfPath;
    QString filesWithoutPath;
    QString movieFanart2;
    QString movieFanart;
    QString movieExists;
    QString seriesFanart2;
    QString seriesFanart;
    QString seriesExists2;
    QString seriesExists;
    QString tvFanartCount;
    QString videoCount;
    QString fanartCount2;
    QString fanartCount;
    QString deletePath;
    QString deleteFile;
    QString deleteMovieFanart2;
    QString deleteMovieFanart;
    QString deleteSeriesFanart2;
    QString deleteSeriesFanart;
    QString deleteTVFanart;
    QStringList deleteVideoOrphans;  // ICEV, in order
    QStringList deleteFanartEmpty;   // ICEF: 1-9 for FanartHandler 2.x, 10 for later versions
};
const TExtraStatements &ExtraStatements();

// Fills `tree` with what the checks find.  False when ExtraData is off (the
// list is left as it is) or nothing was found.
bool FindExtraEntries(TItemList &tree);

// Who deletes: the Clear command, or automation (which skips the checks whose
// automatic flag is "0").
enum class TExtraRun { Command, Automation };

// Deletes the rows the nodes of `tree` stand for.  True when ExtraData is off
// or every statement succeeded.  Each row of a single-row node (path, file,
// fanart) is read again inside the transaction and deleted only while it
// still holds the listed path; otherwise it is left alone and logged.  Rows
// the deletions themselves leave redundant are listed too: the file rows of a
// deleted path row, the orphan movie rows of deleted file rows (when the list
// holds no orphan count), the movie fanart rows of movies the orphan
// statements deleted.  Automation deletes them in the same run; on the Clear
// command they stay listed ("-") after the nodes the user saw, for the next
// Clear.
bool DeleteExtraEntries(TItemList &tree, TStatusBar &statusBar, TExtraRun run);

// Appends the lower-cased names of the entries of `folder` (folders
// included); stops early when ProcessRun is cleared.
void ListFolderFiles(const QString &folder, QStringList &list);

// How long a locked database is waited for before a check fails, in
// milliseconds (tests shorten it).
inline int ExtraBusyWaitMs = 5000;
