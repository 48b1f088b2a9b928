// Redundant rows in the media centre's databases.
#include "maintenance/uExtra.h"

#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "maintenance/uClean.h"
#include "platform/uPlatform.h"
#include "store/uSQLite3.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString cIndent = QStringLiteral("      ");
const QString cDeleted = QStringLiteral("Deleted");
constexpr int cSQLiteBusy = 5; // SQLITE_BUSY, the primary code of a lock held elsewhere

// ---------------------------------------------------------------------------
// Statements with bound values

// A statement of ExtraStatements() with its values: each marker becomes a
// parameter ("?"), the double quotes around a text marker going with it; the
// log shows the text with the values written in.
class TExtraSQL
{
public:
    TExtraSQL(const QString &text, const QHash<QChar, QVariant> &values = {})
        : m_logged(text)
    {
        static const QRegularExpression marker(QStringLiteral(R"("?<([adpk])>"?)"));
        qsizetype done = 0;
        for (auto it = marker.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            m_sql += QStringView(text).mid(done, match.capturedStart() - done);
            m_sql += QLatin1Char('?');
            m_values.append(values.value(match.captured(1).at(0)));
            done = match.capturedEnd();
        }
        m_sql += QStringView(text).mid(done);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_logged.replace(QLatin1Char('<') + it.key() + QLatin1Char('>'), it.value().toString());
    }

    QString Logged() const { return m_logged; }

    // Prepares the statement on `db` with its values bound, after logging it.
    TSQLite3Statement Prepare(TSQLite3Database &db, const QString &code) const
    {
        WriteLog(4, cIndent + code + QStringLiteral(": SQL: ") + m_logged);
        TSQLite3Statement statement = db.Prepare(m_sql);
        statement.BindAll(m_values);
        return statement;
    }

private:
    QString m_logged;
    QString m_sql;
    QVariantList m_values;
};

// A fanart key as a number: decimal digits with an optional sign.
std::optional<qint64> IntegerKey(const QString &key)
{
    bool ok = false;
    const qint64 number = key.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The file-name part of a text (after its last "\", "/" or ":").
QString FileNamePart(const QString &text)
{
    qsizetype at = -1;
    for (const QChar delimiter : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        at = std::max(at, text.lastIndexOf(delimiter));
    return text.mid(at + 1);
}

// ---------------------------------------------------------------------------
// Database files

// The last file of DBsFolder matching `mask`; empty when there is none (or
// no DBsFolder).
QString FindDatabase(const QString &mask)
{
    if (DBsFolder.trimmed().isEmpty())
        return QString();
    return FindFileByMask(IncludeTrailingPathDelimiter(DBsFolder) + mask);
}

QString DatabasePath(const QString &name)
{
    return IncludeTrailingPathDelimiter(DBsFolder) + name;
}

void LogNotFound(const QString &code, const QString &mask, const QString &what = QStringLiteral("Database "))
{
    WriteLog(4, QStringLiteral("Extra: ") + code + QStringLiteral(": ") + what + mask + QStringLiteral(" not found in ")
                    + DBsFolder);
}

void LogOpenFailed(const QString &code, const QString &file, const std::exception &error)
{
    WriteLog(3, code + QStringLiteral(" Open ") + file + QStringLiteral(" failed ") + ExceptionClassName(error)
                    + QLatin1Char(' ') + QString::fromUtf8(error.what()));
}

// The FanartHandler database of `path` keeps the 2.x tables.  Its version is
// read from that very file (an unreadable version counts as a later one).
bool IsFanartVersion2(const QString &path)
{
    return SelectValueFrom(path, CleanQueries().version).startsWith(QLatin1String("2."));
}

} // namespace

// ---------------------------------------------------------------------------
// Finding

struct TExtraFind {
    const TExtraCheck &check;
    QString file; // the database's name in DBsFolder
    TSQLite3Database &db;
    TItemList &tree;
    // Roots tested so far in this search: reachable or not.
    QHash<QString, bool> &roots;
    // The fanart checks look only at these keys when set (the movies a
    // deletion has just removed), else at every row.
    const QSet<qint64> *keys = nullptr;

    QString Code() const { return QString::fromLatin1(check.code); }

    void Add(const QString &finding, const QString &name, const QString &id, const QString &related = QString())
    {
        WriteLog(4, cIndent + Code() + QStringLiteral(": ") + finding);
        TDBData node;
        node.ID = Code();
        node.Name = name;
        node.HCA = id;
        node.HCL = cStateMissing;
        node.HCD = related;
        tree.Append(node);
    }

    // Whether the volume of a media-centre path can be reached.  An
    // unreachable one is reported once per search.
    bool Reachable(const QString &path)
    {
        const Platform::TPathRoot root = Platform::PathRoot(path);
        const QString key = root.windows.toLower();
        if (const auto known = roots.constFind(key); known != roots.cend())
            return known.value();
        const QDir local(Platform::ResolvePathCase(root.local));
        const bool reachable = !root.local.isEmpty() && QDir::isAbsolutePath(root.local) && local.exists()
                               && !local.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        roots.insert(key, reachable);
        if (!reachable)
            WriteLog(2, QStringLiteral("Extra: ") + Code() + QStringLiteral(": ")
                            + (root.windows.isEmpty() ? QStringLiteral("The path ") + path
                                                      : QStringLiteral("Volume ") + root.windows + QStringLiteral(" (")
                                                            + root.local + QLatin1Char(')'))
                            + QStringLiteral(" cannot be reached: its paths are not listed as extra."));
        return reachable;
    }

    // Between rows: the window stays alive, and Stop ends the search.
    bool GoOn() const
    {
        ProcessMessages();
        return ProcessRun;
    }
};

namespace {

const TExtraStatements &S()
{
    return ExtraStatements();
}

void FindMissingPaths(TExtraFind &run)
{
    TSQLite3Statement paths = TExtraSQL(S().paths).Prepare(run.db, run.Code());
    while (run.GoOn() && paths.Step()) {
        const QString path = paths.ColumnText(1);
        if (run.Reachable(path) && !QFileInfo(Platform::ExistingLocalPath(path)).isDir())
            run.Add(QStringLiteral("Extra path found: ") + path, path, paths.ColumnText(0));
    }
}

void FindMissingFiles(TExtraFind &run)
{
    TSQLite3Statement paths = TExtraSQL(S().paths).Prepare(run.db, run.Code());
    while (run.GoOn() && paths.Step()) {
        const QString path = paths.ColumnText(1);
        if (!run.Reachable(path))
            continue;
        QStringList entries;
        ListFolderFiles(Platform::ExistingLocalPath(path), entries);
        WriteLog(4, cIndent + run.Code() + QStringLiteral(": In the folder [") + path + QStringLiteral("] found ")
                        + QString::number(entries.size()) + QStringLiteral(" files"));
        // An empty folder: a volume's mount point without the volume, or a
        // folder being filled; its file rows are left alone.
        if (entries.isEmpty())
            continue;
        TSQLite3Statement files =
            TExtraSQL(S().filesOfPath, {{QLatin1Char('p'), paths.ColumnText(0).trimmed()}}).Prepare(run.db, run.Code());
        while (files.Step()) {
            const QString file = path + files.ColumnText(1);
            if (!QFileInfo::exists(Platform::ExistingLocalPath(file)))
                run.Add(QStringLiteral("Extra file found: ") + file, file, files.ColumnText(0), files.ColumnText(2));
        }
    }
    TSQLite3Statement orphans = TExtraSQL(S().filesWithoutPath).Prepare(run.db, run.Code());
    while (run.GoOn() && orphans.Step()) {
        const QString file = orphans.ColumnText(1);
        run.Add(QStringLiteral("Extra file found: ") + file, file, orphans.ColumnText(0));
    }
}

// FAHM and FAHS: fanart rows whose key names no item of the second database.
struct TFanartCheck {
    const QString &fanart2;
    const QString &fanart;
    const QString &exists2;
    const QString &exists;
    const char *finding;
};

void FindOrphanFanart(TExtraFind &run, const TFanartCheck &check)
{
    const QString mask = QString::fromLatin1(run.check.secondMask);
    const QString second = FindDatabase(mask);
    if (second.isEmpty()) {
        LogNotFound(run.Code(), mask, QStringLiteral("Additional Database "));
        return;
    }
    const bool version2 = IsFanartVersion2(DatabasePath(run.file));
    TSQLite3Database other(DatabasePath(second), TSQLiteOpen::ReadOnly);
    TSQLite3Statement rows = TExtraSQL(version2 ? check.fanart2 : check.fanart).Prepare(run.db, run.Code());
    while (run.GoOn() && rows.Step()) {
        const QString path = rows.ColumnText(1);
        const QString key = rows.ColumnText(2).trimmed();
        // The 2.x key is compared as a number (Trim(<k>)).  A key that is no
        // number cannot be compared that way and is left alone.
        const std::optional<qint64> number = IntegerKey(key);
        const bool numeric = version2 || run.Code() == QLatin1String("FAHM");
        if (numeric && !number)
            continue;
        if (run.keys && (!number || !run.keys->contains(*number)))
            continue;
        const QVariant value = numeric ? QVariant(*number) : QVariant(key);
        TSQLite3Statement known =
            TExtraSQL(version2 ? check.exists2 : check.exists, {{QLatin1Char('k'), value}}).Prepare(other, run.Code());
        if (known.Step())
            continue;
        if (QFileInfo(Platform::ExistingLocalPath(path)).isDir())
            continue;
        run.Add(QLatin1String(check.finding) + path, path, FileNamePart(rows.ColumnText(0)), key);
    }
}

void FindMovieFanart(TExtraFind &run)
{
    FindOrphanFanart(run, {S().movieFanart2, S().movieFanart, S().movieExists, S().movieExists,
                           "Extra movies fanart found: "});
}

void FindSeriesFanart(TExtraFind &run)
{
    FindOrphanFanart(run, {S().seriesFanart2, S().seriesFanart, S().seriesExists2, S().seriesExists,
                           "Extra series fanart found: "});
}

// TVFA, ICEV, ICEF: one count of rows, listed as one node.
void FindCount(TExtraFind &run, const QString &sql, const QString &finding, const QString &name,
               const QString &nameEnd)
{
    TSQLite3Statement count = TExtraSQL(sql).Prepare(run.db, run.Code());
    const qint64 n = count.Step() ? count.ColumnInt64(0) : 0;
    if (n > 0)
        run.Add(finding + QString::number(n), name + QString::number(n) + nameEnd, QString::number(n));
}

void FindTVFanart(TExtraFind &run)
{
    FindCount(run, S().tvFanartCount, QStringLiteral("Extra TVSeries extra fanarts found: "),
              QStringLiteral("TVSeriess DB "), QStringLiteral(" extra fanarts"));
}

void FindVideoOrphans(TExtraFind &run)
{
    FindCount(run, S().videoCount, QStringLiteral("Extra VideoDatabase extra records found: "),
              QStringLiteral("Video DB "), QStringLiteral(" extra records"));
}

void FindEmptyFanart(TExtraFind &run)
{
    const bool version2 = IsFanartVersion2(DatabasePath(run.file));
    FindCount(run, version2 ? S().fanartCount2 : S().fanartCount, QStringLiteral("Extra FanArt DB extra records found: "),
              QStringLiteral("FanArt DB "), QStringLiteral(" extra records"));
}

const TExtraCheck cChecks[] = {
    {"VideoDatabase*.db3", "VDBP", nullptr, "0", FindMissingPaths},
    {"VideoDatabase*.db3", "VDBF", nullptr, "1", FindMissingFiles},
    {"FanartHandler*.db3", "FAHM", "VideoDatabase*.db3", "1", FindMovieFanart},
    {"FanartHandler*.db3", "FAHS", "TVSeriesDatabase*.db3", "1", FindSeriesFanart},
    {"TVSeriesDatabase*.db3", "TVFA", nullptr, "1", FindTVFanart},
    {"VideoDatabase*.db3", "ICEV", nullptr, "1", FindVideoOrphans},
    {"FanartHandler*.db3", "ICEF", nullptr, "1", FindEmptyFanart},
};

} // namespace

std::span<const TExtraCheck> ExtraChecks()
{
    return cChecks;
}

const TExtraStatements &ExtraStatements()
{
    static const TExtraStatements statements = {
        .paths = QStringLiteral(R"sql(SELECT idPath,strPath FROM path WHERE strPath is not null and trim(strPath) <> "")sql"),
        .filesOfPath = QStringLiteral(R"sql(SELECT idFile,strFilename,idMovie FROM files WHERE strFilename is not null and trim(strFilename) <> "" and trim(idPath)="<p>")sql"),
        .filesWithoutPath = QStringLiteral(R"sql(SELECT idFile,strFilename FROM files WHERE idPath not in (SELECT idPath FROM path);)sql"),
        .movieFanart2 = QStringLiteral(R"sql(SELECT id, Disk_Image, Artist FROM Movie_Fanart WHERE Artist is not null and trim(Artist) <> "" and Type = "Movie Scraper")sql"),
        .movieFanart = QStringLiteral(R"sql(SELECT id, FullPath, Key1 FROM Image WHERE Key1 is not NULL AND trim(Key1) <> "" AND DummyItem = "False" AND Category = "MovieScraped")sql"),
        .movieExists = QStringLiteral(R"sql(SELECT idMovie FROM movieinfo WHERE Trim(idMovie)=Trim(<k>))sql"),
        .seriesFanart2 = QStringLiteral(R"sql(SELECT id, Disk_Image, Artist FROM TVSeries_Fanart WHERE Artist is not null and trim(Artist) <> "" and Type = "TVSeries")sql"),
        .seriesFanart = QStringLiteral(R"sql(SELECT id, FullPath, Key1 FROM Image WHERE Key1 is not null and trim(Key1) <> "" AND DummyItem = "False" and Category = "TvSeriesScraped")sql"),
        .seriesExists2 = QStringLiteral(R"sql(SELECT ID FROM online_series WHERE Trim(ID)=Trim(<k>))sql"),
        .seriesExists = QStringLiteral(R"sql(SELECT ID FROM online_series WHERE Trim(ID)="<k>" OR Trim(origName)="<k>" OR Trim(Pretty_Name)="<k>" OR ID IN (SELECT DISTINCT ID FROM local_series WHERE Parsed_Name ="<k>"))sql"),
        .tvFanartCount = QStringLiteral(R"sql(SELECT count(seriesID) FROM Fanart WHERE seriesID not in (SELECT distinct ID FROM online_series))sql"),
        .videoCount = QStringLiteral(R"sql(SELECT SUM(a) FROM(SELECT count(*) as a FROM movie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM movieinfo WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM actorlinkmovie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM bookmark WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM duration WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM filesmediainfo WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM genrelinkmovie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM resume WHERE idFile not in (SELECT distinct idFile from files) UNION ALL SELECT count(*) as a FROM usergrouplinkmovie WHERE idMovie not in (SELECT distinct idMovie from files) UNION ALL SELECT count(*) as a FROM actors WHERE idActor not in (SELECT distinct idActor FROM actorlinkmovie) UNION ALL SELECT count(*) as a FROM files WHERE idPath not in (SELECT idPath FROM path) UNION ALL SELECT count(*) as a FROM actorinfo WHERE idActor not in (SELECT distinct idActor FROM actors) UNION ALL SELECT count(*) as a FROM actorinfomovies WHERE idActor not in (SELECT distinct idActor FROM actors));)sql"),
        .fanartCount2 = QStringLiteral(R"sql(SELECT SUM(a) FROM(SELECT count(*) as a FROM Game_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Movie_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM MovingPicture_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Music_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Picture_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM Plugin_Fanart WHERE Trim(Artist)=""UNION ALL SELECT count(*) as a FROM Scorecenter_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM TV_Fanart WHERE Trim(Artist)="" UNION ALL SELECT count(*) as a FROM TVSeries_Fanart WHERE Trim(Artist)="");)sql"),
        .fanartCount = QStringLiteral(R"sql(SELECT SUM(a) FROM(SELECT count(*) as a FROM Image WHERE DummyItem = "False" and Trim(Key1)="");)sql"),
        .deletePath = QStringLiteral(R"sql(DELETE FROM path WHERE trim(idPath)="<a>";)sql"),
        .deleteFile = QStringLiteral(R"sql(DELETE FROM files WHERE trim(idFile)="<a>";)sql"),
        .deleteMovieFanart2 = QStringLiteral(R"sql(DELETE FROM Movie_Fanart WHERE trim(id)="<a>";)sql"),
        .deleteMovieFanart = QStringLiteral(R"sql(DELETE FROM Image WHERE trim(Key1)="<d>" AND DummyItem = "False" AND Category="MovieScraped";)sql"),
        .deleteSeriesFanart2 = QStringLiteral(R"sql(DELETE FROM TVSeries_Fanart WHERE trim(id)="<a>";)sql"),
        .deleteSeriesFanart = QStringLiteral(R"sql(DELETE FROM Image WHERE trim(Key1) = "<d>" AND DummyItem = "False" AND Category="TvSeriesScraped";)sql"),
        .deleteTVFanart = QStringLiteral(R"sql(DELETE FROM Fanart WHERE seriesID not in (SELECT distinct ID FROM online_series);)sql"),
        .deleteVideoOrphans = {
            QStringLiteral(R"sql(DELETE FROM movie WHERE idMovie not in (SELECT distinct idMovie from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM movieinfo WHERE idMovie not in (SELECT distinct idMovie from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM actorlinkmovie WHERE idMovie not in (SELECT distinct idMovie from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM bookmark WHERE idFile not in (SELECT distinct idFile from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM duration WHERE idFile not in (SELECT distinct idFile from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM filesmediainfo WHERE idFile not in (SELECT distinct idFile from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM genrelinkmovie WHERE idMovie not in (SELECT distinct idMovie from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM resume WHERE idFile not in (SELECT distinct idFile from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM usergrouplinkmovie WHERE idMovie not in (SELECT distinct idMovie from files);)sql"),
            QStringLiteral(R"sql(DELETE FROM actors WHERE idActor not in (SELECT distinct idActor FROM actorlinkmovie);)sql"),
            QStringLiteral(R"sql(DELETE FROM actorinfo WHERE idActor not in (SELECT distinct idActor FROM actors);)sql"),
            QStringLiteral(R"sql(DELETE FROM actorinfomovies WHERE idActor not in (SELECT distinct idActor FROM actors);)sql"),
        },
        .deleteFanartEmpty = {
            QStringLiteral(R"sql(DELETE FROM Game_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM Movie_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM MovingPicture_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM Music_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM Picture_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM Plugin_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM Scorecenter_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM TV_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM TVSeries_Fanart WHERE Trim(Artist)="";)sql"),
            QStringLiteral(R"sql(DELETE FROM Image WHERE Trim(Key1)="" AND DummyItem = "False";)sql"),
        },
    };
    return statements;
}

void ListFolderFiles(const QString &folder, QStringList &list)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (ProcessRun && it.hasNext()) {
        it.next();
        list.append(it.fileName().toLower());
    }
}

bool FindExtraEntries(TItemList &tree)
{
    if (!ExtraData) {
        WriteLog(1, QStringLiteral("Extra: future not enabled in settings."));
        return false;
    }
    tree.Clear();
    const TJobRun job;
    QHash<QString, bool> roots;
    for (const TExtraCheck &check : cChecks) {
        const QString code = QString::fromLatin1(check.code);
        const QString file = FindDatabase(QString::fromLatin1(check.mask));
        if (file.isEmpty()) {
            LogNotFound(code, QString::fromLatin1(check.mask));
            continue;
        }
        WriteLog(4, cIndent + code + QStringLiteral(": Database: ") + file
                        + QStringLiteral(" found. Search for redundant data..."));
        try {
            TSQLite3Database db(DatabasePath(file), TSQLiteOpen::ReadOnly);
            TExtraFind run{check, file, db, tree, roots};
            check.find(run);
            WriteLog(4, cIndent + code + QStringLiteral(": Database: ") + file
                            + QStringLiteral(". Search for redundant data is completed..."));
        } catch (const std::exception &error) {
            LogOpenFailed(code, file, error);
        }
    }
    return tree.Count() > 0;
}

// ---------------------------------------------------------------------------
// Deleting

namespace {

// One check's deletions in one database file: the file opened read-write,
// its backup, one transaction, the nodes it changed.
class TExtraDelete
{
public:
    TExtraDelete(const TExtraCheck &check, const QString &path, TItemList &tree)
        : m_code(QString::fromLatin1(check.code))
        , m_path(path)
        , m_db(path, TSQLiteOpen::ReadWrite)
        , m_tree(tree)
    {
        // Short waits inside single statements; the transaction's own waits
        // below pump events and are bounded by ExtraBusyWaitMs.
        m_db.SetBusyTimeout(100);
    }

    // Takes the write lock, waiting while another program holds the file.
    bool Begin() { return WhileBusy(QStringLiteral("BEGIN IMMEDIATE;")); }

    // The copy beside the file, before its first change in this run.
    bool Backup()
    {
        const QString backup = m_path + QStringLiteral(".bak");
        try {
            // The previous copy is this program's own file: replaced, not
            // kept as a second generation.
            QFile::remove(backup);
            // Read through a connection of its own: this one holds the write
            // lock (taken by Begin), which keeps other writers out but lets a
            // reader in, so the copy is the file exactly as the deletes find it.
            TSQLite3Database source(m_path, TSQLiteOpen::ReadOnly);
            source.BackupTo(backup);
        } catch (const std::exception &error) {
            WriteLog(3, QStringLiteral("Extra: ") + m_code + QStringLiteral(": Backup of ") + m_path
                            + QStringLiteral(" failed: ") + QString::fromUtf8(error.what())
                            + QStringLiteral(". Nothing is deleted in it."));
            return false;
        }
        WriteLog(1, QStringLiteral("Extra: Backup of ") + m_path + QStringLiteral(" written to ") + backup);
        return true;
    }

    bool Version2() const { return IsFanartVersion2(m_path); }

    // The first column of `sql` as numbers, read inside the transaction.
    QSet<qint64> Numbers(const QString &sql)
    {
        QSet<qint64> numbers;
        TSQLite3Statement query = m_db.Prepare(sql);
        while (query.Step())
            numbers.insert(query.ColumnInt64(0));
        return numbers;
    }

    // Runs one statement of the node in `row`; false when it failed (the
    // failure logged by the caller, SQLite's text here).
    bool Run(const TExtraSQL &sql)
    {
        try {
            sql.Prepare(m_db, m_code).Execute();
            return true;
        } catch (const std::exception &error) {
            WriteLog(4, cIndent + m_code + QStringLiteral(": ") + QString::fromUtf8(error.what()));
            return false;
        }
    }

    // Whether some row that `sql` selects with `key` still reads `listed` in
    // its first column (or first and second column joined, a folder and a
    // file name).  The list was filled a while ago: the media centre may have
    // removed the row since and given its id to a new one.
    bool StillHolds(const QString &sql, const QVariant &key, const QString &listed)
    {
        TSQLite3Statement query = m_db.Prepare(sql);
        query.BindAll({key});
        while (query.Step()) {
            const QString first = query.ColumnText(0);
            if (first == listed)
                return true;
            if (query.ColumnCount() > 1 && !query.ColumnIsNull(1) && query.ColumnText(1) + first == listed)
                return true;
            // A file row listed with its folder whose path row is gone since
            // (deleted by this program's Clear).
            if (query.ColumnCount() > 1 && query.ColumnIsNull(1) && !first.isEmpty() && listed.endsWith(first))
                return true;
        }
        return false;
    }

    // Whether the transaction is still open: some failures (a full disk,
    // a lost lock) roll back everything done so far.
    bool Open() const { return m_db.InTransaction(); }

    // A node whose rows this run deleted, with what it added to CountCleared.
    void Done(int row, int count)
    {
        m_done.push_back({row, count});
        CountCleared += count;
        m_tree.SetField(row, &TDBData::HCL, cDeleted);
    }

    // Commits; when that fails the nodes of this run show "-" again.
    bool Commit()
    {
        if (Open() && WhileBusy(QStringLiteral("COMMIT;")))
            return true;
        if (Open()) {
            try {
                m_db.Rollback();
            } catch (const std::exception &) {
            }
        }
        WriteLog(3, QStringLiteral("Extra: ") + m_code + QStringLiteral(": nothing was deleted in ") + m_path);
        for (const auto &[row, count] : m_done) {
            CountCleared -= count;
            m_tree.SetField(row, &TDBData::HCL, cStateMissing);
        }
        m_done.clear();
        return false;
    }

private:
    // Runs `sql`, trying again while the file is locked elsewhere, up to
    // ExtraBusyWaitMs; the window stays alive meanwhile.
    bool WhileBusy(const QString &sql)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                WriteLog(4, cIndent + m_code + QStringLiteral(": SQL: ") + sql);
                m_db.Execute(sql);
                return true;
            } catch (const ESQLite3Error &error) {
                if ((error.Code() & 0xff) != cSQLiteBusy || waited.elapsed() >= ExtraBusyWaitMs) {
                    WriteLog(3, QStringLiteral("Extra: ") + m_code + QStringLiteral(": ") + m_path
                                    + QStringLiteral(" stays unchanged: ") + error.Message());
                    return false;
                }
            }
            ProcessMessages();
            QThread::msleep(100);
        }
    }

    QString m_code;
    QString m_path;
    TSQLite3Database m_db;
    TItemList &m_tree;
    std::vector<std::pair<int, int>> m_done;
};

// What a node of a single-row check must still find before its row is
// deleted: the statement (its bound value the node's HCA or HCD) and the
// listed text it must read.  Empty for the bulk checks.
struct TStillListed {
    QString sql;
    QVariant key;
};

TStillListed StillListedOf(const QString &code, const TDBData &node, bool version2)
{
    const QString id = node.HCA.trimmed();
    if (code == QLatin1String("VDBP"))
        return {QStringLiteral("SELECT strPath FROM path WHERE trim(idPath)=?;"), id};
    if (code == QLatin1String("VDBF"))
        return {QStringLiteral("SELECT files.strFilename, path.strPath FROM files LEFT JOIN path ON path.idPath = "
                               "files.idPath WHERE trim(files.idFile)=?;"),
                id};
    if (code == QLatin1String("FAHM"))
        return version2 ? TStillListed{QStringLiteral("SELECT Disk_Image FROM Movie_Fanart WHERE trim(id)=?;"), id}
                        : TStillListed{QStringLiteral("SELECT FullPath FROM Image WHERE trim(Key1)=? AND "
                                                      "Category='MovieScraped';"),
                                       node.HCD.trimmed()};
    if (code == QLatin1String("FAHS"))
        return version2 ? TStillListed{QStringLiteral("SELECT Disk_Image FROM TVSeries_Fanart WHERE trim(id)=?;"), id}
                        : TStillListed{QStringLiteral("SELECT FullPath FROM Image WHERE trim(Key1)=? AND "
                                                      "Category='TvSeriesScraped';"),
                                       node.HCD.trimmed()};
    return {};
}

int CountOf(const QString &text)
{
    return TextToInt(text.trimmed(), 0);
}

// The statements that delete what the node of `row` stands for.
QList<TExtraSQL> StatementsOf(const QString &code, const TDBData &node, bool version2)
{
    const QHash<QChar, QVariant> values = {{QLatin1Char('a'), node.HCA.trimmed()},
                                           {QLatin1Char('d'), node.HCD.trimmed()}};
    const auto one = [&values](const QString &text) { return QList<TExtraSQL>{TExtraSQL(text, values)}; };
    const auto list = [](const QStringList &texts) {
        QList<TExtraSQL> statements;
        for (const QString &text : texts)
            statements.append(TExtraSQL(text));
        return statements;
    };
    if (code == QLatin1String("VDBP"))
        return one(S().deletePath);
    if (code == QLatin1String("VDBF"))
        return one(S().deleteFile);
    if (code == QLatin1String("FAHM"))
        return one(version2 ? S().deleteMovieFanart2 : S().deleteMovieFanart);
    if (code == QLatin1String("FAHS"))
        return one(version2 ? S().deleteSeriesFanart2 : S().deleteSeriesFanart);
    if (code == QLatin1String("TVFA"))
        return one(S().deleteTVFanart);
    if (code == QLatin1String("ICEV"))
        return list(S().deleteVideoOrphans);
    if (code == QLatin1String("ICEF"))
        return list(version2 ? S().deleteFanartEmpty.mid(0, 9) : S().deleteFanartEmpty.mid(9));
    return {};
}

// The bulk checks (their node counts rows) and those that delete a list of
// statements.
bool IsBulk(const QString &code)
{
    return code == QLatin1String("TVFA") || code == QLatin1String("ICEV") || code == QLatin1String("ICEF");
}
bool IsList(const QString &code)
{
    return code == QLatin1String("ICEV") || code == QLatin1String("ICEF");
}

// What a delete run carries from one check to the next.  Deleting rows can
// make other rows redundant: the file rows of a deleted path row, the movie
// rows of deleted file rows, the fanart rows of deleted movies.  Those are
// listed (with the finding's usual line) and deleted in the same run, so the
// next search does not find what this one left behind.  File and fanart rows
// are added only when tied to what this run deleted; the orphan count is a
// bulk node that re-runs its conditions anyway.
struct TExtraDeleteRun {
    TItemList &tree;
    TStatusBar &statusBar;
    bool result = true;
    // The nodes the user saw before the run (the Clear command); the rows a
    // deletion makes redundant are listed after them and wait for the next
    // Clear.  Automation deletes what it lists.
    int shown = std::numeric_limits<int>::max();
    QSet<QString> backedUp;
    bool filesDeleted = false;  // file rows of My Videos deleted in this run
    QSet<qint64> moviesDeleted; // movie info rows the orphan check deleted in this run
};

const TExtraCheck &CheckOf(const char *code)
{
    return *std::find_if(std::begin(cChecks), std::end(cChecks),
                         [code](const TExtraCheck &check) { return qstrcmp(check.code, code) == 0; });
}

bool HasPending(const TItemList &tree, const QString &code, int shown)
{
    for (int row = 0; row < std::min(tree.Count(), shown); ++row)
        if (tree.Field(row, &TDBData::ID) == code && tree.Field(row, &TDBData::HCL) != cDeleted)
            return true;
    return false;
}

// Runs `find` for `code` on the database `file` (read-only) as a search
// would, adding its findings to the tree.
void FindAfterDelete(TExtraDeleteRun &state, const char *code, const QString &file,
                     const std::function<void(TExtraFind &)> &find)
{
    const TExtraCheck &check = CheckOf(code);
    QHash<QString, bool> roots;
    try {
        TSQLite3Database db(DatabasePath(file), TSQLiteOpen::ReadOnly);
        TExtraFind run{check, file, db, state.tree, roots};
        find(run);
    } catch (const std::exception &error) {
        LogOpenFailed(QString::fromLatin1(code), file, error);
    }
}

// The file rows of the path rows in `rows`, just deleted: each becomes a
// file check's node unless the list holds it already.
void ListFilesOfDeletedPaths(TExtraDeleteRun &state, const QString &file, const std::vector<int> &rows)
{
    QSet<QString> listed;
    for (int row = 0; row < state.tree.Count(); ++row)
        if (state.tree.Field(row, &TDBData::ID) == QLatin1String("VDBF"))
            listed.insert(state.tree.Field(row, &TDBData::HCA).trimmed());
    std::vector<TDBData> paths;
    for (const int row : rows)
        paths.push_back(state.tree.Item(row));
    FindAfterDelete(state, "VDBF", file, [&](TExtraFind &run) {
        for (const TDBData &path : paths) {
            TSQLite3Statement files =
                TExtraSQL(S().filesOfPath, {{QLatin1Char('p'), path.HCA.trimmed()}}).Prepare(run.db, run.Code());
            while (files.Step()) {
                if (listed.contains(files.ColumnText(0).trimmed()))
                    continue;
                const QString name = path.Name + files.ColumnText(1);
                run.Add(QStringLiteral("Extra file found: ") + name, name, files.ColumnText(0), files.ColumnText(2));
            }
        }
    });
}

// Whether the row a single-row node stands for still reads what was listed;
// a bulk node re-runs its conditions and always goes on.
bool StillListed(TExtraDelete &change, const QString &code, const TDBData &node, bool version2)
{
    const TStillListed still = StillListedOf(code, node, version2);
    if (still.sql.isEmpty())
        return true;
    try {
        return change.StillHolds(still.sql, still.key, node.Name);
    } catch (const std::exception &error) {
        WriteLog(4, cIndent + code + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        return false;
    }
}

// Deletes what the nodes of `check` stand for, in one transaction.
void DeleteCheck(const TExtraCheck &check, TExtraDeleteRun &state)
{
    TItemList &tree = state.tree;
    const QString code = QString::fromLatin1(check.code);
    const QString file = FindDatabase(QString::fromLatin1(check.mask));
    if (file.isEmpty()) {
        LogNotFound(code, QString::fromLatin1(check.mask));
        return;
    }
    // Movie rows left without their files by this run's file deletions: the
    // orphan count is taken again when the list holds no count node.
    if (code == QLatin1String("ICEV") && state.filesDeleted && ProcessRun && !HasPending(tree, code, state.shown))
        FindAfterDelete(state, check.code, file, check.find);
    if (!HasPending(tree, code, state.shown))
        return; // the file is not even opened for writing
    const QString path = DatabasePath(file);
    std::optional<TExtraDelete> change;
    try {
        change.emplace(check, path, tree);
    } catch (const std::exception &error) {
        LogOpenFailed(code, file, error);
        state.result = false;
        return;
    }
    state.statusBar.SetPanelText(TStatusBar::TextPanel, QStringLiteral("Delete extra entrys from DB..."));
    ProcessMessages();
    const bool version2 = (code.startsWith(QLatin1String("FAH")) || code == QLatin1String("ICEF")) && change->Version2();
    if (!change->Begin() || (!state.backedUp.contains(path) && !change->Backup())) {
        state.result = false;
        return;
    }
    state.backedUp.insert(path);
    // The movies whose info rows the orphan statements are about to delete
    // (the condition of the movie info statement, read first).
    QSet<qint64> movies;
    if (code == QLatin1String("ICEV")) {
        try {
            movies = change->Numbers(QStringLiteral(
                "SELECT idMovie FROM movieinfo WHERE idMovie not in (SELECT distinct idMovie from files);"));
        } catch (const std::exception &error) {
            WriteLog(4, cIndent + code + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
    }
    std::vector<int> deleted;
    bool lost = false;
    for (int row = 0; row < std::min(tree.Count(), state.shown) && ProcessRun && !lost; ++row) {
        tree.SetFocusedRow(row);
        const TDBData &node = tree.Item(row);
        if (node.ID == code && node.HCL != cDeleted && !StillListed(*change, code, node, version2)) {
            WriteLog(2, cIndent + code + QStringLiteral(": Row ") + node.HCA.trimmed() + QStringLiteral(" no longer holds ")
                            + node.Name + QStringLiteral(": it is left alone."));
        } else if (node.ID == code && node.HCL != cDeleted) {
            const QList<TExtraSQL> statements = StatementsOf(code, node, version2);
            int failed = 0;
            for (qsizetype i = 0; i < statements.size(); ++i) {
                if (change->Run(statements[i]))
                    continue;
                ++failed;
                WriteLog(3, QStringLiteral("Exception for ") + code + QStringLiteral(": ")
                                + (IsList(code) ? QString::number(i + 1) + QStringLiteral(" SQL.")
                                                : node.HCA + QLatin1Char(' ') + node.Name));
                if (!change->Open())
                    break;
            }
            if (failed == 0) {
                change->Done(row, IsBulk(code) ? CountOf(node.HCA) : 1);
                deleted.push_back(row);
            } else {
                tree.SetField(row, &TDBData::HCL, cStateMissing);
                state.result = false;
            }
            lost = !change->Open();
        }
        tree.Refresh(row);
        state.statusBar.SetPanelText(3, FormatCounter(QStringLiteral("C:"), CountCleared));
        ProcessMessages();
    }
    if (!change->Commit()) {
        state.result = false;
        state.statusBar.SetPanelText(3, FormatCounter(QStringLiteral("C:"), CountCleared));
        return;
    }
    if (deleted.empty() || !ProcessRun)
        return;
    if (code == QLatin1String("VDBP"))
        ListFilesOfDeletedPaths(state, file, deleted);
    else if (code == QLatin1String("VDBF"))
        state.filesDeleted = true;
    else if (code == QLatin1String("ICEV"))
        state.moviesDeleted.unite(movies);
}

} // namespace

bool DeleteExtraEntries(TItemList &tree, TStatusBar &statusBar, TExtraRun run)
{
    if (!ExtraData)
        return true;
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    CountCleared = 0;
    const TJobRun job;
    TExtraDeleteRun state{tree, statusBar};
    if (run == TExtraRun::Command)
        state.shown = tree.Count();
    for (const TExtraCheck &check : cChecks) {
        if (run == TExtraRun::Automation && QLatin1String(check.automatic) == QLatin1String("0"))
            continue;
        DeleteCheck(check, state);
    }
    // The movie fanart check ran before the orphan check removed movies: the
    // fanart rows of those movies are looked for and deleted now.
    if (!state.moviesDeleted.isEmpty() && ProcessRun) {
        const TExtraCheck &fanart = CheckOf("FAHM");
        const QString file = FindDatabase(QString::fromLatin1(fanart.mask));
        if (!file.isEmpty()) {
            FindAfterDelete(state, fanart.code, file, [&state](TExtraFind &run) {
                run.keys = &state.moviesDeleted;
                run.check.find(run);
            });
            DeleteCheck(fanart, state);
        }
    }
    WriteLog(1, QStringLiteral("Extra entrys deleted: ") + QString::number(CountCleared));
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    return state.result;
}
