/*
 * Wraps the SQLite C library in two owning classes: TSQLite3Database opens a connection and
 * prepares statements, and TSQLite3Statement binds values, steps and reads columns. Every failing
 * call becomes an ESQLite3Error that carries SQLite's text and its extended result code. Prepare
 * hands each statement the file's text encoding, which TextIsUtf16 reads once per connection.
 * ColumnText uses that encoding to take texts without a conversion. Extended result codes are
 * switched on right after opening, so the codes reported later are extended ones.
 */
#include "store/uSQLite3.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// A handle gives the message of its own latest failure, which is more specific than the generic
// text SQLite keeps for the bare code.
QString errorText(sqlite3 *handle, int code)
{
    if (handle)
        return QString::fromUtf8(sqlite3_errmsg(handle));
    return QString::fromUtf8(sqlite3_errstr(code));
}

} // namespace

ESQLite3Error::ESQLite3Error(const QString &sqliteText, int code)
    : std::runtime_error((QStringLiteral("SQLite3 error: ") + sqliteText).toStdString())
    , m_code(code)
{
}

// The most specific class is tested first. Any other std::exception, including ESQLite3Error's
// base std::runtime_error, reports as "Exception".
QString ExceptionClassName(const std::exception &error)
{
    if (dynamic_cast<const ESQLite3Error *>(&error))
        return QStringLiteral("ESQLite3Error");
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("EOutOfMemory");
    return QStringLiteral("Exception");
}

// Null is tested before the type, so it wins over every other kind. A bool counts as an integer
// and binds as 1 or 0.
TSQLiteValueKind SQLiteValueKind(const QVariant &value)
{
    if (value.isNull())
        return TSQLiteValueKind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TSQLiteValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return TSQLiteValueKind::Real;
    case QMetaType::QString:
    case QMetaType::QChar:
        return TSQLiteValueKind::Text;
    case QMetaType::QByteArray:
        return TSQLiteValueKind::Blob;
    default:
        return TSQLiteValueKind::Other;
    }
}

// ---------------------------------------------------------------------------
// TSQLite3Database

void TSQLite3Database::TCloser::operator()(sqlite3 *handle) const noexcept
{
    // close_v2 defers the real close until the last statement is finalised,
    // so a statement that outlives its database stays safe.
    sqlite3_close_v2(handle);
}

TSQLite3Database::TSQLite3Database(const QString &fileName, TSQLiteOpen mode, TSQLiteCache cache)
    : m_fileName(fileName)
{
    int flags = 0;
    switch (mode) {
    case TSQLiteOpen::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    case TSQLiteOpen::ReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case TSQLiteOpen::Create:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    // Shared cache lets connections to the same file in one process share one page cache.
    if (cache == TSQLiteCache::Shared)
        flags |= SQLITE_OPEN_SHAREDCACHE;
    // A connection is only ever used by the thread that holds it, so SQLite
    // need not lock it around every call (a reader makes hundreds of
    // thousands of them).
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3 *handle = nullptr;
    const int code = sqlite3_open_v2(fileName.toUtf8().constData(), &handle, flags, nullptr);
    // The handle is owned at once, because SQLite may hand back a handle even when opening fails,
    // and that handle must still be closed.
    m_handle.reset(handle);
    if (code != SQLITE_OK) {
        // The message is read before the reset below closes the handle that holds it.
        const QString text = errorText(handle, code);
        m_handle.reset();
        throw ESQLite3Error(text, code);
    }
    sqlite3_extended_result_codes(handle, 1);
}

TSQLite3Database::~TSQLite3Database()
{
    // A moved-from object has no handle and skips this. The rollback's result is ignored so that
    // the destructor cannot throw.
    if (m_handle && !sqlite3_get_autocommit(m_handle.get()))
        sqlite3_exec(m_handle.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
}

TSQLite3Database::TSQLite3Database(TSQLite3Database &&) noexcept = default;

TSQLite3Database &TSQLite3Database::operator=(TSQLite3Database &&other) noexcept
{
    if (this != &other) {
        // This object's own open transaction is rolled back before it takes the other's handle.
        // Replacing m_handle then closes the old connection, and `other` is left without a handle.
        if (m_handle && !sqlite3_get_autocommit(m_handle.get()))
            sqlite3_exec(m_handle.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
        m_handle = std::move(other.m_handle);
        m_fileName = std::move(other.m_fileName);
        m_utf16 = other.m_utf16;
    }
    return *this;
}

bool TSQLite3Database::IsReadOnly() const
{
    // sqlite3_db_readonly answers 1, 0, or -1 for a database name it does not know; only 1 counts
    // as read-only.
    return sqlite3_db_readonly(m_handle.get(), "main") == 1;
}

void TSQLite3Database::Execute(const QString &sql)
{
    char *message = nullptr;
    // sqlite3_exec runs the statements of the text in turn and stops at the first failure;
    // statements before it stay done.
    const int code = sqlite3_exec(m_handle.get(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : errorText(m_handle.get(), code);
        // The message is allocated by SQLite and is freed before the throw.
        sqlite3_free(message);
        throw ESQLite3Error(text, sqlite3_extended_errcode(m_handle.get()));
    }
}

TSQLite3Statement TSQLite3Database::Prepare(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // The length is in bytes: "SELECT 1" has 8 characters and so takes 16 bytes. Only the first
    // statement of the text is compiled.
    const int code = sqlite3_prepare16_v2(m_handle.get(), sql.utf16(), int(sql.size() * sizeof(char16_t)),
                                          &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw ESQLite3Error(errorText(m_handle.get(), code), sqlite3_extended_errcode(m_handle.get()));
    }
    if (!statement) // only blanks or a comment
        throw ESQLite3Error(QStringLiteral("not an SQL statement"), SQLITE_MISUSE);
    return TSQLite3Statement(statement, TextIsUtf16());
}

bool TSQLite3Database::TextIsUtf16()
{
    if (m_utf16 >= 0)
        return m_utf16 == 1;
    // Until the first table exists the encoding may still change; a wrong
    // guess costs a conversion, never a wrong text.
    sqlite3_stmt *pragma = nullptr;
    bool utf16 = false;
    if (sqlite3_prepare_v2(m_handle.get(), "PRAGMA encoding;", -1, &pragma, nullptr) == SQLITE_OK
        && sqlite3_step(pragma) == SQLITE_ROW) {
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(pragma, 0));
        utf16 = name && std::strncmp(name, "UTF-16", 6) == 0;
        m_utf16 = utf16 ? 1 : 0;
    }
    sqlite3_finalize(pragma);
    return utf16;
}

void TSQLite3Database::BeginTransaction()
{
    Execute(QStringLiteral("BEGIN TRANSACTION;"));
}

// A COMMIT that fails because the database is busy leaves the transaction open, and the destructor
// then rolls it back.
void TSQLite3Database::Commit()
{
    Execute(QStringLiteral("COMMIT;"));
}

void TSQLite3Database::Rollback()
{
    Execute(QStringLiteral("ROLLBACK;"));
}

bool TSQLite3Database::InTransaction() const
{
    return sqlite3_get_autocommit(m_handle.get()) == 0;
}

int TSQLite3Database::Changes() const
{
    return sqlite3_changes(m_handle.get());
}

qint64 TSQLite3Database::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_handle.get());
}

void TSQLite3Database::SetBusyTimeout(int milliseconds)
{
    // A value of 0 or less turns the busy handler off.
    sqlite3_busy_timeout(m_handle.get(), milliseconds);
}

void TSQLite3Database::BackupTo(const QString &fileName)
{
    // The target closes when this method returns, whether the backup worked or threw.
    TSQLite3Database target(fileName, TSQLiteOpen::Create);
    sqlite3_backup *backup = sqlite3_backup_init(target.Handle(), "main", m_handle.get(), "main");
    // A failing backup_init records its error on the destination connection, so that handle gives
    // the text.
    if (!backup)
        throw ESQLite3Error(errorText(target.Handle(), 0), sqlite3_extended_errcode(target.Handle()));
    // One step copies every page; the target's content is replaced.
    const int step = sqlite3_backup_step(backup, -1);
    // The backup is finished before any result is checked, so its object is freed on every path.
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        throw ESQLite3Error(errorText(nullptr, step), step);
    if (finish != SQLITE_OK)
        throw ESQLite3Error(errorText(target.Handle(), finish), finish);
}

QString TSQLite3Database::LibraryVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

// ---------------------------------------------------------------------------
// TSQLite3Statement

void TSQLite3Statement::TFinaliser::operator()(sqlite3_stmt *statement) const noexcept
{
    sqlite3_finalize(statement);
}

TSQLite3Statement::TSQLite3Statement(sqlite3_stmt *statement, bool utf16)
    : m_statement(statement)
    , m_utf16(utf16)
{
}

void TSQLite3Statement::fail(int code) const
{
    sqlite3 *handle = sqlite3_db_handle(m_statement.get());
    // Without a connection, the plain code stands in for the extended one.
    throw ESQLite3Error(errorText(handle, code), handle ? sqlite3_extended_errcode(handle) : code);
}

void TSQLite3Statement::check(int code) const
{
    if (code != SQLITE_OK)
        fail(code);
}

bool TSQLite3Statement::Step()
{
    const int code = sqlite3_step(m_statement.get());
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Any other result, such as SQLITE_BUSY or a constraint failure, throws; fail never returns.
    fail(code);
}

void TSQLite3Statement::Execute()
{
    // The rows of a SELECT are stepped through and discarded.
    while (Step()) {
    }
}

void TSQLite3Statement::Reset()
{
    // The error of a failed step is reported by that step; reset repeats it.
    sqlite3_reset(m_statement.get());
}

void TSQLite3Statement::Bind(int index, const QVariant &value)
{
    switch (SQLiteValueKind(value)) {
    case TSQLiteValueKind::Null:
        BindNull(index);
        return;
    case TSQLiteValueKind::Integer:
        BindInt64(index, value.toLongLong());
        return;
    case TSQLiteValueKind::Real:
        check(sqlite3_bind_double(m_statement.get(), index, value.toDouble()));
        return;
    case TSQLiteValueKind::Blob: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because `bytes`
        // dies at the end of this case.
        check(sqlite3_bind_blob(m_statement.get(), index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        return;
    }
    case TSQLiteValueKind::Text:
    case TSQLiteValueKind::Other:
        // Other values, dates for example, bind as the text QVariant::toString gives them.
        BindText(index, value.toString());
        return;
    }
}

void TSQLite3Statement::BindText(int index, const QString &value)
{
    // A null QString still binds as empty text, never as NULL.
    static const char16_t empty = 0;
    const void *text = value.isNull() ? static_cast<const void *>(&empty) : static_cast<const void *>(value.utf16());
    check(sqlite3_bind_text16(m_statement.get(), index, text, int(value.size() * sizeof(char16_t)),
                              SQLITE_TRANSIENT));
}

void TSQLite3Statement::BindInt64(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_statement.get(), index, value));
}

void TSQLite3Statement::BindNull(int index)
{
    check(sqlite3_bind_null(m_statement.get(), index));
}

void TSQLite3Statement::BindAll(const QVariantList &values)
{
    // Parameters count from 1. An extra value fails with SQLite's range error and throws;
    // parameters left without a value stay NULL.
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values.at(i));
}

int TSQLite3Statement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement.get());
}

int TSQLite3Statement::ColumnCount() const
{
    return sqlite3_column_count(m_statement.get());
}

QString TSQLite3Statement::ColumnName(int column) const
{
    const void *name = sqlite3_column_name16(m_statement.get(), column);
    // SQLite gives no name for a column index out of range or when memory runs out.
    return name ? QString::fromUtf16(static_cast<const char16_t *>(name)) : QString();
}

int TSQLite3Statement::ColumnIndex(const QString &name) const
{
    const int count = ColumnCount();
    // A linear search in which the first match wins when two columns share a name.
    for (int i = 0; i < count; ++i)
        if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TSQLite3Statement::ColumnIsNull(int column) const
{
    // This refers to the column of the row the last Step delivered.
    return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL;
}

QString TSQLite3Statement::ColumnText(int column) const
{
    // In the file's own encoding, so that SQLite converts nothing: a UTF-16
    // text is copied as it is, a UTF-8 one takes Qt's conversion.  A UTF-16
    // text with a surrogate goes the UTF-8 way too, which mends a lone one
    // exactly as it always has.
    if (m_utf16) {
        const auto *wide = static_cast<const QChar *>(sqlite3_column_text16(m_statement.get(), column));
        if (!wide)
            return QString();
        // Bytes are halved into characters: 10 bytes make 5 QChars. The text is fetched before its
        // size, as SQLite requires.
        const qsizetype size = sqlite3_column_bytes16(m_statement.get(), column) / qsizetype(sizeof(QChar));
        if (std::none_of(wide, wide + size, [](QChar c) { return c.isSurrogate(); }))
            return QString(wide, size);
    }
    // From here, SQLite converts a UTF-16 text to UTF-8 for this call.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement.get(), column));
    if (!text)
        return QString();
    const int size = sqlite3_column_bytes(m_statement.get(), column);
    // Plain ASCII, most texts of a library, reads the same as Latin-1, which
    // converts without a decoder.
    if (std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(text, size);
    return QString::fromUtf8(text, size);
}

qint64 TSQLite3Statement::ColumnInt64(int column) const
{
    // A NULL reads as 0, and a text is converted by SQLite's own numeric rules.
    return sqlite3_column_int64(m_statement.get(), column);
}

double TSQLite3Statement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_statement.get(), column);
}
