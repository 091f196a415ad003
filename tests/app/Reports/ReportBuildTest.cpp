#include <gtest/gtest.h>

#include "PdfSupport.h"
#include "ReportFixture.h"

#include "Forecast/ForecastService.h"
#include "Reports/ReportBuilder.h"

namespace {

std::optional<WhenForecast> demoForecast(ReportFixture& f)
{
    return ForecastService(f.context).input(*f.project, ForecastService::todayUTC(f.now)).runWhen();
}

QByteArray build(ReportFixture& f, ReportKind kind, const std::optional<WhenForecast>& forecast,
                 ReportOptions options = {})
{
    if (options == ReportOptions{})
        options = ReportOptions::lastDays(14, f.now);
    const auto bytes = ReportBuilder::render(
        ReportBuilder::frames(kind, options, *f.project, ReportFixture::branding(), f.now, forecast));
    EXPECT_TRUE(bytes);
    return bytes.value_or(QByteArray());
}

} // namespace

TEST(ReportBuild, EveryKindOfTheDemoIsACheckedA4DocumentWithItsTitlesAndAudience)
{
    ReportFixture f;
    f.project->setInternalName(QStringLiteral("Priya"));
    f.logWhenForecasts(12);
    f.logByDateForecasts(3);
    const auto forecast = demoForecast(f);
    const QString today = displayText(civilDateUTC(f.now));
    const QString localToday = displayText(civilDateLocal(f.now, UserCalendar::current()));

    struct Case {
        ReportKind kind;
        int pages;
        QStringList titles;
        QString subtitle;
    };
    const Case cases[] = {
        {ReportKind::forecast, 1, {"Delivery forecast"}, "As of " + today},
        {ReportKind::epicProgress, 1, {"Progress by epic"}, {}},
        {ReportKind::completed, 1, {"Completed this period"}, " to "},
        {ReportKind::forecastHistory, 1, {"Forecast history"}, {}},
        {ReportKind::risks, 1, {"Risks and blockers"}, "As of " + localToday},
        {ReportKind::accuracy, 1, {"Forecast accuracy"}, {}},
        {ReportKind::workload, 1, {"Workload by person"}, "As of " + localToday},
        {ReportKind::flowHealth, 1, {"Flow health"}, "As of " + today},
        {ReportKind::fullProject, 3, {"Summary and forecast", "Flow metrics", "Epics and attention"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        const PdfFile pdf(build(f, c.kind, forecast), QStringLiteral("report-demo-") + rawValue(c.kind));
        EXPECT_TRUE(pdf.checks());
        ASSERT_EQ(pdf.pageCount(), c.pages);
        for (const QString& size : pdf.pageSizes())
            EXPECT_EQ(size, "595 x 842");
        for (int page = 1; page <= c.pages; ++page) {
            const QString text = pdf.pageText(page);
            EXPECT_TRUE(text.contains(c.titles[page - 1])) << text.toStdString();
            if (!c.subtitle.isEmpty()) {
                EXPECT_TRUE(text.contains(c.subtitle)) << text.toStdString();
            }
            const bool internal = audience(c.kind) == ReportAudience::inHouse;
            EXPECT_EQ(text.contains("INTERNAL"), internal);
            EXPECT_TRUE(text.contains(internal ? "Internal: for Priya" : "Prepared for Nadia Fenn"))
                << text.toStdString();
        }
    }
}
