/*
 * Words forecast figures as short English phrases, with no state of its own. Most of the work is
 * in picking singular or plural and in rounding days to weeks.
 */
#include "Forecast/ForecastTexts.h"

#include "Forecast/ForecastInput.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include "NumberText.h"

namespace ForecastTexts {

// Up to six days are counted exactly, longer spans in rounded weeks: 10 days are 1.43 weeks and
// read "in about 1 week", 11 days are 1.57 and read "in about 2 weeks". A day before `from` also
// reads "today".
QString weeksText(CivilDate from, CivilDate to)
{
    const int64_t days = to.daysSinceEpoch() - from.daysSinceEpoch();
    if (days < 1)
        return QStringLiteral("today");
    if (days <= 6)
        return QStringLiteral("in ") + plainIntegerText(days)
               + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    const auto weeks = int64_t(NumberText::roundHalfAwayFromZero(double(days) / 7.0));
    return QStringLiteral("in about ") + plainIntegerText(weeks)
           + (weeks == 1 ? QStringLiteral(" week") : QStringLiteral(" weeks"));
}

QString provenanceText(const std::vector<PeriodCount>& history)
{
    const auto total = int64_t(history.size());
    const int64_t actual = actualPeriodCount(history);
    // With no estimated weeks, the second half of the longer sentence would only report a zero.
    if (actual == total)
        return QStringLiteral("All ") + plainIntegerText(total) + QStringLiteral(" weeks are finished work.");
    return plainIntegerText(actual) + QStringLiteral(" of ") + plainIntegerText(total)
           + QStringLiteral(" weeks are finished work; ") + plainIntegerText(total - actual)
           + QStringLiteral(" are cold-start estimate.");
}

QString whatIfPercent(double percent)
{
    // Only a rise needs its sign added, as a negative number brings its own minus.
    return (percent > 0 ? QStringLiteral("+") : QString()) + QString::fromStdString(NumberText::general(percent))
           + QLatin1Char('%');
}

QString whatIfNote(double percent)
{
    return QStringLiteral("What-if: throughput ") + whatIfPercent(percent) + QStringLiteral(". Not saved.");
}

QString byDateHeading(const ByDateForecast& forecast)
{
    return QStringLiteral("By ") + displayText(forecast.target) + QStringLiteral(" (")
           + plainIntegerText(forecast.wholePeriods) + QStringLiteral(" whole week")
           + (forecast.wholePeriods == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from today)");
}

} // namespace ForecastTexts
