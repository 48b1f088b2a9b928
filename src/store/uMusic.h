#pragma once
// MusicBrainz ids, music-video download flags and downloaded backgrounds of
// artists (kind gdbMusic) and albums (any other kind), kept in the local
// database.  Keys are item names, trimmed and lower-cased.

#include "library/uDBData.h"
#include "store/uIniFile.h"

#include <QHash>
#include <QString>

#include <optional>

QString GetMID(const QString &Name, const QString &Default, TGetDB Kind);
// Stores the id; ids of 9 characters or fewer are ignored.
void SetMID(const QString &Name, const QString &MID, TGetDB Kind);
void DeleteMID(const QString &Name, TGetDB Kind);

bool GetDownload(const QString &Name, bool Default, TGetDB Kind);
void SetDownload(const QString &Name, bool Value, TGetDB Kind);

bool HasBackground(const QString &Name, const QString &Picture, TGetDB Kind);
void AddBackground(const QString &Name, const QString &Picture, TGetDB Kind);

// The old ".dat" files of artists (gdbMusic) or albums (any other kind):
// their ids (".martistid.dat", ".malbumid.dat") and their backgrounds
// (".martistbg.dat", ".malbumbg.dat") beside the executable.
QString OldMIDFile(TGetDB Kind);
QString OldBackgroundFile(TGetDB Kind);

// Deletes the picture files of one artist or album (after its id changed).
void DeleteMusicPictures(const TDBData &Item, TGetDB Kind);

// The ids and download flags of every item of one kind, read at once, for the
// readers that look up a whole library: the answers are GetMID's and
// GetDownload's, without opening the database for every item.  A name the
// database does not know goes the long way only when the old id file holds
// its value (the look-up then carries it over).
class TMusicLookup
{
public:
    explicit TMusicLookup(TGetDB Kind);

    QString MID(const QString &Name, const QString &Default) const;
    bool Download(const QString &Name, bool Default) const;

private:
    bool oldFileHolds(const QString &Name, const QString &value) const;

    TGetDB m_kind;
    std::optional<TIniFile> m_oldFile; // when one exists
    QHash<QString, QString> m_mids;
    // "True"/"False" by key, read on first use.
    mutable std::optional<QHash<QString, QString>> m_downloads;
};
