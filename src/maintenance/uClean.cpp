// Cleaning the media centre's thumbnail folder.
#include "maintenance/uClean.h"

#include "app/uTrees.h"
#include "artwork/uInternet.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "maintenance/uClear.h"
#include "platform/uPlatform.h"
#include "store/uSQLite3.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The name of the extra row LoadCleanList adds; the last handler's keyword matches it by prefix.
const QString cCorruptedThumbs = QStringLiteral("Corrupted thumbs");
const QChar cDelimiter = QLatin1Char('\\'); // of paths below ThFolder, as the media centre writes them

// What ends the handlers of one database: a query that failed or gave nothing
// to compare with.
class ECleanError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Paths below ThFolder

// The fixed folder names are written as the plugins spell them on Windows,
// where letter case does not matter ("Skin Fanart\scraper" is the folder
// "Skin FanArt/Scraper"); elsewhere they are looked up without regard to case.
QString OnDisk(const QString &relative)
{
    // The relative path comes with backslashes, which on Windows are kept as the separator.
    QString path = relative;
#ifndef Q_OS_WIN
    path.replace(cDelimiter, QLatin1Char('/'));
#endif
    return Platform::ResolvePathCase(IncludeTrailingPathDelimiter(ThFolder) + path);
}

// The pictures the clean run keeps whatever the databases say
// (CleanThumbs' `kept`); nullptr outside a run.
const QSet<QString> *KeptPictures = nullptr;

bool IsKept(const QString &path)
{
    // Compares by KeptPictureKey of the full path; outside a run nothing is kept.
    return KeptPictures && KeptPictures->contains(KeptPictureKey(path));
}

QString Below(const QString &relDir, const QString &name)
{
    // An empty folder gives the name alone: "Videos" and "a.jpg" give "Videos\a.jpg".
    return relDir.isEmpty() ? name : relDir + cDelimiter + name;
}

bool IsPicture(const QString &name)
{
    // Only .jpg and .png files, in any letter case, are listed, aged out or checked; other files
    // are never touched.
    return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

bool Excluded(const QString &name, const QString &exclude)
{
    // A substring match in any letter case; an empty pattern excludes nothing.
    return !exclude.isEmpty() && name.contains(exclude, Qt::CaseInsensitive);
}

// A folder the walks enter.  A linked folder may lead anywhere, outside the
// thumbnail folder too, so it is neither entered nor deleted.
bool IsRealFolder(const QFileInfo &entry)
{
    return entry.isDir() && !entry.isSymLink() && !entry.isJunction();
}

// The entries of a folder in name order (letter case ignored, as a Windows
// volume lists them), hidden and system files included.
QFileInfoList EntriesOf(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
}

enum class TCollect { Files, Folders };

// Walks depth first in name order, giving paths relative to ThFolder that start with relDir. A
// folder is listed with a trailing backslash before its contents, and an excluded name skips its
// whole subtree.
void Walk(const QString &relDir, const QString &exclude, TCollect collect, QStringList &list)
{
    for (const QFileInfo &entry : EntriesOf(OnDisk(relDir))) {
        const QString name = entry.fileName();
        if (Excluded(name, exclude))
            continue;
        const QString relative = Below(relDir, name);
        if (IsRealFolder(entry)) {
            if (collect == TCollect::Folders)
                list.append(relative + cDelimiter);
            Walk(relative, exclude, collect, list);
        } else if (collect == TCollect::Files && IsPicture(name)) {
            list.append(relative);
        }
    }
}

// Whether anything below `folder` is named like `exclude`.
bool HoldsExcluded(const QString &folder, const QString &exclude)
{
    // Works on a full path, unlike Walk, and stops at the first match found at any depth.
    if (exclude.isEmpty())
        return false;
    for (const QFileInfo &entry : EntriesOf(folder)) {
        if (Excluded(entry.fileName(), exclude) || (IsRealFolder(entry) && HoldsExcluded(entry.filePath(), exclude)))
            return true;
    }
    return false;
}

qint64 WholeDaysSince(const QDateTime &moment)
{
    // Integer division drops the part of a day: 1.9 days give 1; a time in the future gives 0 or
    // less.
    return moment.msecsTo(QDateTime::currentDateTime()) / (24 * 3600 * 1000);
}

// "OF: Found x.jpg    TS:...    Age:101    Dir:..."
void LogOld(const QString &marker, const QString &name, const QDateTime &written, qint64 age, const QString &relDir)
{
    WriteLog(4, marker + QStringLiteral(" Found ") + name + QStringLiteral("    TS:")
                    + QLocale().toString(written, QLocale::ShortFormat) + QStringLiteral("    Age:")
                    + QString::number(age) + QStringLiteral("    Dir:")
                    + QDir::toNativeSeparators(OnDisk(relDir)) + QDir::separator());
}

// ---------------------------------------------------------------------------
// Reading the databases

// One query on a database file, read-only; `label` names it in the log.
// False (logged) when the file cannot be opened or the query fails.
bool ForEachRow(const QString &path, const QString &label, const QString &sql,
                const std::function<void(const TSQLite3Statement &)> &row, const QVariantList &values = {})
{
    // The statement is declared after the connection, so it is destroyed first when the function
    // returns.
    std::unique_ptr<TSQLite3Database> db;
    std::optional<TSQLite3Statement> query;
    try {
        db = std::make_unique<TSQLite3Database>(path, TSQLiteOpen::ReadOnly);
        query.emplace(db->Prepare(sql));
        // A statement without parameters is run without binding anything.
        if (!values.isEmpty())
            query->BindAll(values);
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Open ") + label + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        return false;
    }
    try {
        // Rows handed to `row` before a failure stay handed over; the caller sees only the false
        // result.
        while (query->Step())
            row(*query);
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Select from ") + label + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

QString DBFolderFile(const QString &dbFile)
{
    // Database names in the list are relative to DBFolder.
    return IncludeTrailingPathDelimiter(DBFolder) + dbFile;
}

// ---------------------------------------------------------------------------
// The handlers

struct TCleanNode {
    // The list row of the database being cleaned; db is that row's Name, and bar is the status bar
    // the corrupted-picture check writes to.
    TItemList &list;
    int row;
    QString db;
    TStatusBar &bar;

    // Shows the step in the list at once.
    void Status(const QString &text) const
    {
        // The ClearArt column serves as the step display; processing events lets the view repaint
        // during long steps.
        list.SetField(row, &TDBData::HCA, text);
        ProcessMessages();
    }
};

// Whether the database's paths must first be cut down to what lies below the thumbnail root.
enum class TRootCut { None, ToThumbRoot };

// The entries a database names, as a set to compare with; raises when there
// are none, so that nothing is deleted against them.
QSet<QString> Expected(const TCleanNode &node, const QString &sql, TRootCut cut,
                       const std::function<QString(const QString &)> &shape = {}, const QVariantList &values = {})
{
    QStringList entries;
    // SelectList fails when the query fails or gives no non-empty value. The exception ends every
    // remaining handler of this database in CleanThumbs, so nothing is compared against an empty
    // set.
    if (!SelectList(node.db, sql, entries, values))
        throw ECleanError((node.db + QStringLiteral("Error!")).toStdString());
    if (cut == TRootCut::ToThumbRoot && CutToThumbRoot(entries) == 0) {
        // The database names its pictures below a folder of another name
        // than ThFolder's: nothing on disk could be matched with them.
        WriteLog(2, QStringLiteral("    No picture of ") + node.db + QStringLiteral(" lies below ")
                        + LastPathPart(ThFolder) + QStringLiteral(": nothing is deleted for it."));
        throw ECleanError((node.db + QStringLiteral("Error!")).toStdString());
    }
    QSet<QString> expected;
    expected.reserve(entries.size());
    for (const QString &entry : std::as_const(entries))
        expected.insert(shape ? shape(entry).toLower() : entry);
    return expected;
}

// Compares the files below each folder with what the database names below it.
void CleanFoldersEach(const QSet<QString> &expected, std::initializer_list<const char *> folders)
{
    for (const char *folder : folders) {
        const QString relDir = QString::fromLatin1(folder);
        QStringList found;
        // Each folder's files are stripped of the folder prefix so they match entries relative to
        // that folder: "Videos\Title\abc.jpg" becomes "abc.jpg".
        ListFilesRec(relDir, found);
        StripPrefix(relDir, found);
        DeleteFilesNotIn(found, expected, relDir);
    }
}

// Compares the files below all folders with what the database names below
// the thumbnail root.
void CleanFoldersTogether(const QSet<QString> &expected, std::initializer_list<const char *> folders)
{
    // Paths stay relative to ThFolder, matching entries that CutToThumbRoot cut down.
    QStringList found;
    for (const char *folder : folders)
        ListFilesRec(QString::fromLatin1(folder), found);
    DeleteFilesNotIn(found, expected, QString());
}

const QString cThumbsList = QStringLiteral("Get thumbs list from DB...");
const QString cThumbsClear = QStringLiteral("Clear thumbs folders...");
const QString cFanartList = QStringLiteral("Get fanart list from DB...");
const QString cFanartClear = QStringLiteral("Clear fanart folders...");

QString OldFilesText()
{
    return QStringLiteral("Delete files older than ") + QString::number(OldAge) + QStringLiteral(" days..");
}

void StartOldFiles(const TCleanNode &node)
{
    node.Status(OldFilesText());
    WriteLog(1, QStringLiteral("    ") + OldFilesText());
}

void CleanDVDArt(const TCleanNode &node)
{
    node.Status(cThumbsList);
    const QSet<QString> expected = Expected(node, CleanQueries().dvdArt, TRootCut::None);
    node.Status(cThumbsClear);
    CleanFoldersEach(expected, {"MovingPictures\\DVDArt", "MovingPictures\\ClearArt", "MovingPictures\\ClearLogo",
                                "TVSeries\\ClearArt", "TVSeries\\ClearLogo"});
}

// A version text as a number: "3.7" and "3,7" are 3.7; anything else 0.
double VersionNumber(QString version)
{
    // " 3,7 " gives 3.7; "3.7.1" is no number and gives 0.
    version = version.trimmed();
    version.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = version.toDouble(&ok);
    return ok ? number : 0;
}

// FanartHandler up to 3.x stores its flags as the texts "True" and "False",
// 4.x as the numbers 1 and 0 (a BOOL column).  The flag value meaning "no
// dummy" as the database's Image table stores it; "False" when the column's
// type cannot be read.
QVariant NoDummyValue(const QString &dbFile)
{
    QString type;
    ForEachRow(DBFolderFile(dbFile), dbFile, QStringLiteral("PRAGMA table_info(Image);"),
               [&type](const TSQLite3Statement &row) {
                   if (row.ColumnText(1).compare(QLatin1String("DummyItem"), Qt::CaseInsensitive) == 0)
                       type = row.ColumnText(2).toUpper();
               });
    // A declared type such as BOOLEAN or INTEGER makes the flag the number 0.
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("INT")))
        return QVariant(qint64(0));
    return QVariant(QStringLiteral("False"));
}

void CleanFanartHandler(const TCleanNode &node)
{
    if (NewArtistBackdrops) {
        // The download run of this session added backgrounds the database
        // does not know yet.
        WriteLog(1, QStringLiteral("    Skipped due obtaining new artist backdrops."));
        return;
    }
    // An empty version, from a failed read, takes the newer query path, and VersionNumber then
    // gives 0, which skips the record labels.
    const QString version = SelectValue(node.db, CleanQueries().version);
    WriteLog(1, QStringLiteral("    DB: ") + node.db + QStringLiteral(" Version: ") + version);
    node.Status(cFanartList);
    const bool version2 = version.startsWith(QLatin1String("2."));
    QString sql = version2 ? CleanQueries().fanartHandler2 : CleanQueries().fanartHandler;
    QVariantList values;
    if (!version2) {
        // The flag is compared with the value as the database stores it: the
        // text "False" stays the statement's own text, a number is bound.
        const QVariant noDummy = NoDummyValue(node.db);
        if (noDummy.typeId() != QMetaType::QString) {
            // The query compares the flag in both of its halves, so two placeholders are bound
            // with the same value.
            sql.replace(QLatin1String(R"(DummyItem = "False")"), QLatin1String("DummyItem = ?"));
            values = {noDummy, noDummy};
        }
    }
    const QSet<QString> expected = Expected(node, sql, TRootCut::ToThumbRoot, {}, values);
    node.Status(cFanartClear);
    CleanFoldersTogether(expected, {"Skin Fanart\\scraper", "Skin Fanart\\userdef", "Music\\Albums", "Music\\Artists",
                                    "Fan Art\\fanart\\original", "MovingPictures\\Backdrops\\FullSize"});
    // Record-label logos are cleaned only from version 3.7 on.
    if (VersionNumber(version) < 3.7)
        return;
    node.Status(QStringLiteral("Clear Record Labels folders..."));
    // The logos are saved as <ThFolder>\Skin Fanart\Media\Logos\RecordLabels\<safe name>.png.
    const QString labels = QStringLiteral("Skin Fanart\\Media\\Logos\\RecordLabels");
    // 4.x keeps the names in RecordLabel; the table Label is gone there.
    const bool labelTable = !SelectValue(node.db, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Label';"))
                                 .isEmpty();
    const QString labelQuery = labelTable ? CleanQueries().labels : QStringLiteral("SELECT DISTINCT name FROM RecordLabel;");
    // Each label name becomes the logo's full path below ThFolder, matching the paths
    // CleanFoldersTogether lists.
    const QSet<QString> logos = Expected(node, labelQuery, TRootCut::None, [&labels](const QString &name) {
        return labels + cDelimiter + SafeFileName(name, TSafeMode::FileName) + QStringLiteral(".png");
    });
    CleanFoldersTogether(logos, {"Skin Fanart\\Media\\Logos\\RecordLabels"});
}

void CleanMovingPictures(const TCleanNode &node)
{
    node.Status(cThumbsList);
    const QSet<QString> expected = Expected(node, CleanQueries().movingPictures, TRootCut::ToThumbRoot);
    node.Status(cThumbsClear);
    CleanFoldersTogether(expected, {"MovingPictures\\Backdrops", "MovingPictures\\Covers"});
}

void CleanMusic(const TCleanNode &node)
{
    // Handled only by age: its handler entry is marked agesOnly, so it runs only with OldDelete
    // on.
    StartOldFiles(node);
    WriteLog(1, QStringLiteral("    Youtube.fm..."));
    DeleteOldFiles(QStringLiteral("Youtube.Fm\\Cache"), OldAge, TWalk::Recursive);
    WriteLog(1, QStringLiteral("    Rockstar..."));
    // Rockstar folders are removed whole once older than OldAge.
    DeleteOldDirs(QStringLiteral("RockStar\\Albums"), OldAge, TWalk::Recursive);
    DeleteOldDirs(QStringLiteral("RockStar\\Artists"), OldAge, TWalk::Recursive);
}

void CleanMvCentral(const TCleanNode &node)
{
    node.Status(cThumbsList);
    const QSet<QString> expected = Expected(node, CleanQueries().mvCentral, TRootCut::ToThumbRoot);
    node.Status(cThumbsClear);
    CleanFoldersTogether(expected, {"mvCentral"});
}

void CleanPictures(const TCleanNode &node)
{
    StartOldFiles(node);
    WriteLog(1, QStringLiteral("    Pictures..."));
    DeleteOldFiles(QStringLiteral("Pictures"), OldAge, TWalk::Recursive);
}

void CleanTVSeries(const TCleanNode &node)
{
    // The actors folder is left out of both walks and is never deleted as a folder.
    const QString banners = QStringLiteral("MPTVSeriesBanners");
    const QString actors = QStringLiteral("actors");
    node.Status(cThumbsList);
    const QSet<QString> expected = Expected(node, CleanQueries().tvSeries, TRootCut::None);
    node.Status(cThumbsClear);
    QStringList found;
    ListFilesRec(banners, found, actors);
    StripPrefix(banners, found);
    DeleteFilesNotIn(found, expected, banners);
    QStringList folders;
    // Folders are listed with a trailing backslash, as DeleteDirsNotIn compares them.
    ListDirsRec(banners, folders, actors);
    StripPrefix(banners, folders);
    DeleteDirsNotIn(folders, expected, banners, actors);

    node.Status(cFanartList);
    // A second query; its failure throws after the banners have already been cleaned.
    const QSet<QString> fanart = Expected(node, CleanQueries().tvFanart, TRootCut::None);
    node.Status(cFanartClear);
    CleanFoldersEach(fanart, {"Fan Art"});
}

void CleanVideos(const TCleanNode &node)
{
    node.Status(cThumbsList);
    // Titles become file names the way they are saved, then are lowered by Expected.
    const QSet<QString> expected = Expected(node, CleanQueries().video, TRootCut::None, [](const QString &title) {
        return SafeFileName(title, TSafeMode::FileName);
    });
    node.Status(cThumbsClear);
    CleanFoldersEach(expected, {"Videos\\Title"});
    // The title comparison always runs; the age rules below need OldDelete.
    if (!OldDelete)
        return;
    StartOldFiles(node);
    WriteLog(1, QStringLiteral("    Unknown videos..."));
    // TopOnly leaves the subfolders of Videos and OnlineVideos to their own rules;
    // OnlineVideos\Cache is then walked fully.
    DeleteOldFiles(QStringLiteral("Videos"), OldAge, TWalk::TopOnly);
    WriteLog(1, QStringLiteral("    Online videos..."));
    DeleteOldFiles(QStringLiteral("OnlineVideos"), OldAge, TWalk::TopOnly);
    DeleteOldFiles(QStringLiteral("OnlineVideos\\Cache"), OldAge, TWalk::Recursive);
    WriteLog(1, QStringLiteral("    Trakt.tv..."));
    DeleteOldFiles(QStringLiteral("Trakt"), OldAge, TWalk::Recursive);
}

void CleanCorrupted(const TCleanNode &node)
{
    node.Status(QStringLiteral("Find corrupted thumbs..."));
    // Walks all of ThFolder as a full path, not only one plugin's folders.
    DeleteCorrupted(ThFolder, TWalk::Recursive, node.bar);
}

// The handlers in the order they run.  A database is handled by every
// handler whose keyword starts its file name (letter case ignored); the age
// rules of the music and picture databases run only with OldDelete on.
struct TCleanHandler {
    const char *keyword;
    bool agesOnly;
    void (*run)(const TCleanNode &node);
};

// A file named "TVSeriesDatabase4.db3" matches only the TVSeriesDatabase entry, while the extra
// row matches only the last one.
const TCleanHandler cHandlers[] = {
    {"DVDArt", false, CleanDVDArt},
    {"FanartHandler", false, CleanFanartHandler},
    {"MovingPictures", false, CleanMovingPictures},
    {"MusicDatabase", true, CleanMusic},
    {"mvCentral", false, CleanMvCentral},
    {"PictureDatabase", true, CleanPictures},
    {"TVSeriesDatabase", false, CleanTVSeries},
    {"VideoDatabase", false, CleanVideos},
    {"Corrupted thumbs", false, CleanCorrupted},
};

} // namespace

const TCleanQueries &CleanQueries()
{
    // Built once, on the first call. Each query's first column is what SelectList splits on "|"
    // and normalises.
    static const TCleanQueries queries = {
        .dvdArt = QStringLiteral(R"sql(SELECT "fullsize\"||imdb_id||".png" FROM processed_movies WHERE imdb_id is not null and Trim(imdb_id) <> "" UNION ALL SELECT "thumbs\"||imdb_id||".png" FROM processed_movies WHERE imdb_id is not null and Trim(imdb_id) <> "" UNION ALL SELECT "fullsize\"||thetvdb_id||".png" FROM processed_series WHERE thetvdb_id is not null and Trim(thetvdb_id) <> "" UNION ALL SELECT "thumbs\"||thetvdb_id||".png" FROM processed_series WHERE thetvdb_id is not null and Trim(thetvdb_id) <> "")sql"),
        .version = QStringLiteral(R"sql(SELECT Version FROM Version)sql"),
        .fanartHandler2 = QStringLiteral(R"sql(SELECT Disk_Image FROM Game_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Movie_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Music_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Picture_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Plugin_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM Scorecenter_Fanart WHERE Disk_Image is not null UNION ALL SELECT Disk_Image FROM TV_Fanart WHERE Disk_Image is not null)sql"),
        .fanartHandler = QStringLiteral(R"sql(SELECT FullPath FROM Image WHERE FullPath is not null AND DummyItem = "False" UNION ALL SELECT SubStr(FullPath,1,InStr(Lower(FullPath),".jpg")-2) || ".jpg" FROM Image WHERE FullPath is not null and (Category = "MusicArtistThumbScraped" or Category = "MusicAlbumThumbScraped") AND DummyItem = "False")sql"),
        .labels = QStringLiteral(R"sql(SELECT DISTINCT name FROM Label;)sql"),
        .movingPictures = QStringLiteral(R"sql(SELECT trim(trim(trim(Covers),"|")) FROM ( SELECT alternatecovers as Covers FROM movie_info WHERE alternatecovers is not null and trim(alternatecovers) <> "" UNION ALL SELECT backdropfullpath as Covers FROM movie_info WHERE backdropfullpath is not null and trim(backdropfullpath) <> "" UNION ALL SELECT coverfullpath as Covers FROM movie_info WHERE coverfullpath is not null and trim(coverfullpath) <> "" UNION ALL SELECT coverthumbfullpath as Covers FROM movie_info WHERE coverthumbfullpath is not null and trim(coverthumbfullpath) <> "" ))sql"),
        .mvCentral = QStringLiteral(R"sql(SELECT alternatearts FROM album_info WHERE alternatearts is not null and Trim(alternatearts) <> "" UNION ALL SELECT artfullpath FROM album_info WHERE artfullpath is not null and Trim(artfullpath) <> "" UNION ALL SELECT artthumbfullpath FROM album_info WHERE artthumbfullpath is not null and Trim(artthumbfullpath) <> "" UNION ALL SELECT alternatearts FROM artist_info WHERE alternatearts is not null and Trim(alternatearts) <> "" UNION ALL SELECT artfullpath FROM artist_info WHERE artfullpath is not null and Trim(artfullpath) <> "" UNION ALL SELECT artthumbfullpath FROM artist_info WHERE artthumbfullpath is not null and Trim(artthumbfullpath) <> "" UNION ALL SELECT alternatearts FROM track_info WHERE alternatearts is not null and Trim(alternatearts) <> "" UNION ALL SELECT artfullpath FROM track_info WHERE artfullpath is not null and Trim(artfullpath) <> "" UNION ALL SELECT artthumbfullpath FROM track_info WHERE artthumbfullpath is not null and Trim(artthumbfullpath) <> "")sql"),
        .tvSeries = QStringLiteral(R"sql(SELECT BannerFileNames FROM online_series WHERE BannerFileNames is not null and Trim(BannerFileNames) <> "" UNION ALL SELECT PosterFileNames FROM online_series WHERE PosterFileNames is not null and Trim(PosterFileNames) <> "" UNION ALL SELECT thumbFilename FROM online_episodes WHERE thumbFilename is not null and Trim(thumbFilename) <> "" UNION ALL SELECT BannerFileNames FROM season WHERE BannerFileNames is not null and Trim(BannerFileNames) <> "")sql"),
        .tvFanart = QStringLiteral(R"sql(SELECT LocalPath FROM Fanart WHERE Trim(LocalPath) <> "" UNION ALL SELECT BannerPath FROM Fanart WHERE Trim(BannerPath) <> "" UNION ALL SELECT ThumbnailPath FROM Fanart WHERE Trim(ThumbnailPath) <> "" UNION ALL SELECT VignettePath FROM Fanart WHERE Trim(VignettePath) <> "")sql"),
        .video = QStringLiteral(R"sql(select strTitle||".jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "" union all select strTitle||"L.jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "" union all select strTitle||"{"||idMovie||"}.jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "" union all select strTitle||"{"||idMovie||"}L.jpg" from movieinfo where strTitle is not null and Trim(strTitle) <> "")sql"),
    };
    return queries;
}

// ---------------------------------------------------------------------------

bool SelectList(const QString &dbFile, const QString &sql, QStringList &list, const QVariantList &values)
{
    // `any` turns true only for a row with a non-empty value, so a query that gives only empty
    // values counts as failed.
    bool any = false;
    const bool read = ForEachRow(DBFolderFile(dbFile), dbFile, sql, [&list, &any](const TSQLite3Statement &row) {
        const QString value = row.ColumnText(0).trimmed();
        if (value.isEmpty())
            return;
        for (QString entry : value.split(QLatin1Char('|'))) {
            if (entry.trimmed().isEmpty())
                continue;
            // The leading backslash is dropped before slashes are turned into backslashes.
            // "\Thumbs\Fan Art\a.jpg|b.jpg" gives "thumbs\fan art\a.jpg" and "b.jpg".
            if (entry.startsWith(cDelimiter))
                entry.remove(0, 1);
            entry.replace(QLatin1Char('/'), cDelimiter);
            list.append(entry.toLower());
        }
        any = true;
    }, values);
    return read && any;
}

QString SelectValue(const QString &dbFile, const QString &sql)
{
    QString value;
    // The last row wins; a failed read or an empty result gives an empty text.
    ForEachRow(DBFolderFile(dbFile), dbFile, sql,
               [&value](const TSQLite3Statement &row) { value = row.ColumnText(0).trimmed(); });
    return value;
}

QString SelectValueFrom(const QString &path, const QString &sql)
{
    QString value;
    // Takes a full path, which also names the database in the log.
    ForEachRow(path, path, sql, [&value](const TSQLite3Statement &row) { value = row.ColumnText(0).trimmed(); });
    return value;
}

void ListFilesRec(const QString &relDir, QStringList &list, const QString &exclude)
{
    Walk(relDir, exclude, TCollect::Files, list);
}

void ListDirsRec(const QString &relDir, QStringList &list, const QString &exclude)
{
    Walk(relDir, exclude, TCollect::Folders, list);
}

void StripPrefix(const QString &prefix, QStringList &list)
{
    // Removes the prefix and the one character after it, in any letter case:
    // "MPTVSeriesBanners\x\y.jpg" becomes "x\y.jpg". Entries not starting with the prefix stay as
    // they are.
    for (QString &entry : list)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            entry.remove(0, prefix.size() + 1);
}

int CutToThumbRoot(QStringList &list)
{
    // The root is the last part of ThFolder plus a backslash, found at its first occurrence in any
    // case. With ThFolder ending in "Thumbs", "c:\data\thumbs\fan art\a.jpg" becomes "fan
    // art\a.jpg". Entries without the root stay whole and count for nothing.
    QString root = LastPathPart(ThFolder);
    root.replace(QLatin1Char('/'), cDelimiter);
    root += cDelimiter;
    int cut = 0;
    for (QString &entry : list) {
        const qsizetype at = entry.indexOf(root, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            entry.remove(0, at + root.size());
            ++cut;
        }
    }
    return cut;
}

bool DeleteFilesNotIn(const QStringList &files, const QSet<QString> &expected, const QString &relDir)
{
    // An empty set deletes nothing; the found names are lowered, so the set must hold lowered
    // entries.
    if (expected.isEmpty())
        return true;
    for (const QString &entry : files) {
        if (expected.contains(entry.toLower()))
            continue;
        const QString path = OnDisk(Below(relDir, entry));
        // Files already gone are skipped without counting.
        if (!QFileInfo::exists(path))
            continue;
        if (IsKept(path)) {
            WriteLog(4, QStringLiteral("    Kept ") + path + QStringLiteral(": a picture of a listed item."));
            continue;
        }
        if (DeletePath(path, QStringLiteral("Clean.Files:")))
            ++CountCleared;
    }
    return true;
}

bool DeleteDirsNotIn(const QStringList &dirs, const QSet<QString> &expected, const QString &relDir,
                     const QString &exclude)
{
    if (expected.isEmpty())
        return true;
    // Most kept folders start an expected entry; only the others need the
    // search through every entry.
    QSet<QString> starts;
    // Collects every prefix of an entry up to each backslash: "a\b\c.jpg" gives "a\" and "a\b\",
    // matching folder names listed with their trailing backslash.
    for (const QString &entry : expected)
        for (qsizetype at = entry.indexOf(cDelimiter); at >= 0; at = entry.indexOf(cDelimiter, at + 1))
            starts.insert(entry.left(at + 1));
    for (const QString &dir : dirs) {
        const QString key = dir.toLower();
        if (starts.contains(key))
            continue;
        // A folder named anywhere inside an entry is kept as well.
        if (std::any_of(expected.cbegin(), expected.cend(), [&key](const QString &entry) { return entry.contains(key); }))
            continue;
        QString path = OnDisk(Below(relDir, dir));
        path.chop(1); // the delimiter: a link is removed, never followed
        // Something not a folder at that path, or a folder holding an excluded name at any depth,
        // is left alone.
        if (!QFileInfo(path).isDir() || HoldsExcluded(path, exclude))
            continue;
        if (DeletePath(path, QStringLiteral("Clean.Dirs:")))
            ++CountCleared;
    }
    return true;
}

void DeleteOldFiles(const QString &relDir, int days, TWalk walk, const QString &exclude)
{
    for (const QFileInfo &entry : EntriesOf(OnDisk(relDir))) {
        const QString name = entry.fileName();
        if (Excluded(name, exclude))
            continue;
        if (IsRealFolder(entry)) {
            if (walk == TWalk::Recursive)
                DeleteOldFiles(Below(relDir, name), days, walk, exclude);
            continue;
        }
        if (!IsPicture(name))
            continue;
        const QDateTime written = entry.lastModified();
        const qint64 age = WholeDaysSince(written);
        // Age must be greater than `days`: with 30 days, a picture of exactly 30 whole days stays.
        if (age <= days)
            continue;
        LogOld(QStringLiteral("OF:"), name, written, age, relDir);
        if (DeletePath(entry.filePath(), QStringLiteral("Clean.OldFiles:")))
            ++CountCleared;
    }
}

void DeleteOldDirs(const QString &relDir, int days, TWalk walk, const QString &exclude)
{
    for (const QFileInfo &entry : EntriesOf(OnDisk(relDir))) {
        const QString name = entry.fileName();
        if (!IsRealFolder(entry) || Excluded(name, exclude))
            continue;
        // The time as listed, before the walk below changes it.
        const QDateTime written = entry.lastModified();
        // Inner folders are judged first; an old outer folder is then deleted with whatever
        // remains in it.
        if (walk == TWalk::Recursive)
            DeleteOldDirs(Below(relDir, name), days, walk, exclude);
        const qint64 age = WholeDaysSince(written);
        if (age <= days)
            continue;
        LogOld(QStringLiteral("OD:"), name, written, age, relDir);
        if (DeletePath(entry.filePath(), QStringLiteral("Clean.OldDirs:")))
            ++CountCleared;
    }
}

void DeleteCorrupted(const QString &folder, TWalk walk, TStatusBar &statusBar, const QString &exclude)
{
    // Takes a full path, unlike the other walks; an empty folder does nothing.
    if (folder.isEmpty())
        return;
    const QString shown = IncludeTrailingPathDelimiter(folder);
    WriteLog(4, QStringLiteral("Find corrupted thumbs in ") + shown + QStringLiteral(" ..."));
    statusBar.SetPanelText(TStatusBar::TextPanel, QStringLiteral("Clear: ") + folder);
    ProcessMessages();
    // The count taken before the loop also takes in deletions in nested folders, so the log line
    // gives the total below this folder.
    const int before = CountCleared;
    for (const QFileInfo &entry : EntriesOf(folder)) {
        const QString name = entry.fileName();
        if (Excluded(name, exclude))
            continue;
        if (IsRealFolder(entry)) {
            if (walk == TWalk::Recursive)
                DeleteCorrupted(entry.filePath(), walk, statusBar, exclude);
            continue;
        }
        // CheckPicture deletes bad or tiny pictures itself; a false result is counted as one
        // deletion.
        if (IsPicture(name) && !CheckPicture(entry.filePath(), {.deleteIfBad = true, .deleteIfTiny = true})) {
            ++CountCleared;
            WriteLog(4, QStringLiteral("   Corrupted thumb found ") + name + QStringLiteral(" and deleted."));
        }
    }
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    if (CountCleared > before)
        WriteLog(4, QStringLiteral("Corrupdet thumbs deleted ") + QString::number(CountCleared - before)
                        + QStringLiteral(" in ") + shown);
}

// ---------------------------------------------------------------------------

bool LoadCleanList(TItemList &list)
{
    // Clearing comes first, so a disabled feature or a missing DBFolder leaves an empty list.
    list.Clear();
    if (!CleanSupport) {
        WriteLog(1, QStringLiteral("Clean: future not enabled in settings."));
        return false;
    }
    if (DBFolder.isEmpty())
        return false;
    WriteLog(4, QStringLiteral("Get DB list for folder: ") + DBFolder);
    const auto add = [&list](const QString &name) {
        TDBData node;
        node.ID = QString::number(list.Count() + 1);
        node.Name = name;
        // Every row starts with the ClearArt column showing cStateMissing, the same text the run
        // shows while it works on a row.
        node.HCA = cStateMissing;
        list.Append(node);
        WriteLog(4, QStringLiteral("- DB found: ") + name);
    };
    // Only names whose suffix is exactly db3, in any letter case, are taken.
    for (const QString &name : FindFilesByMask(DBFolderFile(QStringLiteral("*.db3"))))
        if (QFileInfo(name).suffix().toLower() == QLatin1String("db3"))
            add(name);
    // The corrupted-picture row comes last, so it runs after every database.
    if (CorruptDelete)
        add(cCorruptedThumbs);
    return true;
}

bool CleanThumbs(TItemList &list, TStatusBar &statusBar, const QSet<QString> &kept)
{
    if (!CleanSupport || DBFolder.isEmpty() || ThFolder.isEmpty())
        return false;
    // The scope guard clears the kept set on every way out, including exceptions.
    KeptPictures = &kept;
    const auto forget = qScopeGuard([] { KeptPictures = nullptr; });
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    // CountCleared adds up over all databases; each handler logs its own share as a difference.
    CountCleared = 0;
    const TJobRun run;
    WriteLog(4, QStringLiteral("Clean pictures for DBs..."));
    // ProcessRun is checked before each database, so a stop takes effect between databases.
    for (int row = 0; row < list.Count() && ProcessRun; ++row) {
        list.SetFocusedRow(row);
        const TCleanNode node{list, row, list.Item(row).Name, statusBar};
        node.Status(cStateMissing);
        WriteLog(1, QStringLiteral("DB: ") + node.db);
        try {
            // A database runs every handler whose keyword its name starts with, in table order.
            for (const TCleanHandler &handler : cHandlers) {
                if (!node.db.startsWith(QLatin1String(handler.keyword), Qt::CaseInsensitive)
                    || (handler.agesOnly && !OldDelete))
                    continue;
                const int before = CountCleared;
                handler.run(node);
                node.Status(QStringLiteral("Complete."));
                WriteLog(1, QStringLiteral("    Clear complete. Cleared: ") + QString::number(CountCleared - before));
            }
        } catch (const std::exception &) {
            node.Status(cStateMissing);
            WriteLog(4, QStringLiteral("Flag exception detected :) [") + node.db + QLatin1Char(']'));
        }
        // Panel 3 shows the running total after each database.
        statusBar.SetPanelText(3, FormatCounter(QStringLiteral("C:"), CountCleared));
    }
    WriteLog(1, QStringLiteral("Clean pictures for DBs complete. Total cleared: ") + QString::number(CountCleared));
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    return true;
}
