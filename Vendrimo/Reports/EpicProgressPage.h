#pragma once

#include "Kit/PageContent.h"
#include "Reports/EpicStatus.h"
#include "Reports/ProjectSummary.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

// A page of the epic progress report: on the first page four headline tiles
// (tickets done, epics complete, at risk, late), then a table of up to 15
// epics with their share done, due day and status, and the legend of the
// status rules at the foot of every page.
class EpicProgressPage : public PageContent {
public:
    // The epic counts of the headline tiles, over every epic of the report.
    struct Tally {
        int64_t epics = 0;
        int64_t complete = 0;
        int64_t atRisk = 0;
        int64_t late = 0;
    };
    static Tally tally(const std::vector<EpicStatusRow>& rows);

    static constexpr int64_t rowsPerPage = 15;

    // The report's pages: the rows in pieces of 15, the tiles on the first
    // page only, counting all rows; one page without rows when there are none.
    static std::vector<std::shared_ptr<EpicProgressPage>> pages(const std::vector<EpicStatusRow>& rows,
                                                                const ProjectSummary& summary);

    // `tally` is what the first page's tiles count; the tiles show only when `first`.
    EpicProgressPage(std::vector<EpicStatusRow> rows, ProjectSummary summary, bool first, Tally tally);

    static QString statusLabel(EpicStatus status);
    static QColor statusColour(EpicStatus status);
    static QString legend();
    static QString emptyText();
    // "3/10", and the due column's text: the day, or "—" without one.
    static QString doneText(const EpicStatusRow& row);
    static QString dueText(const EpicStatusRow& row);

    struct Tile {
        QString title;
        QString value;
        QString detail;
        QColor colour;
    };
    std::vector<Tile> tiles() const;

    const std::vector<EpicStatusRow>& rows() const { return m_rows; }
    bool first() const { return m_first; }

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double tableHeight() const;

    std::vector<EpicStatusRow> m_rows;
    ProjectSummary m_summary;
    bool m_first = false;
    Tally m_tally;
};
