#include "Kit/DayText.h"

#include <QRegularExpression>

QString abbreviatedDayText(QDate day, const QLocale& locale)
{
    if (!day.isValid())
        return {};
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday with whatever separates it from the rest, before or after.
    static const QRegularExpression weekday(QStringLiteral("\\s*[,.]?\\s*d{4}[,.]?\\s*"));
    format.replace(weekday, QStringLiteral(" "));
    format = format.trimmed();
    // A full month name becomes its abbreviation; a numeric month stays.
    static const QRegularExpression fullMonth(QStringLiteral("M{4}"));
    format.replace(fullMonth, QStringLiteral("MMM"));
    return locale.toString(day, format);
}
