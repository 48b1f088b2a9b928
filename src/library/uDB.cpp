#include "library/uDB.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uFakeCDRecords.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uSQLite3.h"
#include "store/uTMDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The statements, exactly as the plugins' readers have always run them.
// Double-quoted tokens are string literals for SQLite.
const QString cSeriesSQL = QStringLiteral(R"sql(SELECT id, pretty_name, (SELECT GROUP_CONCAT(NAME,"|") FROM (SELECT distinct(SeasonIndex) as NAME FROM online_episodes WHERE SeriesID=s.[ID] ORDER BY SeriesId,SeasonIndex)), substr(FirstAired,1,4) as Year, Path, Folder FROM online_series s LEFT JOIN(SELECT DISTINCT e.SeriesID,Path,RTRIM(EpisodeFilename,REPLACE(EpisodeFilename,"\","")) as Folder FROM ImportPathes JOIN local_episodes e ON REPLACE(EpisodeFilename,Path,"") <> EpisodeFilename GROUP BY e.SeriesID, Path) w ON id = w.SeriesID WHERE id > 0;)sql");
const QString cMovingPicturesMoviesSQL = QStringLiteral(R"sql(SELECT DISTINCT imdb_id, title, id, """"||certification||""" """||a.[videoresolution]||""" """||a.[videocodec]||""" """||a.[audiocodec]||""" """||a.[audiochannels]||"""" as Info, Trim(m.[studios]) as Studios, m.[Year] as Year, a.fullpath FROM movie_info m LEFT JOIN (SELECT f.[movie_info_id], i.[videoresolution], i.[videocodec], i.[audiocodec], i.[audiochannels], i.[fullpath] FROM local_media__movie_info f, local_media i WHERE f.[local_media_id] = i.[id]) a ON m.[id]=a.[movie_info_id] WHERE imdb_id is not null and trim(imdb_id) <> "")sql");
const QString cMyVideoMoviesSQL = QStringLiteral(R"sql(SELECT distinct imdbid, strTitle, m.idMovie, """"||Replace(m.mpaa,"unknown"," ")||ifnull(""" """||a.[videoResolution]||""" """||a.[videoCodec]||""" """||a.[audioCodec]||""" """||a.[audioChannels]||"""",""" "" "" "" "" "" "" "" """), Replace(Trim(m.[studios])," / ","|"), iYear as Year, w.[FileName] FROM movieinfo m LEFT JOIN (SELECT f.[idMovie], i.[videoResolution], i.[videoCodec], i.[audioCodec], i.[audioChannels] FROM files f, filesmediainfo i WHERE f.[idFile] = i.[idFile]) a ON m.[idMovie]=a.[idMovie] LEFT JOIN (SELECT z.[idMovie], p.[strPath]||z.[strFilename] as Filename FROM path p, files z WHERE z.[idPath] = p.[idPath]) w ON m.[idMovie]=w.[idMovie]  WHERE imdbid is not null and trim(imdbid) <> "" and trim(imdbid) <> "unknown";)sql");
const QString cMovingPicturesCollectionsSQL = QStringLiteral(R"sql(SELECT DISTINCT "-", element AS collections FROM ( WITH RECURSIVE collist( element, remainder ) AS ( SELECT NULL AS element, collections AS remainder FROM movie_info UNION ALL SELECT CASE WHEN INSTR( remainder, "|" ) > 0 THEN SUBSTR( remainder, 0, INSTR( remainder, "|" ) ) ELSE remainder END AS element, CASE WHEN INSTR( remainder, "|" ) > 0 THEN SUBSTR( remainder, INSTR( remainder, "|" )+1 ) ELSE NULL END AS remainder FROM collist WHERE remainder IS NOT NULL ) SELECT element FROM collist WHERE element IS NOT NULL ) WHERE TRIM(collections) <> "" AND TRIM(collections) <> "unknown" AND TRIM(collections) NOT LIKE CHAR(187)||" %";)sql");
const QString cMyVideoCollectionsSQL = QStringLiteral(R"sql(SELECT distinct "-", strCollection FROM moviecollection WHERE strCollection is not null and trim(strCollection) <> "" and trim(strCollection) <> "unknown";)sql");
const QString cMusicArtistsSQL = QStringLiteral(R"sql(SELECT ID, Artist FROM( SELECT idAlbumArtist as ID, strAlbumArtist as Artist FROM albumartist WHERE strAlbumArtist is not null AND Trim(strAlbumArtist) <> "" )sql");
const QString cMusicArtistsAddArtistSQL = QStringLiteral(R"sql(UNION ALL SELECT idArtist as ID, strArtist as Artist FROM artist WHERE strArtist is not null AND Trim(strArtist) <> "" )sql");
const QString cMusicArtistsEndSQL = QStringLiteral(R"sql() GROUP BY Artist)sql");
const QString cMvCentralArtistsSQL = QStringLiteral(R"sql(SELECT DISTINCT (CASE WHEN md_id is null or trim(md_id)="" THEN id ELSE md_id END) as ID, trim(artist) as Artist FROM artist_info WHERE artist is not null AND Trim(artist) <> "")sql");
const QString cMusicAlbumsFromTracksSQL = QStringLiteral(R"sql(SELECT DISTINCT DISCS,NAME,ALBUM,[YEAR] FROM (SELECT DISTINCT trim(trim(trim(trim(strAlbumArtist),"|"))) as NAME, trim(strAlbum) as ALBUM, iDisc as DISCS, iYear as YEAR FROM tracks WHERE (strAlbum is not null and Trim(strAlbum) <> "") AND (strAlbumArtist is not null and Trim(strAlbumArtist) <> "") GROUP BY NAME,ALBUM )sql");
const QString cMusicAlbumsFromTracksAddArtistSQL = QStringLiteral(R"sql(UNION ALL SELECT DISTINCT trim(trim(trim(trim(strArtist),"|"))) as NAME, trim(strAlbum) as ALBUM, iDisc as DISCS, iYear as YEAR FROM tracks WHERE (strAlbum is not null and Trim(strAlbum) <> "") AND (strArtist is not null and Trim(strArtist) <> "") GROUP BY NAME,ALBUM )sql");
const QString cMusicAlbumsFromTracksEndSQL = QStringLiteral(R"sql())sql");
const QString cMusicAlbumsSQL = QStringLiteral(R"sql(SELECT b.[idAlbumInfo], a.[strAlbumArtist], b.[strAlbum], b.[iYear] FROM albumartist a,albuminfo b WHERE (a.[strAlbumArtist] is not null AND Trim(a.[strAlbumArtist])<>"") AND (b.[strAlbum] is not null AND Trim(b.[strAlbum])<>"") AND Lower(b.[strArtist])=Lower(a.[strAlbumArtist]))sql");
const QString cMvCentralAlbumsSQL = QStringLiteral(R"sql(SELECT DISTINCT (CASE WHEN b.[md_id] is null or trim(b.[md_id])="" THEN b.[id] ELSE b.[md_id] END) as ID, c.[artist] as Artist, b.[album] as Album, b.[yearreleased] as Year FROM album_info b, album_info__track_info t, artist_info__track_info a, artist_info c WHERE (b.[album] is not null AND Trim(b.[album])<>"") AND (b.[id]=t.[album_info_id] AND t.[track_info_id] = a.[track_info_id] AND a.[artist_info_id] = c.[id]) AND (c.[artist] is not null AND Trim(c.[artist])<>"") GROUP BY c.artist, b.album)sql");

// Five quoted blanks: the info text of a movie whose media is not scanned yet.
const QString cNoInfo = QStringLiteral(R"(" " " " " " " " " ")");
// One quoted blank: a catalog value that is missing.
const QString cNoValue = QStringLiteral(R"(" ")");

// The media centre stores Windows paths; their delimiter is the backslash
// whatever system reads them.
QString WithWindowsDelimiter(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('\\');
}

QString YearOrEmpty(const QString &year)
{
    if (year.isEmpty())
        return year;
    bool ok = false;
    const int value = year.toInt(&ok);
    return (ok && value != 0) ? year : QString();
}

// Counts the background pictures of artists: the files named
// MusicFolderBackground (as it is now) + a background name of the artist:
// "<safe name>.jpg" or "<safe name> (<picture id>).jpg", letter case ignored
// (the names IsBackgroundFileOf recognises).  The folder is read once per read
// of the list, with one plain directory read: it may hold tens of thousands
// of files, and a sorted listing alone would cost more than the whole read.
class TBackgroundIndex
{
public:
    explicit TBackgroundIndex(const QString &mask)
    {
        if (mask.isEmpty())
            return;
        m_on = true;
        // The mask is a plain prefix: its last part belongs to the file names.
        const QFileInfo info(QDir::current().absoluteFilePath(mask + QLatin1Char('x')));
        const QString prefix = info.fileName().chopped(1);
        const QStringList entries = Platform::FileNamesIn(info.absolutePath());
        // The folded names lie end to end in one text; the counts refer to
        // them once it is complete and moves no more.
        std::vector<std::pair<qsizetype, qsizetype>> keys;
        keys.reserve(size_t(entries.size()) * 2);
        qsizetype room = 0;
        for (const QString &entry : entries)
            room += entry.size() * 2;
        m_names.reserve(room);
        const auto add = [this, &keys](QStringView name) {
            const qsizetype start = m_names.size();
            AppendFolded(name, m_names);
            keys.emplace_back(start, m_names.size() - start);
        };
        for (const QString &entry : entries) {
            if (entry.size() <= prefix.size() + 4 || !IsJpg(entry) || !entry.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            const QStringView stem = QStringView(entry).sliced(prefix.size(), entry.size() - prefix.size() - 4);
            // The file is "<stem>.jpg" of the artist named <stem>, and with a
            // picture id also a background of the artist before the id.
            add(stem);
            if (const QStringView owner = OwnerBeforePictureID(stem); !owner.isEmpty())
                add(owner);
        }
        m_counts.reserve(qsizetype(keys.size()));
        for (const auto &[start, size] : keys)
            ++m_counts[QStringView(m_names).sliced(start, size)];
    }

    // Empty when the background folder is not configured.
    QString Count(const QString &safeName) const
    {
        if (!m_on)
            return QString();
        int count = 0;
        if (!safeName.isEmpty()) {
            // Asked once per artist: folded into a text whose room is reused.
            m_key.resize(0);
            AppendFolded(safeName, m_key);
            count = m_counts.value(QStringView(m_key));
        }
        // Most artists have a handful of backgrounds: those numbers are made once.
        if (count >= int(m_numbers.size()))
            return QString::number(count);
        if (m_numbers[size_t(count)].isEmpty())
            m_numbers[size_t(count)] = QString::number(count);
        return m_numbers[size_t(count)];
    }

private:
    static bool IsJpg(QStringView name)
    {
        const QStringView end = name.last(4);
        return end[0] == u'.' && (end[1] == u'j' || end[1] == u'J') && (end[2] == u'p' || end[2] == u'P')
               && (end[3] == u'g' || end[3] == u'G');
    }

    // Appends `text` with its letter case folded, as IsBackgroundFileOf
    // compares; plain ASCII, the names of nearly every file, without the
    // full folding tables.
    static void AppendFolded(QStringView text, QString &out)
    {
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 128; })) {
            out += text.toString().toCaseFolded();
            return;
        }
        const qsizetype start = out.size();
        out.resize(start + text.size());
        QChar *to = out.data() + start;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            *to++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        }
    }

    // "Air" of "Air (123)"; empty when the stem does not end in a picture id.
    static QStringView OwnerBeforePictureID(QStringView stem)
    {
        if (!stem.endsWith(u')'))
            return {};
        const qsizetype open = stem.lastIndexOf(u" (");
        if (open <= 0 || open + 3 >= stem.size())
            return {};
        const QStringView id = stem.sliced(open + 2, stem.size() - open - 3);
        const bool digits = std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        return digits ? stem.first(open) : QStringView();
    }

    bool m_on = false;
    QString m_names; // every folded name, end to end
    QHash<QStringView, int> m_counts; // views into m_names
    mutable QString m_key;
    mutable std::array<QString, 16> m_numbers;
};

bool IsMovingPictures(const QString &file)
{
    return QFileInfo(file).fileName().toLower().startsWith(QStringLiteral("movingpictures"));
}

// The MyVideo database in the media centre's database folder, or empty.
QString MyVideoDatabase()
{
    if (DBsFolder.isEmpty())
        return QString();
    const QString folder = IncludeTrailingPathDelimiter(DBsFolder);
    const QString name = FindFileByMask(folder + QStringLiteral("VideoDatabase*.db3"));
    return name.size() > 1 ? folder + name : QString();
}

// Where the second source of a list is expected when it is switched on and
// set; empty when it is not (then the list is complete without it).  A
// mvCentral setting that holds only a folder names no database: the settings
// dialog found none there.
QString SecondSourceExpected(TGetDB kind)
{
    switch (kind) {
    case gdbMovies:
    case gdbMoviesCollections:
        return MoviesAddMV && !DBsFolder.trimmed().isEmpty()
                   ? IncludeTrailingPathDelimiter(DBsFolder) + QStringLiteral("VideoDatabase*.db3")
                   : QString();
    case gdbMusic:
    case gdbMusicAlbums:
        return MusicMVC && !MusicMVCDB.trimmed().isEmpty() && !QFileInfo(MusicMVCDB).isDir()
                       && !MusicMVCDB.endsWith(QLatin1Char('/')) && !MusicMVCDB.endsWith(QLatin1Char('\\'))
                   ? MusicMVCDB
                   : QString();
    default:
        return QString();
    }
}

} // namespace

bool KindSwitchedOn(TGetDB kind)
{
    switch (kind) {
    case gdbSeries:
        return Series;
    case gdbMovies:
        return Movies;
    case gdbMoviesCollections:
        return MoviesCollections;
    case gdbMusic:
    case gdbMusicAlbums:
        return Music;
    default:
        return false;
    }
}

QString QuotedStudios(const QString &studios)
{
    QString result;
    if (studios.isEmpty())
        return result;
    for (QString part : studios.split(QLatin1Char('|'))) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        part.remove(QLatin1Char('"'));
        result += QStringLiteral(" \"") + part + QLatin1Char('"');
    }
    return result.trimmed();
}

QString SeriesFolderOf(const QString &importPath, const QString &episodeFolder)
{
    const QString path = WithWindowsDelimiter(importPath);
    const QString folder = WithWindowsDelimiter(episodeFolder);
    if (path.isEmpty() || folder.isEmpty() || !folder.contains(path))
        return QString();
    const QString below = folder.mid(path.size()).section(QLatin1Char('\\'), 0, 0);
    return Platform::LocalPath(WithWindowsDelimiter(path + below));
}

TDBSource DBSourceOf(TGetDB kind, TReadPass pass)
{
    const bool first = pass == TReadPass::First;
    switch (kind) {
    case gdbSeries:
        return {SeriesDB, cSeriesSQL};
    case gdbMovies:
        if (first)
            return {MoviesDB, IsMovingPictures(MoviesDB) ? cMovingPicturesMoviesSQL : cMyVideoMoviesSQL};
        return {MyVideoDatabase(), cMyVideoMoviesSQL};
    case gdbMoviesCollections:
        if (first)
            return {MoviesDB, IsMovingPictures(MoviesDB) ? cMovingPicturesCollectionsSQL : cMyVideoCollectionsSQL};
        return {MyVideoDatabase(), cMyVideoCollectionsSQL};
    case gdbMusic:
        if (first)
            return {MusicDB, cMusicArtistsSQL + (MusicAddArtist ? cMusicArtistsAddArtistSQL : QString()) + cMusicArtistsEndSQL};
        return {MusicMVCDB, cMvCentralArtistsSQL};
    case gdbMusicAlbums:
        if (!first)
            return {MusicMVCDB, cMvCentralAlbumsSQL};
        if (MusicAfromT)
            return {MusicDB, cMusicAlbumsFromTracksSQL
                                 + (MusicAddArtist ? cMusicAlbumsFromTracksAddArtistSQL : QString())
                                 + cMusicAlbumsFromTracksEndSQL};
        return {MusicDB, cMusicAlbumsSQL};
    default:
        return {};
    }
}

namespace {

// Everything a read needs besides the row: the settings in force, taken once
// per read.
struct TReadContext {
    // A picture kind whose state the items show, with its folder as it is
    // now (empty: not configured).
    struct TPicture {
        const TPictureKind *kind;
        QString folder;
        TPictureStates states;
        // An earlier picture that looks for the very same file (same folder,
        // name and suffix): its state is taken over instead of asking the
        // disk again.  -1 when there is none.
        int sameFile = -1;
    };

    TGetDB kind;
    TReadPass pass;
    std::vector<TPicture> pictures;
    // The local store's answers for the whole library, read once.
    std::optional<TMusicLookup> music;
    std::optional<TFakeCDLookup> fakeCDs;
    std::optional<TTMDBLookup> tmdb;
    TBackgroundIndex backgrounds;
    QString separator;

    TReadContext(TGetDB kind, TReadPass pass)
        : kind(kind)
        , pass(pass)
        , backgrounds(kind == gdbMusic ? BackgroundPrefix() : QString())
        , separator(Separator)
    {
        // Every state is shown, also those of fixed folders whose download
        // is switched off (album covers).
        for (const TPictureKind &picture : PictureKinds()) {
            if (picture.mediaKind != kind || !picture.state)
                continue;
            const QString folder = PictureFolderNow(picture, TPictureSwitch::Ignored);
            TPicture entry{&picture, folder, TPictureStates(folder)};
            for (size_t i = 0; i < pictures.size(); ++i)
                if (SameFile(pictures[i], entry))
                    entry.sameFile = int(i);
            pictures.push_back(std::move(entry));
        }
        if (kind == gdbMusic || kind == gdbMusicAlbums)
            music.emplace(kind);
        if ((kind == gdbMovies && FakeCD && FakeCDMovies) || (kind == gdbMusicAlbums && FakeCD && FakeCDMusic))
            fakeCDs.emplace(kind);
        if (kind == gdbMoviesCollections)
            tmdb.emplace();
    }

    static QString BackgroundPrefix()
    {
        const TPictureKind *backgrounds = FindPictureKind(gdbMusic, QLatin1String("Background"));
        return backgrounds ? PictureFolderNow(*backgrounds) : QString();
    }

    static bool SameFile(const TPicture &a, const TPicture &b)
    {
        return !a.folder.isEmpty() && a.folder == b.folder && a.kind->key == b.kind->key
               && std::strcmp(a.kind->fileSuffix, b.kind->fileSuffix) == 0;
    }

    // Drops the picture kinds a source cannot tell about.
    void Without(QString TDBData::*field)
    {
        std::vector<TPicture> kept;
        for (TPicture &picture : pictures) {
            if (picture.kind->state == field)
                continue;
            picture.sameFile = -1;
            for (size_t i = 0; i < kept.size(); ++i)
                if (SameFile(kept[i], picture))
                    picture.sameFile = int(i);
            kept.push_back(std::move(picture));
        }
        pictures.swap(kept);
    }

    // `itemKey` is PictureFileKey of the item, made once for all its kinds.
    void SetPictureStates(TDBData &item, const QString &itemKey) const
    {
        for (const TPicture &picture : pictures) {
            if (picture.sameFile >= 0) {
                item.*picture.kind->state = item.*pictures[size_t(picture.sameFile)].kind->state;
                continue;
            }
            const QString key =
                picture.kind->key == TPictureKey::Item ? itemKey : PictureKey(*picture.kind, item);
            item.*picture.kind->state = picture.states.State(*picture.kind, key);
        }
    }
};

// "OK" or "-" when fake discs count for the kind, else empty.
QString FakeState(const TReadContext &ctx, const QString &key)
{
    if (!ctx.fakeCDs)
        return QString();
    return ctx.fakeCDs->Has(key) ? cStateOK : cStateMissing;
}

QString MoviesAdd(const QString &internalId, const QString &info, const QString &studios)
{
    const QString add = internalId + QLatin1Char('|') + (info.trimmed().isEmpty() ? cNoInfo : info);
    return (add + QLatin1Char(' ') + QuotedStudios(studios)).trimmed();
}

void FillItem(const TReadContext &ctx, const TSQLite3Statement &row, TDBData &item)
{
    const QString key = PictureFileKey(ctx.kind, item);
    switch (ctx.kind) {
    case gdbSeries:
        item.Add = row.ColumnText(2);
        item.Year = row.ColumnText(3).trimmed();
        item.FName = SeriesFolderOf(row.ColumnText(4), row.ColumnText(5));
        break;
    case gdbMovies:
        item.HFC = FakeState(ctx, item.ID);
        item.Add = MoviesAdd(row.ColumnText(2), row.ColumnText(3), row.ColumnText(4).trimmed());
        item.Year = row.ColumnText(5).trimmed();
        item.FName = Platform::LocalPath(row.ColumnText(6).trimmed());
        break;
    case gdbMoviesCollections:
        item.Add = ctx.tmdb->ID(item.Name, QString());
        break;
    case gdbMusic:
        item.HFA = ctx.backgrounds.Count(key);
        if (Youtube)
            item.HYT = ctx.music->Download(item.Name, YoutubeDefDownload) ? cVideoDownload : cVideoSkip;
        break;
    case gdbMusicAlbums:
        item.HFC = FakeState(ctx, item.Name);
        item.Add = QString(row.ColumnText(1)).replace(QLatin1Char('|'), QLatin1Char('_')) + QLatin1Char('|')
                   + row.ColumnText(2);
        if (ctx.pass == TReadPass::First && MusicAfromT)
            item.HFA = row.ColumnText(0);
        item.Year = row.ColumnText(3).trimmed();
        break;
    default:
        break;
    }
    // Last: the album cover is named after Add.
    ctx.SetPictureStates(item, key);
}

// Clears ProcessBusy however a read ends.
struct TBusyFlag {
    TBusyFlag() { ProcessBusy = true; }
    ~TBusyFlag() { ProcessBusy = false; }
    TBusyFlag(const TBusyFlag &) = delete;
    TBusyFlag &operator=(const TBusyFlag &) = delete;
};

// Keeps a list's views from hearing of every single append.
struct TListUpdate {
    TItemList &list;
    explicit TListUpdate(TItemList &list)
        : list(list)
    {
        list.BeginUpdate();
    }
    ~TListUpdate() { list.EndUpdate(); }
    TListUpdate(const TListUpdate &) = delete;
    TListUpdate &operator=(const TListUpdate &) = delete;
};

// Names already in the list, as the add pass compares them: as store keys.
QSet<QString> NamesOf(const TItemList &list)
{
    QSet<QString> names;
    names.reserve(list.Count());
    for (int row = 0; row < list.Count(); ++row)
        names.insert(StoreKey(list.Field(row, &TDBData::Name)));
    return names;
}

// Reads the rows of one source into the list; true when at least one item was
// added and no error ended the reading.
bool ReadSource(const TDBSource &source, TGetDB kind, TReadPass pass, TItemList &list)
{
    const TListUpdate update(list);
    const TReadContext ctx(kind, pass);
    QSet<QString> names;
    if (pass == TReadPass::Add)
        names = NamesOf(list);
    int added = 0;

    const QString error = ReadRows(source, [&](const TSQLite3Statement &row) {
        TDBData item;
        item.ID = row.ColumnText(0);
        item.Name = kind == gdbMusicAlbums ? (row.ColumnText(1) + ctx.separator + row.ColumnText(2)).trimmed()
                                           : row.ColumnText(1).trimmed();
        // A name already listed is skipped before its look-ups and file
        // checks, which cannot change it.
        if (pass == TReadPass::Add) {
            const QString key = StoreKey(item.Name);
            if (names.contains(key))
                return;
            names.insert(key);
        }
        if (ctx.music)
            item.ID = ctx.music->MID(item.Name, item.ID);
        FillItem(ctx, row, item);
        item.Year = YearOrEmpty(item.Year);
        list.Append(item);
        ++added;
    });
    if (!error.isEmpty()) {
        list.SetReadError(QStringLiteral("Cannot read ") + source.path + QStringLiteral(": ") + error);
        return false;
    }
    return added > 0;
}

} // namespace

QString ReadRows(const TDBSource &source, const std::function<void(const TSQLite3Statement &row)> &row)
{
    std::unique_ptr<TSQLite3Database> db;
    std::optional<TSQLite3Statement> query;
    try {
        db = std::make_unique<TSQLite3Database>(source.path, TSQLiteOpen::ReadOnly);
        query.emplace(db->Prepare(source.sql));
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Open ") + source.path + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        return QString::fromUtf8(error.what());
    }
    try {
        while (query->Step())
            row(*query);
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Select from ") + source.path + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        return QString::fromUtf8(error.what());
    }
    return QString();
}

bool LoadDBItems(TGetDB Kind, TItemList &Tree, TReadPass Pass)
{
    if (Pass == TReadPass::First)
        Tree.Clear();
    if (!KindSwitchedOn(Kind))
        return false;
    const TDBSource source = DBSourceOf(Kind, Pass);
    if (source.path.isEmpty() || !QFileInfo(source.path).isFile()) {
        WriteLog(4, QStringLiteral("Database: ") + source.path + QStringLiteral(" not found."));
        if (Pass == TReadPass::First)
            Tree.SetReadError(source.path.isEmpty() ? QStringLiteral("No database is set for this list in the settings.")
                                                    : QStringLiteral("Database not found: ") + source.path);
        else if (const QString expected = SecondSourceExpected(Kind); !expected.isEmpty())
            // Switched on and set, but not there (a share that is offline):
            // the items that live only there are missing from the list.
            Tree.SetReadError(QStringLiteral("Database not found: ") + expected);
        return false;
    }
    WriteLog(4, QStringLiteral("Database: ") + source.path + QStringLiteral(" found. Getting data..."));
    const TBusyFlag busy;
    const bool result = ReadSource(source, Kind, Pass, Tree);
    if (result)
        WriteLog(4, QStringLiteral("Database: ") + source.path + QStringLiteral(" Load data complete."));

    // The second source adds what the first one does not know.
    if (Pass == TReadPass::First) {
        if (((Kind == gdbMovies || Kind == gdbMoviesCollections) && MoviesAddMV)
            || ((Kind == gdbMusic || Kind == gdbMusicAlbums) && MusicMVC))
            LoadDBItems(Kind, Tree, TReadPass::Add);
    }
    return result;
}

namespace {

// A MyFilms catalog that cannot be read to its end.
class ECatalogError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the catalog reader keeps is bounded: a movie with a field (an
// attribute or a child element's text) longer than any real title or path is
// skipped, and elements nested deeper than any real catalog nests them end
// the walk.
constexpr qsizetype cMaxCatalogField = 32768;
constexpr qsizetype cMaxCatalogDepth = 64;

void CheckDepth(const QXmlStreamReader &xml, qsizetype depth)
{
    if (depth > cMaxCatalogDepth)
        throw ECatalogError(QStringLiteral("elements nested deeper than %1 levels (line %2)")
                                .arg(cMaxCatalogDepth)
                                .arg(xml.lineNumber())
                                .toStdString());
}

// The text of the current element with the text of its child elements (as
// readElementText with IncludeChildElements gives it), cut after
// cMaxCatalogField + 1 characters.  `depth` is the element's own depth.
QString ElementText(QXmlStreamReader &xml, qsizetype depth)
{
    QString text;
    qsizetype level = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (text.size() <= cMaxCatalogField)
                text += xml.text().left(cMaxCatalogField + 1 - text.size());
            break;
        case QXmlStreamReader::StartElement:
            CheckDepth(xml, depth + ++level);
            break;
        case QXmlStreamReader::EndElement:
            if (level-- == 0)
                return text;
            break;
        default:
            break;
        }
    }
    return text;
}

// One "Movie" element of the catalog at `depth`; returns the item, or an
// empty ID when the movie has no IMDb id or is skipped.
TDBData ReadCatalogMovie(QXmlStreamReader &xml, qsizetype depth, const TReadContext &ctx)
{
    TDBData item;
    const qint64 line = xml.lineNumber();
    const QXmlStreamAttributes attributes = xml.attributes();
    const auto value = [&attributes](const char *name) { return attributes.value(QLatin1String(name)).toString(); };
    const auto orNoValue = [](const QString &text) { return text.isEmpty() ? cNoValue : text; };
    item.Name = value("OriginalTitle");
    item.Add = value("Number");
    item.Year = value("Year").trimmed();
    const QString source = value("Source").trimmed();
    QString info = orNoValue(value("Resolution")) + QLatin1Char(' ') + orNoValue(value("VideoFormat"))
                   + QLatin1Char(' ') + orNoValue(value("AudioFormat"));

    QString certification;
    QString channels;
    QString studios;
    while (xml.readNextStartElement()) {
        CheckDepth(xml, depth + 1);
        const QString name = xml.name().toString().toLower();
        if (name == QStringLiteral("imdb_id"))
            item.ID = ElementText(xml, depth + 1);
        else if (name == QStringLiteral("audiochannelcount"))
            channels = ElementText(xml, depth + 1);
        else if (name == QStringLiteral("certification"))
            certification = ElementText(xml, depth + 1);
        else if (name == QStringLiteral("studio"))
            studios = ElementText(xml, depth + 1);
        else
            ElementText(xml, depth + 1);
    }
    const std::initializer_list<const QString *> fields = {&item.Name, &item.Add,      &item.Year,     &source, &info,
                                                           &item.ID,   &channels,      &certification, &studios};
    for (const QString *field : fields) {
        if (field->size() > cMaxCatalogField) {
            WriteLog(3, QStringLiteral("Movie at line %1 skipped: a field is longer than %2 characters.")
                            .arg(line)
                            .arg(cMaxCatalogField));
            return TDBData();
        }
    }
    if (item.ID.isEmpty())
        return item;
    item.FName = Platform::LocalPath(source);
    studios = QuotedStudios(studios.trimmed().replace(QLatin1Char('/'), QLatin1Char('|')).trimmed());
    info = orNoValue(certification) + QLatin1Char(' ') + info + QLatin1Char(' ') + orNoValue(channels);
    ctx.SetPictureStates(item, PictureFileKey(gdbMovies, item));
    item.Add = (item.Add + QLatin1Char('|') + info + QLatin1Char(' ') + studios).trimmed();
    item.Year = YearOrEmpty(item.Year);
    return item;
}

// A catalog whose document type declares entities is not read at all: MyFilms
// never declares any, and expanding them can turn a small file into
// gigabytes.
void RefuseEntities(const QXmlStreamReader &xml)
{
    if (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("<!ENTITY")))
        throw ECatalogError(QStringLiteral("the catalog declares entities, which MyFilms never writes (line %1)")
                                .arg(xml.lineNumber())
                                .toStdString());
}

// The encoding named by the XML declaration at the very start of `head`, or
// empty (a file that starts otherwise, with a byte-order mark for one, is
// left to Qt's own detection).
QString DeclaredEncoding(QByteArrayView head)
{
    if (!head.startsWith("<?xml"))
        return QString();
    const qsizetype end = head.indexOf("?>");
    if (end < 0)
        return QString();
    static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*(["'])([^"']*)\1)"));
    return encoding.match(QString::fromLatin1(head.first(end))).captured(2);
}

// Whether a declared encoding is read as Windows-1252.  MyFilms writes its
// catalogs in the system's code page, and Latin-1 and ASCII labels on such
// files mean Windows-1252 in practice (browsers read them so): these are
// the names browsers treat that way, compared without case and punctuation.
bool IsWindows1252Label(const QString &name)
{
    QString folded;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            folded += c.toLower();
    }
    static const QStringList labels = {
        QStringLiteral("windows1252"), QStringLiteral("cp1252"),      QStringLiteral("xcp1252"),
        QStringLiteral("iso88591"),    QStringLiteral("iso885911987"), QStringLiteral("isoir100"),
        QStringLiteral("latin1"),      QStringLiteral("l1"),           QStringLiteral("csisolatin1"),
        QStringLiteral("cp819"),       QStringLiteral("ibm819"),       QStringLiteral("usascii"),
        QStringLiteral("ascii"),       QStringLiteral("ansix341968"),
    };
    return !folded.isEmpty() && labels.contains(folded);
}

// Walks AntMovieCatalog / Catalog / Contents / Movie and appends every movie
// with an IMDb id.  Movies read before a fault stay in the list.
bool ReadCatalog(const QString &path, TItemList &list)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECatalogError(file.errorString().toStdString());
    // A catalog in Windows-1252 is decoded here: Qt reads that code page only
    // where it has ICU.  The reader then takes the text as it is given.
    std::optional<QXmlStreamReader> reader;
    if (IsWindows1252Label(DeclaredEncoding(file.peek(1024)))) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ECatalogError(file.errorString().toStdString());
        reader.emplace(FromWindows1252(bytes));
    } else {
        reader.emplace(&file);
    }
    QXmlStreamReader &xml = *reader;
    const TListUpdate update(list);
    // A catalog tells of no banner and no fake disc.
    TReadContext ctx(gdbMovies, TReadPass::First);
    ctx.Without(&TDBData::HBP);
    bool added = false;
    static const QStringList contents = {QStringLiteral("AntMovieCatalog"), QStringLiteral("Catalog"),
                                         QStringLiteral("Contents")};
    QStringList open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD()) {
            RefuseEntities(xml);
        } else if (xml.isStartElement()) {
            CheckDepth(xml, open.size() + 1);
            if (open == contents && xml.name() == QStringLiteral("Movie")) {
                const TDBData item = ReadCatalogMovie(xml, open.size() + 1, ctx);
                // A movie cut off by the end of a broken file is not listed.
                if (!item.ID.isEmpty() && !xml.hasError()) {
                    list.Append(item);
                    added = true;
                }
                continue;
            }
            open.append(xml.name().toString());
        } else if (xml.isEndElement() && !open.isEmpty()) {
            open.removeLast();
        }
    }
    if (xml.hasError())
        throw ECatalogError(QStringLiteral("%1 (line %2, column %3)")
                                .arg(xml.errorString())
                                .arg(xml.lineNumber())
                                .arg(xml.columnNumber())
                                .toStdString());
    return added;
}

} // namespace

bool LoadCatalogItems(TGetDB Kind, TItemList &Tree)
{
    Tree.Clear();
    const QString path = Kind == gdbMovies ? MoviesDB : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        WriteLog(4, QStringLiteral("Database: ") + path + QStringLiteral(" not found."));
        Tree.SetReadError(QStringLiteral("Database not found: ") + path);
        return false;
    }
    WriteLog(4, QStringLiteral("Database: ") + path + QStringLiteral(" found. Getting data for fanart.tv pictures."));
    const TBusyFlag busy;
    bool result = false;
    try {
        result = ReadCatalog(path, Tree);
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Open ") + path + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        Tree.SetReadError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        result = false;
    }
    WriteLog(4, QStringLiteral("Database: ") + path + QStringLiteral(" Complete."));
    if (MoviesAddMV && (Kind == gdbMovies || Kind == gdbMoviesCollections))
        LoadDBItems(Kind, Tree, TReadPass::Add);
    return result;
}
