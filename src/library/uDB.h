#pragma once
// Reading the media centre's databases (and the MyFilms catalog) into lists.

#include "library/uDBData.h"

#include <functional>

class TItemList;
class TSQLite3Statement;

// A first pass clears the list and reads the kind's main database; an add
// pass appends the items of the second source (MyVideo, mvCentral) whose
// names are not in the list yet.
enum class TReadPass { First, Add };

// The database file and the statement a read of `Kind` in `Pass` uses with
// the settings in force; the path is empty when there is no such source.
// For tools that measure or compare reads.
struct TDBSource {
    QString path;
    QString sql;
};
TDBSource DBSourceOf(TGetDB Kind, TReadPass Pass);

// Runs the statement of `source` on a read-only connection of its own (the
// media centre may use the file meanwhile) and hands every row to `row`.  A
// failure is logged ("Open <file> failed ..." when the file cannot be opened
// or the statement prepared, "Select from <file> failed ..." while reading)
// and its message returned; empty when every row was read.  The rows read
// before a failure have been handed over.
QString ReadRows(const TDBSource &source, const std::function<void(const TSQLite3Statement &row)> &row);

// The series folder of a TVSeries row (its import path and the folder of an
// episode file, both Windows paths): the import path plus the first folder
// below it, mapped to a local path with a trailing delimiter; empty when the
// episode does not lie below the import path.
QString SeriesFolderOf(const QString &ImportPath, const QString &EpisodeFolder);

// Studio names separated by "|" as the lists show them: each name trimmed,
// without double quotes of its own, put in double quotes; the names separated
// by blanks; blank names left out.  Fox|Warner gives "Fox" "Warner".
QString QuotedStudios(const QString &Studios);

// Whether the kind's list is switched on (Series, Movies, MoviesCollections,
// Music for artists and albums); false for seasons, which have no list.
bool KindSwitchedOn(TGetDB Kind);

// Reads one library into `Tree`: kinds gdbSeries .. gdbMusicAlbums.  True when
// at least one item was added and reading ended without an error.
bool LoadDBItems(TGetDB Kind, TItemList &Tree, TReadPass Pass);

// Reads the movies of a MyFilms catalog (MoviesDB naming an .xml file).
bool LoadCatalogItems(TGetDB Kind, TItemList &Tree);
