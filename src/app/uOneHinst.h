#pragma once
// One copy of the program per executable path.  The check runs first of all,
// before settings, log or windows exist; a later copy hands its request
// ("RUN::AUTO" or "Is already running ...") to the first and ends.

#include <QStringList>

enum class TInstanceRole { First, Second };

// Takes the instance lock.  For a second copy, also hands the request made
// from `arguments` to the first copy (it may be lost when the first copy is
// still starting); the caller then ends with exit code 0.
TInstanceRole OneHinstCheck(const QStringList &arguments);
