#pragma once
// The timer that drives monitoring: while monitoring runs it fires every
// MonitorInt minutes and the monitoring check follows each tick.  The main
// window owns one (TimerMonitor); it starts stopped, set to one minute.

#include <QObject>
#include <QTimer>

// The interval in milliseconds for `minutes`, at least one minute (a value of
// 0 or below, from a hand-edited settings file, would make the timer fire
// without pause) and at most what a timer can hold (about 24 days).
int MonitorIntervalMs(int minutes);

class TMonitorTimer : public QObject
{
    Q_OBJECT
public:
    explicit TMonitorTimer(QObject *parent = nullptr);

    // Sets the interval to `minutes` and starts the timer (again).
    void Start(int minutes);
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }

    // A new interval; a running timer keeps running and counts the new
    // interval from now, a stopped one stays stopped.
    void SetInterval(int minutes);
    int IntervalMs() const { return m_timer.interval(); }
    // Milliseconds to the next tick; -1 while stopped.
    int RemainingMs() const { return m_timer.remainingTime(); }

Q_SIGNALS:
    void Tick();

private:
    QTimer m_timer;
};
