#pragma once
// When the system was installed and how long ago that is.

#include <QDateTime>
#include <QString>

// An install date as the Windows registry records it.
struct TInstallDateValue {
    enum class TForm {
        Missing,    // no value: the date-time type's zero point, 30 December 1899
        Seconds,    // seconds after 1970-01-01 00:00, taken as local wall-clock time
        DosStamp,   // an MS-DOS date (high word) and time (low word), moved by the time-zone bias
    };
    TForm form = TForm::Missing;
    qint64 seconds = 0;
    quint32 dosStamp = 0;
    qint32 biasMinutes = 0; // the bias in force: UTC = local time + bias
};

// The wall-clock moment a registry value stands for.
QDateTime InstallDateFromValue(const TInstallDateValue &value);

// The zero point of the date-time type: 30 December 1899, 00:00.
QDateTime ZeroDateTime();

// The system's install date (wall-clock time); invalid when it is not known.
QDateTime GetInstallDate();

// The install date in the form of `code` (see FormatDateByCode); empty when unknown.
QString FormatInstallDate(int code);

// How long ago the system was installed; empty when that is not known.
QString GetWindowsLifetime();
