#pragma once

#include "Kit/PageContent.h"
#include "Kit/ReportCursor.h"
#include "Kit/StatTile.h"
#include "Reports/StackedBar.h"
#include "Reports/Workload.h"

#include <QString>

#include <memory>
#include <vector>

// A page of the workload report: on the first page four tiles that total
// every row, then one table row per person with a bar of the open work
// (doing, then to do) scaled to the busiest person of the whole report, and
// the note that this is about load, not performance, at the foot of every
// page. Rows that do not fit continue on the next page under the header.
class WorkloadPage : public PageContent {
public:
    // Every row on one page.
    explicit WorkloadPage(std::vector<WorkloadRow> rows);

    // The rows on as many pages as the room needs; never fewer than one page.
    static std::vector<std::shared_ptr<WorkloadPage>> pages(const std::vector<WorkloadRow>& rows, double width,
                                                            double room);

    // The largest open work of the rows, or 1 without rows.
    static double busiest(const std::vector<WorkloadRow>& rows);
    static std::vector<StatTile> tiles(const std::vector<WorkloadRow>& rows);
    StackedBar bar(const WorkloadRow& row) const;

    static QString emptyText();
    static QString note();

    const std::vector<WorkloadRow>& rows() const { return m_rows; }
    bool first() const { return m_first; }
    double maximum() const { return m_maximum; }

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    WorkloadPage(std::vector<WorkloadRow> rows, std::vector<StatTile> tiles, std::vector<ReportColumn> columns,
                 double maximum, bool first, bool empty);

    double layOut(QPainter* painter, const QRectF& rect) const;

    std::vector<WorkloadRow> m_rows;
    std::vector<StatTile> m_tiles;
    // The table's widths, fitted to the counts of the whole report.
    std::vector<ReportColumn> m_columns;
    double m_maximum = 1;
    bool m_first = true;
    bool m_empty = false; // the report has no rows at all
};
