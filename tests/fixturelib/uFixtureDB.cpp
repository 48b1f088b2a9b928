/*
 * Wraps one SQLite connection to a freshly created database file for building fixtures. The
 * constructor deletes any old file, opens a new one with disk syncing off and the journal in
 * memory, and runs the schema script. Insert() and Column() go through Prepared(), which keeps one
 * prepared statement per distinct SQL text in TCache until Close() finalizes them all and closes
 * the connection. SQLite errors go through Fail(), which throws std::runtime_error with SQLite's
 * message, so no method returns an error code.
 */
#include "fixturelib/uFixtureDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <stdexcept>

namespace QuorFixture {

QString SchemaPath(const QString &name)
{
    // QUOR_SCHEMAS_DIR is a string literal joined with "/" at compile time, and `name` is appended
    // as given.
    return QStringLiteral(QUOR_SCHEMAS_DIR "/") + name;
}

struct TFixtureDB::TCache {
    // Keyed by the full SQL text, so each distinct statement is prepared once per connection; the
    // statements are finalized in Close().
    QHash<QString, sqlite3_stmt *> statements;
};

TFixtureDB::TFixtureDB(const QString &path, const QString &schema)
    : m_path(path)
    , m_cache(std::make_unique<TCache>())
{
    // The parent folder is created first, and an existing file is deleted so the schema runs on an
    // empty database.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    // When opening fails, Fail() throws with the message SQLite left on the handle.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        Fail(QStringLiteral("open"));
    // Fixtures need no protection against power loss; without it building
    // one takes milliseconds instead of one disk flush per statement.  The
    // file format stays that of a normal database.
    Exec(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"));
    if (schema.isEmpty())
        return;
    QFile file(SchemaPath(schema));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture schema missing: " + SchemaPath(schema).toStdString());
    // The whole schema file runs in one sqlite3_exec call, so it may hold many statements.
    Exec(QString::fromUtf8(file.readAll()));
}

TFixtureDB::~TFixtureDB()
{
    Close();
}

void TFixtureDB::Close()
{
    // m_db is null after the first Close(), so closing again, including from the destructor, does
    // nothing.
    if (!m_db)
        return;
    // Statements are finalized first because sqlite3_close refuses to close a connection that
    // still has unfinalized statements.
    for (sqlite3_stmt *statement : std::as_const(m_cache->statements))
        sqlite3_finalize(statement);
    m_cache->statements.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

void TFixtureDB::Fail(const QString &what) const
{
    // After Close() there is no handle to ask, so the message reads "no connection"; the thrown
    // text has the form "fixture <what> (<path>): <message>".
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no connection");
    throw std::runtime_error(QStringLiteral("fixture %1 (%2): %3").arg(what, m_path, message).toStdString());
}

void TFixtureDB::Exec(const QString &sql)
{
    if (!m_db)
        Fail(QStringLiteral("closed"));
    // Only the first 80 characters of the SQL go into the message, which keeps a failing schema
    // script short.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("exec ") + sql.left(80));
}

sqlite3_stmt *TFixtureDB::Prepared(const QString &sql)
{
    if (!m_db)
        Fail(QStringLiteral("closed"));
    // The reference points into the hash: operator[] adds a null entry on first use and
    // sqlite3_prepare_v2 fills that same entry, so later calls with the same text skip preparing.
    sqlite3_stmt *&statement = m_cache->statements[sql];
    if (!statement && sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("prepare ") + sql);
    return statement;
}

qint64 TFixtureDB::Insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    if (columns.size() != values.size())
        throw std::invalid_argument("fixture insert: column and value counts differ");
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // One "?" per column: columns {ID, enabled, Path} for ImportPathes give "INSERT INTO
    // ImportPathes (ID,enabled,Path) VALUES (?,?,?)".
    sqlite3_stmt *statement = Prepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &value = values[i];
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            // SQLite numbers parameters from 1, hence i + 1.
            rc = sqlite3_bind_null(statement, i + 1);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is destroyed when this
            // case ends, before the statement is stepped.
            rc = sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // All other types, QString and unsigned 64-bit values among them, are bound as their
        // QVariant text in UTF-8.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            Fail(QStringLiteral("bind ") + table);
    }
    const int rc = sqlite3_step(statement);
    // The statement is reset and its bindings cleared before the result is checked, so the cached
    // statement is ready for the next Insert even after a failure.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE)
        Fail(QStringLiteral("insert into ") + table);
    // The rowid is read from the connection, so it is the row this step just inserted.
    return sqlite3_last_insert_rowid(m_db);
}

QStringList TFixtureDB::Column(const QString &sql)
{
    sqlite3_stmt *statement = Prepared(sql);
    QStringList values;
    int rc;
    // Only column 0 is read, as text whatever its stored type.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // Reset after the last row so the cached query can run again.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        Fail(QStringLiteral("query ") + sql);
    return values;
}

void TFixtureDB::Begin()
{
    Exec(QStringLiteral("BEGIN"));
}

void TFixtureDB::Commit()
{
    Exec(QStringLiteral("COMMIT"));
}

QString CornerstoneList(const QStringList &values)
{
    // An empty list becomes a single blank; {"a", "b"} becomes "|a|b|".
    if (values.isEmpty())
        return QStringLiteral(" ");
    return QLatin1Char('|') + values.join(QLatin1Char('|')) + QLatin1Char('|');
}

QString MusicMultiValue(const QStringList &values)
{
    // {"A", "B"} gives "| A | B |"; an empty list gives "|  |" with two blanks.
    return QStringLiteral("| ") + values.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

} // namespace QuorFixture
