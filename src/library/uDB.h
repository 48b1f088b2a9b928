#pragma once
// Reading the media centre's databases (and the MyFilms catalog) into lists.

#include "library/uDBData.h"

class TItemList;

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

// Reads one library into `Tree`: kinds gdbSeries .. gdbMusicAlbums.  True when
// at least one item was added and reading ended without an error.
bool LoadDBItems(TGetDB Kind, TItemList &Tree, TReadPass Pass);

// Reads the movies of a MyFilms catalog (MoviesDB naming an .xml file).
bool LoadCatalogItems(TGetDB Kind, TItemList &Tree);
