// The SQLite layer on real files: errors first, then the RAII contracts.
#include "store/uSQLite3.h"
#include "uStoreTest.h"

#include <QFile>

using namespace QuorTest;

namespace {

// File names test.db3 through Path, and the first test expects that file to be absent when it
// starts.
class SQLite3Test : public TIsolatedTest
{
protected:
    QString File() const { return Path(QStringLiteral("test.db3")); }

    // Creates test.db3 with table t keyed on k, then closes it when db leaves scope, so later
    // opens in the test find the table already there.
    void MakeTable() const
    {
        TSQLite3Database db(File(), TSQLiteOpen::Create);
        db.Execute(QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER);"));
    }

    // Opens a separate read-only handle, so the count shows only what earlier handles left on disk
    // once they closed or committed.
    int Rows() const
    {
        TSQLite3Database db(File());
        TSQLite3Statement count = db.Prepare(QStringLiteral("SELECT COUNT(*) FROM t;"));
        EXPECT_TRUE(count.Step());
        return int(count.ColumnInt64(0));
    }

    // Turns an ESQLite3Error into its message text for exact comparison. Any other exception
    // propagates. A normal return yields "<no error>", which matches no expected message.
    static QString ErrorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const ESQLite3Error &error) {
            return error.Message();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(SQLite3Test, ReadOnlyIsTheDefaultAndNeverCreatesAFile)
{
    // Both the default mode and ReadWrite must fail on a missing file, because only
    // TSQLiteOpen::Create may make one.
    EXPECT_EQ(ErrorOf([this] { TSQLite3Database db(File()); }),
              QStringLiteral("SQLite3 error: unable to open database file"));
    EXPECT_EQ(ErrorOf([this] { TSQLite3Database db(File(), TSQLiteOpen::ReadWrite); }),
              QStringLiteral("SQLite3 error: unable to open database file"));
    // Neither failed open may leave an empty file behind.
    EXPECT_FALSE(QFile::exists(File()));

    MakeTable();
    TSQLite3Database db(File());
    // With no mode the handle is read-only, so the INSERT below is refused by SQLite and surfaces
    // as its own text.
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(ErrorOf([&db] { db.Execute(QStringLiteral("INSERT INTO t VALUES ('a', 1);")); }),
              QStringLiteral("SQLite3 error: attempt to write a readonly database"));
}

TEST_F(SQLite3Test, FailuresCarrySQLitesText)
{
    MakeTable();
    TSQLite3Database db(File(), TSQLiteOpen::ReadWrite);
    // Each case pairs a label, an action and the exact expected message; the label is printed when
    // a case fails.
    const struct {
        const char *what;
        std::function<void()> action;
        const char *message;
    } cases[] = {
        {"syntax", [&db] { db.Prepare(QStringLiteral("SELEC 1;")); }, "SQLite3 error: near \"SELEC\": syntax error"},
        {"missing table", [&db] { db.Execute(QStringLiteral("DELETE FROM nowhere;")); },
         "SQLite3 error: no such table: nowhere"},
        {"constraint while stepping",
         [&db] {
             // The first insert succeeds. The second reuses key 'a', so it prepares cleanly and
             // fails only when Execute steps it, which shows that step errors throw too.
             db.Execute(QStringLiteral("INSERT INTO t VALUES ('a', 1);"));
             db.Prepare(QStringLiteral("INSERT INTO t VALUES ('a', 2);")).Execute();
         },
         "SQLite3 error: UNIQUE constraint failed: t.k"},
        {"only a comment", [&db] { db.Prepare(QStringLiteral("-- nothing")); }, "SQLite3 error: not an SQL statement"},
    };
    // The last case requires Prepare on text holding no statement to throw rather than hand back
    // an empty statement.
    for (const auto &c : cases)
        EXPECT_EQ(ErrorOf(c.action), QString::fromUtf8(c.message)) << c.what;
}

TEST_F(SQLite3Test, AFileThatIsNotADatabaseFailsAtItsFirstStatement)
{
    // 4096 bytes of 'x' give a file with no SQLite header. The open still succeeds, and the error
    // appears only at the first Prepare.
    WriteFile(File(), QByteArray(4096, 'x'));
    TSQLite3Database db(File());
    EXPECT_EQ(ErrorOf([&db] { db.Prepare(QStringLiteral("SELECT * FROM sqlite_master;")); }),
              QStringLiteral("SQLite3 error: file is not a database"));
}

TEST_F(SQLite3Test, BoundValuesAndColumnTextRoundTrip)
{
    MakeTable();
    // The keys cover quotes, SQL-looking text, Cyrillic with a character outside the BMP, a long
    // string and a null QString, all distinct because k is the primary key.
    const QString texts[] = {
        QStringLiteral("it's \"quoted\""), QStringLiteral("100% \\ back\\slash; DROP TABLE t;--"),
        QStringLiteral("Мумий Тролль 😀"), QString(5000, QLatin1Char('z')), QString(),
    };
    TSQLite3Database db(File(), TSQLiteOpen::ReadWrite);
    int n = 0;
    for (const QString &text : texts) {
        TSQLite3Statement insert = db.Prepare(QStringLiteral("INSERT INTO t (k, n) VALUES (?, ?);"));
        // BindAll binds by position, so text fills the first ? and n the second, giving n values 0
        // to 4.
        insert.BindAll({text, n++});
        insert.Execute();
    }
    TSQLite3Statement select = db.Prepare(QStringLiteral("SELECT k, n, typeof(k) FROM t WHERE k = ?;"));
    for (const QString &text : texts) {
        // The one prepared select is rewound and rebound for each key instead of being prepared
        // again.
        select.Reset();
        select.BindText(1, text);
        ASSERT_TRUE(select.Step()) << qPrintable(text.left(40));
        EXPECT_EQ(select.ColumnText(0), text);
        // a null QString is stored as empty text, not as NULL
        EXPECT_EQ(select.ColumnText(2), QStringLiteral("text"));
        // A second Step must find nothing, since a primary key matches at most one row.
        EXPECT_FALSE(select.Step());
    }
    // Name lookup ignores case, so "N" finds column n at index 1; an unknown name gives -1.
    EXPECT_EQ(select.ColumnIndex(QStringLiteral("N")), 1);
    EXPECT_EQ(select.ColumnIndex(QStringLiteral("missing")), -1);

    // A literal NULL and an empty QVariant bound as a parameter both read back as NULL, which
    // reads as empty text and as integer 0.
    TSQLite3Statement nulls = db.Prepare(QStringLiteral("SELECT NULL, ?;"));
    nulls.Bind(1, QVariant());
    ASSERT_TRUE(nulls.Step());
    EXPECT_TRUE(nulls.ColumnIsNull(0));
    EXPECT_TRUE(nulls.ColumnIsNull(1));
    EXPECT_TRUE(nulls.ColumnText(0).isEmpty());
    EXPECT_EQ(nulls.ColumnInt64(0), 0);
}

TEST_F(SQLite3Test, TextsReadTheSameFromUtf8AndUtf16Files)
{
    // The media centre's files keep UTF-8, the local store UTF-16; a text
    // must come back the same from either, broken ones included.
    QString lone = QStringLiteral("ab");
    // Inserting at index 1 gives "a", an unpaired low surrogate, then "b": text that is not valid
    // UTF-16.
    lone.insert(1, QChar(0xDC00));
    const QString texts[] = {
        QStringLiteral("Air"), QStringLiteral("Café Tacvba"), QStringLiteral("Мумий Тролль 😀"),
        QString(300, QLatin1Char('x')), QString(), lone,
    };
    // read[0] collects the rows from the UTF-8 file and read[1] the rows from the UTF-16 file.
    std::vector<QString> read[2];
    for (const int utf16 : {0, 1}) {
        const QString file = Path(utf16 ? QStringLiteral("wide.db3") : QStringLiteral("narrow.db3"));
        {
            TSQLite3Database db(file, TSQLiteOpen::Create);
            db.Execute(utf16 ? QStringLiteral("PRAGMA encoding = 'UTF-16le';") : QStringLiteral("PRAGMA encoding = 'UTF-8';"));
            db.Execute(QStringLiteral("CREATE TABLE t (k TEXT, n INTEGER);"));
            int n = 0;
            for (const QString &text : texts) {
                TSQLite3Statement insert = db.Prepare(QStringLiteral("INSERT INTO t (k, n) VALUES (?, ?);"));
                insert.BindAll({text, n++});
                insert.Execute();
            }
        }
        TSQLite3Database db(file);
        TSQLite3Statement encoding = db.Prepare(QStringLiteral("PRAGMA encoding;"));
        ASSERT_TRUE(encoding.Step());
        EXPECT_EQ(encoding.ColumnText(0).startsWith(QStringLiteral("UTF-16")), utf16 == 1);
        TSQLite3Statement select = db.Prepare(QStringLiteral("SELECT k FROM t ORDER BY n;"));
        while (select.Step())
            read[utf16].push_back(select.ColumnText(0));
        // ORDER BY n returns insert order, so read[u][i] lines up with texts[i].
        ASSERT_EQ(read[utf16].size(), std::size(texts));
    }
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(read[1][i], read[0][i]) << "text " << i;
        if (i + 1 < std::size(texts)) // the lone surrogate is mended, alike in both
            EXPECT_EQ(read[0][i], texts[i]) << "text " << i;
    }
    // The mended text no longer holds the lone surrogate, whatever replaced it.
    EXPECT_FALSE(read[1].back().contains(QChar(0xDC00)));
}

TEST_F(SQLite3Test, ColumnTextIsCopiedBeforeTheNextStep)
{
    MakeTable();
    TSQLite3Database db(File(), TSQLiteOpen::ReadWrite);
    // A single Execute runs both semicolon-separated INSERTs.
    db.Execute(QStringLiteral("INSERT INTO t VALUES ('first', 1); INSERT INTO t VALUES ('second', 2);"));
    TSQLite3Statement select = db.Prepare(QStringLiteral("SELECT k FROM t ORDER BY n;"));
    ASSERT_TRUE(select.Step());
    // The copy must stay valid after the next Step moves the statement to the second row.
    const QString first = select.ColumnText(0);
    ASSERT_TRUE(select.Step());
    const QString second = select.ColumnText(0);
    EXPECT_EQ(first, QStringLiteral("first"));
    EXPECT_EQ(second, QStringLiteral("second"));
}

TEST_F(SQLite3Test, AnOpenTransactionRollsBackWhenTheDatabaseGoes)
{
    MakeTable();
    {
        TSQLite3Database db(File(), TSQLiteOpen::ReadWrite);
        db.BeginTransaction();
        db.Execute(QStringLiteral("INSERT INTO t VALUES ('lost', 1);"));
        EXPECT_TRUE(db.InTransaction());
    }
    EXPECT_EQ(Rows(), 0);
    {
        TSQLite3Database db(File(), TSQLiteOpen::ReadWrite);
        db.BeginTransaction();
        db.Execute(QStringLiteral("INSERT INTO t VALUES ('kept', 1);"));
        db.Commit();
        EXPECT_FALSE(db.InTransaction());
        // Changes still reports the single insert after Commit.
        EXPECT_EQ(db.Changes(), 1);
    }
    EXPECT_EQ(Rows(), 1);
    {
        // moved: only the new owner rolls back, once
        TSQLite3Database db(File(), TSQLiteOpen::ReadWrite);
        db.BeginTransaction();
        db.Execute(QStringLiteral("INSERT INTO t VALUES ('moved', 2);"));
        // Both the moved-from db and owner go out of scope here, yet the count stays 1 afterwards.
        TSQLite3Database owner = std::move(db);
        EXPECT_TRUE(owner.InTransaction());
    }
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SQLite3Test, AStatementMayOutliveItsDatabase)
{
    MakeTable();
    std::optional<TSQLite3Statement> statement;
    {
        TSQLite3Database db(File());
        // The statement comes from a read-only handle that is then destroyed; stepping it
        // afterwards must still work and count 0 rows.
        statement.emplace(db.Prepare(QStringLiteral("SELECT COUNT(*) FROM t;")));
    }
    ASSERT_TRUE(statement->Step());
    EXPECT_EQ(statement->ColumnInt64(0), 0);
}

} // namespace
