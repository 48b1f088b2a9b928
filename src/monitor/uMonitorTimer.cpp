/*
 * Turns a minute count from the settings into a timer interval and runs the QTimer whose ticks
 * drive monitoring.
 */
#include "monitor/uMonitorTimer.h"

#include <algorithm>
#include <climits>

namespace {
constexpr int cMinuteMs = 60000;
} // namespace

int MonitorIntervalMs(int minutes)
{
    // Clamping before multiplying keeps the product within int: 0 gives 60000 ms, and 50000 is cut
    // to 35791 minutes, 2147460000 ms.
    return std::clamp(minutes, 1, INT_MAX / cMinuteMs) * cMinuteMs;
}

TMonitorTimer::TMonitorTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(cMinuteMs);
    connect(&m_timer, &QTimer::timeout, this, &TMonitorTimer::Tick);
}

void TMonitorTimer::Start(int minutes)
{
    m_timer.start(MonitorIntervalMs(minutes));
}

void TMonitorTimer::Stop()
{
    m_timer.stop();
}

void TMonitorTimer::SetInterval(int minutes)
{
    m_timer.setInterval(MonitorIntervalMs(minutes));
}
