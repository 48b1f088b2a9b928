#pragma once
// The program's own database: where it lies, its schema, and the generic
// operations every store builds on.  No other unit writes SQL for this file.
//
// Every operation opens the file, does its work and closes it again, so
// nothing stays open between operations.  Failures are logged and turned
// into the operation's default result; nothing here throws.

#include "store/uSQLite3.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

// The database file; set at start-up to Platform::ProgramFilePath(".db3").
extern QString DBFileName;
// The connection of the operation in progress; empty between operations.  A
// non-empty value seen by a new operation means an operation was re-entered
// through the event loop.
extern std::unique_ptr<TSQLite3Database> DBConnection;
// Set by the last select that read a row, or the last write that committed.
extern bool LastDBResult;

// A piece of SQL with its values kept apart: the statement holds a "?" for
// every value and the values are bound, while LogText() shows the statement
// with the values written into it the way the log has always shown them.
// Constructed from a QString it is fixed SQL text without values.
class TSQL
{
public:
    TSQL() = default;
    TSQL(const QString &sql); // NOLINT: fixed SQL text converts implicitly

    TSQL &operator+=(const QString &sql);
    TSQL &operator+=(const TSQL &other);
    friend TSQL operator+(TSQL left, const TSQL &right) { return left += right; }
    friend TSQL operator+(TSQL left, const QString &right) { return left += right; }

    // Appends one value.  A value of a kind SQL cannot take (null, a list)
    // is written as "- [<type>]", which makes the statement fail when it runs.
    TSQL &AddValue(const QVariant &value);

    const QString &Statement() const { return m_statement; }
    const QString &LogText() const { return m_log; }
    const QVariantList &Values() const { return m_values; }
    bool IsEmpty() const { return m_statement.isEmpty(); }

    // False when a builder could not build the piece (its lists did not
    // match); such a statement is never run.
    bool IsValid() const { return m_valid; }
    static TSQL Invalid();

private:
    QString m_statement;
    QString m_log;
    QVariantList m_values;
    bool m_valid = true;
};

// The text a value takes inside an SQL statement: integers as decimals,
// floating numbers in the user's locale, dates as quoted short dates, text
// quoted with quotes doubled, booleans as '-1' / '0', anything else as
// "- [<type>]".
QString FormatSQLValue(const QVariant &value);

// The builders' count check ("SQL Insert - Not enough values." and the like)
// is always logged as an error; the window also shows it when it has set a
// handler here.  An empty handler removes it.
using TSQLCountWarning = std::function<void(const QString &text)>;
void SetSQLCountWarning(TSQLCountWarning handler);

enum class TDBAccess { ReadOnly, Write };
enum class TSQLConflict { Replace, Ignore };

// Creates the file with its schema, or checks an existing one.  Called once
// at start-up after DBFileName is set.
bool DBInit();
// The start-up step: DBFileName beside the executable, DBInit, and the line
// that says how it went.  The program goes on either way.
bool StartQuorDB();
bool DBOpen(TDBAccess access);
bool DBClose();

// "f1=v1 AND f2=v2"; empty for empty lists, invalid when the lists differ in length.
TSQL SQLWhere(const QStringList &Fields, const QVariantList &Values);
// "INSERT OR REPLACE|IGNORE INTO t (f1,f2) VALUES (v1,v2)".
TSQL SQLInsert(const QVariantList &Values, const QString &Table, const QStringList &Fields,
               TSQLConflict conflict);
// "UPDATE t SET f1=v1,f2=v2 WHERE <Where>"; invalid when the counts differ or
// the condition is invalid.
TSQL SQLUpdate(const QVariantList &Values, const QString &Table, const QStringList &Fields, const TSQL &Where);

// SELECT Field FROM Table WHERE KeyField = 'KeyValue' [AND Extra]: the first
// column of the last row read, or Default.
QString DBSelect(const QString &Table, const QString &KeyField, const QString &KeyValue, const QString &Field,
                 const QString &Default, const TSQL &Extra = TSQL());
QString DBSelectWhere(const QString &Table, const QString &KeyField, const QString &KeyValue, const QString &Field,
                      const QString &Default, const QStringList &WhereFields, const QVariantList &WhereValues);
// SELECT KeyField, Field FROM Table [WHERE Extra]: every row as key -> value,
// read with one connection, for look-ups of a whole library at once.  Empty
// when the file is missing or the select fails (logged like DBSelect).
QHash<QString, QString> DBSelectAll(const QString &Table, const QString &KeyField, const QString &Field,
                                    const TSQL &Extra = TSQL());

// The upsert: with a condition, insert-or-ignore followed by an update of the
// row matched by Where when the insert changed nothing; without one,
// insert-or-replace.  One transaction.
bool DBInsert(const QString &Table, const QStringList &Fields, const QVariantList &Values, const TSQL &Where);
bool DBInsertWhere(const QString &Table, const QStringList &Fields, const QVariantList &Values,
                   const QStringList &WhereFields, const QVariantList &WhereValues);
bool DBUpdate(const QString &Table, const QStringList &Fields, const QVariantList &Values, const TSQL &Where);
bool DBUpdateWhere(const QString &Table, const QStringList &Fields, const QVariantList &Values,
                   const QStringList &WhereFields, const QVariantList &WhereValues);
// An empty condition deletes every row of the table.
bool DBDelete(const QString &Table, const TSQL &Where);
bool DBDeleteWhere(const QString &Table, const QStringList &WhereFields, const QVariantList &WhereValues);

// ---------------------------------------------------------------------------
// Shared by the stores

// A store key: the name trimmed and lower-cased with the user's locale.
QString StoreKey(const QString &name);
// StoreKey(name) written into `key`, whose room is reused: for readers that
// look up a key for every item of a library.
void StoreKeyInto(const QString &name, QString &key);

// Dates are stored as the user's short date text, always with a four-digit
// year so that they read back as the same date.
QString ShortDateText(const QDate &date);
// An invalid date when the text is not such a date.
QDate ShortDateValue(const QString &text);

// An old data file beside the executable: OldDataFile(".martistid") is
// ".../QuorTools.martistid.dat".
QString OldDataFile(const QString &extension);
