// The parts of the test support that differ on Windows.
#include "support/uTestEnv.h"

#include <cstdio>
#include <iostream>

#include <windows.h>

namespace QuorTest {

QString WriteStandIn(const QString &path, const QString &)
{
    // A "#!/bin/sh" script does not run here; a test that needs a stand-in
    // program on Windows builds one (as the test helpers are built).
    ADD_FAILURE() << "no shell-script stand-ins on Windows: " << qPrintable(path);
    return path;
}

bool DropFilePermissionOverride()
{
    // No user here passes over file permissions the way root does on Linux.
    return true;
}

void EndTestProcess(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), UINT(code));
    std::_Exit(code); // not reached
}

} // namespace QuorTest
