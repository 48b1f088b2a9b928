#include "monitor/uMonitor.h"

#include "common/uLogging.h"

bool RunAutomation()
{
    // The automation jobs (downloads, clearing, videos, cleaning) are not part
    // of this version yet; say so instead of pretending they ran.
    WriteLog(2, QStringLiteral("Automation is not available in this version: no jobs were run."));
    return false;
}
