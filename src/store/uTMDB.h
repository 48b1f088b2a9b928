#pragma once
// TMDB ids and posters of movie collections, kept in the local database.
// Keys are collection names, trimmed and lower-cased.

#include <QString>

QString GetTMDBID(const QString &Name, const QString &Default);
void SetTMDBID(const QString &Name, const QString &TMDBID);
QString GetPoster(const QString &Name);
void SetPoster(const QString &Name, const QString &Poster);
// Deletes the collection's picture files and forgets its poster.
void DeleteCollectionPictures(const QString &Name);
