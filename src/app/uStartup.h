#pragma once
// The window-independent steps of the program's start: version text, command
// line, run modes, conversion of old data files.

#include "common/uVersion.h"

#include <QString>
#include <QStringList>

// Run modes, set from the first command-line argument.
extern bool AutoMode; // "/auto": run the configured jobs once, then end
extern bool MoniMode; // "/moni": watch the databases from the tray; also set while monitoring runs


// The first log line: "Quor Tools :: <version> [M-O] <build date>".
QString BannerLine();

enum class TRunMode { Interactive, Automation, Monitoring };

// Only the first argument decides, compared after lower-casing.
TRunMode RunModeFromArguments(const QStringList &arguments);

// Sets AutoMode / MoniMode from the arguments and logs the mode found.
TRunMode ReadCommandLine(const QStringList &arguments);

// The old data files, renamed at start-up to the same name followed by ".dat".
inline const QStringList cOldDataExtensions = {QStringLiteral(".fakecd"),    QStringLiteral(".malbumid"),
                                              QStringLiteral(".martistid"), QStringLiteral(".video"),
                                              QStringLiteral(".martistbg"), QStringLiteral(".malbumbg")};

// Renames every old data file beside the executable to its ".dat" name and
// logs each result; a failure (the name is taken) leaves the file as it is.
void ConvertOldDataFiles();

// The request a second copy hands to the first.
inline const QString cRunAutoRequest = QStringLiteral("RUN::AUTO");
inline const QString cAlreadyRunningRequest = QStringLiteral("Is already running ...");
QString InstanceRequestText(const QStringList &arguments);
