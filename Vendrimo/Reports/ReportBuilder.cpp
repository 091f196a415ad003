/*
 * Takes a project to a finished PDF in stages: gather the forecast's input where the kind needs
 * one, run the forecast in the background, choose and frame the pages, then paint them.
 * makePDFWithForecastRun() directs this and leaves the last two stages to frames() and render(),
 * which run together once the forecast is back or known to be missing. frames() first collects
 * unframed entries, because a frame needs the total page count. Refusals by the forecast lead to a
 * report without one, while other failures reach the handler as a sentence.
 */
#include "Reports/ReportBuilder.h"

#include "Board/ProjectRecipients.h"
#include "Forecast/FlowMetricsSnapshot.h"
#include "Forecast/ForecastService.h"
#include "Forecast/ForecastServiceError.h"
#include "Kit/BackgroundRun.h"
#include "Kit/ReportColours.h"
#include "Model/CivilDateConversions.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Reports/AccuracyPage.h"
#include "Reports/CompletedLine.h"
#include "Reports/CompletedPage.h"
#include "Reports/CompletedReport.h"
#include "Reports/EpicProgressPage.h"
#include "Reports/EpicStatus.h"
#include "Reports/EpicsPage.h"
#include "Reports/FlowHealth.h"
#include "Reports/FlowHealthPage.h"
#include "Reports/FlowPage.h"
#include "Reports/ForecastAccuracy.h"
#include "Reports/ForecastHistory.h"
#include "Reports/ForecastHistoryPage.h"
#include "Reports/ForecastOnePager.h"
#include "Reports/PDFJoin.h"
#include "Reports/ProjectSummary.h"
#include "Reports/ReportData.h"
#include "Reports/RiskPage.h"
#include "Reports/RiskReport.h"
#include "Reports/SummaryPage.h"
#include "Reports/Workload.h"
#include "Reports/WorkloadPage.h"

#include <QBuffer>
#include <QMetaObject>
#include <QObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <utility>

#include "MonteCarlo.h"

namespace {

constexpr int64_t completedCapacity = 36;
constexpr int64_t riskRows = 8;
constexpr int64_t recentDays = 28;
// Used twice by the flow health report, for the weeks counted and for the first day of the cycle
// times, so both cover the same span.
constexpr int64_t throughputWeeks = 12;
constexpr int64_t fullReportEpics = 12;
constexpr int64_t fullReportRows = 6;

const std::vector<int64_t> levels = {50, 70, 85, 95};

// Matched to `levels` by position: 50 green, 70 yellow, 85 orange, 95 red. The two lists are
// handed over together, so a level added to one needs its entry at the same place in the other.
std::vector<QColor> levelColours()
{
    return {ReportColours::green(), ReportColours::yellow(), ReportColours::orange(), ReportColours::red()};
}

QString asOf(const QString& day) { return QStringLiteral("As of ") + day; }

// A page of the list before it is framed.
struct Entry {
    QString title;
    std::optional<QString> subtitle;
    std::shared_ptr<const PageContent> body;
};

// The room a page of this report gives its content: a document of two pages
// or more has the footer's page line, so that is the room to plan with.
QRectF plannedRoom(const ReportMeta& meta, const QString& title, const std::optional<QString>& subtitle)
{
    // Asked only for its geometry and never painted, so it needs no body.
    return ReportFrame(meta, title, subtitle, 1, 2, nullptr).contentRect();
}

// A template because a vector of pointers to one page type does not convert to a vector of
// pointers to PageContent, while each single pointer does.
template <class Page>
void addPages(std::vector<Entry>& entries, const QString& title, const std::optional<QString>& subtitle,
              const std::vector<std::shared_ptr<Page>>& pages)
{
    for (const auto& page : pages)
        entries.push_back({title, subtitle, page});
}

} // namespace

namespace ReportBuilder {

void makePDF(ReportKind kind, const ReportOptions& options, Project& project, ModelContext& context,
             const ReportBranding& branding, Instant now, QObject* receiver, PDFHandler done)
{
    makePDFWithForecastRun(&ForecastInput::runWhen, kind, options, project, context, branding, now, receiver,
                           std::move(done));
}

void makePDFWithForecastRun(ForecastRun run, ReportKind kind, const ReportOptions& options, Project& project,
                            ModelContext& context, const ReportBranding& branding, Instant now, QObject* receiver,
                            PDFHandler done)
{
    // Read once and copied into `finish` with the options, branding and `now`, so a change of time
    // zone during the run cannot split the report between two calendars. The context is captured
    // by reference and has to outlive the build.
    const UserCalendar calendar = UserCalendar::current();
    const QUuid projectID = project.id();
    // The project is looked up again once the forecast is back: it may have
    // been deleted while the forecast ran.
    auto finish = [kind, options, &context, branding, now, calendar, projectID,
                   done](const std::optional<WhenForecast>& forecast) {
        const Project* found = context.object<Project>(projectID);
        if (!found) {
            // Neither a PDF nor a failure: the caller gets no sentence to show for a deleted
            // project.
            done({});
            return;
        }
        // The PDF may still be none here, when render() cannot set up or finish its output.
        done({render(frames(kind, options, *found, branding, now, forecast, calendar)), std::nullopt});
    };

    // Stays empty in two cases, a kind without a forecast and a refused input; both take the
    // queued path below.
    std::optional<ForecastInput> input;
    if (needsForecast(kind)) {
        try {
            // Gathered here, before the background run starts, because it reads the model; the run
            // itself is given only the finished input.
            input = ForecastService(context).input(project, ForecastService::todayUTC(now));
        } catch (const ForecastServiceError&) {
            // The forecast's own refusals: the report goes without one, and its page says so.
        } catch (const ForecastException&) {
            // As above.
        } catch (...) {
            // Answered later, as every build is, so callers meet one order of events.
            QMetaObject::invokeMethod(
                receiver,
                [done, failure = BackgroundRun::sentenceOf(std::current_exception())] {
                    // The sentence was made in the capture, while the exception was still being
                    // handled. When this lambda runs, that exception is no longer the current one.
                    done({std::nullopt, failure});
                },
                Qt::QueuedConnection);
            return;
        }
    }
    if (!input) {
        QMetaObject::invokeMethod(
            receiver, [finish = std::move(finish)] { finish(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // The run belongs to the receiver: once the receiver is gone the result
    // has nobody to go to and is dropped.
    auto* background = new BackgroundRun(receiver);
    background->start(
        [run = std::move(run), input = std::move(*input)]() -> std::optional<WhenForecast> {
            // A refusal caught here becomes an empty result and goes to the first handler below.
            // Whatever else is thrown leaves the lambda and ends in the second one, which fails
            // the build.
            try {
                return run(input);
            } catch (const ForecastServiceError&) {
                // The forecast's own refusals: the report goes without one, and its page says so.
            } catch (const ForecastException&) {
                // As above.
            }
            return std::nullopt;
        },
        [background, finish = std::move(finish)](const std::optional<WhenForecast>& forecast) {
            // Deleted later, not at once, because this handler belongs to the run being disposed
            // of.
            background->deleteLater();
            finish(forecast);
        },
        // Any other failure is the build's.
        [background, done](const QString& failure) {
            background->deleteLater();
            done({std::nullopt, failure});
        });
}

// Has to agree with the cases in frames() that use `forecast`: a kind that shows one but is
// missing here would be handed none on each build.
bool needsForecast(ReportKind kind) { return kind == ReportKind::forecast || kind == ReportKind::fullProject; }

std::vector<ReportFrame> frames(ReportKind kind, const ReportOptions& options, const Project& project,
                                const ReportBranding& branding, Instant now,
                                const std::optional<WhenForecast>& forecast, const UserCalendar& calendar)
{
    const ReportAudience reader = audience(kind);
    const ReportMeta meta{project.name(), preparedFor(project, reader), now, branding, reader, calendar};
    // The two days can differ. At 23:30 UTC on 3 May a calendar two hours ahead is already at 4
    // May: the forecast and flow health pages then say 3 May, the risk and workload pages 4 May.
    const CivilDate todayUTC = civilDateUTC(now);
    const CivilDate localDay = civilDateLocal(now, calendar);
    const QString name = title(kind);

    std::vector<Entry> entries;
    switch (kind) {
    case ReportKind::forecast: {
        const std::vector<ForecastHistoryPoint> history = forecastHistory(project);
        // `forecast` may be none; the page is added all the same, so the report keeps its one
        // page.
        entries.push_back({name, asOf(displayText(todayUTC)),
                           std::make_shared<ForecastOnePager>(forecast, previousForecast(history, todayUTC),
                                                              projectSummary(project, now), levels, levelColours())});
        break;
    }
    case ReportKind::epicProgress:
        addPages(entries, name, std::nullopt,
                 EpicProgressPage::pages(epicStatuses(project, now, calendar), projectSummary(project, now)));
        break;
    case ReportKind::completed: {
        // The options may come in either order: from 10 May to 1 May is reported as 1 May to 10
        // May. Sorting the instants before turning them into days keeps `first` from falling after
        // `last`.
        const Instant start = std::min(options.from, options.to);
        const Instant end = std::max(options.from, options.to);
        const CivilDate first = civilDateLocal(start, calendar);
        const CivilDate last = civilDateLocal(end, calendar);
        const CompletedReport report = completedReport(project, first, last, calendar);
        const std::optional<QString> subtitle = displayText(first) + QStringLiteral(" to ") + displayText(last);
        // Measured with the same title and subtitle the entries get below. With others the room
        // could differ from that of the real frame, and the pages would be cut to the wrong
        // height.
        const double room = plannedRoom(meta, name, subtitle).height();
        const std::vector<CompletedLine::Page> pages = CompletedLine::pages(report, completedCapacity, room);
        // Only the first page is built with the closing argument true, so the pages have to be
        // added in their order.
        for (size_t i = 0; i < pages.size(); ++i)
            entries.push_back({name, subtitle, std::make_shared<CompletedPage>(report, pages[i], i == 0)});
        break;
    }
    case ReportKind::forecastHistory:
        entries.push_back(
            {name, std::nullopt, std::make_shared<ForecastHistoryPage>(forecastHistory(project), calendar)});
        break;
    case ReportKind::risks: {
        const std::optional<QString> subtitle = asOf(displayText(localDay));
        const QRectF room = plannedRoom(meta, name, subtitle);
        addPages(entries, name, subtitle,
                 RiskPage::pages(riskReport(project, now, calendar), riskRows, room.width(), room.height()));
        break;
    }
    case ReportKind::accuracy:
        entries.push_back({name, std::nullopt, std::make_shared<AccuracyPage>(accuracyReport(project, now))});
        break;
    case ReportKind::workload: {
        const std::optional<QString> subtitle = asOf(displayText(localDay));
        const QRectF room = plannedRoom(meta, name, subtitle);
        addPages(entries, name, subtitle,
                 WorkloadPage::pages(workload(project, now, recentDays, calendar), room.width(), room.height()));
        break;
    }
    case ReportKind::flowHealth: {
        const std::vector<FlowTicket> tickets = flowTickets(project);
        // Twelve weeks are 84 days with today among them, hence 83 days back: for 31 March in a
        // year that is not a leap year, the span starts on 7 January. Without the minus one it
        // would hold 85 days.
        const Instant since = utcMidnight(todayUTC.addingDays(-(throughputWeeks * 7 - 1)));
        const std::optional<QString> subtitle = asOf(displayText(todayUTC));
        const QRectF room = plannedRoom(meta, name, subtitle);
        // One page with the whole content is made first and then cut into pages that fit the room.
        const FlowHealthPage whole(flowHealth(project, now),
                                   FlowMetrics::weeklyThroughput(tickets, todayUTC, throughputWeeks),
                                   FlowMetrics::cycleTimes(tickets, since), since, now);
        addPages(entries, name, subtitle, FlowHealthPage::pages(whole, room.width(), room.height()));
        break;
    }
    case ReportKind::fullProject: {
        ReportData data = fullReportData(project, now, calendar);
        // Set before the pages are made, since they are built from `data` as it stands at that
        // moment.
        data.forecast = forecast;
        entries.push_back({QStringLiteral("Summary and forecast"), std::nullopt,
                           std::make_shared<SummaryPage>(data, levels, levelColours())});
        entries.push_back({QStringLiteral("Flow metrics"), std::nullopt, std::make_shared<FlowPage>(data, calendar)});
        // The last use of `data`, which is why it can be moved. A page added after this one would
        // find it emptied.
        entries.push_back({QStringLiteral("Epics and attention"), std::nullopt,
                           std::make_shared<EpicsPage>(std::move(data), fullReportEpics, fullReportRows)});
        break;
    }
    }

    std::vector<ReportFrame> framed;
    framed.reserve(entries.size());
    // Known only now that the entries are complete; three entries are numbered 1, 2 and 3 of 3.
    const auto count = int64_t(entries.size());
    for (int64_t i = 0; i < count; ++i) {
        Entry& entry = entries[size_t(i)];
        // The body moves into its frame, so the entry must not be used afterwards.
        framed.emplace_back(meta, entry.title, entry.subtitle, i + 1, count, std::move(entry.body));
    }
    return framed;
}

std::optional<QByteArray> render(const std::vector<ReportFrame>& pages)
{
    // Qt cannot finish a document it never drew a page into.
    if (pages.empty())
        return pdfWithoutPages();

    // The writer writes through the buffer into these bytes. Declared in this order, they are
    // destroyed in reverse, so neither target goes before its user.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QPdfWriter writer(&buffer);
    // Exactly 595 × 842 points: the named A4 size is 595.28 × 841.89.
    writer.setPageSize(QPageSize(ReportFrame::pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the frames can draw in points. At 144
    // the same drawing would fill only half the width and height.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Vendrimo"));

    QPainter painter;
    // Beginning opens the first page, so size, margins and resolution have to be set before it.
    if (!painter.begin(&writer))
        return std::nullopt;
    // Pages of one document normally share one branding; decode its logo once.
    std::optional<QByteArray> decodedFrom;
    QImage logo;
    for (size_t i = 0; i < pages.size(); ++i) {
        const ReportFrame& page = pages[i];
        // Called from the second page on, as the first is already open; three pages need two
        // calls. A call for the first would leave a blank page in front.
        if (i > 0 && !writer.newPage()) {
            painter.end();
            return std::nullopt;
        }
        // Compared with the logo last decoded, not with all earlier ones: pages with logos A, A, B
        // decode twice, and A, B, A three times.
        if (page.meta().branding.logoPNG != decodedFrom) {
            decodedFrom = page.meta().branding.logoPNG;
            logo = ReportFrame::decodeLogo(page.meta().branding);
        }
        page.paint(painter, logo);
    }
    // Ending the painter writes the closing part of the PDF, so the bytes are complete only after
    // it, and a failure here discards them.
    if (!painter.end())
        return std::nullopt;
    buffer.close();
    return bytes;
}

QString preparedFor(const Project& project, ReportAudience audience)
{
    switch (audience) {
    case ReportAudience::customer: {
        const QString client = ProjectRecipients::clientLine(project);
        return client.isEmpty() ? QString() : QStringLiteral("Prepared for ") + client;
    }
    case ReportAudience::inHouse:
        if (project.internalName().isEmpty())
            return QStringLiteral("Internal use only");
        return QStringLiteral("Internal: for ") + project.internalName();
    }
    // Reached only by a value outside the enumerators, as both cases above return.
    return {};
}

} // namespace ReportBuilder
