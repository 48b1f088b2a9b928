#pragma once
// The program's start, run and end.

// Runs the program with its command line; returns the process exit code.
int RunQuorTools(int argc, char **argv);
