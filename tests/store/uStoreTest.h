#pragma once
// The fixture of the store tests: a fresh database beside the private
// "executable", the log on with detail lines, and direct access to the file
// for setting up rows and checking what the stores wrote.

#include "store/uQuorDB.h"
#include "support/uTestEnv.h"

#include <QStringList>

#include <functional>
#include <ostream>

namespace QuorTest {

class TStoreTest : public TIsolatedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows of `sql` on the database file, columns joined by "|"; NULL reads "<null>".
    QStringList Query(const QString &sql) const;
    // Runs `sql` on the file through a connection of its own.
    void Exec(const QString &sql) const;

    // Log lines without their time stamp: "<marker> <text>".
    QStringList Log() const;
    // Whether a log line reads exactly "<marker> <text>".
    bool Logged(const QString &line) const { return Log().contains(line); }

    // Makes the files `gone` and `kept` (paths below Folder()), runs
    // `action`, and checks that exactly the first ones were deleted, each
    // with one log line that holds `label`.
    void ExpectDeletes(const QStringList &gone, const QStringList &kept, const QString &label,
                       const std::function<void()> &action) const;

    // Writes an old ".dat" file beside the executable.
    QString WriteOldFile(const QString &extension, const QByteArray &content) const;
};

// The helper program of the child-process tests.
QString StoreChildPath();

} // namespace QuorTest
