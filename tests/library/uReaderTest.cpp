/*
 * Builds the common ground of the reader tests and the helpers that read their results back. SetUp
 * points DBFileName at an empty store beside the program, writes the log switches to the settings
 * and commits them, starts the log, and maps the fixture's Windows roots below the test folder's
 * "media" directory. TearDown puts cDBFileName back before the base class tears the folder down.
 * The helpers give results in comparable form: Logged drops each line's timestamp, Rows reads the
 * first column of a query, Items copies a list's records, and StampOf records bytes and
 * modification time.
 */
#include "library/uReaderTest.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uQuorDB.h"
#include "store/uSQLite3.h"

#include <QDir>
#include <QFileInfo>

namespace QuorTest {

void TReaderTest::SetUp()
{
    TIsolatedTest::SetUp();
    // The program's own store, empty, beside the private executable.
    DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
    // DBFileName has to be set first, so that DBInit creates the store at the private path and not
    // at the default one.
    ASSERT_TRUE(DBInit());
    auto settings = Platform::OpenSettings();
    settings->setValue(QStringLiteral("log/Logging"), 1);
    settings->setValue(QStringLiteral("log/Debug"), 4);
    Platform::CommitSettings(*settings);
    ASSERT_TRUE(StartLog());
    PathMap = QuorFixture::PathMapFor(Path(QStringLiteral("media")));
}

void TReaderTest::TearDown()
{
    // Restores the default name so that no later test keeps using this test's private store path.
    DBFileName = cDBFileName;
    TIsolatedTest::TearDown();
}

QStringList TReaderTest::Logged() const
{
    QStringList lines;
    // marker, blank, "dd-mm-yyyy hh:nn:ss.zzz", blank, text
    constexpr int textStart = 26;
    for (const QString &line : LogLines(LogConf.LogName))
        if (!line.endsWith(QStringLiteral("Log started...")))
            lines << line.left(2) + line.mid(textStart);
    return lines;
}

QString TReaderTest::Local(const QString &windowsPath) const
{
    return Platform::MapLocalPath(windowsPath, PathMap);
}

QString TReaderTest::Dir(const QString &relative) const
{
    const QString path = Path(relative);
    // mkpath creates every missing parent, and does nothing if the folder already exists.
    QDir().mkpath(path);
    return path;
}

std::vector<TDBData> TReaderTest::Items(const TItemList &list)
{
    std::vector<TDBData> items;
    for (int row = 0; row < list.Count(); ++row)
        items.push_back(list.Item(row));
    return items;
}

QStringList TReaderTest::Rows(const QString &file, const QString &sql)
{
    TSQLite3Database db(file, TSQLiteOpen::ReadOnly);
    TSQLite3Statement query = db.Prepare(sql);
    QStringList rows;
    while (query.Step())
        rows << query.ColumnText(0);
    return rows;
}

TFileStamp StampOf(const QString &path)
{
    // A second stamp of an untouched file compares equal through the defaulted operator==, because
    // both the bytes and the time are the same.
    return {ReadFile(path), QFileInfo(path).lastModified()};
}

} // namespace QuorTest

void PrintTo(const TDBData &item, std::ostream *os)
{
    *os << "{";
    // Walks the member pointers in TDBDataFields and prints each field in quotes, so a failed
    // EXPECT_EQ on records shows every field.
    for (QString TDBData::*field : TDBDataFields)
        *os << '"' << (item.*field).toStdString() << "\" ";
    *os << "}";
}
