/*
 * Builds the date and time texts of the environment report from a moment and a locale, and unpacks
 * MS-DOS date and time words. TimeSeparator and LongTimeFormat pull pieces out of the locale's own
 * formats. FormatDayMonthYearTime uses that separator in its fixed layout, and FormatDateByCode
 * picks among these layouts by a numeric code. LifetimeText and UpTimeText lay out spans that
 * SplitUpTime breaks into days, hours, minutes and seconds.
 */
#include "common/DateTime.h"

namespace {

// Removes the quotes of a Qt date-time format's literal parts.
QString unquoted(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('\''));
    return result;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Bit fields: the year after 1980 is in bits 9–15, the month in 5–8 and the day in 0–4. The hours
// are in 11–15, the minutes in 5–10 and the seconds, halved, in 0–4, so 29 stands for 58 seconds.
// A zero date word gives month 0 and day 0, which QDate rejects, so the result is invalid.
QDateTime DosDateTime(quint16 date, quint16 time)
{
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    if (!day.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(day, clock);
}

QString TimeSeparator(const QLocale &locale)
{
    // The text between the hour field and the minute field of the short time format.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // Example: "HH'h'mm" finds H at 0, skips both H, finds m at 5 and unquotes "'h'" to "h". A
    // format with no hour field, or with nothing between the fields, gives ":".
    qsizetype hour = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hour < 0)
        return QStringLiteral(":");
    while (hour < format.size() && format[hour].toLower() == QLatin1Char('h'))
        ++hour;
    const qsizetype minute = format.indexOf(QLatin1Char('m'), hour);
    const QString separator = minute < 0 ? QString() : unquoted(format.mid(hour, minute - hour));
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

QString LongTimeFormat(const QLocale &locale)
{
    QString result;
    bool quoted = false;
    // Drops the unquoted t fields but keeps the quote characters themselves. Trimming removes the
    // space left before a dropped zone, so "HH:mm:ss t" becomes "HH:mm:ss".
    for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result.append(c);
    }
    return result.trimmed();
}

QString FormatDayMonthYearTime(const QDateTime &moment, const QLocale &locale)
{
    if (!moment.isValid())
        return QString();
    const QString separator = TimeSeparator(locale);
    const QDate day = moment.date();
    const QTime clock = moment.time();
    // Day, month, hour, minute and second are padded to two digits and the year to four, so year
    // 987 prints as 0987.
    return twoDigits(day.day()) + QLatin1Char('/') + twoDigits(day.month()) + QLatin1Char('/')
           + QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0')) + QStringLiteral(", ")
           + twoDigits(clock.hour()) + separator + twoDigits(clock.minute()) + separator + twoDigits(clock.second());
}

QString FormatDateByCode(int code, const QDateTime &moment, const QLocale &locale)
{
    if (!moment.isValid())
        return QString();
    switch (code) {
    case 108:
        return locale.toString(moment.date(), QLocale::LongFormat) + QStringLiteral(", ")
               + locale.toString(moment.time(), LongTimeFormat(locale));
    case 111:
        // The first ten characters are exactly the day, month and four-digit year with their
        // slashes.
        return FormatDayMonthYearTime(moment, locale).left(10);
    case 115: {
        const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
        if (moment.time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + locale.toString(moment.time(), LongTimeFormat(locale));
    }
    default:
        return FormatDayMonthYearTime(moment, locale);
    }
}

QString LifetimeText(qint64 seconds)
{
    if (seconds < 0)
        return QStringLiteral("unknown (the install date lies after the clock's time)");
    // Years of 365 days of 86400 seconds. Example: 90061 seconds has no years but one day, so it
    // reads "1 days, 1 hours, 1 minutes, 1 seconds".
    constexpr qint64 year = 31536000;
    const qint64 years = seconds / year;
    const TUpTime rest = SplitUpTime(seconds % year);
    if (years != 0)
        return QStringLiteral("%1 years, %2 days, %3 hours, %4 minutes, %5 seconds")
            .arg(years)
            .arg(rest.days)
            .arg(rest.hours)
            .arg(rest.minutes)
            .arg(rest.seconds);
    if (rest.days != 0)
        return QStringLiteral("%1 days, %2 hours, %3 minutes, %4 seconds")
            .arg(rest.days)
            .arg(rest.hours)
            .arg(rest.minutes)
            .arg(rest.seconds);
    if (rest.hours != 0)
        return QStringLiteral("%1 hours, %2 minutes, %3 seconds").arg(rest.hours).arg(rest.minutes).arg(rest.seconds);
    return QStringLiteral("%1 minutes, %2 seconds").arg(rest.minutes).arg(rest.seconds);
}

TUpTime SplitUpTime(qint64 seconds)
{
    TUpTime result;
    // Each part below days is a remainder, so for a nonnegative input hours stay within 0–23 and
    // minutes and seconds within 0–59.
    result.days = seconds / 86400;
    result.hours = int(seconds % 86400 / 3600);
    result.minutes = int(seconds % 3600 / 60);
    result.seconds = int(seconds % 60);
    return result;
}

QString UpTimeText(const TUpTime &upTime)
{
    return QStringLiteral("%1 days, %2 hours, %3 minutes, %4 seconds.")
        .arg(upTime.days)
        .arg(upTime.hours)
        .arg(upTime.minutes)
        .arg(upTime.seconds);
}
