/*
 * Stores MusicBrainz ids, video download flags and background pictures of artists and albums in
 * the tables storeOf picks, each keyed by StoreKey of the name. When the database gives no answer,
 * the old id or background files are read instead. A value found only there is copied into the
 * database on reading: GetMID calls SetMID, GetDownload calls SetDownload, and HasBackground calls
 * AddBackground. TMusicLookup reads all ids at once and the download flags on first use. It takes
 * the per-item path only for names the old id file holds.
 */
#include "store/uMusic.h"

#include "common/uConst.h"
#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "store/uIniFile.h"
#include "store/uQuorDB.h"


namespace {

// Artists (kind gdbMusic) and albums (every other kind) differ only in
// these names.
struct TMusicStore {
    QString table;
    QString keyField;
    QString tag;          // Type of their Backgrounds rows
    QString idFile;       // old id file extension
    QString backgroundFile; // old background file extension
};

const TMusicStore &storeOf(TGetDB kind)
{
    static const TMusicStore artists{QStringLiteral("Artists"), QStringLiteral("Artist"), KindTag[gdbMusic],
                                     QStringLiteral(".martistid"), QStringLiteral(".martistbg")};
    static const TMusicStore albums{QStringLiteral("Albums"), QStringLiteral("Album"), KindTag[gdbMusicAlbums],
                                    QStringLiteral(".malbumid"), QStringLiteral(".malbumbg")};
    // Every kind other than gdbMusic, not only gdbMusicAlbums, gets the album names.
    return kind == gdbMusic ? artists : albums;
}

const QString cBackgrounds = QStringLiteral("Backgrounds");
const QString cMusicLabel = QStringLiteral("Music.MID:");

// An id shorter than this is not a MusicBrainz id (a real one has 36
// characters) but, for example, the media centre's own number.
constexpr int cMinMIDLength = 10;

// The flag as GetDownload reads it: "True", "False", or no row for NULL.
const QString cDownloadText = QStringLiteral("CASE WHEN Download THEN \"True\" ELSE \"False\" END");
// Passed as a condition to the selects, so a row whose Download is NULL gives no answer and the
// caller's default applies.
const QString cDownloadSet = QStringLiteral("Download NOT NULL");

bool downloadOf(const QString &text, bool Default)
{
    // Maps the CASE text back to a bool; any other text falls back to Default.
    return text == QStringLiteral("True") ? true : text == QStringLiteral("False") ? false : Default;
}

} // namespace

QString OldMIDFile(TGetDB Kind)
{
    return OldDataFile(storeOf(Kind).idFile);
}

QString OldBackgroundFile(TGetDB Kind)
{
    return OldDataFile(storeOf(Kind).backgroundFile);
}

QString GetMID(const QString &Name, const QString &Default, TGetDB Kind)
{
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Name);
    const QString result = DBSelect(store.table, store.keyField, key, QStringLiteral("MID"), Default);
    // A database answer wins even when it equals Default; the old id file is read only when
    // LastDBResult is not set.
    if (LastDBResult)
        return result;
    const QString old = TIniFile(OldDataFile(store.idFile)).ReadString(key, QStringLiteral("MID"), Default);
    // The old id is copied into the table, but SetMID drops ids under cMinMIDLength. Such a short
    // id is still returned here while staying only in the old file.
    if (old != Default) {
        SetMID(Name, old, Kind);
        return old;
    }
    return result;
}

void SetMID(const QString &Name, const QString &MID, TGetDB Kind)
{
    // For example, a 5-character media-centre number is dropped without notice, while a
    // 36-character MusicBrainz id is stored.
    if (MID.size() < cMinMIDLength)
        return;
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Name);
    DBInsertWhere(store.table, {store.keyField, QStringLiteral("MID")}, {key, MID}, {store.keyField}, {key});
}

void DeleteMID(const QString &Name, TGetDB Kind)
{
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Name);
    DBDeleteWhere(store.table, {store.keyField}, {key});
    // Removing the id also removes the item's Background rows of this kind and its section in the
    // old id file. The old background file is left as it is.
    DBDeleteWhere(cBackgrounds, {QStringLiteral("Type"), QStringLiteral("Name")}, {store.tag, key});
    TIniFile old(OldDataFile(store.idFile));
    if (old.Exists())
        old.EraseSection(key);
}

bool GetDownload(const QString &Name, bool Default, TGetDB Kind)
{
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Name);
    const QString text = DBSelect(store.table, store.keyField, key, cDownloadText,
                                  Default ? QStringLiteral("True") : QStringLiteral("False"), cDownloadSet);
    if (LastDBResult)
        return downloadOf(text, Default);
    // Only a stored true is carried over.
    const TIniFile old(OldDataFile(store.idFile));
    const bool value = old.ReadBool(key, QStringLiteral("Download"), Default);
    // ReadBool gives Default for a missing key, so ValueExists confirms that a true came from the
    // file and not from a true Default. A stored false is returned but not copied.
    if (value && old.ValueExists(key, QStringLiteral("Download")))
        SetDownload(Name, true, Kind);
    return value;
}

bool SetDownload(const QString &Name, bool Value, TGetDB Kind)
{
    // The flag lives in the id row. With no id, even after GetMID's look in the old file, nothing
    // is written and false is returned; NoIDRowText describes this case.
    if (GetMID(Name, QString(), Kind).isEmpty())
        return false;
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Name);
    return DBUpdateWhere(store.table, {QStringLiteral("Download")}, {Value}, {store.keyField}, {key});
}

QString NoIDRowText(const QString &Name)
{
    return QStringLiteral("The video flag of \"") + Name
           + QStringLiteral("\" cannot be stored: it is kept with the MusicBrainz ID, and none is stored. "
                            "Set the ID first (Set Musicbrainz ID).");
}

bool HasBackground(const QString &Name, const QString &Picture, TGetDB Kind)
{
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Name);
    const QString picture = StoreKey(Picture);
    const QString none = QStringLiteral("-");
    // "-" stands for no row. Because the lookup also matches Type and Picture, found means this
    // exact picture is recorded for the item.
    const bool found = DBSelectWhere(cBackgrounds, QStringLiteral("Name"), key, QStringLiteral("Picture"), none,
                                     {QStringLiteral("Type"), QStringLiteral("Picture")}, {store.tag, picture})
                       != none;
    if (LastDBResult)
        return found;
    // The old background file holds one section per item, with one boolean per picture key.
    const bool old = TIniFile(OldDataFile(store.backgroundFile)).ReadBool(key, picture, false);
    if (old)
        AddBackground(Name, Picture, Kind);
    return old;
}

void AddBackground(const QString &Name, const QString &Picture, TGetDB Kind)
{
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Name);
    DBInsertWhere(cBackgrounds, {QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Picture")},
                  {store.tag, key, StoreKey(Picture)}, {QStringLiteral("Type"), QStringLiteral("Name")},
                  {store.tag, key});
}

void DeleteMusicPictures(const TDBData &Item, TGetDB Kind)
{
    if (Kind == gdbMusic || Kind == gdbMusicAlbums)
        DeleteItemPictures(Kind, Item, cMusicLabel);
}

TMIDChange ChangeMID(const TDBData &Item, const QString &MID, TGetDB Kind)
{
    const QString before = GetMID(Item.Name, QString(), Kind);
    SetMID(Item.Name, MID, Kind);
    const QString after = GetMID(Item.Name, QString(), Kind);
    if (before.compare(after, Qt::CaseInsensitive) == 0)
        return TMIDChange::Unchanged;
    // Pictures are cleared only on a real change; ids compare without case, so going from "ABC" to
    // "abc" keeps them. A short MID that SetMID drops leaves after equal to before, giving
    // Unchanged.
    DeleteMusicPictures(Item, Kind);
    const TMusicStore &store = storeOf(Kind);
    const QString key = StoreKey(Item.Name);
    // The background records of the previous id go with it, both in the database and in the old
    // background file.
    DBDeleteWhere(cBackgrounds, {QStringLiteral("Type"), QStringLiteral("Name")}, {store.tag, key});
    TIniFile old(OldDataFile(store.backgroundFile));
    if (old.Exists())
        old.EraseSection(key);
    return TMIDChange::Changed;
}

TMusicLookup::TMusicLookup(TGetDB Kind)
    : m_kind(Kind)
{
    const TMusicStore &store = storeOf(Kind);
    if (TIniFile old(OldDataFile(store.idFile)); old.Exists())
        m_oldFile = old;
    // Every key-to-MID pair of this kind is read once here; later calls do not refresh it.
    m_mids = DBSelectAll(store.table, store.keyField, QStringLiteral("MID"));
}

bool TMusicLookup::oldFileHolds(const QString &Name, const QString &value) const
{
    return m_oldFile && m_oldFile->ValueExists(StoreKey(Name), value);
}

QString TMusicLookup::MID(const QString &Name, const QString &Default) const
{
    // StoreKeyInto writes the key into the member m_key, which is reused across calls.
    StoreKeyInto(Name, m_key);
    const auto found = m_mids.constFind(m_key);
    if (found != m_mids.constEnd())
        return *found;
    // A name missing from the table reaches GetMID only when the old id file has a MID for it.
    // GetMID then copies the id into the database, but this lookup's m_mids does not gain it.
    return oldFileHolds(Name, QStringLiteral("MID")) ? GetMID(Name, Default, m_kind) : Default;
}

bool TMusicLookup::Download(const QString &Name, bool Default) const
{
    // The flags are queried on the first Download call only, so a lookup used only for ids never
    // reads them.
    if (!m_downloads) {
        const TMusicStore &store = storeOf(m_kind);
        m_downloads = DBSelectAll(store.table, store.keyField, cDownloadText, cDownloadSet);
    }
    StoreKeyInto(Name, m_key);
    const auto found = m_downloads->constFind(m_key);
    if (found != m_downloads->constEnd())
        return downloadOf(*found, Default);
    // As in MID, the per-item path runs only when the old id file holds a Download value for the
    // name.
    return oldFileHolds(Name, QStringLiteral("Download")) ? GetDownload(Name, Default, m_kind) : Default;
}
