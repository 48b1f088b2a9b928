#pragma once
// The hint of the tray icon as jobs see it: a job says what it does
// ("Quor Tools" and a line about the job) and puts the plain hint back when it
// ends.  The main window attaches its tray icon; without one (a run without a
// window, a test of a job) the hint is only kept.

#include <QString>

#include <functional>

// The function that shows a hint; an empty function detaches.
void AttachTrayHint(std::function<void(const QString &)> show);

void SetTrayHint(const QString &text);

// The hint set last.
QString TrayHint();
