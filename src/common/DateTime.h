#pragma once
// Date and time texts of the environment report, and the MS-DOS date format
// some Windows values are stored in.  Pure functions: the locale and the
// moment are arguments, so every form can be checked anywhere.

#include <QDateTime>
#include <QLocale>
#include <QString>

// An MS-DOS date and time (the 16-bit forms of FAT directories and of some
// registry values) as a wall-clock moment without a time zone; invalid when
// the fields are out of range.
QDateTime DosDateTime(quint16 date, quint16 time);

// The locale's separator between hours and minutes (":" in most locales).
QString TimeSeparator(const QLocale &locale);

// The locale's long time format without its time-zone designators.
QString LongTimeFormat(const QLocale &locale);

// 'dd"/"mm"/"yyyy, hh:nn:ss': day, month and year with literal slashes, then
// the 24-hour time with the locale's time separator.
QString FormatDayMonthYearTime(const QDateTime &moment, const QLocale &locale);

// An install date in one of the report's forms, chosen by code:
//   102 'dd"/"mm"/"yyyy, hh:nn:ss' (also any unknown code)
//   108 long date, long time
//   111 'dd"/"mm"/"yyyy'
//   115 short date and long time; the time left out at exactly midnight
// Empty for an invalid moment.
QString FormatDateByCode(int code, const QDateTime &moment, const QLocale &locale);

// "%d years, %d days, %d hours, %d minutes, %d seconds" (years of 365 days),
// starting at the largest unit that is not zero, but never below minutes:
// 3 days and 5 minutes read "3 days, 0 hours, 5 minutes, 0 seconds".  A
// negative span (an install date after the clock's time) reads as unknown.
QString LifetimeText(qint64 seconds);

// An uptime split into days, hours, minutes and seconds.
struct TUpTime {
    qint64 days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

TUpTime SplitUpTime(qint64 seconds);

// "%d days, %d hours, %d minutes, %d seconds."
QString UpTimeText(const TUpTime &upTime);
