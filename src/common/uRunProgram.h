#pragma once
// Running an external program (the fake disc maker, the video downloader)
// and waiting for it while the window stays alive.

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

// What ends the wait besides the program's end and the application closing.
enum class TStopRule {
    KeepWaiting, // Stop does not end the wait (the fake disc maker)
    EndOnStop,   // Stop of the running job ends the wait (the video downloader)
};

struct TProgramRun {
    enum class TEnd {
        Exited,     // the program ended by itself; exitCode holds its code
        NotStarted, // it could not be started; errorText holds the system's message
        Crashed,    // it was killed or crashed; errorText says so
        Abandoned,  // the wait ended first (application closing, or Stop with
                    // EndOnStop); the program goes on running on its own
    };
    TEnd end = TEnd::NotStarted;
    int exitCode = -1;
    QString errorText;
    // The start (at most 4 KiB) of what the program wrote to its error
    // output, trimmed; for the log when it failed.
    QString errorOutput;
    qint64 elapsedMs = 0;
    // Abandoned: the program left running, until it ends (its process object
    // then goes, and this pointer becomes null).  A caller can tell from it
    // whether the program still writes its files.
    QPointer<QProcess> left;
};

// Starts `program` (a path) with `parameters` (a Windows-style parameter
// line; see Platform::SetCommandLine: no shell reads it) hidden, with no
// input and its normal output discarded, and waits for its end in a local
// event loop, so repaints, timers and the Stop command are delivered.  The
// wait also ends when the application closes.  One program at a time: a
// start asked for while another program is awaited is refused (NotStarted).
TProgramRun RunProgram(const QString &program, const QString &parameters, TStopRule stopRule);

// The same with the arguments one by one (Platform::SetArguments).
TProgramRun RunProgram(const QString &program, const QStringList &arguments, TStopRule stopRule);
