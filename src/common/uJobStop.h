#pragma once
// Waits that a running job's Stop ends (web requests, politeness pauses,
// external programs the job may abandon).

#include "common/uConst.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Notices Stop of the job that was running when the check began: `onStop`
// runs at the first 50 ms tick after ProcessRun was cleared.  Only a job that
// was running can be stopped; outside a job the flag is false all along and
// nothing is checked.
class TJobStopCheck
{
public:
    explicit TJobStopCheck(std::function<void()> onStop)
        : m_inJob(ProcessRun)
    {
        if (!m_inJob)
            return;
        QObject::connect(&m_timer, &QTimer::timeout, [this, onStop = std::move(onStop)] {
            if (Stopped())
                onStop();
        });
        m_timer.start(50);
    }
    TJobStopCheck(const TJobStopCheck &) = delete;
    TJobStopCheck &operator=(const TJobStopCheck &) = delete;

    bool Stopped() const { return m_inJob && !ProcessRun; }

private:
    bool m_inJob;
    QTimer m_timer;
};
