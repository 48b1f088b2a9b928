#pragma once
// Progress on the program's taskbar button: ITaskbarList3 on Windows; on
// Linux the launcher-entry progress that KDE Plasma and GNOME docks read
// (the com.canonical.Unity.LauncherEntry signal on the session bus).

#include <QtGlobal>

// The taskbar progress states, valued as the Windows flags.
enum TTaskBarProgressState : int {
    tbpsNone = 0,
    tbpsIndeterminate = 1,
    tbpsNormal = 2,
    tbpsError = 4,
    tbpsPaused = 8,
};

namespace Platform {

// What a progress call came to.  Progress is a courtesy: callers may ignore it.
enum class TTaskbarResult {
    Shown,        // handed to the taskbar (the docks' signal sent)
    NotAvailable, // no taskbar interface, no session bus, or no window to show it on
    Failed,       // the taskbar refused the call
};

// Shows `state` with `completed` of `total` on the taskbar button of the
// native window `window` (Windows) or on the program's launcher entry
// (Linux, "application://QuorTools.desktop").  Does nothing where neither the
// taskbar interface nor a session bus is available.
TTaskbarResult ShowTaskbarProgress(quintptr window, TTaskBarProgressState state, quint64 completed, quint64 total);

} // namespace Platform
