#pragma once

#include "Reports/ReportAudience.h"
#include "Reports/ReportFrame.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class Project;

// Turns report pages into PDF documents. Reports and development packs share
// the render routine and the list cutting, so their pages look and number alike.
namespace ReportBuilder {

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
