/*
 * Turns the install date the registry records into a wall-clock moment, and formats it or the time
 * since it for the report. A missing value or an invalid DOS stamp becomes the date-time zero
 * point.
 */
#include "common/InsDate.h"

#include "common/DateTime.h"
#include "platform/uSystemInfo.h"

#include <QLocale>

QDateTime ZeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

namespace {
// The wall-clock reading `seconds` after `start`'s reading, counted on the
// wall clock so that no daylight-saving change moves it.
QDateTime wallClockAfter(const QDateTime &start, qint64 seconds)
{
    // Reading the start as UTC means addSecs crosses no daylight-saving change. The result keeps
    // the reading but drops the UTC mark.
    const QDateTime moved = QDateTime(start.date(), start.time(), Qt::UTC).addSecs(seconds);
    return QDateTime(moved.date(), moved.time());
}
} // namespace

QDateTime InstallDateFromValue(const TInstallDateValue &value)
{
    switch (value.form) {
    case TInstallDateValue::TForm::Seconds:
        return wallClockAfter(QDateTime(QDate(1970, 1, 1), QTime(0, 0)), value.seconds);
    case TInstallDateValue::TForm::DosStamp: {
        const QDateTime stamp = DosDateTime(quint16(value.dosStamp >> 16), quint16(value.dosStamp & 0xFFFF));
        // The bias is UTC minus local time, so local time is the stamp minus the bias: a bias of
        // -120 moves the stamp two hours later.
        return stamp.isValid() ? wallClockAfter(stamp, -qint64(value.biasMinutes) * 60) : ZeroDateTime();
    }
    case TInstallDateValue::TForm::Missing:
        break;
    }
    return ZeroDateTime();
}

QDateTime GetInstallDate()
{
    return Platform::SystemInstallDate();
}

QString FormatInstallDate(int code)
{
    return FormatDateByCode(code, GetInstallDate(), QLocale::system());
}

QString GetWindowsLifetime()
{
    const QDateTime installed = GetInstallDate();
    return installed.isValid() ? LifetimeText(installed.secsTo(QDateTime::currentDateTime())) : QString();
}
