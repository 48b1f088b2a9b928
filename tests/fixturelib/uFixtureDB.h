#pragma once
// A media-centre database file made from one of the plugins' schema files
// (tests/fixtures/schemas), for tests, benchmarks and the demo library.
//
// Values are bound the way the plugins bind them, so the column affinities of
// the real schemas apply: a text '24' written into a TVSeries "String" column
// is stored as the integer 24, exactly as in a real file.  Failures throw
// std::runtime_error with SQLite's message: a fixture that cannot be built is
// a broken test set-up, not a case to go on from.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace QuorFixture {

// Full path of a schema file, e.g. SchemaPath("tvseries.sql").
QString SchemaPath(const QString &name);

class TFixtureDB
{
public:
    // Creates `path` anew (an existing file is replaced) and runs the schema
    // file `schema` (a name below tests/fixtures/schemas; empty: no schema).
    TFixtureDB(const QString &path, const QString &schema);
    virtual ~TFixtureDB();
    TFixtureDB(const TFixtureDB &) = delete;
    TFixtureDB &operator=(const TFixtureDB &) = delete;

    QString Path() const { return m_path; }

    // Runs one or more statements without parameters.
    void Exec(const QString &sql);

    // Inserts one row and returns its rowid.  Binding by the variant's type:
    // invalid/null -> NULL, integers -> integer, double -> real, QByteArray ->
    // text made of exactly these bytes (for text that is not valid UTF-8),
    // anything else -> its text.  The statement of each column list is kept
    // prepared, so generators can insert many rows quickly.
    qint64 Insert(const QString &table, const QStringList &columns, const QVariantList &values);

    // The first column of every row of a query, as text.
    QStringList Column(const QString &sql);

    // Groups many inserts into one transaction (generators).
    void Begin();
    void Commit();

    // Closes the connection; the object is unusable afterwards.  Tests close
    // a fixture before the program reads it, as the plugin would have done.
    void Close();

protected:
    sqlite3 *Handle() const { return m_db; }

private:
    [[noreturn]] void Fail(const QString &what) const;
    sqlite3_stmt *Prepared(const QString &sql);

    QString m_path;
    sqlite3 *m_db = nullptr;
    struct TCache;
    std::unique_ptr<TCache> m_cache;
};

// The text of a value list as the plugins store it.
// MovingPictures / mvCentral StringList: "|a|b|"; an empty list is stored as a
// single blank, like every empty text of those plugins.
QString CornerstoneList(const QStringList &values);
// Music database multi-value column: "| A | B |".
QString MusicMultiValue(const QStringList &values);

} // namespace QuorFixture
