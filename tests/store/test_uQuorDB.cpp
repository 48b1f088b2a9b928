// The local database: creation, the generic operations, their log lines and
// their behaviour on bad files and bad input.
#include "uStoreTest.h"

#include "common/uLogging.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTimer>

using namespace QuorTest;

namespace {

class QuorDBTest : public TStoreTest
{
protected:
    // All artist rows in one string: rows joined by ";" and columns by "|".
    QString Artists() const { return Query(QStringLiteral("SELECT Artist, MID, Download FROM Artists ORDER BY Artist;")).join(QLatin1Char(';')); }
};

TEST_F(QuorDBTest, ANewFileGetsItsPragmasAndTwelveObjects)
{
    // Expected settings of a new file: UTF-16 little-endian text, 4096-byte pages, full
    // auto-vacuum (1), user_version 100 and write-ahead logging.
    const struct {
        const char *pragma;
        const char *value;
    } pragmas[] = {
        {"PRAGMA encoding;", "UTF-16le"}, {"PRAGMA page_size;", "4096"},  {"PRAGMA auto_vacuum;", "1"},
        {"PRAGMA user_version;", "100"},  {"PRAGMA journal_mode;", "wal"},
    };
    for (const auto &p : pragmas)
        EXPECT_EQ(Query(QString::fromLatin1(p.pragma)), QStringList{QString::fromLatin1(p.value)}) << p.pragma;

    // SQLite's own objects are left out, and ordering by rowid lists the rest in the order they
    // were created, which makes twelve.
    const QStringList objects = Query(QStringLiteral(
        "SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid;"));
    EXPECT_EQ(objects, (QStringList{
                           QStringLiteral("table|Albums|Albums"),
                           QStringLiteral("table|Artists|Artists"),
                           QStringLiteral("table|Backgrounds|Backgrounds"),
                           QStringLiteral("index|IDX_TypeName|Backgrounds"),
                           QStringLiteral("table|FakeCD|FakeCD"),
                           QStringLiteral("table|Internal|Internal"),
                           QStringLiteral("table|TMDB|TMDB"),
                           QStringLiteral("table|Videos|Videos"),
                           QStringLiteral("index|IDX_Name|Videos"),
                           QStringLiteral("trigger|TAD_Videos|Videos"),
                           QStringLiteral("table|VideosAttempts|VideosAttempts"),
                           QStringLiteral("view|vVideos|vVideos"),
                       }));
    // the conflict clauses: NOT NULL aborts even without a statement-level clause
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO Artists (Artist) VALUES ('x');")), ESQLite3Error);
    // A newly made file is not put through the integrity check.
    EXPECT_FALSE(Logged(QStringLiteral("# # QuorTools DB Integrity check...")));
}

TEST_F(QuorDBTest, ASecondStartOnlyChecksTheFile)
{
    // With FakeCD dropped, the second DBInit does not recreate it: it only checks the file.
    Exec(QStringLiteral("DROP TABLE FakeCD;"));
    ASSERT_TRUE(DBInit());
    EXPECT_TRUE(Logged(QStringLiteral("# # QuorTools DB Integrity check...")));
    EXPECT_TRUE(Query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'FakeCD';")).isEmpty());
}

TEST_F(QuorDBTest, AnEmptyFileLeftByAnInterruptedFirstStartIsCreatedAnew)
{
    ASSERT_TRUE(QFile::remove(DBFileName));
    // A zero-byte file counts as new, so DBInit builds the whole schema of twelve objects.
    WriteFile(DBFileName, QByteArray());
    ASSERT_TRUE(DBInit());
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%';")),
              QStringList{QStringLiteral("12")});
}

TEST_F(QuorDBTest, ADamagedFileFailsTheStartUpCheck)
{
    // 200 ids of 36 characters, so the Artists data fills pages beyond the first few.
    for (int i = 0; i < 200; ++i)
        SetMID(QStringLiteral("artist %1").arg(i), QString(36, QLatin1Char('a' + i % 26)), gdbMusic);
    Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")); // everything in the file itself
    QFile file(DBFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // the pages of the Artists table and its key, not the schema on page 1
    file.seek(4096 * 3);
    file.write(QByteArray(4096 * 3, '\x5a'));
    file.close();

    // Damaged pages either throw during the check or make it report problems; either log line is
    // accepted.
    EXPECT_FALSE(DBInit());
    const QStringList log = Log();
    EXPECT_TRUE(log.filter(QStringLiteral("E Exception for ") + DBFileName + QStringLiteral(" on Integrity check...")).size()
                    + log.filter(QStringLiteral("E Integrity check of ") + DBFileName).size()
                > 0)
        << qPrintable(log.join('\n'));
}

TEST_F(QuorDBTest, UpsertInsertsUpdatesOrReplaces)
{
    const QString id1(36, QLatin1Char('1'));
    const QString id2(36, QLatin1Char('2'));
    const QStringList fields{QStringLiteral("Artist"), QStringLiteral("MID")};
    // With a condition, DBInsert runs INSERT OR IGNORE and then an UPDATE on that condition, which
    // only acts when the insert changed nothing, as the failing-insert test's log lines show.
    const auto where = [](const QString &key) { return SQLWhere({QStringLiteral("Artist")}, {key}); };

    // with a condition, an absent key gets one row
    ASSERT_TRUE(DBInsert(QStringLiteral("Artists"), fields, {QStringLiteral("abba"), id1}, where(QStringLiteral("abba"))));
    EXPECT_TRUE(LastDBResult);
    EXPECT_EQ(Artists(), QStringLiteral("abba|") + id1 + QStringLiteral("|<null>"));

    // repeated with other values: still one row, the new values, other columns kept
    Exec(QStringLiteral("UPDATE Artists SET Download = -1;"));
    ASSERT_TRUE(DBInsert(QStringLiteral("Artists"), fields, {QStringLiteral("abba"), id2}, where(QStringLiteral("abba"))));
    EXPECT_EQ(Artists(), QStringLiteral("abba|") + id2 + QStringLiteral("|-1"));

    // without a condition the row is replaced as a whole
    ASSERT_TRUE(DBInsert(QStringLiteral("Artists"), fields, {QStringLiteral("abba"), id1}, TSQL()));
    EXPECT_EQ(Artists(), QStringLiteral("abba|") + id1 + QStringLiteral("|<null>"));
}

TEST_F(QuorDBTest, SelectReturnsTheLastRowStepped)
{
    // Two rows share the name x, so DBSelect has two to choose from.
    Exec(QStringLiteral("INSERT INTO FakeCD VALUES ('M', 'x'); INSERT INTO FakeCD VALUES ('MAA', 'x');"
                        "INSERT INTO FakeCD VALUES ('TVS', 'y');"));
    // Rows in the order SQLite steps them; DBSelect must return the last of these.
    const QStringList rows = Query(QStringLiteral("SELECT Type FROM FakeCD WHERE Name = 'x';"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(DBSelect(QStringLiteral("FakeCD"), QStringLiteral("Name"), QStringLiteral("x"), QStringLiteral("Type"),
                       QStringLiteral("default")),
              rows.last());
    EXPECT_TRUE(LastDBResult);

    // a row whose value equals the default still counts as read
    EXPECT_EQ(DBSelect(QStringLiteral("FakeCD"), QStringLiteral("Name"), QStringLiteral("y"), QStringLiteral("Type"),
                       QStringLiteral("TVS")),
              QStringLiteral("TVS"));
    EXPECT_TRUE(LastDBResult);
    // With no row the default comes back and LastDBResult is false, the only way to tell it from a
    // stored value equal to the default.
    EXPECT_EQ(DBSelect(QStringLiteral("FakeCD"), QStringLiteral("Name"), QStringLiteral("z"), QStringLiteral("Type"),
                       QStringLiteral("TVS")),
              QStringLiteral("TVS"));
    EXPECT_FALSE(LastDBResult);
}

TEST_F(QuorDBTest, WithoutTheFileNothingIsCreatedAndDefaultsComeBack)
{
    ASSERT_TRUE(QFile::remove(DBFileName));
    // Set first, so the false seen after the select can only come from the select itself.
    LastDBResult = true;
    EXPECT_EQ(DBSelect(QStringLiteral("Artists"), QStringLiteral("Artist"), QStringLiteral("a"), QStringLiteral("MID"),
                       QStringLiteral("default")),
              QStringLiteral("default"));
    EXPECT_FALSE(LastDBResult);
    EXPECT_FALSE(DBInsert(QStringLiteral("Internal"), {QStringLiteral("Name")}, {QStringLiteral("a")}, TSQL()));
    EXPECT_FALSE(DBUpdate(QStringLiteral("Internal"), {QStringLiteral("Name")}, {QStringLiteral("a")},
                          QStringLiteral("1=1")));
    EXPECT_FALSE(DBDelete(QStringLiteral("Internal"), TSQL()));
    // None of the four operations created the missing file.
    EXPECT_FALSE(QFile::exists(DBFileName));
}

TEST_F(QuorDBTest, StoreKeysAreTrimmedAndLowerCasedWithTheUsersLocale)
{
    // The current default locale, put back at the end so later tests keep it.
    const QLocale before;
    const struct {
        QLocale::Language language;
        const char *name;
        const char *key;
    } cases[] = {
        {QLocale::English, "  The BEATLES ", "the beatles"},
        {QLocale::English, "already lower", "already lower"},
        {QLocale::English, "\xd0\x9c\xd0\xa3\xd0\x9c\xd0\x98\xd0\x99 Troll", "\xd0\xbc\xd1\x83\xd0\xbc\xd0\xb8\xd0\xb9 troll"},
        // Turkish lower-cases the ASCII letter I to a dotless i.
        {QLocale::Turkish, "ISTANBUL", "\xc4\xb1stanbul"},
        {QLocale::German, "ISTANBUL", "istanbul"},
    };
    for (const auto &c : cases) {
        // StoreKey follows the default locale's lower-casing, so each case sets the locale first.
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(StoreKey(QString::fromUtf8(c.name)), QString::fromUtf8(c.key)) << c.name;
    }
    QLocale::setDefault(before);
}

TEST_F(QuorDBTest, DeletingAVideoDeletesItsAttempts)
{
    // Two videos, each given two attempts that copy the video's ID.
    Exec(QStringLiteral("INSERT INTO Videos (Name, VideoID) VALUES ('a', 'v1');"
                        "INSERT INTO Videos (Name, VideoID) VALUES ('b', 'v2');"
                        "INSERT INTO VideosAttempts (ID, Video, Attempt) SELECT ID, 'h1', 1 FROM Videos;"
                        "INSERT INTO VideosAttempts (ID, Video, Attempt) SELECT ID, 'h2', 2 FROM Videos;"));
    // Only b's two attempts remain after a is deleted: a's attempts go with it.
    ASSERT_TRUE(DBDeleteWhere(QStringLiteral("Videos"), {QStringLiteral("Name")}, {QStringLiteral("a")}));
    EXPECT_EQ(Query(QStringLiteral("SELECT v.Name, a.Video FROM VideosAttempts a JOIN Videos v ON v.ID = a.ID ORDER BY 2;")),
              (QStringList{QStringLiteral("b|h1"), QStringLiteral("b|h2")}));
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM VideosAttempts;")), QStringList{QStringLiteral("2")});
}

TEST_F(QuorDBTest, BooleansAreStoredAsMinusOneAndZero)
{
    Exec(QStringLiteral("INSERT INTO Artists (Artist, MID) VALUES ('t', 'x'), ('f', 'y');"));
    // true is bound as the integer -1 and false as 0; typeof shows they are stored as integers,
    // not text.
    ASSERT_TRUE(DBUpdateWhere(QStringLiteral("Artists"), {QStringLiteral("Download")}, {true}, {QStringLiteral("Artist")},
                              {QStringLiteral("t")}));
    ASSERT_TRUE(DBUpdateWhere(QStringLiteral("Artists"), {QStringLiteral("Download")}, {false}, {QStringLiteral("Artist")},
                              {QStringLiteral("f")}));
    EXPECT_EQ(Query(QStringLiteral("SELECT Artist, Download, typeof(Download) FROM Artists ORDER BY Artist;")),
              (QStringList{QStringLiteral("f|0|integer"), QStringLiteral("t|-1|integer")}));
    // Read back, the stored true comes as the text "-1".
    EXPECT_EQ(DBSelect(QStringLiteral("Artists"), QStringLiteral("Artist"), QStringLiteral("t"), QStringLiteral("Download"),
                       QString()),
              QStringLiteral("-1"));
}

TEST_F(QuorDBTest, ValuesAreFormattedForTheLogAsTheyAlwaysWere)
{
    const QDate date(2016, 5, 2);
    // The log form of each value: numbers bare, booleans as quoted -1 or 0, strings quoted with
    // inner quotes doubled, dates as short date text, doubles in the current locale, and null or
    // other types as "- [" plus the type name and "]".
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {42, QStringLiteral("42")},
        {qint64(-9000000000LL), QStringLiteral("-9000000000")},
        {quint8(7), QStringLiteral("7")},
        {true, QStringLiteral("'-1'")},
        {false, QStringLiteral("'0'")},
        {QStringLiteral("it's"), QStringLiteral("'it''s'")},
        {QString(), QStringLiteral("''")},
        {date, QLatin1Char('\'') + ShortDateText(date) + QLatin1Char('\'')},
        {2.5, QLocale().toString(2.5)},
        {QVariant(), QStringLiteral("- [Empty]")},
        {QStringList{QStringLiteral("a")}, QStringLiteral("- [QStringList]")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatSQLValue(c.value), c.text) << qPrintable(c.text);

    // the statement binds what the log shows quoted
    TSQL where = SQLWhere({QStringLiteral("Name"), QStringLiteral("Attempt")}, {QStringLiteral("it's"), 3});
    // LogText puts the values in, Statement keeps the placeholders, and Values holds what is
    // bound; the int 3 is carried as a qint64.
    EXPECT_EQ(where.LogText(), QStringLiteral("Name='it''s' AND Attempt=3"));
    EXPECT_EQ(where.Statement(), QStringLiteral("Name=? AND Attempt=?"));
    EXPECT_EQ(where.Values(), (QVariantList{QStringLiteral("it's"), qint64(3)}));
    // A true in an insert is logged as '-1', quoted like any boolean.
    EXPECT_EQ(SQLInsert({QStringLiteral("a"), true}, QStringLiteral("Artists"),
                        {QStringLiteral("Artist"), QStringLiteral("Download")}, TSQLConflict::Ignore)
                  .LogText(),
              QStringLiteral("INSERT OR IGNORE INTO Artists (Artist,Download) VALUES ('a','-1')"));
    EXPECT_EQ(SQLUpdate({QStringLiteral("m")}, QStringLiteral("Artists"), {QStringLiteral("MID")},
                        QStringLiteral("Artist='a'"))
                  .LogText(),
              QStringLiteral("UPDATE Artists SET MID='m' WHERE Artist='a'"));
}

TEST_F(QuorDBTest, AFailedInsertIsRolledBackAndLoggedWithItsStatements)
{
    // A row kept apart from the failing operation, to show afterwards that the table is left as it
    // was.
    Exec(QStringLiteral("INSERT INTO Internal (Name, Value) VALUES ('keep', '1');"));
    const TSQL where = SQLWhere({QStringLiteral("Name")}, {QStringLiteral("it's")});
    // The null value is shown as "- [Empty]" in both statement lines below, and SQLite rejects the
    // insert with "no such column: Empty".
    EXPECT_FALSE(DBInsert(QStringLiteral("Internal"), {QStringLiteral("Name"), QStringLiteral("Value")},
                          {QStringLiteral("it's"), QVariant()}, where));
    EXPECT_FALSE(LastDBResult);
    const QStringList log = Log();
    ASSERT_GE(log.size(), 3);
    // The last three log lines are the exception and then each statement of the attempt, the
    // INSERT OR IGNORE and the UPDATE that runs only when the insert changed nothing.
    EXPECT_EQ(log.at(log.size() - 3),
              QStringLiteral("E Exception: Insert for ") + DBFileName
                  + QStringLiteral(": Internal ESQLite3Error SQLite3 error: no such column: Empty"));
    EXPECT_EQ(log.at(log.size() - 2),
              QStringLiteral("E       SQL: INSERT OR IGNORE INTO Internal (Name,Value) VALUES ('it''s',- [Empty])"));
    EXPECT_EQ(log.at(log.size() - 1),
              QStringLiteral("E       SQL: UPDATE Internal SET Name='it''s',Value=- [Empty] WHERE Name='it''s' AND changes()=0"));
    // Only the earlier row is left; the failed insert added nothing.
    EXPECT_EQ(Query(QStringLiteral("SELECT Name FROM Internal;")), QStringList{QStringLiteral("keep")});
}

TEST_F(QuorDBTest, AFailedUpdateAndDeleteAreLogged)
{
    // The table does not exist, so both fail; the update logs its exception and its SQL, while the
    // delete logs only its exception.
    EXPECT_FALSE(DBUpdate(QStringLiteral("Nowhere"), {QStringLiteral("a")}, {1}, QStringLiteral("b=2")));
    EXPECT_FALSE(DBDelete(QStringLiteral("Nowhere"), QStringLiteral("b=2")));
    const QStringList log = Log();
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(log.size() - 3),
              (QStringList{QStringLiteral("E Exception: Update for ") + DBFileName
                               + QStringLiteral(": Nowhere ESQLite3Error SQLite3 error: no such table: Nowhere"),
                           QStringLiteral("E       SQL: UPDATE Nowhere SET a=1 WHERE b=2"),
                           QStringLiteral("E Exception: Delete from ") + DBFileName
                               + QStringLiteral(": Nowhere ESQLite3Error SQLite3 error: no such table: Nowhere")}));
}

TEST_F(QuorDBTest, BuildersReportCountMismatches)
{
    QStringList shown;
    // Warnings go to this callback, and each also ends up in the log as an error line.
    SetSQLCountWarning([&shown](const QString &text) { shown.append(text); });
    const QStringList two{QStringLiteral("a"), QStringLiteral("b")};
    const struct {
        std::function<TSQL()> build;
        const char *text;
    } cases[] = {
        {[&] { return SQLInsert({1}, QStringLiteral("t"), two, TSQLConflict::Replace); }, "SQL Insert - Not enough values."},
        {[&] { return SQLInsert({1, 2, 3}, QStringLiteral("t"), two, TSQLConflict::Replace); }, "SQL Insert - Too many values."},
        {[&] { return SQLUpdate({1}, QStringLiteral("t"), two, QStringLiteral("x=1")); }, "SQL Update - Not enough values."},
        {[&] { return SQLUpdate({1, 2, 3}, QStringLiteral("t"), two, QStringLiteral("x=1")); }, "SQL Update - Too many values."},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so each builder must give exactly its one warning.
        shown.clear();
        const TSQL built = c.build();
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(Log().last(), QStringLiteral("E ") + QString::fromLatin1(c.text));
    }
    // the insert text still comes back (and fails in SQLite); an update is not built
    EXPECT_EQ(SQLInsert({1}, QStringLiteral("t"), two, TSQLConflict::Replace).LogText(),
              QStringLiteral("INSERT OR REPLACE INTO t (a,b) VALUES (1)"));
    EXPECT_FALSE(SQLUpdate({1}, QStringLiteral("t"), two, QStringLiteral("x=1")).IsValid());
}

TEST_F(QuorDBTest, AConditionThatCannotBeBuiltIsNeverRun)
{
    Exec(QStringLiteral("INSERT INTO Internal (Name, Value) VALUES ('a', '1'), ('b', '2');"));
    const QStringList fields{QStringLiteral("Name"), QStringLiteral("Value")};
    // Two fields but only one value, so no condition can be built from them.
    const QVariantList oneValue{QStringLiteral("a")};

    EXPECT_FALSE(DBDeleteWhere(QStringLiteral("Internal"), fields, oneValue));
    EXPECT_FALSE(DBUpdateWhere(QStringLiteral("Internal"), {QStringLiteral("Value")}, {QStringLiteral("x")}, fields,
                               oneValue));
    EXPECT_FALSE(DBInsertWhere(QStringLiteral("Internal"), fields, {QStringLiteral("c"), QStringLiteral("3")}, fields,
                               oneValue));
    EXPECT_EQ(DBSelectWhere(QStringLiteral("Internal"), QStringLiteral("Value"), QStringLiteral("2"),
                            QStringLiteral("Name"), QStringLiteral("none"), fields, oneValue),
              QStringLiteral("none"));
    EXPECT_FALSE(LastDBResult);
    // The table is unchanged by all four attempts.
    EXPECT_EQ(Query(QStringLiteral("SELECT Name, Value FROM Internal ORDER BY Name;")),
              (QStringList{QStringLiteral("a|1"), QStringLiteral("b|2")}));
    // One log line for each of the four refused operations.
    EXPECT_EQ(Log().filter(QStringLiteral("not run, its fields and values do not match.")).size(), 4);
}

TEST_F(QuorDBTest, KeysOfAnyShapeAreStoredAndFoundExactly)
{
    // Keys with SQL wildcards, quotes, backslashes, statement-like text and one of 5000
    // characters; each has to be stored and found as an exact bound value.
    const QString keys[] = {
        QStringLiteral("guns n' roses"),
        QStringLiteral("100% pure"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("back\\slash\\\\"),
        QStringLiteral("\"double\""),
        QStringLiteral("x' or '1'='1"),
        QStringLiteral("'); drop table artists; --"),
        QString(5000, QLatin1Char('k')),
    };
    int n = 0;
    // Each key gets its index padded with zeros to 36 characters, long enough to be stored; index
    // 3, for example, is 35 zeros followed by "3".
    for (const QString &key : keys)
        SetMID(key, QStringLiteral("%1").arg(n++, 36, 10, QLatin1Char('0')), gdbMusic);
    n = 0;
    for (const QString &key : keys) {
        EXPECT_EQ(GetMID(key, QStringLiteral("-"), gdbMusic), QStringLiteral("%1").arg(n++, 36, 10, QLatin1Char('0')))
            << qPrintable(key.left(40));
    }
    // One row per key, so no two keys fell together.
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM Artists;")), QStringList{QString::number(std::size(keys))});
    // no key reaches another's row
    EXPECT_EQ(GetMID(QStringLiteral("x' or '1'='2"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    // "100" is only the start of the "100% pure" key, and the lookup does not match it.
    EXPECT_EQ(GetMID(QStringLiteral("100"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    // No error line appears anywhere in the run.
    EXPECT_TRUE(Log().filter(QStringLiteral("E ")).isEmpty()) << qPrintable(Log().join('\n'));
}

TEST_F(QuorDBTest, AFileThatIsNotADatabaseGivesDefaultsAndLogLines)
{
    ASSERT_TRUE(QFile::remove(DBFileName));
    // 8192 bytes of '#', which SQLite does not accept as a database.
    WriteFile(DBFileName, QByteArray(8192, '#'));
    EXPECT_FALSE(DBInit());
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("default"), gdbMusic), QStringLiteral("default"));
    SetMID(QStringLiteral("abba"), QString(36, QLatin1Char('1')), gdbMusic);
    EXPECT_FALSE(LastDBResult);
    const QString line = QStringLiteral("E Open ") + DBFileName
                         + QStringLiteral(" failed ESQLite3Error SQLite3 error: file is not a database");
    // Three failed opens with the same line: DBInit, GetMID and SetMID each open the file again.
    EXPECT_EQ(Log().filter(line).size(), 3) << qPrintable(Log().join('\n'));
    // No connection stays open after the failures.
    EXPECT_FALSE(DBConnection);
    // The failed opens left every byte of the file as it was.
    EXPECT_EQ(ReadFile(DBFileName), QByteArray(8192, '#'));
}

TEST_F(QuorDBTest, AReadOnlyFileIsReadButNotWritten)
{
    SetMID(QStringLiteral("abba"), QString(36, QLatin1Char('1')), gdbMusic);
    Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")); // everything in the file itself
    ASSERT_TRUE(DropFilePermissionOverride());
    // Owner and group may read; nobody may write.
    ASSERT_TRUE(QFile::setPermissions(DBFileName, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    // Reads still work on the read-only file.
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic), QString(36, QLatin1Char('1')));
    SetMID(QStringLiteral("queen"), QString(36, QLatin1Char('2')), gdbMusic);
    EXPECT_FALSE(LastDBResult);
    EXPECT_EQ(GetMID(QStringLiteral("queen"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    // The failed write is logged as an error that mentions "readonly database".
    EXPECT_FALSE(Log().filter(QStringLiteral("E ")).filter(QStringLiteral("readonly database")).isEmpty())
        << qPrintable(Log().join('\n'));
    EXPECT_FALSE(DBConnection);
}

TEST_F(QuorDBTest, AReadOnlyFolderWorksOnlyWhileTheLogFilesAreThere)
{
    // The write-ahead log files are kept between operations, so a folder
    // that turned read-only still lets the files in it be read and written.
    // Without them (another program checkpointed and removed them) SQLite
    // cannot make them: defaults and log lines.
    SetMID(QStringLiteral("abba"), QString(36, QLatin1Char('1')), gdbMusic);
    // After a write the -wal and -shm files remain beside the database, which the read-only part
    // below depends on.
    ASSERT_TRUE(QFile::exists(DBFileName + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::exists(DBFileName + QStringLiteral("-shm")));
    ASSERT_TRUE(DropFilePermissionOverride());
    const QString folder = ProgramFolder();
    // Owner read and execute keep the folder's files reachable; write permission comes back only
    // when readOnly is false.
    const auto setReadOnly = [&folder](bool readOnly) {
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        if (!readOnly)
            permissions |= QFileDevice::WriteOwner;
        ASSERT_TRUE(QFile::setPermissions(folder, permissions));
    };
    // Puts write permission back on any exit, including a failed ASSERT, so the folder can still
    // be changed and cleared later.
    const auto restore = qScopeGuard([&setReadOnly] { setReadOnly(false); });

    setReadOnly(true);
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic), QString(36, QLatin1Char('1')));
    SetMID(QStringLiteral("queen"), QString(36, QLatin1Char('2')), gdbMusic);
    // With the log files already there, even a write works in the read-only folder.
    EXPECT_TRUE(LastDBResult);

    setReadOnly(false);
    Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")); // its close removes the log files
    ASSERT_FALSE(QFile::exists(DBFileName + QStringLiteral("-wal")));
    ASSERT_FALSE(QFile::exists(DBFileName + QStringLiteral("-shm")));
    setReadOnly(true);
    // Without the log files the open fails, so even the stored id is not returned.
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    SetMID(QStringLiteral("queen"), QString(36, QLatin1Char('3')), gdbMusic);
    EXPECT_FALSE(LastDBResult);
    // the log file was open before the folder turned read-only
    const QString line = QStringLiteral("E Open ") + DBFileName + QStringLiteral(" failed ESQLite3Error SQLite3 error: ");
    // Two failed opens: one for the read and one for the write.
    EXPECT_EQ(Log().filter(line).size(), 2) << qPrintable(Log().join('\n'));
    EXPECT_FALSE(DBConnection);

    setReadOnly(false);
    // With write permission back, queen's earlier id is there; the write of '3' never landed.
    EXPECT_EQ(GetMID(QStringLiteral("queen"), QStringLiteral("-"), gdbMusic), QString(36, QLatin1Char('2')));
}

// The helper process holds the file locked (exclusive locking mode) until
// its input closes.
class LockedDBTest : public QuorDBTest
{
protected:
    // Closing the child's input ends its read loop so it releases the lock; it is given ten
    // seconds before the base tear-down runs.
    void TearDown() override
    {
        m_child.closeWriteChannel();
        m_child.waitForFinished(10000);
        QuorDBTest::TearDown();
    }

    void Lock()
    {
        // The child takes the exclusive lock, writes a row inside an open transaction, and only
        // then prints "locked".
        m_child.start(StoreChildPath(), {QStringLiteral("lock"), DBFileName});
        ASSERT_TRUE(m_child.waitForStarted(10000));
        ASSERT_TRUE(m_child.waitForReadyRead(10000));
        // The database is only touched after "locked" arrives, so the lock is already held when
        // the test goes on; the child's error output is printed if anything else comes.
        ASSERT_EQ(m_child.readLine().trimmed(), QByteArray("locked")) << m_child.readAllStandardError().constData();
    }

    QProcess m_child;
};

TEST_F(LockedDBTest, ADatabaseLockedByAnotherProcessGivesDefaultsAndLogLines)
{
    SetMID(QStringLiteral("abba"), QString(36, QLatin1Char('1')), gdbMusic);
    Lock();
    // While the other process holds the lock, even a read gets the default.
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic), QStringLiteral("-"));
    EXPECT_FALSE(LastDBResult);
    SetMID(QStringLiteral("queen"), QString(36, QLatin1Char('2')), gdbMusic);
    EXPECT_FALSE(LastDBResult);
    const QStringList errors = Log().filter(QStringLiteral("database is locked"));
    // One error line for each of the two operations.
    EXPECT_EQ(errors.size(), 2) << qPrintable(Log().join('\n'));
    for (const QString &line : errors)
        EXPECT_TRUE(line.startsWith(QStringLiteral("E "))) << qPrintable(line);
    EXPECT_FALSE(DBConnection);

    // once the other process lets go, everything works again
    m_child.closeWriteChannel();
    // Waiting for the exit makes sure the lock is gone before the next operation.
    ASSERT_TRUE(m_child.waitForFinished(10000));
    EXPECT_EQ(GetMID(QStringLiteral("abba"), QStringLiteral("-"), gdbMusic), QString(36, QLatin1Char('1')));
    SetMID(QStringLiteral("queen"), QString(36, QLatin1Char('2')), gdbMusic);
    EXPECT_TRUE(LastDBResult);
}

TEST_F(QuorDBTest, AReenteredOperationWaitsPumpingEventsThenGivesUp)
{
    // The connection opened here and left open stands for an operation in progress.
    ASSERT_TRUE(DBOpen(TDBAccess::ReadOnly)); // an operation "between open and close"
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    // Each tick shows the waiting DBSelect pumping the event loop.
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();

    EXPECT_EQ(DBSelect(QStringLiteral("Internal"), QStringLiteral("Name"), QStringLiteral("x"), QStringLiteral("Value"),
                       QStringLiteral("default")),
              QStringLiteral("default"));
    EXPECT_FALSE(LastDBResult);
    // one pump per wait: the first comes before the timer is due, ten more deliver a tick
    EXPECT_GE(ticks, 10);
    // The log shows the select gave up because the connection was in use.
    EXPECT_TRUE(Logged(QStringLiteral("  Open ") + DBFileName + QStringLiteral(" failed, DB used...")));
    // the waiting operation did not take the other one's connection
    EXPECT_TRUE(DBConnection);
}

TEST_F(QuorDBTest, AWaitingOperationGoesOnOnceTheOtherCloses)
{
    Exec(QStringLiteral("INSERT INTO Internal (Name, Value) VALUES ('x', 'found');"));
    // The open connection stands for the other operation; the single shot below closes it 700 ms
    // later, from inside the waiting select's event pumping.
    ASSERT_TRUE(DBOpen(TDBAccess::ReadOnly));
    // the other operation ends while the second one waits (from the event loop)
    QTimer::singleShot(700, [] { DBClose(); });
    EXPECT_EQ(DBSelect(QStringLiteral("Internal"), QStringLiteral("Name"), QStringLiteral("x"), QStringLiteral("Value"),
                       QStringLiteral("default")),
              QStringLiteral("found"));
    // The select got its value, and the "DB used" line never appears, so it went on once the
    // connection was closed.
    EXPECT_FALSE(Logged(QStringLiteral("  Open ") + DBFileName + QStringLiteral(" failed, DB used...")));
}

TEST_F(QuorDBTest, AProcessKilledDuringWritesLeavesASoundFileWithEveryCommittedRow)
{
    QProcess child;
    // The child writes artist i with i padded to 36 digits and prints i after each commit.
    child.start(StoreChildPath(), {QStringLiteral("write"), DBFileName});
    ASSERT_TRUE(child.waitForStarted(10000));
    int lastCommitted = -1;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    // Reads until the child reports index 300 or a minute has passed.
    while (lastCommitted < 300 && clock.elapsed() < 60000) {
        child.waitForReadyRead(1000);
        pending += child.readAllStandardOutput();
        // Only complete lines are parsed; a partial number stays in pending until the rest
        // arrives.
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            lastCommitted = pending.left(end).toInt();
            pending.remove(0, end + 1);
        }
    }
    ASSERT_GE(lastCommitted, 300) << child.readAllStandardError().constData();
    child.kill(); // in the middle of the next write (SIGKILL; TerminateProcess on Windows)
    ASSERT_TRUE(child.waitForFinished(10000));
    // CrashExit confirms the child was killed and did not exit on its own.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    // whatever reached the pipe before the kill was committed as well
    pending += child.readAllStandardOutput();
    // Every complete line is taken, so lastCommitted ends as the last index the child reported.
    for (const QByteArray &line : pending.split('\n'))
        if (!line.isEmpty())
            lastCommitted = line.toInt();

    // The file is whole after the kill.
    EXPECT_EQ(Query(QStringLiteral("PRAGMA integrity_check;")), QStringList{QStringLiteral("ok")});
    const int rows = Query(QStringLiteral("SELECT COUNT(*) FROM Artists;")).first().toInt();
    // every committed row, and at most the one whose commit was not yet reported
    EXPECT_GE(rows, lastCommitted + 1);
    // If 305 was the last index reported, rows 0 to 305 give 306, and one more, 307, is allowed.
    EXPECT_LE(rows, lastCommitted + 2);
    for (int i = 0; i <= lastCommitted; ++i)
        ASSERT_EQ(GetMID(QStringLiteral("artist %1").arg(i), QStringLiteral("-"), gdbMusic),
                  QStringLiteral("%1").arg(i, 36, 10, QLatin1Char('0')));
    // The start-up check of DBInit passes on the file as well.
    EXPECT_TRUE(DBInit());
}

} // namespace
