#include "store/uTMDB.h"

#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "store/uIniFile.h"
#include "store/uQuorDB.h"


namespace {

const QString cTMDB = QStringLiteral("TMDB");
const QString cName = QStringLiteral("Name");
const QString cOldFile = QStringLiteral(".tmdbid");

QString oldFile()
{
    return OldDataFile(cOldFile);
}

} // namespace

QString GetTMDBID(const QString &Name, const QString &Default)
{
    const QString key = StoreKey(Name);
    const QString result = DBSelect(cTMDB, cName, key, QStringLiteral("TMDBID"), Default);
    if (LastDBResult)
        return result;
    const QString old = TIniFile(oldFile()).ReadString(key, QStringLiteral("TMDBID"), Default);
    if (old != Default) {
        SetTMDBID(Name, old);
        GetPoster(Name); // carries the poster over as well
        return old;
    }
    return result;
}

TTMDBLookup::TTMDBLookup()
{
    if (TIniFile old(oldFile()); old.Exists())
        m_oldFile = old;
    m_ids = DBSelectAll(cTMDB, cName, QStringLiteral("TMDBID"));
}

QString TTMDBLookup::ID(const QString &Name, const QString &Default) const
{
    const QString key = StoreKey(Name);
    const auto found = m_ids.constFind(key);
    if (found != m_ids.constEnd())
        return *found;
    if (m_oldFile && m_oldFile->ValueExists(key, QStringLiteral("TMDBID")))
        return GetTMDBID(Name, Default);
    return Default;
}

void SetTMDBID(const QString &Name, const QString &TMDBID)
{
    // INSERT OR REPLACE: a new id drops the poster of the old one.
    DBInsert(cTMDB, {cName, QStringLiteral("TMDBID")}, {StoreKey(Name), TMDBID}, TSQL());
}

QString GetPoster(const QString &Name)
{
    const QString key = StoreKey(Name);
    const QString result = DBSelect(cTMDB, cName, key, QStringLiteral("Poster"), QString(),
                                    QStringLiteral("Poster IS NOT NULL"));
    if (LastDBResult)
        return result;
    QString old = TIniFile(oldFile()).ReadString(key, QStringLiteral("Poster"), QString());
    if (old.isEmpty())
        return result;
    if (!old.contains(TMDBImageURL, Qt::CaseInsensitive))
        old = TMDBImageURL + old;
    SetPoster(Name, old);
    return old;
}

void SetPoster(const QString &Name, const QString &Poster)
{
    QString poster = Poster;
    if (!TMDBImageURL.isEmpty())
        poster.remove(TMDBImageURL, Qt::CaseInsensitive);
    const QString key = StoreKey(Name);
    // The insert half has no TMDBID and is always skipped: only a collection
    // with a stored id keeps a poster.
    DBInsertWhere(cTMDB, {cName, QStringLiteral("Poster")}, {key, poster}, {cName}, {key});
}

void DeleteCollectionPictures(const QString &Name)
{
    TDBData collection;
    collection.Name = Name;
    DeleteItemPictures(gdbMoviesCollections, collection, QStringLiteral("TMDB.ID:"));
    // An empty poster, not NULL: later look-ups find "no poster" in the
    // database and never go back to the old file.
    SetPoster(Name, QString(""));
}
