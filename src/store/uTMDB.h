#pragma once
// TMDB ids and posters of movie collections, kept in the local database.
// Keys are collection names, trimmed and lower-cased.

#include "store/uIniFile.h"

#include <QHash>
#include <QString>

#include <optional>

QString GetTMDBID(const QString &Name, const QString &Default);
void SetTMDBID(const QString &Name, const QString &TMDBID);
QString GetPoster(const QString &Name);
void SetPoster(const QString &Name, const QString &Poster);
// Deletes the collection's picture files and forgets its poster.
void DeleteCollectionPictures(const QString &Name);

// The ids of every collection, read at once, for the readers that look up a
// whole library: ID() answers like GetTMDBID without opening the database for
// every collection.  A name the database does not know goes the long way only
// when the old id file holds its id (the look-up then carries it over).
class TTMDBLookup
{
public:
    TTMDBLookup();
    QString ID(const QString &Name, const QString &Default) const;

private:
    std::optional<TIniFile> m_oldFile; // when one exists
    QHash<QString, QString> m_ids;
};
