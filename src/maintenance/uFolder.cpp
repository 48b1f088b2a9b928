// Pretty folders and series NFO files.
#include "maintenance/uFolder.h"

#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uSQLite3.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Columns: series id, season index, import path, episode folder, series banner, season banner.
const QString cSeriesFolderSQL = QStringLiteral(
    R"sql(SELECT DISTINCT e.SeriesID,e.SeasonIndex,Path,RTRIM(EpisodeFilename,REPLACE(EpisodeFilename,"\","")),LTRIM(s.PosterBannerFileName,"\") as SeriesBannerFileName,        CASE WHEN (TRIM(n.CurrentBannerFileName)="" OR n.CurrentBannerFileName=NULL) THEN LTRIM(s.PosterBannerFileName,"\") ELSE n.CurrentBannerFileName END as SeasonBannerFileName FROM ImportPathes JOIN local_episodes e ON REPLACE(EpisodeFilename,Path,"") <> EpisodeFilename                   JOIN online_series s ON e.SeriesID = s.ID                   JOIN season n ON e.SeriesID = n.SeriesID AND e.SeasonIndex = n.SeasonIndex WHERE Trim(SeriesBannerFileName) <> "" ORDER BY e.SeriesID,e.SeasonIndex)sql");
// Columns: artist, album, track folder.
const QString cMusicFolderSQL = QStringLiteral(
    R"sql(SELECT t.[NAME], t.[ALBUM], t.[PATH] FROM (SELECT DISTINCT trim(trim(trim(strAlbumArtist),"|")) as NAME, strAlbum as ALBUM, RTRIM(strPath,REPLACE(strPath,"\","")) as PATH       FROM tracks       WHERE (strAlbum is not null and Trim(strAlbum) <> "") AND (strAlbumArtist is not null and Trim(strAlbumArtist) <> "")) t ORDER BY NAME, ALBUM)sql");

const QString cSeriesLabel = QStringLiteral("Pretty: Series");
const QString cMusicLabel = QStringLiteral("Pretty: Music");
const QString cNFOLabel = QStringLiteral("NFO: Series");
const QString cFolderPicture = QStringLiteral("folder.jpg");
const QString cNFOFile = QStringLiteral("tvshow.nfo");
const QString cFileErrorClass = QStringLiteral("TFileError");

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A file below the thumbs folder, named by a path relative to it as the media
// centre writes them ("Music\Artists\x.jpg", "Lost\-langen-posters/1.jpg").
QString ThumbsFile(const QString &relative)
{
    QString path = relative;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return IncludeTrailingPathDelimiter(ThumbsFolder) + QDir::toNativeSeparators(path);
}

QString SeriesBannerFile(const QString &banner)
{
    return ThumbsFile(QStringLiteral("MPTVSeriesBanners\\") + banner);
}

// A banner name as TVSeries stores it ("Lost\-langen-seasons/1.jpg"), with
// this system's delimiters: the log names the local file it stands for.
QString LocalBannerName(const QString &banner)
{
    return QDir::toNativeSeparators(QString(banner).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

QString MusicPictureFile(const QString &picture)
{
    return ThumbsFile(QStringLiteral("Music\\") + picture);
}

// The folder that holds `folder` (a path with a trailing delimiter), with a
// trailing delimiter.
QString ParentFolder(const QString &folder)
{
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QFileInfo(QDir::cleanPath(folder)).path()));
}

bool Exists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool IsFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Whether `path` lies below the thumbs folder.  Picture names come from the
// media centre's databases; a name with ".." must not make any other file a
// folder picture.  Links are resolved on both sides.
bool InsideThumbsFolder(const QString &path)
{
    const auto real = [](const QString &file) {
        const QFileInfo info(file);
        const QString canonical = info.canonicalFilePath();
        return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    };
    const QString root = real(ThumbsFolder.trimmed()) + QLatin1Char('/');
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    return !ThumbsFolder.trimmed().isEmpty() && real(path).startsWith(root, sensitivity);
}

void ShowCounter(TStatusBar &bar)
{
    bar.SetPanelText(2, FormatCounter(QStringLiteral("D:"), CountDownloaded));
}

void ShowProgress(TStatusBar &bar, const QString &label, qsizetype index, qsizetype count, const QString &folder)
{
    bar.SetPanelText(TStatusBar::TextPanel, label + QStringLiteral(" [%1/%2] ").arg(index + 1).arg(count) + folder);
    ShowCounter(bar);
    ProcessMessages();
}

// ---------------------------------------------------------------------------
// New files, never over an existing one

enum class TPlaced {
    Done,     // the file is there now
    Exists,   // a file of that name appeared meanwhile (another run); it stays
    Rejected, // the check refused the data
    Failed,   // writing or renaming failed; see the error text
};

// Puts `data` under the name `target` only while no file has that name: it is
// written under a temporary name in the target folder, offered to `accept`
// when given, and renamed without replacing.  Two runs racing for one name
// both write; only one rename succeeds, the other finds the file there.
TPlaced PlaceNewFile(const QString &target, const QByteArray &data, QString &error,
                     const std::function<bool(const QString &)> &accept = {})
{
    QFile out;
    if (!CreateFileBeside(target, out)) {
        error = QStringLiteral("Cannot create a file beside \"") + target + QStringLiteral("\". ") + out.errorString();
        return TPlaced::Failed;
    }
    QString temporary = out.fileName();
    const auto removeTemporary = qScopeGuard([&temporary] {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
    });
    const bool written = out.write(data) == data.size() && out.flush();
    if (!written)
        error = QStringLiteral("Cannot write \"") + temporary + QStringLiteral("\". ") + out.errorString();
    out.close();
    if (!written)
        return TPlaced::Failed;
    if (accept && !accept(temporary))
        return TPlaced::Rejected;
    const int code = Platform::RenameFile(temporary, target);
    if (code == 0) {
        temporary.clear();
        return TPlaced::Done;
    }
    if (code == Platform::ErrorAlreadyExists())
        return TPlaced::Exists;
    error = QStringLiteral("Cannot rename \"") + temporary + QStringLiteral("\" to \"") + target
            + QStringLiteral("\", system error %1.").arg(code);
    return TPlaced::Failed;
}

// The log wording of one kind of copy.
struct TCopyWords {
    const char *created;
    const char *failed;
    bool reportMissing; // write the "not found" line when the picture is missing
};
constexpr TCopyWords cPlainWords{": Successfully created - ", ": Error creating - ", true};
constexpr TCopyWords cArtistWords{": Successfully created for Artist - ", ": Error creating for Artist - ", false};
constexpr TCopyWords cAlbumWords{": Successfully created for Album - ", ": Error creating for Album - ", true};

void LogSkip(const QString &label, const QString &target)
{
    WriteLog(4, label + QStringLiteral(": Skip, already exists - ") + target);
}

// The pictures found missing during one run: each is named in the log once,
// not once for every folder that would have taken it.
using TMissingPictures = QSet<QString>;

// Copies the picture `source` to `target` unless `target` exists.  True when
// the copy was made.
bool CopyPicture(const QString &label, const QString &source, const QString &target, const TCopyWords &words,
                 TStatusBar &bar, TMissingPictures &missing)
{
    if (Exists(target)) {
        LogSkip(label, target);
        return false;
    }
    if (!IsFile(source)) {
        if (words.reportMissing && !missing.contains(source))
            WriteLog(4, label + QStringLiteral(": not found - ") + source);
        missing.insert(source);
        return false;
    }
    if (!InsideThumbsFolder(source)) {
        WriteLog(3, label + QStringLiteral(": Picture outside the thumbs folder refused - ") + source);
        return false;
    }
    QString error;
    TPlaced placed = TPlaced::Failed;
    QFile in(source);
    // The copy is checked before it gets its name: whatever the file is, only
    // a picture becomes a folder picture.
    if (in.open(QIODevice::ReadOnly))
        placed = PlaceNewFile(target, in.readAll(), error, [](const QString &copy) { return CheckPicture(copy); });
    else
        error = QStringLiteral("Cannot read \"") + source + QStringLiteral("\". ") + in.errorString();
    const QString detail = target + QStringLiteral(" [") + source + QLatin1Char(']');
    switch (placed) {
    case TPlaced::Done:
        WriteLog(4, label + QLatin1String(words.created) + detail);
        ++CountDownloaded;
        ShowCounter(bar);
        return true;
    case TPlaced::Exists:
        LogSkip(label, target);
        return false;
    case TPlaced::Rejected:
        WriteLog(3, label + QStringLiteral(": Not a picture, not copied - ") + source);
        return false;
    case TPlaced::Failed:
        break;
    }
    WriteLog(4, label + QLatin1String(words.failed) + detail);
    WriteLog(3, label + QStringLiteral(": ") + cFileErrorClass + QLatin1Char(' ') + error);
    return false;
}

// ---------------------------------------------------------------------------
// The folder map

// Field 0, 1 or 2 of a map value: the text before the first "|"; the text
// after it up to the next "|"; the rest.
QString FolderMapField(const QString &Value, int Field)
{
    const qsizetype first = Value.indexOf(QLatin1Char('|'));
    if (Field == 0)
        return first < 0 ? Value : Value.left(first);
    if (first < 0)
        return QString();
    const QString rest = Value.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('|'));
    if (Field == 1)
        return second < 0 ? rest : rest.left(second);
    return second < 0 ? QString() : rest.mid(second + 1);
}

bool LineBefore(const TFolderMapLine &a, const TFolderMapLine &b)
{
    const int byName = a.name.compare(b.name);
    return byName != 0 ? byName < 0 : a.value.compare(b.value, Qt::CaseInsensitive) < 0;
}

bool SameLine(const TFolderMapLine &a, const TFolderMapLine &b)
{
    return a.name == b.name && a.value.compare(b.value, Qt::CaseInsensitive) == 0;
}

// Sorted by name (names are keys already, so their order is plain), then by
// value; duplicate lines dropped.
TFolderMap Sorted(TFolderMap lines)
{
    std::stable_sort(lines.begin(), lines.end(), LineBefore);
    lines.erase(std::unique(lines.begin(), lines.end(), SameLine), lines.end());
    return lines;
}

qsizetype FirstAtOrAfter(const TFolderMap &Map, const QString &key)
{
    const auto at = std::lower_bound(Map.begin(), Map.end(), key,
                                     [](const TFolderMapLine &line, const QString &name) { return line.name < name; });
    return at - Map.begin();
}

// The first line of the folder `key`, or -1: the folder holds episodes or
// tracks itself.
qsizetype LineOfFolder(const TFolderMap &Map, const QString &key)
{
    const qsizetype at = FirstAtOrAfter(Map, key);
    return at < Map.size() && Map[at].name == key ? at : -1;
}

// The lines of folders below the folder `key`, in map order.  Names that start
// with a folder's key are exactly the folders below it (every key ends with a
// delimiter), and they follow one another in the sorted map.
QList<const TFolderMapLine *> LinesBelow(const TFolderMap &Map, const QString &key)
{
    QList<const TFolderMapLine *> lines;
    for (qsizetype at = FirstAtOrAfter(Map, key); at < Map.size() && Map[at].name.startsWith(key); ++at)
        if (Map[at].name != key)
            lines.append(&Map[at]);
    return lines;
}

// The import paths of a series map, each once.
QStringList ImportPaths(const TFolderMap &Map)
{
    QStringList paths;
    QSet<QString> seen;
    for (const TFolderMapLine &line : Map) {
        const QString path = FolderMapField(line.value, 0);
        if (!seen.contains(FolderKey(path))) {
            seen.insert(FolderKey(path));
            paths.append(path);
        }
    }
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return paths;
}

void LogFolderCounts(const QString &prefix, qsizetype paths, qsizetype lines, qsizetype folders)
{
    WriteLog(4, prefix
                    + QStringLiteral("Path,DB/Real folders count: [%1],[%2]/[%3]").arg(paths).arg(lines).arg(folders));
}

// Folders listed between two looks at the window's events and at Stop: a
// share can hold tens of thousands, and on a network each costs a round trip.
constexpr qsizetype cFoldersPerPause = 256;

// Whether the listing is to end: a running task was stopped.  Events are let
// in every cFoldersPerPause folders.
bool ListingStopped(qsizetype listed)
{
    if (listed % cFoldersPerPause == 0)
        ProcessMessages();
    return ProcessBusy && !ProcessRun;
}

void WalkFolders(const QString &folder, QStringList &list, const QString &exclude, QSet<QString> &visited)
{
    if (ProcessBusy && !ProcessRun)
        return;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        if (!exclude.isEmpty() && name.contains(exclude, Qt::CaseInsensitive))
            continue;
        const QString path = folder + name + QDir::separator();
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty() || visited.contains(real))
            continue;
        visited.insert(real);
        list.append(path);
        if (ListingStopped(qsizetype(visited.size())))
            return;
        WalkFolders(path, list, exclude, visited);
    }
}

// Visits the real folders in order while the task may go on, each shown on
// the status bar first.
template <typename Visit>
void VisitFolders(const QStringList &folders, TStatusBar &bar, const QString &label, Visit visit)
{
    for (qsizetype i = 0; i < folders.size() && ProcessRun; ++i) {
        ShowProgress(bar, label, i, folders.size(), folders[i]);
        visit(folders[i]);
    }
}

// The series map and the real folders below its import paths, counted in the
// log.
struct TSeriesFolders {
    TFolderMap map;
    QStringList folders;
};

TSeriesFolders ReadSeriesFolders(TFolderMapUse use)
{
    TSeriesFolders series;
    LoadFolderMap(gdbSeries, series.map, use);
    const QStringList paths = ImportPaths(series.map);
    for (const QString &path : paths)
        ListSubFolders(path, series.folders);
    LogFolderCounts(QStringLiteral("Series: "), paths.size(), series.map.size(), series.folders.size());
    return series;
}

// ---------------------------------------------------------------------------
// Series and music pictures

bool MakeSeriesPictures(const TFolderMap &Map, const QStringList &RealFolders, TStatusBar &bar)
{
    bool result = false;
    TMissingPictures missing;
    VisitFolders(RealFolders, bar, cSeriesLabel, [&](const QString &folder) {
        const QString key = FolderKey(folder);
        const QString target = folder + cFolderPicture;
        const qsizetype own = LineOfFolder(Map, key);
        if (own < 0) {
            // A folder above series: the first series below it that has a
            // picture gives it; the rest find the file there.
            for (const TFolderMapLine *line : LinesBelow(Map, key)) {
                result = true;
                CopyPicture(cSeriesLabel, SeriesBannerFile(FolderMapField(line->value, 1)), target, cPlainWords, bar,
                            missing);
            }
            return;
        }
        result = true;
        const QString &value = Map[own].value;
        const bool seasonFolder = FolderKey(ParentFolder(folder)) != FolderKey(FolderMapField(value, 0));
        QString banner = FolderMapField(value, seasonFolder ? 2 : 1);
        if (seasonFolder && !IsFile(SeriesBannerFile(banner))) {
            WriteLog(4, cSeriesLabel + QStringLiteral(": Season posters not found - ") + LocalBannerName(banner)
                            + QStringLiteral(" try to use the poster for series."));
            banner = FolderMapField(value, 1);
        }
        CopyPicture(cSeriesLabel, SeriesBannerFile(banner), target, cPlainWords, bar, missing);
    });
    return result;
}

// Whether `folder` is a disc folder of an album ("CD1", "CD 2", "Disc 1",
// "disk2"): the album folder is then the one above it.
bool IsDiscFolder(const QString &folder)
{
    static const QRegularExpression disc(QStringLiteral(R"(^(cd|disc|disk)[ _-]?\d{1,2}$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return disc.match(QFileInfo(QDir::cleanPath(folder)).fileName().trimmed()).hasMatch();
}

bool MakeMusicPictures(const TFolderMap &Map, const QStringList &RealFolders, TStatusBar &bar,
                       const TWebClientOptions &web)
{
    bool result = false;
    TMissingPictures missing;
    // The share roots are not among the real folders: no artist picture goes
    // there (an album lying directly in a share has no artist folder).
    QSet<QString> below;
    for (const QString &folder : RealFolders)
        below.insert(FolderKey(folder));
    VisitFolders(RealFolders, bar, cMusicLabel, [&](const QString &folder) {
        const qsizetype own = LineOfFolder(Map, FolderKey(folder));
        if (own < 0)
            return;
        result = true;
        const QString &value = Map[own].value;
        const QString artistAndAlbum = FolderMapField(value, 0);
        // The tracks of a multi-disc album lie in its disc folders.
        const QString albumFolder = IsDiscFolder(folder) ? ParentFolder(folder) : folder;
        const QString artistFolder = ParentFolder(albumFolder);

        if (below.contains(FolderKey(artistFolder))) {
            const QString artistTarget = artistFolder + cFolderPicture;
            if (FolderMusicFanArt && !Exists(artistTarget))
                FetchFolderPicture(gdbMusic, artistAndAlbum.section(QLatin1Char('\\'), 0, 0), artistTarget, web);
            CopyPicture(cMusicLabel, MusicPictureFile(FolderMapField(value, 1)), artistTarget, cArtistWords, bar,
                        missing);
        }

        const QString albumTarget = albumFolder + cFolderPicture;
        if (FolderMusicFanArt && !Exists(albumTarget))
            FetchFolderPicture(gdbMusicAlbums, QString(artistAndAlbum).replace(QLatin1Char('\\'), Separator).trimmed(),
                               albumTarget, web);
        CopyPicture(cMusicLabel, MusicPictureFile(FolderMapField(value, 2)), albumTarget, cAlbumWords, bar, missing);
    });
    return result;
}

// ---------------------------------------------------------------------------
// Web steps

void LogHTTPException(const QString &mid, const QString &name, const TWebError &error)
{
    // A request refused or ended by Stop is no error: the task ends quietly.
    if (dynamic_cast<const TWebStopped *>(&error))
        return;
    QString text = error.Message();
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    WriteLog(3, QStringLiteral("- HTTP Exception for ") + mid + QLatin1Char(' ') + name + QStringLiteral(" [")
                    + text.trimmed() + QLatin1Char(']'));
}

// Looks up and stores the MusicBrainz id of an artist or album; empty when
// none was found.
QString SearchMusicBrainzID(TWebClient &client, TGetDB kind, const QString &name)
{
    WriteLog(4, QStringLiteral("- Musicbrainz ID for ") + name + QStringLiteral(" unknown, try to search..."));
    const QString search = kind == gdbMusic ? QStringLiteral("/ws/2/artist/?query=artist:")
                                            : QStringLiteral("/ws/2/release-group/?query=artist:");
    QString mid;
    try {
        FetchReply(client, ServiceAddress(MusicBrainzURL,
                                          search + EncodeQueryValue(SafeFileName(name, TSafeMode::Query))));
        if (!client.Body().isEmpty())
            mid = AcceptedMusicBrainzID(FirstMusicBrainzID(client.Text(), TMBIDSource::MusicBrainz), name);
    } catch (const TWebError &error) {
        LogHTTPException(mid, name, error);
        return QString();
    }
    if (mid.isEmpty()) {
        WriteLog(4, QStringLiteral("- Musicbrainz ID for ") + name + QStringLiteral(" not found..."));
        return QString();
    }
    WriteLog(4, QStringLiteral("- Musicbrainz ID found ") + name + QStringLiteral(" - ") + mid);
    SetMID(name, mid, kind);
    return mid;
}

} // namespace

// ---------------------------------------------------------------------------

QString FolderKey(const QString &Path)
{
    const QString path = Path.trimmed();
    if (path.isEmpty())
        return QString();
    QString key = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (!key.endsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    return QLocale().toLower(key);
}

QString FolderMapSQL(TGetDB Kind)
{
    return Kind == gdbSeries ? cSeriesFolderSQL : Kind == gdbMusic ? cMusicFolderSQL : QString();
}

void LoadFolderMap(TGetDB Kind, TFolderMap &Map, TFolderMapUse Use)
{
    Map.clear();
    const bool series = Kind == gdbSeries;
    if (!series && Kind != gdbMusic)
        return;
    if (ThumbsFolder.trimmed().isEmpty() || !(series ? FolderSeries : FolderMusic))
        return;
    const QString path = series ? SeriesDB : MusicDB;
    if (path.isEmpty() || !IsFile(path)) {
        WriteLog(4, QStringLiteral("Database: ") + path + QStringLiteral(" not found."));
        return;
    }
    if (LogConf.DebugLevel >= 3)
        WriteLog(4, QStringLiteral("Database: ") + path + QStringLiteral(" found. Getting data for pretty folders."));

    // Its own read-only connection: the media centre may use the file meanwhile.
    std::unique_ptr<TSQLite3Database> db;
    std::optional<TSQLite3Statement> query;
    try {
        db = std::make_unique<TSQLite3Database>(path, TSQLiteOpen::ReadOnly);
        query.emplace(db->Prepare(FolderMapSQL(Kind)));
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Open ") + path + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        return;
    }
    TFolderMap lines;
    try {
        while (query->Step()) {
            const auto col = [&query](int column) { return query->ColumnText(column).trimmed(); };
            if (series) {
                const QString importPath = IncludeTrailingPathDelimiter(Platform::LocalPath(col(2)));
                const QString value = Use == TFolderMapUse::NFO
                                          ? importPath + QLatin1Char('|') + col(0)
                                          : importPath + QLatin1Char('|') + col(4) + QLatin1Char('|') + col(5);
                lines.append({FolderKey(Platform::LocalPath(col(3))), value});
            } else {
                const QString artist = col(0);
                const QString album = col(1);
                lines.append({FolderKey(Platform::LocalPath(col(2))),
                              QString(artist).replace(QLatin1Char('|'), QLatin1Char('_')) + QLatin1Char('\\') + album
                                  + QStringLiteral("|Artists\\") + SafeFileName(artist, TSafeMode::FileName)
                                  + QStringLiteral("L.jpg|Albums\\")
                                  + SafeFileName(artist + QLatin1Char('-') + album, TSafeMode::FileName)
                                  + QStringLiteral("L.jpg")});
            }
        }
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Select from ") + path + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
    }
    Map = Sorted(std::move(lines));
}

void ListSubFolders(const QString &Folder, QStringList &List, const QString &Exclude)
{
    if (Folder.trimmed().isEmpty())
        return;
    const QString start = IncludeTrailingPathDelimiter(Folder);
    QSet<QString> visited;
    const QString self = QFileInfo(start).canonicalFilePath();
    if (self.isEmpty())
        return;
    visited.insert(self);
    WalkFolders(start, List, Exclude, visited);
}

bool ReadMusicShares(const QString &XMLFile, QStringList &List)
{
    if (XMLFile.isEmpty() || !IsFile(XMLFile)) {
        WriteLog(4, QStringLiteral("XML File: ") + XMLFile + QStringLiteral(" not found."));
        return false;
    }
    WriteLog(4, QStringLiteral("XML File: ") + XMLFile + QStringLiteral(" found."));
    QFile file(XMLFile);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        message = file.errorString();
    } else if (!document.setContent(&file, &message, &line, &column)) {
        message += QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
    } else {
        message.clear();
    }
    if (!message.isEmpty()) {
        WriteLog(3, QStringLiteral("Open ") + XMLFile + QStringLiteral(" failed Exception ") + message);
        return false;
    }
    const QDomElement profile = document.documentElement();
    if (profile.tagName() != QLatin1String("profile"))
        return true;
    for (QDomElement section = profile.firstChildElement(); !section.isNull(); section = section.nextSiblingElement()) {
        if (section.tagName().toLower() != QLatin1String("section")
            || section.attribute(QStringLiteral("name")) != QLatin1String("music"))
            continue;
        for (QDomElement entry = section.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
            // Every share slot is written, the unused ones blank.
            const QString share = entry.text().trimmed();
            if (entry.attribute(QStringLiteral("name")).contains(QLatin1String("sharepath")) && !share.isEmpty())
                List.append(share);
        }
        break;
    }
    return true;
}

QString MediaPortalConfigFile()
{
    if (DBsFolder.trimmed().isEmpty())
        return QString();
    const QString parent = QDir::cleanPath(QDir(DBsFolder.trimmed()).absolutePath() + QStringLiteral("/.."));
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(parent)) + QStringLiteral("MediaPortal.xml");
}

bool MakeFolderPictures(TGetDB Kind, const TFolderMap &Map, const QStringList &RealFolders, TStatusBar &StatusBar,
                        const TWebClientOptions &Web)
{
    if (Kind == gdbSeries)
        return MakeSeriesPictures(Map, RealFolders, StatusBar);
    if (Kind == gdbMusic)
        return MakeMusicPictures(Map, RealFolders, StatusBar, Web);
    return false;
}

bool CreatePrettyFolders(TStatusBar &StatusBar, const TWebClientOptions &Web)
{
    const TJobRun flags;
    WriteLog(1, QStringLiteral("Start creating folder.jpg for Music, Series and Season folders..."));
    bool result = false;
    {
        const TSeriesFolders series = ReadSeriesFolders(TFolderMapUse::Pictures);
        if (!series.map.isEmpty() && !series.folders.isEmpty() && ProcessRun)
            result = MakeFolderPictures(gdbSeries, series.map, series.folders, StatusBar, Web);
    }
    {
        TFolderMap map;
        LoadFolderMap(gdbMusic, map, TFolderMapUse::Pictures);
        QStringList shares;
        ReadMusicShares(MediaPortalConfigFile(), shares);
        QStringList folders;
        for (const QString &share : shares) {
            const QString local = Platform::LocalPath(share);
            ListSubFolders(local, folders);
            WriteLog(4, QStringLiteral("Music: Path folders count: [%1] ").arg(folders.size()) + local);
        }
        LogFolderCounts(QStringLiteral("Music: Total "), shares.size(), map.size(), folders.size());
        if (!map.isEmpty() && !folders.isEmpty() && ProcessRun)
            result = MakeFolderPictures(gdbMusic, map, folders, StatusBar, Web);
    }
    StatusBar.SetPanelText(TStatusBar::TextPanel, QString());
    WriteLog(1, QStringLiteral("Complete creating folder.jpg for Music, Series and Season folders..."));
    return result;
}

// ---------------------------------------------------------------------------

bool MakeNFOFiles(const TFolderMap &Map, const QStringList &RealFolders, TStatusBar &StatusBar,
                  const TWebClientOptions &Web)
{
    bool result = false;
    // The series folders chosen so far: the highest folder whose episodes
    // (its own and those below it) all belong to one series.  Other media
    // programs take a folder with a tvshow.nfo as one show, so a folder above
    // several series gets none, and nothing below a chosen folder gets one.
    QStringList chosen;
    VisitFolders(RealFolders, StatusBar, cNFOLabel, [&](const QString &folder) {
        const QString key = FolderKey(folder);
        for (const QString &above : chosen)
            if (key.startsWith(above))
                return;
        const qsizetype own = LineOfFolder(Map, key);
        QList<const TFolderMapLine *> lines = LinesBelow(Map, key);
        if (own >= 0)
            lines.prepend(&Map[own]);
        if (lines.isEmpty())
            return;
        const QString series = FolderMapField(lines.first()->value, 1).trimmed();
        for (const TFolderMapLine *line : lines)
            if (FolderMapField(line->value, 1).trimmed() != series)
                return; // several series below: a folder above series
        chosen.append(key);
        if (own >= 0)
            return; // episodes lie here: a series without season folders
        const QList<const TFolderMapLine *> below = lines;
        result = true;
        const QString nfo = folder + cNFOFile;
        if (Exists(nfo)) {
            LogSkip(cNFOLabel, nfo);
            return;
        }
        // Asked only when the file is to be written: a second run sends no requests.
        const QString id = FolderMapField(below.first()->value, 1).trimmed();
        const QString page =
            ServiceAddress(TheTVDBURL, QStringLiteral("/index.php?tab=series&id=") + EncodeQueryValue(id));
        const QString resolved = ResolveFinalURL(page, Web);
        if (resolved.isEmpty()) {
            // An empty file would block every later run; the next run asks again.
            WriteLog(3, cNFOLabel + QStringLiteral(": Address not resolved - ") + nfo + QStringLiteral(" [") + page
                            + QLatin1Char(']'));
            return;
        }
        const QByteArray address = QUrl(resolved).toEncoded();
        QString error;
        const TPlaced placed = PlaceNewFile(nfo, address + "\r\n", error);
        const QString detail = nfo + QStringLiteral(" [") + QString::fromLatin1(address) + QLatin1Char(']');
        if (placed == TPlaced::Done) {
            WriteLog(4, cNFOLabel + QStringLiteral(": Successfully created - ") + detail);
            ++CountDownloaded;
            ShowCounter(StatusBar);
        } else if (placed == TPlaced::Exists) {
            LogSkip(cNFOLabel, nfo);
        } else {
            WriteLog(4, cNFOLabel + QStringLiteral(": Error creating - ") + detail);
            WriteLog(3, cNFOLabel + QStringLiteral(": ") + cFileErrorClass + QLatin1Char(' ') + error);
        }
    });
    return result;
}

bool CreateSeriesNFO(TStatusBar &StatusBar, const TWebClientOptions &Web)
{
    const TJobRun flags;
    WriteLog(1, QStringLiteral("Start creating tvshow.nfo for Series folders..."));
    const TSeriesFolders series = ReadSeriesFolders(TFolderMapUse::NFO);
    bool result = false;
    if (!series.map.isEmpty() && !series.folders.isEmpty() && ProcessRun)
        result = MakeNFOFiles(series.map, series.folders, StatusBar, Web);
    StatusBar.SetPanelText(TStatusBar::TextPanel, QString());
    WriteLog(1, QStringLiteral("Complete creating tvshow.nfo for Series folders..."));
    return result;
}

// ---------------------------------------------------------------------------

bool FetchFolderPicture(TGetDB Kind, const QString &Name, const QString &Target, const TWebClientOptions &Web)
{
    const bool artist = Kind == gdbMusic;
    WriteLog(4, artist ? QStringLiteral("Pretty: Music (Artists) mode:[V3]:")
                       : QStringLiteral("Pretty: Music (Albums) mode:[V3]:"));
    const bool random = MusicRandom;
    WriteLog(4, QStringLiteral("- Random flag: ") + BoolText(random));
    WriteLog(4, QStringLiteral("- HD flag: ") + BoolText(artist && MusicHD));
    QString mid = GetMID(Name, QString(), Kind);
    const std::unique_ptr<TWebClient> client = NewWebClient(cRefererMusicBrainz, Web);
    if (mid.isEmpty()) {
        mid = SearchMusicBrainzID(*client, Kind, Name);
        if (mid.isEmpty())
            return false;
    } else {
        WriteLog(4, QStringLiteral("- Musicbrainz ID for ") + Name + QStringLiteral(" - ") + mid);
    }

    WriteLog(4, QStringLiteral("- Get fanart.tv URLs for ") + mid + QLatin1Char(' ') + Name);
    // A stored id is only text: it must stay one segment of the request path.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(mid.trimmed()));
    const QString path = artist ? QStringLiteral("/v3/music/") : QStringLiteral("/v3/music/albums/");
    const QString fanart = ServiceAddress(FanartURL, path + segment + QStringLiteral("?api_key=") + FanartAPIKey);
    bool saved = false;
    bool tryAudioDB = false;
    try {
        FetchReply(*client, fanart);
        if (!client->Body().isEmpty()) {
            TArtQuery query;
            query.key = artist ? QStringLiteral("artistthumb") : QStringLiteral("albumcover");
            query.language = FanartLanguageCode(FanartLang);
            query.choice = random ? TArtChoice::Random : TArtChoice::First;
            query.languageRule = TLanguageRule::Free;
            saved = SaveFolderPicture(artist ? QStringLiteral("ArtistThumb") : QStringLiteral("AlbumCover"), *client,
                                      PickArtURL(query, client->Text()), Target, Name);
            tryAudioDB = artist && !saved;
        }
    } catch (const TWebError &error) {
        LogHTTPException(mid, Name, error);
        // fanart.tv answers "not found" for an artist it has no pictures of at
        // all; TheAudioDB may still have a thumb.
        tryAudioDB = artist && error.StatusCode() == 404;
    }
    if (tryAudioDB && AudioDBThumb) {
        try {
            FetchReply(*client, ServiceAddress(AudioDBURL, QStringLiteral("/api/v1/json/") + AudioDBAPIKey
                                                               + QStringLiteral("/artist-mb.php?i=")
                                                               + EncodeQueryValue(mid.trimmed())));
            if (!client->Body().isEmpty())
                saved = SaveFolderPicture(QStringLiteral("[Audio.DB] ArtistThumb"), *client,
                                          AudioDBThumbURL(client->Text()), Target, Name);
        } catch (const TWebError &error) {
            LogHTTPException(mid, Name, error);
        }
    }
    return saved;
}

bool SaveFolderPicture(const QString &ArtName, TWebClient &Client, const QString &URL, const QString &Target,
                       const QString &Name)
{
    if (URL.isEmpty()) {
        WriteLog(4, QStringLiteral("  no fanart.tv ") + ArtName + QStringLiteral(" picture for ") + Name);
        return false;
    }
    WriteLog(4, QStringLiteral("  Fanart.tv ") + ArtName + QStringLiteral(" picture for ") + Name);
    const QString failed = QStringLiteral("  Fanart.tv ") + ArtName + QStringLiteral(" picture saved with errors.");
    QByteArray buffer;
    try {
        FetchReply(Client, URL, buffer);
    } catch (const TWebStopped &) {
        return false; // Stop: nothing written, nothing to report
    } catch (const TWebError &error) {
        // Nothing is written for a failed request.
        WriteLog(4, QStringLiteral("  ") + ArtName + QStringLiteral(" download failed [") + error.Message()
                        + QLatin1Char(']'));
        WriteLog(4, failed);
        return false;
    }
    WriteLog(4, QStringLiteral("  Try save fanart.tv ") + ArtName + QStringLiteral(" picture to: ") + Target);
    QString error;
    const TPlaced placed = PlaceNewFile(Target, buffer, error, [&ArtName](const QString &written) {
        WriteLog(4, QStringLiteral("  Check saved fanart.tv ") + ArtName + QStringLiteral(" picture"));
        return CheckPicture(written);
    });
    switch (placed) {
    case TPlaced::Done:
        WriteLog(4, QStringLiteral("  Fanart.tv ") + ArtName + QStringLiteral(" picture saved."));
        ++CountDownloaded;
        return true;
    case TPlaced::Exists:
        WriteLog(4, QStringLiteral("  Fanart.tv ") + ArtName + QStringLiteral(" picture not saved, ") + Target
                        + QStringLiteral(" exists already."));
        return false;
    case TPlaced::Failed:
        WriteLog(3, QStringLiteral("  Exception for ") + ArtName + QStringLiteral(" - ") + Target + QStringLiteral(" [")
                        + cFileErrorClass + QLatin1Char(' ') + error + QLatin1Char(']'));
        break;
    case TPlaced::Rejected:
        break;
    }
    WriteLog(4, failed);
    return false;
}

QString AudioDBThumbURL(const QString &Reply)
{
    if (Reply.trimmed().isEmpty())
        return QString();
    static const QRegularExpression pattern(QStringLiteral(R"re(strArtistThumb.:.([^"]+))re"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    QString url;
    for (auto matches = pattern.globalMatch(Reply); matches.hasNext();)
        url = matches.next().captured(1).replace(QStringLiteral("\\/"), QStringLiteral("/"));
    return url;
}
