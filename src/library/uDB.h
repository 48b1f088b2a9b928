#pragma once
// Reading the media centre's databases (and the MyFilms catalog) into lists.

#include "library/uDBData.h"

class TItemList;

// Reads one library into `Tree`: kinds gdbSeries .. gdbMusicAlbums.  A first
// pass (AddPass false) clears the list; an add pass appends the items of the
// second source whose names are not in the list yet.  True when at least one
// item was added and reading ended without an error.
bool LoadDBItems(TGetDB Kind, TItemList &Tree, bool AddPass);

// Reads the movies of a MyFilms catalog (MoviesDB naming an .xml file).
bool LoadCatalogItems(TGetDB Kind, TItemList &Tree);
