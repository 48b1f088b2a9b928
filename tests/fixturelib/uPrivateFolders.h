#pragma once
// Private folders for a process that runs the program's code outside the
// program (tests, benchmarks, fuzz targets): nothing it does reaches the
// user's real settings, data, keyring or trash.

#include <QString>

namespace QuorFixture {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR at sub-folders of `root` and the program's "executable" at
// root/bin/QuorTools, so program files (log, database, old data files) are
// created in root/bin.  Switches the credential store off and points the
// session bus at nothing.
void UsePrivateFolders(const QString &root);

} // namespace QuorFixture
