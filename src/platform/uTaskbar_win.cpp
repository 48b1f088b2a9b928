// Taskbar button progress through ITaskbarList3 (Windows 7 and later).
#include "platform/uTaskbar.h"

#include <windows.h>
#include <shobjidl.h>

namespace Platform {

namespace {

// Asked for once; a failure (COM not available, an old shell) leaves the
// progress calls doing nothing.
ITaskbarList3 *taskbarList()
{
    static ITaskbarList3 *list = [] {
        ITaskbarList3 *created = nullptr;
        if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                      reinterpret_cast<void **>(&created))))
            return static_cast<ITaskbarList3 *>(nullptr);
        if (FAILED(created->HrInit())) {
            created->Release();
            return static_cast<ITaskbarList3 *>(nullptr);
        }
        return created;
    }();
    return list;
}

} // namespace

TTaskbarResult ShowTaskbarProgress(quintptr window, TTaskBarProgressState state, quint64 completed, quint64 total)
{
    ITaskbarList3 *list = taskbarList();
    if (!list || window == 0)
        return TTaskbarResult::NotAvailable;
    const HWND handle = reinterpret_cast<HWND>(window);
    if (FAILED(list->SetProgressState(handle, static_cast<TBPFLAG>(state))))
        return TTaskbarResult::Failed;
    if ((state == tbpsNormal || state == tbpsPaused || state == tbpsError)
        && FAILED(list->SetProgressValue(handle, completed, total)))
        return TTaskbarResult::Failed;
    return TTaskbarResult::Shown;
}

} // namespace Platform
