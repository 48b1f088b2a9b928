#pragma once
// The window side of the local database.

// Shows the SQL builders' count warning in a message box (besides the error
// line the core always writes), except in automation, which nobody watches.
void InstallSQLCountWarningBox();
