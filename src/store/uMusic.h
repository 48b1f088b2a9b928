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
// The flag lives in the item's id row: false (and nothing stored) when the
// item has none, as for an artist without a MusicBrainz id.
bool SetDownload(const QString &Name, bool Value, TGetDB Kind);
// Why SetDownload stored nothing for `Name`, in words for the user.
QString NoIDRowText(const QString &Name);

bool HasBackground(const QString &Name, const QString &Picture, TGetDB Kind);
void AddBackground(const QString &Name, const QString &Picture, TGetDB Kind);

// The old ".dat" files of artists (gdbMusic) or albums (any other kind):
// their ids (".martistid.dat", ".malbumid.dat") and their backgrounds
// (".martistbg.dat", ".malbumbg.dat") beside the executable.
QString OldMIDFile(TGetDB Kind);
QString OldBackgroundFile(TGetDB Kind);

// Deletes the picture files of one artist or album (after its id changed).
void DeleteMusicPictures(const TDBData &Item, TGetDB Kind);

// What storing a typed id did to an artist or album.
enum class TMIDChange {
    Unchanged, // the stored id is the one it was (same text in any letter case, or too short to store)
    Changed,   // another id is stored now; the old one's pictures are gone
};

// Stores `MID` for `Item` by SetMID's rules.  Only when the stored id really
// changed are the item's pictures deleted (DeleteMusicPictures) together
// with the records of its downloaded backgrounds, here and in the old
// background file, so that the next download fetches the new item's
// backgrounds instead of skipping them as already there.
TMIDChange ChangeMID(const TDBData &Item, const QString &MID, TGetDB Kind);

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
    mutable QString m_key; // reused for every look-up
};
