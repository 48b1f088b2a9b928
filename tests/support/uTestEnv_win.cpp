// The parts of the test support that differ on Windows.
#include "support/uTestEnv.h"

#include <QDir>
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

bool SetModified(const QString &path, const QDateTime &when)
{
    // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE handle = ::CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // 100-nanosecond steps since 1601-01-01.
    constexpr qint64 msFrom1601To1970 = 11644473600000LL;
    const quint64 ticks = quint64(when.toMSecsSinceEpoch() + msFrom1601To1970) * 10000;
    FILETIME written;
    written.dwLowDateTime = DWORD(ticks);
    written.dwHighDateTime = DWORD(ticks >> 32);
    const bool ok = ::SetFileTime(handle, nullptr, nullptr, &written);
    ::CloseHandle(handle);
    return ok;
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
