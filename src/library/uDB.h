#pragma once
// Reading the media centre's databases (and the MyFilms catalog) into lists.

#include "library/uDBData.h"

class TItemList;

// A first pass clears the list and reads the kind's main database; an add
// pass appends the items of the second source (MyVideo, mvCentral) whose
// names are not in the list yet.
enum class TReadPass { First, Add };

// Reads one library into `Tree`: kinds gdbSeries .. gdbMusicAlbums.  True when
// at least one item was added and reading ended without an error.
bool LoadDBItems(TGetDB Kind, TItemList &Tree, TReadPass Pass);

// Reads the movies of a MyFilms catalog (MoviesDB naming an .xml file).
bool LoadCatalogItems(TGetDB Kind, TItemList &Tree);
