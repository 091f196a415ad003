#pragma once

#include "Kit/PageContent.h"
#include "Kit/StatTile.h"
#include "Reports/RiskReport.h"

#include <QString>

#include <memory>
#include <vector>

// The page of the risks report: four headline tiles, the all-clear sentence
// when nothing needs attention, the blocked, overdue and longest-running
// tickets (at most `maxRows` each), every column over its limit, and the late
// and at-risk epics. The column list has no limit: when it outgrows the page
// it continues on the next, and what follows it goes with it.
class RiskPage : public PageContent {
public:
    // The whole report on one page.
    RiskPage(RiskReport risks, int64_t maxRows);

    // The report on as many pages as the room needs: everything but the
    // column list stays on the first page, the columns continue where they
    // must. Never fewer than one page.
    static std::vector<std::shared_ptr<RiskPage>> pages(const RiskReport& risks, int64_t maxRows, double width,
                                                        double room);

    std::vector<StatTile> tiles() const;
    // "In progress the longest (85% of finished work took 6.5 d or less)".
    QString ageingTitle() const;
    // "In Progress: 7 tickets, limit 5".
    static QString breachText(const WIPBreach& breach);
    // What follows the column's name: ": 7 tickets, limit 5". A long name
    // gives way to it.
    static QString breachFigures(const WIPBreach& breach);
    // "3/10 done" and "due 31 Oct 2026" (empty without a due day).
    static QString epicDoneText(const EpicStatusRow& row);
    static QString epicDueText(const EpicStatusRow& row);
    static QString allClearText();

    const RiskReport& risks() const { return m_risks; }
    // What this page shows of the report.
    bool showsHead() const { return m_head; }
    size_t breachesFrom() const { return m_breachesFrom; }
    size_t breachesTo() const { return m_breachesTo; }
    bool showsEpics() const { return m_epics; }

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    RiskPage(RiskReport risks, int64_t maxRows, bool head, size_t breachesFrom, size_t breachesTo, bool epics);

    double layOut(QPainter* painter, const QRectF& rect) const;

    RiskReport m_risks;
    int64_t m_maxRows = 8;
    bool m_head = true;
    size_t m_breachesFrom = 0;
    size_t m_breachesTo = 0;
    bool m_epics = true;
};
