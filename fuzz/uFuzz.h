#pragma once
// What every fuzz target shares: a Qt application and private folders for
// settings, log and program files (nothing reaches the user's own), and the
// way a target reports a finding.

#include <QElapsedTimer>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace QuorFuzz {

// Every target starts the same (LLVMFuzzerInitialize, defined once for all):
// the application object, private folders below a temporary one, settings at
// their defaults, no log.

// A file path below the private folder.
QString PrivatePath(const QString &name);

// Ends the run with a finding: prints `what` and aborts, so that libFuzzer
// keeps the input.
[[noreturn]] void Finding(const QString &what);

// Reports a finding when `timer` shows more than `limitMs`.
void CheckTime(const QElapsedTimer &timer, qint64 limitMs, const char *what);

} // namespace QuorFuzz
