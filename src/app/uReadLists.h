#pragma once
// Reading a media list from its source, with the choice between the MyFilms
// catalog and the movie database made in one place for the window's
// creation, the DB command and the re-reads.

#include "library/uDBData.h"

class TItemList;

// Movies come from a MyFilms catalog: MoviesDB, lower-cased, contains ".xml".
bool MoviesFromCatalog();

// Reads the list of `kind` (gdbSeries .. gdbMusicAlbums) anew.  With a
// catalog the movies come from it and the collections are not read (false,
// the list keeps its items).
bool ReadMediaList(TGetDB kind, TItemList &list);
