#pragma once
// A thin RAII layer over the SQLite C library, used for the program's own
// database and for the media centre's files alike.
//
// Contracts:
// - A TSQLite3Database owns its connection; destroying it rolls back a
//   transaction that is still open and closes the handle.  Destructors never
//   throw.
// - Every failing SQLite call throws ESQLite3Error, whose message is
//   "SQLite3 error: " followed by SQLite's own text.
// - Opening is read-only unless asked otherwise, so a missing file is never
//   created by accident.
// - Column text is copied into a QString at once: SQLite's own buffer dies at
//   the next step.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

class ESQLite3Error : public std::runtime_error
{
public:
    ESQLite3Error(const QString &sqliteText, int code);

    // The full message, "SQLite3 error: <SQLite's text>".
    QString Message() const { return QString::fromUtf8(what()); }
    // SQLite's extended result code.
    int Code() const { return m_code; }

private:
    int m_code;
};

// The name under which the log reports an exception caught by a store or job.
QString ExceptionClassName(const std::exception &error);

// What SQLite makes of a QVariant: Integer for every integer type and bool,
// Real for floating numbers, Text for QString and QChar, Blob for QByteArray,
// Null for a null variant, Other for the rest (dates, lists, ...).
enum class TSQLiteValueKind { Null, Integer, Real, Text, Blob, Other };
TSQLiteValueKind SQLiteValueKind(const QVariant &value);

enum class TSQLiteOpen {
    ReadOnly,  // the file must exist; nothing can be written
    ReadWrite, // the file must exist (a write-protected file opens read-only)
    Create,    // read-write, creating the file when it is missing
};

enum class TSQLiteCache { Private, Shared };

class TSQLite3Statement;

class TSQLite3Database
{
public:
    // Opens `fileName` (passed to SQLite as UTF-8); throws ESQLite3Error when
    // SQLite refuses.
    explicit TSQLite3Database(const QString &fileName, TSQLiteOpen mode = TSQLiteOpen::ReadOnly,
                              TSQLiteCache cache = TSQLiteCache::Private);
    ~TSQLite3Database();

    TSQLite3Database(const TSQLite3Database &) = delete;
    TSQLite3Database &operator=(const TSQLite3Database &) = delete;
    TSQLite3Database(TSQLite3Database &&) noexcept;
    TSQLite3Database &operator=(TSQLite3Database &&) noexcept;

    const QString &FileName() const { return m_fileName; }
    // True when the connection cannot write (opened read-only, or the file is
    // write-protected).
    bool IsReadOnly() const;

    // Runs one or more statements that return no rows of interest.
    void Execute(const QString &sql);
    TSQLite3Statement Prepare(const QString &sql);

    // "BEGIN TRANSACTION;", "COMMIT;", "ROLLBACK;".
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;
    qint64 LastInsertRowId() const;

    // How long a statement waits for another connection's lock before it
    // fails with "database is locked"; 0 (the default) fails at once.
    void SetBusyTimeout(int milliseconds);

    // Copies the whole database, as this connection sees it (its own open
    // transaction included), into the file `fileName` with SQLite's online
    // backup; an existing file of that name is replaced.  Throws
    // ESQLite3Error when the copy fails.
    void BackupTo(const QString &fileName);

    // The raw handle, for the few calls this layer does not wrap.
    sqlite3 *Handle() const { return m_handle.get(); }

    // The library's version text, for the environment report.
    static QString LibraryVersion();

private:
    struct TCloser {
        void operator()(sqlite3 *handle) const noexcept;
    };
    // Whether the file keeps its texts as UTF-16 (read once, on the first
    // Prepare): statements then take column texts without a conversion.
    bool TextIsUtf16();

    std::unique_ptr<sqlite3, TCloser> m_handle;
    QString m_fileName;
    int m_utf16 = -1; // -1: not read yet
};

class TSQLite3Statement
{
public:
    TSQLite3Statement(TSQLite3Statement &&) noexcept = default;
    TSQLite3Statement &operator=(TSQLite3Statement &&) noexcept = default;

    // Steps once: true when a row is available, false when the statement is done.
    bool Step();
    // Steps to the end, ignoring rows.
    void Execute();
    // Back to the start, keeping the bound values.
    void Reset();

    // Parameters count from 1, as in SQLite.  A QVariant binds by its
    // SQLiteValueKind; Other binds as its text.
    void Bind(int index, const QVariant &value);
    void BindText(int index, const QString &value);
    void BindInt64(int index, qint64 value);
    void BindNull(int index);
    // Binds the values to parameters 1..n.
    void BindAll(const QVariantList &values);
    int ParameterCount() const;

    int ColumnCount() const;
    QString ColumnName(int column) const;
    // -1 when the statement has no such column (letter case ignored).
    int ColumnIndex(const QString &name) const;
    bool ColumnIsNull(int column) const;
    // A NULL reads as an empty text and as 0.
    QString ColumnText(int column) const;
    qint64 ColumnInt64(int column) const;
    double ColumnDouble(int column) const;

private:
    friend class TSQLite3Database;
    TSQLite3Statement(sqlite3_stmt *statement, bool utf16);
    [[noreturn]] void fail(int code) const;
    void check(int code) const;

    struct TFinaliser {
        void operator()(sqlite3_stmt *statement) const noexcept;
    };
    std::unique_ptr<sqlite3_stmt, TFinaliser> m_statement;
    bool m_utf16 = false; // the database's texts are UTF-16
};
