/*
 * Picks each list's source: when MoviesDB names an XML catalog, movies come from the catalog and
 * collections are not read; otherwise the database is read.
 */
#include "app/uReadLists.h"

#include "config/uSettings.h"
#include "library/uDB.h"

bool MoviesFromCatalog()
{
    return MoviesDB.toLower().contains(QStringLiteral(".xml"));
}

bool ReadMediaList(TGetDB kind, TItemList &list)
{
    if (kind == gdbMovies && MoviesFromCatalog())
        return LoadCatalogItems(kind, list);
    if (kind == gdbMoviesCollections && MoviesFromCatalog())
        return false;
    return LoadDBItems(kind, list, TReadPass::First);
}
