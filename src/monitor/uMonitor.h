#pragma once
// Monitoring of the media centre's databases and the automation sequence.

// Runs the configured batch of jobs once.  True when it ran.
bool RunAutomation();
