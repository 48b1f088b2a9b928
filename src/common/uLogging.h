#pragma once
// The log file: one UTF-8 text file that every run appends to.  Every part of
// the program reports through WriteLog(type, text); the type decides the
// line's marker and whether the line passes the debug-level filter.
//
//   type  marker  used for
//    1     I      progress information
//    2     W      warnings (from the on-screen log)
//    3     E      errors
//    4    " "     detail lines
//    5     A      failures of the start-up data migration
//    6     C      -
//    7     N      notifications
//    8     !      -
//    9     #      headings
//   10     @      -
// 11..20 are aliases of 1..10 (the log's own lines use 19).

#include <QString>

struct TLogConf {
    bool isLog = true;         // logging is on
    QString LogName;           // the file in use, resolved from LogMask or the default
    QString LogMask;           // the path as configured, may hold placeholders
    bool AddName = false;      // append "." + the executable's file name
    quint8 RotateLevel = 1;    // generations 0..RotateLevel remain after a rotation
    quint8 DebugLevel = 2;     // filter 0..4
};

// The configuration in force.  Until the first successful read it is a record
// with logging off.
extern TLogConf LogConf;

// Rotation at start-up happens above this size (strictly greater).
inline constexpr qint64 cLogRotateLimit = 1048576;

bool StartLog();
bool WriteLog(quint8 type, const QString &text);
bool RotateLog();
bool StopLog();
TLogConf ReadLogConf();
bool WriteLogConf();

// Receives the text of every error line (type 3 and its alias 13) the
// program writes, whether or not the log file is open: the window shows them
// on screen too.  nullptr for none.
using TErrorLineSink = void (*)(const QString &text);
void SetErrorLineSink(TErrorLineSink sink);

// The start-up rotation check: rotates when the log is larger than cLogRotateLimit.
bool CheckLogRotation();

// Whether a line of `type` passes the filter of `debugLevel` (pure; for the
// settings dialog's explanation and for tests).
bool LogTypePasses(quint8 type, quint8 debugLevel);

// The line exactly as written for `type` and `text` at `moment` (without the line end).
QString FormatLogLine(quint8 type, const QString &text, const class QDateTime &moment);
