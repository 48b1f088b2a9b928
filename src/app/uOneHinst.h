#pragma once
// One copy of the program per executable path.  The check runs first of all,
// before settings, log or windows exist; a later copy hands its request
// ("RUN::AUTO" or "Is already running ...") to the first and ends.

#include <QStringList>

enum class TInstanceRole {
    First,
    Second,        // another copy runs and took the request
    SecondUnheard, // another copy runs, but the request did not reach it
};

// Takes the instance lock.  For a second copy, also hands the request made
// from `arguments` to the first copy (it may not arrive when the first copy
// is still starting or cannot receive requests); the caller then ends.
TInstanceRole OneHinstCheck(const QStringList &arguments);
