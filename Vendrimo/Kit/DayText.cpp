/*
 * Builds day and time texts from the locale's own patterns, cutting out the parts that are not
 * wanted, and turns a number of weeks into a calendar day.
 */
#include "Kit/DayText.h"

#include <QDateEdit>
#include <QRegularExpression>

#include <cmath>

#include "NumberText.h"

QString abbreviatedDayFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday with whatever separates it from the rest, before or after.
    static const QRegularExpression weekday(QStringLiteral("\\s*[,.]?\\s*d{4}[,.]?\\s*"));
    // One space takes the weekday's place, so that its neighbours stay apart if it stood in the
    // middle; trimming removes it at either end. "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", and
    // then "MMM d, yyyy" below.
    format.replace(weekday, QStringLiteral(" "));
    format = format.trimmed();
    // A full month name becomes its abbreviation; a numeric month stays.
    static const QRegularExpression fullMonth(QStringLiteral("M{4}"));
    format.replace(fullMonth, QStringLiteral("MMM"));
    return format;
}

QString abbreviatedDayText(QDate day, const QLocale& locale)
{
    return day.isValid() ? locale.toString(day, abbreviatedDayFormat(locale)) : QString();
}

QDateEdit* dayPicker(const QString& objectName)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(abbreviatedDayFormat());
    return picker;
}

QString abbreviatedDateTimeText(Instant instant, const UserCalendar& calendar, const QLocale& locale)
{
    const QDate day = calendar.dayOf(instant);
    if (!day.isValid())
        return {};
    // Read in the calendar's time zone, so that the time belongs to the day found above.
    const QTime time = instant.toDateTime().toTimeZone(calendar.timeZone).time();
    // Some locales' short form still carries the seconds; hours and minutes are meant.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]s{1,2}"));
    // "h:mm:ss AP" becomes "h:mm AP": the separator goes with the seconds.
    format.remove(seconds);
    return abbreviatedDayText(day, locale) + QStringLiteral(", ") + locale.toString(time, format);
}

QString axisDayText(QDate day, bool withYear, const QLocale& locale)
{
    return locale.toString(day, withYear ? QStringLiteral("d MMM yyyy") : QStringLiteral("d MMM"));
}

QDate dayAfterWeeks(CivilDate asOf, double weeks)
{
    // NaN and the infinities have no integer value to convert to.
    if (!std::isfinite(weeks))
        return {};
    // 1.5 weeks are 10.5 days, which round to 11.
    const CivilDate day = asOf.addingDays(int64_t(NumberText::roundHalfAwayFromZero(weeks * 7)));
    return QDate(int(day.year), int(day.month), int(day.day));
}
