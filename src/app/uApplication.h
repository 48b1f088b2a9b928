#pragma once
// The program's start, run and end.

// Runs the program with its command line; returns the process exit code.
// With "/auto": 0 when the configured sequence ran (or was handed to the copy
// that runs already), cExitNoLocalDatabase when it could not start because
// the local database failed; 1 and 2 as for every start (a running copy did
// not take the request; no display for the window).
int RunQuorTools(int argc, char **argv);

inline constexpr int cExitNoLocalDatabase = 3;

class TfrmMain;

// The run of a start with a window: shows the window (with /moni it stays
// minimised, for the tray) and runs the message loop until the window closes
// or the program is ended.  Returns the loop's exit code.
int RunMainWindow(TfrmMain &window);

// Tells the user on screen that the settings file could not be read (a box
// over the window, or a tray balloon while monitoring); nothing when it was.
void TellSettingsProblem(TfrmMain &window);
