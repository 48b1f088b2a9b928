#pragma once
// Shared set-up of the reader tests: a private folder with the media centre's
// databases below it, an empty local store, PathMap pointing the Windows
// roots there, and the log on at full detail so the reader's lines can be
// checked.

#include "library/uDBData.h"
#include "support/uTestEnv.h"

#include <QDateTime>
#include <QStringList>

#include <ostream>
#include <vector>

class TItemList;

namespace QuorTest {

class TReaderTest : public TIsolatedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The log's lines since the start, each as marker + blank + text (no time).
    QStringList Logged() const;
    // Local path of a Windows path below the fixture roots ("D:\", "\\NAS\").
    QString Local(const QString &windowsPath) const;
    // A folder below the test folder, created, without a trailing delimiter.
    QString Dir(const QString &relative) const;

    // The items of a list, for comparing whole records.
    static std::vector<TDBData> Items(const TItemList &list);
    // The first column of every row of `sql` on a database file, opened read-only.
    static QStringList Rows(const QString &file, const QString &sql);
};

// What a file looked like, to show that a read left it alone.
struct TFileStamp {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const TFileStamp &) const = default;
};
TFileStamp StampOf(const QString &path);

} // namespace QuorTest

// Lets failed comparisons show whole records.
void PrintTo(const TDBData &item, std::ostream *os);
