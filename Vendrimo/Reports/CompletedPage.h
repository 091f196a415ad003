#pragma once

#include "Kit/PageContent.h"
#include "Reports/CompletedLine.h"
#include "Reports/CompletedReport.h"

#include <QString>

#include <vector>

// One page of the completed-work report: on the first page a headline with
// the number of tickets and the period, then the page's changelog lines: a
// heading with the epic's dot, name and count for each group, one row per
// finished ticket with its reference, title and day.
class CompletedPage : public PageContent {
public:
    CompletedPage(const CompletedReport& report, std::vector<CompletedLine> lines, bool first);

    static constexpr double lineSpacing = 6;

    // "12 tickets completed from 1 Oct 2026 to 14 Oct 2026".
    static QString headline(const CompletedReport& report);
    static QString emptyText();
    // The heading's name as shown: " (continued)" on a repeated heading.
    static QString headingName(const CompletedLine::Group& group);

    // The height of one line, and of what stands above the first line (the
    // headline on the first page), as the page lays them out.
    static double lineHeight(const CompletedLine& line);
    static double topHeight(bool first);

    const std::vector<CompletedLine>& lines() const { return m_lines; }
    bool first() const { return m_first; }

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    // Only the headline's figures: a page of a long changelog must not carry
    // the whole changelog.
    CompletedReport m_report;
    std::vector<CompletedLine> m_lines;
    bool m_first = false;
};
