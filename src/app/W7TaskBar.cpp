/*
 * Keeps one current progress in file-level state. Each setter changes its part, then show() hands
 * the whole state to the taskbar button when a window is attached and to the mirror when one is
 * set. InitTaskbar resets the state to nothing shown.
 */
#include "app/W7TaskBar.h"

namespace {

quintptr taskbarWindow = 0;
std::function<void(const TTaskbarProgress &)> taskbarMirror;
TTaskbarProgress current;

void show()
{
    if (taskbarWindow != 0)
        Platform::ShowTaskbarProgress(taskbarWindow, current.state, current.completed, current.total);
    if (taskbarMirror)
        taskbarMirror(current);
}

} // namespace

void InitTaskbar(quintptr window, std::function<void(const TTaskbarProgress &)> mirror)
{
    taskbarWindow = window;
    taskbarMirror = std::move(mirror);
    current = TTaskbarProgress{};
}

void SetTaskbarState(TTaskBarProgressState state)
{
    current.state = state;
    show();
}

void SetTaskbarProgress(quint64 completed, quint64 total)
{
    current.completed = completed;
    current.total = total;
    show();
}

TTaskbarProgress TaskbarProgress()
{
    return current;
}
