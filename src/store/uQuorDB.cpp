#include "store/uQuorDB.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "platform/uPlatform.h"

#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

QString DBFileName = cDBFileName;
std::unique_ptr<TSQLite3Database> DBConnection;
bool LastDBResult = false;

namespace {

// Set by the open that created the file, read by DBInit right after.
bool DBCreated = false;

TSQLCountWarning countWarning;

constexpr int cBusyWaits = 11;
constexpr int cBusyWaitMs = 500;

// Run once on a new file, before anything is written to it.
const char *const cCreatePragmas[] = {
    "PRAGMA encoding = \"UTF-16le\";",
    "PRAGMA page_size = 4096;",
    "PRAGMA main.auto_vacuum = 1;",
};
const char *const cUserVersion = "PRAGMA user_version = 100;";

// Write-ahead logging: a crash in the middle of a write leaves the last
// committed state intact, and with synchronous 1 a commit costs no sync of
// its own.  Persistent in the file; set on every write open so that a file
// made by an older version switches over on its first write.  Every close
// writes the log back into the file; the log file itself is kept (emptied)
// rather than deleted and made anew by the next operation, which makes a
// write several times cheaper.
const char *const cJournalMode = "PRAGMA main.journal_mode = WAL;"
                                 "PRAGMA journal_size_limit = 0;";

const char *const cSchema[] = {
    "CREATE TABLE IF NOT EXISTS [Albums] ("
    "[Album] TEXT NOT NULL ON CONFLICT ABORT, "
    "[MID] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Download] BOOLEAN, "
    "CONSTRAINT [] PRIMARY KEY ([Album]) ON CONFLICT ABORT);",

    "CREATE TABLE IF NOT EXISTS [Artists] ("
    "[Artist] TEXT NOT NULL ON CONFLICT ABORT, "
    "[MID] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Download] BOOLEAN, "
    "CONSTRAINT [] PRIMARY KEY ([Artist]) ON CONFLICT ABORT);",

    "CREATE TABLE IF NOT EXISTS [Backgrounds] ("
    "[Type] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Name] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Picture] TEXT, "
    "CONSTRAINT [] PRIMARY KEY ([Type], [Name], [Picture]) ON CONFLICT ABORT);",

    "CREATE INDEX IF NOT EXISTS [IDX_TypeName] ON [Backgrounds] ([Type], [Name]);",

    "CREATE TABLE IF NOT EXISTS [FakeCD] ("
    "[Type] TEXT, "
    "[Name] TEXT, "
    "CONSTRAINT [] PRIMARY KEY ([Type], [Name]) ON CONFLICT ABORT);",

    "CREATE TABLE IF NOT EXISTS [Internal] ("
    "[Name] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Value] TEXT, "
    "CONSTRAINT [] PRIMARY KEY ([Name]) ON CONFLICT ABORT);",

    "CREATE TABLE IF NOT EXISTS [TMDB] ("
    "[Name] TEXT NOT NULL ON CONFLICT ABORT, "
    "[TMDBID] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Poster] TEXT, "
    "CONSTRAINT [] PRIMARY KEY ([Name]) ON CONFLICT ABORT);",

    "CREATE TABLE IF NOT EXISTS [Videos] ("
    "[ID] INTEGER PRIMARY KEY AUTOINCREMENT, "
    "[Name] TEXT NOT NULL ON CONFLICT ABORT, "
    "[VideoID] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Provider] NUMBER DEFAULT 0);",

    "CREATE UNIQUE INDEX IF NOT EXISTS [IDX_Name] ON [Videos] ([Name]);",

    "CREATE TRIGGER IF NOT EXISTS [TAD_Videos] AFTER DELETE ON [Videos] FOR EACH ROW "
    "BEGIN DELETE FROM VideosAttempts WHERE ID = OLD.ID; END;",

    "CREATE TABLE IF NOT EXISTS [VideosAttempts] ("
    "[ID] INTEGER NOT NULL ON CONFLICT ABORT, "
    "[Video] TEXT NOT NULL ON CONFLICT ABORT, "
    "[Attempt] NUMBER DEFAULT 0, "
    "CONSTRAINT [] PRIMARY KEY ([ID], [Video]) ON CONFLICT ABORT);",

    "CREATE VIEW IF NOT EXISTS [vVideos] AS "
    "SELECT * FROM Videos v1 LEFT JOIN VideosAttempts v2 ON v1.ID = v2.ID;",
};

QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A value as it is bound, and as the log shows it inside the statement.
struct TSQLValue {
    QVariant bound; // invalid for a kind SQL cannot take
    QString text;
};

TSQLValue sqlValue(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        const QString text = value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        return {text, quoted(text)};
    }
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QString text = ShortDateText(value.toDate());
        return {text, quoted(text)};
    }
    switch (SQLiteValueKind(value)) {
    case TSQLiteValueKind::Integer:
        return {value.toLongLong(), value.toString()};
    case TSQLiteValueKind::Real:
        return {value.toDouble(), QLocale().toString(value.toDouble())};
    case TSQLiteValueKind::Text:
    case TSQLiteValueKind::Blob:
        return {value.toString(), quoted(value.toString())};
    case TSQLiteValueKind::Null:
    case TSQLiteValueKind::Other:
        break;
    }
    const char *name = value.isValid() ? value.typeName() : nullptr;
    return {QVariant(),
            QStringLiteral("- [") + (name ? QString::fromLatin1(name) : QStringLiteral("Empty")) + QLatin1Char(']')};
}

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Closes the connection of the current operation however it ends.
struct TCloseGuard {
    TCloseGuard() = default;
    TCloseGuard(const TCloseGuard &) = delete;
    TCloseGuard &operator=(const TCloseGuard &) = delete;
    ~TCloseGuard() { DBClose(); }
};

void reportCountMismatch(const QString &text)
{
    WriteLog(3, text);
    if (countWarning)
        countWarning(text);
}

// Fewer or more values than fields: the warning texts users know.
void checkCounts(const QString &builder, qsizetype fields, qsizetype values)
{
    if (values < fields)
        reportCountMismatch(QStringLiteral("SQL ") + builder + QStringLiteral(" - Not enough values."));
    else if (values > fields)
        reportCountMismatch(QStringLiteral("SQL ") + builder + QStringLiteral(" - Too many values."));
}

void execute(TSQLite3Database &db, const TSQL &sql)
{
    TSQLite3Statement statement = db.Prepare(sql.Statement());
    statement.BindAll(sql.Values());
    statement.Execute();
}

void rollbackQuietly(TSQLite3Database &db)
{
    try {
        if (db.InTransaction())
            db.Rollback();
    } catch (const std::exception &) {
        // the connection is closed right after, which rolls back as well
    }
}

void logNotRun(const QString &path, const QString &table)
{
    WriteLog(3, QStringLiteral("SQL for ") + path + QStringLiteral(": ") + table
                    + QStringLiteral(" not run, its fields and values do not match."));
}

enum class TWriteKind { Insert, Update, Delete };

// The common frame of the three writes: file test, open, one transaction over
// `statements`, close.  An invalid statement (a condition that could not be
// built) is never run, so a write never reaches more rows than asked for.
bool runWrite(TWriteKind kind, const QString &table, const QList<TSQL> &statements)
{
    LastDBResult = false;
    const QString path = DBFileName;
    if (!fileExists(path))
        return false;
    for (const TSQL &sql : statements) {
        if (!sql.IsValid()) {
            logNotRun(path, table);
            return false;
        }
    }
    if (!DBOpen(TDBAccess::Write))
        return false;
    TCloseGuard guard;
    TSQLite3Database &db = *DBConnection;
    try {
        db.BeginTransaction();
        for (const TSQL &sql : statements)
            execute(db, sql);
        db.Commit();
        LastDBResult = true;
        return true;
    } catch (const std::exception &error) {
        rollbackQuietly(db);
        const QString reason = ExceptionClassName(error) + QLatin1Char(' ') + QString::fromUtf8(error.what());
        const QString what = kind == TWriteKind::Insert   ? QStringLiteral("Exception: Insert for ")
                             : kind == TWriteKind::Update ? QStringLiteral("Exception: Update for ")
                                                          : QStringLiteral("Exception: Delete from ");
        WriteLog(3, what + path + QStringLiteral(": ") + table + QLatin1Char(' ') + reason);
        if (kind != TWriteKind::Delete)
            for (const TSQL &sql : statements)
                WriteLog(3, QStringLiteral("      SQL: ") + sql.LogText());
        return false;
    }
}

QString openPragmas(TDBAccess access, bool created)
{
    QString pragmas = QStringLiteral("PRAGMA foreign_keys = 1;"
                                     "PRAGMA synchronous = 1;"
                                     "PRAGMA automatic_index = 1;");
    if (access == TDBAccess::ReadOnly)
        pragmas += QStringLiteral("PRAGMA read_uncommitted = True;");
    // A read-only connection cannot change the journal; a new file takes its
    // page size and encoding first (DBInit switches it afterwards).
    else if (!created)
        pragmas += QLatin1String(cJournalMode);
    return pragmas;
}

// Creation pragmas, then the schema in one transaction: a start that dies
// half-way leaves an empty file, which the next start takes for a new one.
void createSchema(TSQLite3Database &db)
{
    for (const char *pragma : cCreatePragmas)
        db.Execute(QLatin1String(pragma));
    db.BeginTransaction();
    db.Execute(QLatin1String(cUserVersion));
    for (const char *statement : cSchema)
        db.Execute(QLatin1String(statement));
    db.Commit();
    db.Execute(QLatin1String(cJournalMode));
}

// True when the check reports "ok"; other reports are logged.
bool checkIntegrity(TSQLite3Database &db, const QString &path)
{
    TSQLite3Statement check = db.Prepare(QStringLiteral("PRAGMA integrity_check;"));
    QStringList problems;
    while (check.Step()) {
        const QString row = check.ColumnText(0);
        if (row != QStringLiteral("ok"))
            problems.append(row);
    }
    for (const QString &problem : std::as_const(problems))
        WriteLog(3, QStringLiteral("Integrity check of ") + path + QStringLiteral(": ") + problem);
    return problems.isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------
// TSQL

TSQL::TSQL(const QString &sql)
    : m_statement(sql)
    , m_log(sql)
{
}

TSQL &TSQL::operator+=(const QString &sql)
{
    m_statement += sql;
    m_log += sql;
    return *this;
}

TSQL &TSQL::operator+=(const TSQL &other)
{
    m_statement += other.m_statement;
    m_log += other.m_log;
    m_values += other.m_values;
    m_valid = m_valid && other.m_valid;
    return *this;
}

TSQL &TSQL::AddValue(const QVariant &value)
{
    const TSQLValue sql = sqlValue(value);
    m_log += sql.text;
    if (sql.bound.isValid()) {
        m_statement += QLatin1Char('?');
        m_values.append(sql.bound);
    } else {
        m_statement += sql.text;
    }
    return *this;
}

TSQL TSQL::Invalid()
{
    TSQL sql;
    sql.m_valid = false;
    return sql;
}

QString FormatSQLValue(const QVariant &value)
{
    return sqlValue(value).text;
}

void SetSQLCountWarning(TSQLCountWarning handler)
{
    countWarning = std::move(handler);
}

// ---------------------------------------------------------------------------
// Connection

bool DBOpen(TDBAccess access)
{
    const QString path = DBFileName;
    int waits = 0;
    while (DBConnection) {
        if (waits == cBusyWaits) {
            WriteLog(4, QStringLiteral("Open ") + path + QStringLiteral(" failed, DB used..."));
            return false;
        }
        ++waits;
        ProcessMessages();
        QThread::msleep(cBusyWaitMs);
    }

    const QFileInfo info(path);
    const bool exists = info.isFile();
    TSQLiteOpen mode = TSQLiteOpen::Create;
    if (exists)
        mode = access == TDBAccess::ReadOnly ? TSQLiteOpen::ReadOnly : TSQLiteOpen::ReadWrite;
    // An empty file is what a first start that died before its schema was
    // committed leaves behind; it is created anew.
    const bool created = !exists || (access == TDBAccess::Write && info.size() == 0);
    try {
        DBConnection = std::make_unique<TSQLite3Database>(path, mode, TSQLiteCache::Shared);
        if (access == TDBAccess::Write) {
            // see cJournalMode
            int persist = 1;
            sqlite3_file_control(DBConnection->Handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        }
        DBConnection->Execute(openPragmas(access, created));
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Open ") + path + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        DBConnection.reset();
        return false;
    }
    DBCreated = created;
    return true;
}

bool DBClose()
{
    // Emptied before the object goes, so a re-entered operation never sees a
    // connection half destroyed.  Destroying cannot fail: an open
    // transaction is rolled back and the handle closed.
    std::unique_ptr<TSQLite3Database> connection = std::move(DBConnection);
    DBConnection.reset();
    return true;
}

bool DBInit()
{
    const QString path = DBFileName;
    DBCreated = false;
    if (!DBOpen(TDBAccess::Write))
        return false;
    TCloseGuard guard;
    TSQLite3Database &db = *DBConnection;
    if (DBCreated) {
        try {
            createSchema(db);
        } catch (const std::exception &error) {
            rollbackQuietly(db);
            WriteLog(3, QStringLiteral("Exception for ") + path + QStringLiteral(" on Create..."));
            WriteLog(3, QStringLiteral("      ") + ExceptionClassName(error) + QLatin1Char(' ')
                            + QString::fromUtf8(error.what()));
            return false;
        }
        return true;
    }
    WriteLog(9, QStringLiteral("# QuorTools DB Integrity check..."));
    try {
        return checkIntegrity(db, path);
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Exception for ") + path + QStringLiteral(" on Integrity check..."));
        WriteLog(3, QStringLiteral("      ") + ExceptionClassName(error) + QLatin1Char(' ')
                        + QString::fromUtf8(error.what()));
        return false;
    }
}

bool StartQuorDB()
{
    DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
    if (DBInit()) {
        WriteLog(9, QStringLiteral("# QuorTools DB initialized."));
        return true;
    }
    WriteLog(3, QStringLiteral("# QuorTools DB initialized failed."));
    return false;
}

// ---------------------------------------------------------------------------
// Builders

TSQL SQLWhere(const QStringList &Fields, const QVariantList &Values)
{
    if (Fields.size() != Values.size())
        return TSQL::Invalid();
    TSQL where;
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            where += QStringLiteral(" AND ");
        where += Fields.at(i) + QLatin1Char('=');
        where.AddValue(Values.at(i));
    }
    return where;
}

TSQL SQLInsert(const QVariantList &Values, const QString &Table, const QStringList &Fields, TSQLConflict conflict)
{
    checkCounts(QStringLiteral("Insert"), Fields.size(), Values.size());
    TSQL insert(QStringLiteral("INSERT OR ")
                + (conflict == TSQLConflict::Ignore ? QStringLiteral("IGNORE") : QStringLiteral("REPLACE"))
                + QStringLiteral(" INTO ") + Table + QStringLiteral(" (") + Fields.join(QLatin1Char(','))
                + QStringLiteral(") VALUES ("));
    for (qsizetype i = 0; i < Values.size(); ++i) {
        if (i > 0)
            insert += QStringLiteral(",");
        insert.AddValue(Values.at(i));
    }
    insert += QStringLiteral(")");
    return insert;
}

TSQL SQLUpdate(const QVariantList &Values, const QString &Table, const QStringList &Fields, const TSQL &Where)
{
    checkCounts(QStringLiteral("Update"), Fields.size(), Values.size());
    if (Fields.size() != Values.size())
        return TSQL::Invalid();
    TSQL update(QStringLiteral("UPDATE ") + Table + QStringLiteral(" SET "));
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            update += QStringLiteral(",");
        update += Fields.at(i) + QLatin1Char('=');
        update.AddValue(Values.at(i));
    }
    return update + QStringLiteral(" WHERE ") + Where;
}

// ---------------------------------------------------------------------------
// Operations

namespace {

// The common frame of the selects: file test, open, prepare, every row to
// `row`, close; failures logged.
void runSelect(const QString &Table, const TSQL &select, const std::function<void(const TSQLite3Statement &)> &row)
{
    LastDBResult = false;
    const QString path = DBFileName;
    if (!fileExists(path))
        return;
    if (!select.IsValid()) {
        logNotRun(path, Table);
        return;
    }
    if (!DBOpen(TDBAccess::ReadOnly))
        return;
    TCloseGuard guard;
    std::optional<TSQLite3Statement> statement;
    try {
        statement.emplace(DBConnection->Prepare(select.Statement()));
        statement->BindAll(select.Values());
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("SQL Prepare in ") + path + QStringLiteral(" failed ") + ExceptionClassName(error)
                        + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        return;
    }
    try {
        while (statement->Step()) {
            row(*statement);
            LastDBResult = true;
        }
    } catch (const std::exception &error) {
        WriteLog(3, QStringLiteral("Exception: Select from ") + path + QStringLiteral(" failed ")
                        + ExceptionClassName(error) + QLatin1Char(' ') + QString::fromUtf8(error.what()));
    }
}

} // namespace

QString DBSelect(const QString &Table, const QString &KeyField, const QString &KeyValue, const QString &Field,
                 const QString &Default, const TSQL &Extra)
{
    TSQL select(QStringLiteral("SELECT ") + Field + QStringLiteral(" FROM ") + Table + QStringLiteral(" WHERE ")
                + KeyField + QStringLiteral(" = "));
    select.AddValue(KeyValue);
    if (!Extra.IsEmpty() || !Extra.IsValid())
        select += QStringLiteral(" AND ") + Extra;
    select += QStringLiteral(";");
    QString result = Default;
    runSelect(Table, select, [&result](const TSQLite3Statement &row) { result = row.ColumnText(0); });
    return result;
}

QHash<QString, QString> DBSelectAll(const QString &Table, const QString &KeyField, const QString &Field,
                                    const TSQL &Extra)
{
    TSQL select(QStringLiteral("SELECT ") + KeyField + QStringLiteral(", ") + Field + QStringLiteral(" FROM ") + Table);
    if (!Extra.IsEmpty() || !Extra.IsValid())
        select += QStringLiteral(" WHERE ") + Extra;
    select += QStringLiteral(";");
    QHash<QString, QString> rows;
    runSelect(Table, select, [&rows](const TSQLite3Statement &row) { rows.insert(row.ColumnText(0), row.ColumnText(1)); });
    return rows;
}

QString DBSelectWhere(const QString &Table, const QString &KeyField, const QString &KeyValue, const QString &Field,
                      const QString &Default, const QStringList &WhereFields, const QVariantList &WhereValues)
{
    return DBSelect(Table, KeyField, KeyValue, Field, Default, SQLWhere(WhereFields, WhereValues));
}

bool DBInsert(const QString &Table, const QStringList &Fields, const QVariantList &Values, const TSQL &Where)
{
    if (Where.IsEmpty() && Where.IsValid())
        return runWrite(TWriteKind::Insert, Table, {SQLInsert(Values, Table, Fields, TSQLConflict::Replace)});
    return runWrite(TWriteKind::Insert, Table,
                    {SQLInsert(Values, Table, Fields, TSQLConflict::Ignore),
                     SQLUpdate(Values, Table, Fields, Where + QStringLiteral(" AND changes()=0"))});
}

bool DBInsertWhere(const QString &Table, const QStringList &Fields, const QVariantList &Values,
                   const QStringList &WhereFields, const QVariantList &WhereValues)
{
    return DBInsert(Table, Fields, Values, SQLWhere(WhereFields, WhereValues));
}

bool DBUpdate(const QString &Table, const QStringList &Fields, const QVariantList &Values, const TSQL &Where)
{
    return runWrite(TWriteKind::Update, Table, {SQLUpdate(Values, Table, Fields, Where)});
}

bool DBUpdateWhere(const QString &Table, const QStringList &Fields, const QVariantList &Values,
                   const QStringList &WhereFields, const QVariantList &WhereValues)
{
    return DBUpdate(Table, Fields, Values, SQLWhere(WhereFields, WhereValues));
}

bool DBDelete(const QString &Table, const TSQL &Where)
{
    TSQL remove(QStringLiteral("DELETE FROM ") + Table);
    if (!Where.IsEmpty() || !Where.IsValid())
        remove += QStringLiteral(" WHERE ") + Where;
    remove += QStringLiteral(";");
    return runWrite(TWriteKind::Delete, Table, {remove});
}

bool DBDeleteWhere(const QString &Table, const QStringList &WhereFields, const QVariantList &WhereValues)
{
    return DBDelete(Table, SQLWhere(WhereFields, WhereValues));
}

// ---------------------------------------------------------------------------
// Shared by the stores

QString StoreKey(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Readers make a key for every item of a library.  Plain ASCII lower-cases
    // the same in every locale but Turkish and Azerbaijani, and there only
    // the capital I differs (it becomes the dotless i): such a name skips the
    // locale's full case mapping, and one without an I even the locale.
    const bool ascii = std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.unicode() < 128; });
    const auto asciiLower = [&trimmed] {
        if (std::none_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; }))
            return trimmed;
        QString lower = trimmed;
        for (QChar &c : lower)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return lower;
    };
    if (ascii && !trimmed.contains(u'I'))
        return asciiLower();
    const QLocale locale;
    const QLocale::Language language = locale.language();
    if (ascii && language != QLocale::Turkish && language != QLocale::Azerbaijani)
        return asciiLower();
    if (language == QLocale::Turkish || language == QLocale::Azerbaijani) {
        // Their dotted and dotless i, done here: a Qt without ICU (the Windows
        // one) lower-cases without the locale's rules.
        QString mapped = trimmed;
        for (QChar &c : mapped) {
            if (c == u'I')
                c = QChar(0x0131);
            else if (c == QChar(0x0130))
                c = u'i';
        }
        return locale.toLower(mapped);
    }
    return locale.toLower(trimmed);
}

void StoreKeyInto(const QString &name, QString &key)
{
    // The common case of StoreKey (plain ASCII without a capital I, which
    // lower-cases alike in every locale) without a new text.
    const QStringView trimmed = QStringView(name).trimmed();
    if (!std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() < 128 && c != u'I'; })) {
        key = StoreKey(name);
        return;
    }
    key.resize(trimmed.size());
    QChar *out = key.data();
    for (const QChar c : trimmed)
        *out++ = (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

namespace {
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}
} // namespace

QString ShortDateText(const QDate &date)
{
    return QLocale().toString(date, shortDateFormat());
}

QDate ShortDateValue(const QString &text)
{
    return QLocale().toDate(text.trimmed(), shortDateFormat());
}

QString OldDataFile(const QString &extension)
{
    return Platform::ProgramFilePath(extension + QStringLiteral(".dat"));
}
