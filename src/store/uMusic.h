#pragma once
// MusicBrainz ids, music-video download flags and downloaded backgrounds of
// artists (kind gdbMusic) and albums (any other kind), kept in the local
// database.  Keys are item names, trimmed and lower-cased.

#include "library/uDBData.h"

#include <QString>

QString GetMID(const QString &Name, const QString &Default, TGetDB Kind);
// Stores the id; ids of 9 characters or fewer are ignored.
void SetMID(const QString &Name, const QString &MID, TGetDB Kind);
void DeleteMID(const QString &Name, TGetDB Kind);

bool GetDownload(const QString &Name, bool Default, TGetDB Kind);
void SetDownload(const QString &Name, bool Value, TGetDB Kind);

bool HasBackground(const QString &Name, const QString &Picture, TGetDB Kind);
void AddBackground(const QString &Name, const QString &Picture, TGetDB Kind);

// Deletes the picture files of one artist or album (after its id changed).
void DeleteMusicPictures(const TDBData &Item, TGetDB Kind);
