#pragma once
// What every fuzz target shares: a Qt application and private folders for
// settings, log and program files (nothing reaches the user's own), and the
// way a target reports a finding.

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

// The processor time this thread has used since start() or restart(): a time
// limit on wall-clock time would count the waits of a busy machine, and a
// fuzzer run at low priority beside a build would report inputs that take a
// few milliseconds as too slow.
class TCpuTimer
{
public:
    void start();
    void restart() { start(); }
    qint64 elapsed() const; // milliseconds

private:
    qint64 m_startNs = 0;
};

// Reports a finding when `timer` shows more than `limitMs`.
void CheckTime(const TCpuTimer &timer, qint64 limitMs, const char *what);

} // namespace QuorFuzz
