/*
 * Pins the fixed texts of the report kinds and the period that a count of days stands for. The
 * first half walks a table beside allReportKinds, comparing raw value, title, icon and audience,
 * and checks that raw values convert back to their kind. The second half asks
 * ReportOptions::lastDays for periods in the Berlin calendar and compares both ends with midnights
 * there, including across the two clock changes.
 */
#include "Reports/ReportKind.h"

#include "Reports/ReportOptions.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct KindCase {
    ReportKind kind;
    const char* raw;
    const char* title;
    const char* symbol;
    ReportAudience audience;
};

// The rows stand in the order of allReportKinds, since the test pairs them by index. A new kind
// needs its row at the same position.
const KindCase kindCases[] = {
    {ReportKind::forecast, "forecast", "Delivery forecast", "calendar.badge.clock", ReportAudience::customer},
    {ReportKind::epicProgress, "epicProgress", "Progress by epic", "flag.checkered", ReportAudience::customer},
    {ReportKind::completed, "completed", "Completed this period", "checkmark.circle", ReportAudience::customer},
    {ReportKind::forecastHistory, "forecastHistory", "Forecast history", "chart.line.uptrend.xyaxis",
     ReportAudience::customer},
    {ReportKind::risks, "risks", "Risks and blockers", "exclamationmark.triangle", ReportAudience::inHouse},
    {ReportKind::accuracy, "accuracy", "Forecast accuracy", "scope", ReportAudience::inHouse},
    {ReportKind::workload, "workload", "Workload by person", "person.2", ReportAudience::inHouse},
    {ReportKind::flowHealth, "flowHealth", "Flow health", "waveform.path.ecg", ReportAudience::inHouse},
    {ReportKind::fullProject, "fullProject", "Full project report", "doc.richtext", ReportAudience::inHouse},
};

} // namespace

TEST(ReportKind, EveryKindInListOrderWithItsTextsSymbolAndAudience)
{
    // Stops here on a difference in length, because the loop could otherwise read past the end of
    // the table.
    ASSERT_EQ(std::size(kindCases), allReportKinds.size());
    for (size_t i = 0; i < allReportKinds.size(); ++i) {
        const KindCase& expected = kindCases[i];
        SCOPED_TRACE(expected.raw);
        EXPECT_EQ(allReportKinds[i], expected.kind);
        EXPECT_EQ(rawValue(expected.kind), QString::fromLatin1(expected.raw));
        EXPECT_EQ(reportKindFromRawValue(QString::fromLatin1(expected.raw)), expected.kind);
        EXPECT_EQ(title(expected.kind), QString::fromLatin1(expected.title));
        EXPECT_EQ(systemImage(expected.kind), QString::fromLatin1(expected.symbol));
        EXPECT_EQ(audience(expected.kind), expected.audience);
        EXPECT_TRUE(explanation(expected.kind).endsWith(u'.'));
        // The reports window draws the symbol from our own icons.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/") + systemImage(expected.kind) + QStringLiteral(".svg")));
    }
    EXPECT_EQ(explanation(ReportKind::workload),
              "Open, in-progress, blocked and overdue tickets per person, and what each finished recently. "
              "Load balancing, not performance.");
}

// No trimming and no change of case takes place, and text that names no kind gives nullopt rather
// than a default.
TEST(ReportKind, OnlyTheExactRawValueNamesAKind)
{
    for (const char* text : {"Forecast", "FORECAST", "epicprogress", "", " forecast", "forecast ", "full_project"})
        EXPECT_EQ(reportKindFromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
}

namespace {

const UserCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};

// Builds the instant from a wall-clock time in Berlin, so the expected values follow summer time
// by themselves.
Instant berlinTime(int year, int month, int day, int hour, int minute)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), berlin.timeZone));
}

Instant berlinMidnight(int year, int month, int day) { return berlinTime(year, month, day, 0, 0); }

} // namespace

TEST(ReportOptions, LastDaysEndsWithTheStartOfTodayInTheUsersCalendar)
{
    struct Case {
        const char* name;
        int64_t days;
        Instant now;
        Instant from;
        Instant to;
    };
    // Today counts as one of the days, so the start is days - 1 back from today: 14 days on 20
    // March give 7 March, 0 give 21 March and -2 give 23 March. Across the spring change 7 days
    // reach back 143 hours, not 144; steps of 24 hours would land at 23:00 on 26 March. INT64_MIN,
    // where days - 1 would overflow, gives today for both ends.
    const Case cases[] = {
        {"fourteen days asked on 20 March", 14, berlinTime(2026, 3, 20, 15, 0), berlinMidnight(2026, 3, 7),
         berlinMidnight(2026, 3, 20)},
        {"a few minutes after midnight", 14, berlinTime(2026, 3, 20, 0, 3), berlinMidnight(2026, 3, 7),
         berlinMidnight(2026, 3, 20)},
        {"a few minutes before the next midnight", 14, berlinTime(2026, 3, 20, 23, 57), berlinMidnight(2026, 3, 7),
         berlinMidnight(2026, 3, 20)},
        {"one day is today alone", 1, berlinTime(2026, 3, 20, 9, 0), berlinMidnight(2026, 3, 20),
         berlinMidnight(2026, 3, 20)},
        {"zero days start a day after the end", 0, berlinTime(2026, 3, 20, 9, 0), berlinMidnight(2026, 3, 21),
         berlinMidnight(2026, 3, 20)},
        {"a negative count moves the start further ahead", -2, berlinTime(2026, 3, 20, 9, 0),
         berlinMidnight(2026, 3, 23), berlinMidnight(2026, 3, 20)},
        // Clocks go forward on 29 March 2026: that day has 23 hours, and the
        // period still starts at a midnight, not 24-hour steps back.
        {"across the spring change", 7, berlinTime(2026, 4, 2, 12, 0), berlinMidnight(2026, 3, 27),
         berlinMidnight(2026, 4, 2)},
        {"across the autumn change", 7, berlinTime(2026, 10, 29, 12, 0), berlinMidnight(2026, 10, 23),
         berlinMidnight(2026, 10, 29)},
        {"a count beyond any calendar", INT64_MIN, berlinTime(2026, 3, 20, 9, 0), berlinMidnight(2026, 3, 20),
         berlinMidnight(2026, 3, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportOptions options = ReportOptions::lastDays(c.days, c.now, berlin);
        EXPECT_EQ(options.from.toDateTime(), c.from.toDateTime());
        // The end is the start of today and not the time of asking, so 00:03 and 23:57 on the same
        // day give one period.
        EXPECT_EQ(options.to.toDateTime(), c.to.toDateTime());
    }
}
