#pragma once
// The taskbar progress of the main window: the taskbar button (or the
// launcher entry on Linux) and whatever the window mirrors it in (its
// status-bar progress bar).  Jobs call SetTaskbarState / SetTaskbarProgress;
// both do nothing visible until the window has attached itself.

#include "platform/uTaskbar.h"

#include <functional>

struct TTaskbarProgress {
    TTaskBarProgressState state = tbpsNone;
    quint64 completed = 0;
    quint64 total = 0;
};

// The native window whose taskbar button shows the progress, and a mirror
// told of every change; 0 and an empty function detach.
void InitTaskbar(quintptr window, std::function<void(const TTaskbarProgress &)> mirror);

void SetTaskbarState(TTaskBarProgressState state);
void SetTaskbarProgress(quint64 completed, quint64 total);

// What the taskbar shows now.
TTaskbarProgress TaskbarProgress();
