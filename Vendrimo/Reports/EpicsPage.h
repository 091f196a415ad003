#pragma once

#include "Kit/PageContent.h"
#include "Reports/ReportData.h"

#include <QString>

#include <optional>

// The third page of the full project report: up to `maxEpics` epics with
// their progress, share done and due day, and three lists of up to `maxRows`
// tickets that need attention: blocked, overdue and longest in progress.
class EpicsPage : public PageContent {
public:
    EpicsPage(ReportData data, int64_t maxEpics, int64_t maxRows);

    // "and 3 more" when a list holds more than its limit.
    static std::optional<QString> moreText(size_t count, int64_t limit);
    // The due column: the due text, " late" after it when late.
    static QString dueText(const ReportEpicRow& row);

    static QString noEpicsText();

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double layOut(QPainter* painter, const QRectF& rect) const;

    ReportData m_data;
    int64_t m_maxEpics = 12;
    int64_t m_maxRows = 6;
};
