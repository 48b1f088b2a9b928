/*
 * Implements the store fixture. SetUp resets folders and settings through TIsolatedTest, starts
 * the log at debug level 4 and creates the database beside the test "executable". TearDown closes
 * the database and clears the SQL count warning before the base class stops the log and drops the
 * executable path. Query and Exec each open their own connection to DBFileName, so they read and
 * change the file the stores wrote. Log strips time stamps so that tests can compare log lines as
 * fixed texts.
 */
#include "uStoreTest.h"

#include "common/uLogging.h"
#include "platform/uPlatform.h"
#include "store/uSQLite3.h"

#include <QFile>

namespace QuorTest {

void TStoreTest::SetUp()
{
    TIsolatedTest::SetUp();
    ASSERT_TRUE(StartLog());
    LogConf.DebugLevel = 4;
    // DBFileName must point into the private bin folder before DBInit creates the file there.
    DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
    ASSERT_TRUE(DBInit());
}

void TStoreTest::TearDown()
{
    DBClose();
    SetSQLCountWarning({});
    TIsolatedTest::TearDown();
}

QStringList TStoreTest::Query(const QString &sql) const
{
    QStringList rows;
    TSQLite3Database db(DBFileName);
    TSQLite3Statement statement = db.Prepare(sql);
    while (statement.Step()) {
        QStringList columns;
        for (int i = 0; i < statement.ColumnCount(); ++i)
            columns.append(statement.ColumnIsNull(i) ? QStringLiteral("<null>") : statement.ColumnText(i));
        rows.append(columns.join(QLatin1Char('|')));
    }
    return rows;
}

void TStoreTest::Exec(const QString &sql) const
{
    TSQLite3Database db(DBFileName, TSQLiteOpen::ReadWrite);
    db.Execute(sql);
}

QStringList TStoreTest::Log() const
{
    // Each kept line is the two-character marker and its space, followed by the text after the
    // 23-character stamp and the space that follows it: 2 + 23 + 1 = 26.
    QStringList lines;
    // "<marker> dd-mm-yyyy hh:nn:ss.zzz <text>": the stamp is 23 characters.
    for (const QString &line : LogLines(LogConf.LogName))
        lines.append(line.left(2) + line.mid(26));
    return lines;
}

void TStoreTest::ExpectDeletes(const QStringList &gone, const QStringList &kept, const QString &label,
                               const std::function<void()> &action) const
{
    // The kept files are created too, so that an action deleting too much shows up as a failure.
    for (const QString &file : gone + kept)
        WriteFile(Path(file), "x");
    action();
    for (const QString &file : gone)
        EXPECT_FALSE(QFile::exists(Path(file))) << qPrintable(file);
    for (const QString &file : kept)
        EXPECT_TRUE(QFile::exists(Path(file))) << qPrintable(file);
    // Each deleted file must add exactly one log line that holds the label; lines from earlier
    // steps that also hold it would change the count.
    EXPECT_EQ(Log().filter(label).size(), gone.size());
}

QString TStoreTest::WriteOldFile(const QString &extension, const QByteArray &content) const
{
    const QString path = OldDataFile(extension);
    WriteFile(path, content);
    return path;
}

QString StoreChildPath()
{
    return QStringLiteral(QUOR_STORE_CHILD);
}

} // namespace QuorTest
