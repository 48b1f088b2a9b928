#pragma once
// Test isolation: every test process, and every test case that asks for it,
// works in folders of its own.  Nothing a test does reaches the user's real
// settings, data or trash.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in the failure messages of the tests.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace QuorTest {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and
// HOME at sub-folders of `root` and the program's "executable" at
// root/bin/QuorTools, so program files (log, database, old data files) are
// created in root/bin.  Switches the credential store off and points the
// session bus at nothing, so no test reaches the user's keyring.
void UseFolders(const QString &root);

// Path of a file below the fixture folder (tests/fixtures).
QString FixturePath(const QString &relative);

// The real program, built beside the tests.
QString ProgramPath();

// Writes `data` to `path`, creating folders; fails the test on error.
void WriteFile(const QString &path, const QByteArray &data);
QByteArray ReadFile(const QString &path);

// Writes an executable shell script ("#!/bin/sh" and `body`): a stand-in
// for an external program where a test needs a chosen exit code or output.
QString WriteStandIn(const QString &path, const QString &body);

// Sets the time `path` (a file or a folder) was last written, to age it for
// a test; false when the system refuses.  Folders too, which neither Qt nor
// MinGW's std::filesystem can do on Windows.
bool SetModified(const QString &path, const QDateTime &when);

// Removes the root user's licence to ignore file permissions from this
// process and the programs it starts, so that read-only files and folders
// behave as they do for a user.  Nothing to do for other users; false when the
// capabilities could not be dropped.
bool DropFilePermissionOverride();

// Whether the file system of `folder` (an existing folder) takes names that
// differ only in letter case for the same file: found by trying there, as
// the answer depends on the file system, not on the system alone.
bool FileNamesIgnoreCase(const QString &folder);

// Ends the test process with `code`, after main() has cleaned up.  On Linux
// an ordinary exit.  On Windows the process ends without the DLLs' exit code:
// under Wine a test process that ran the service double's thread now and then
// (a few in a hundred runs) stays stuck in libstdc++-6.dll's process detach
// after every test has passed, until CTest's time-out.
[[noreturn]] void EndTestProcess(int code);

// The lines of the program's log file (the default name in the private folder).
QStringList LogLines(const QString &logFile);

// A test case with a fresh private folder set: settings back to defaults, the
// log closed, the "executable" in Folder()/bin.
class TIsolatedTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString Folder() const { return m_dir.path(); }
    QString ProgramFolder() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString Path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

} // namespace QuorTest
