#pragma once
// The program's start, run and end.

// Runs the program with its command line; returns the process exit code.
int RunQuorTools(int argc, char **argv);

class TfrmMain;

// The run of a start with a window: shows the window (with /moni it stays
// minimised, for the tray) and runs the message loop until the window closes
// or the program is ended.  Returns the loop's exit code.
int RunMainWindow(TfrmMain &window);

// Tells the user on screen that the settings file could not be read (a box
// over the window, or a tray balloon while monitoring); nothing when it was.
void TellSettingsProblem(TfrmMain &window);
