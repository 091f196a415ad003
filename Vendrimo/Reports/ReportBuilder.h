#pragma once

#include "Forecast/ForecastInput.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"
#include "Reports/ReportAudience.h"
#include "Reports/ReportBranding.h"
#include "Reports/ReportFrame.h"
#include "Reports/ReportKind.h"
#include "Reports/ReportOptions.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ModelContext;
class Project;
class QObject;

// Turns report pages into PDF documents. Reports and development packs share
// the render routine and the list cutting, so their pages look and number alike.
namespace ReportBuilder {

// What a finished build hands back: the PDF; or none, when it could not be
// drawn, the project was deleted while its forecast ran, or a failure
// stopped it, whose sentence `failure` then holds to be shown as it stands.
struct BuildResult {
    std::optional<QByteArray> pdf;
    std::optional<QString> failure;
};
using PDFHandler = std::function<void(BuildResult)>;

// Builds one report of the project as of `now` and hands the PDF to `done`
// on the main thread, always later than this call returns, through
// `receiver`: once the receiver is gone, `done` is never called. The
// delivery forecast and the full project report run their forecast on the
// thread pool; a forecast that refuses its input leaves the report without
// one, while any other failure (the store's, the run's) fails the build. Nothing is
// saved but the project's cold-start filler the first time a forecast is
// made for it. Builds keep no state and may overlap. Main thread.
void makePDF(ReportKind kind, const ReportOptions& options, Project& project, ModelContext& context,
             const ReportBranding& branding, Instant now, QObject* receiver, PDFHandler done);

// How a build runs its forecast on the thread pool, on its own copy of the input.
using ForecastRun = std::function<WhenForecast(const ForecastInput&)>;
// makePDF with the forecast run given (makePDF runs ForecastInput::runWhen),
// so that a test can run one that refuses its input or fails otherwise. A
// ForecastException or ForecastServiceError is the forecast's refusal.
void makePDFWithForecastRun(ForecastRun run, ReportKind kind, const ReportOptions& options, Project& project,
                            ModelContext& context, const ReportBranding& branding, Instant now, QObject* receiver,
                            PDFHandler done);

// Whether the kind's report shows a delivery forecast.
bool needsForecast(ReportKind kind);

// The report's framed pages at `now`, `forecast` being the delivery forecast
// of the kinds that show one. Days other than forecast days are days of
// `calendar`. At least one page. Main thread.
std::vector<ReportFrame> frames(ReportKind kind, const ReportOptions& options, const Project& project,
                                const ReportBranding& branding, Instant now,
                                const std::optional<WhenForecast>& forecast,
                                const UserCalendar& calendar = UserCalendar::current());

// The framed pages drawn into one PDF, one page each, every page 595 × 842
// points; none only when the PDF output cannot be set up. No pages give a
// valid document without pages. Main thread.
std::optional<QByteArray> render(const std::vector<ReportFrame>& pages);

// The prepared-for line of a report: "Prepared for " and the client's name
// and company for the client (empty when neither is set); "Internal: for "
// and the internal recipient's name, or "Internal use only", for internal
// reports. The stored texts are used as they are.
QString preparedFor(const Project& project, ReportAudience audience);

// The items cut into consecutive pieces of at most `size`, in order; only the
// last may be shorter. An empty list or a size below 1 gives no pieces.
template <typename T>
std::vector<std::vector<T>> chunked(const std::vector<T>& items, int64_t size)
{
    std::vector<std::vector<T>> pieces;
    if (size < 1 || items.empty())
        return pieces;
    const auto step = static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(items.size())));
    pieces.reserve((items.size() + step - 1) / step);
    for (size_t start = 0; start < items.size(); start += step)
        pieces.emplace_back(items.begin() + start, items.begin() + std::min(start + step, items.size()));
    return pieces;
}

} // namespace ReportBuilder
