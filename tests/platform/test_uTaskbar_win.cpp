// Taskbar progress on a real top-level window of this process, through the
// shell's ITaskbarList3.  Wine makes top-level windows only with a display,
// so this runs with the single-instance tests, which have one.
#include "platform/uTaskbar.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

namespace {

class TaskbarProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window's thread runs COM, as the program's main thread does.
        m_com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        WNDCLASSW type = {};
        type.lpfnWndProc = ::DefWindowProcW;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = L"QuorTaskbarTest";
        ::RegisterClassW(&type);
        m_window = ::CreateWindowExW(0, L"QuorTaskbarTest", L"Taskbar test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                     nullptr, nullptr, type.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr) << "no top-level window: is there a display?";
        ::ShowWindow(m_window, SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        if (m_window)
            ::DestroyWindow(m_window);
        if (m_com)
            ::CoUninitialize();
    }

    HWND m_window = nullptr;
    bool m_com = false;
};

TEST_F(TaskbarProgressTest, EveryStateIsShownOrCleanlyNotAvailable)
{
    using Platform::TTaskbarResult;
    // Without a window there is nothing to show it on.
    EXPECT_EQ(Platform::ShowTaskbarProgress(0, tbpsNormal, 1, 2), TTaskbarResult::NotAvailable);

    const quintptr window = reinterpret_cast<quintptr>(m_window);
    const TTaskbarResult first = Platform::ShowTaskbarProgress(window, tbpsIndeterminate, 0, 0);
    ASSERT_NE(first, TTaskbarResult::Failed);
    // The shell's answer holds for the whole run: every state, the values
    // with it, and the end with none.
    const struct {
        TTaskBarProgressState state;
        quint64 completed;
        quint64 total;
    } calls[] = {
        {tbpsNormal, 0, 10}, {tbpsNormal, 3, 10}, {tbpsPaused, 3, 10}, {tbpsError, 4, 10},
        {tbpsNormal, 10, 10}, {tbpsNormal, 11, 10}, {tbpsNone, 0, 0},
    };
    for (const auto &call : calls)
        EXPECT_EQ(Platform::ShowTaskbarProgress(window, call.state, call.completed, call.total), first)
            << "state " << call.state << ", " << call.completed << " of " << call.total;
    std::printf("taskbar progress under this system: %s\n", first == TTaskbarResult::Shown ? "shown" : "not available");
}

} // namespace
