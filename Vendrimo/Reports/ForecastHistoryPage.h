#pragma once

#include "Kit/ChartKit.h"
#include "Kit/PageContent.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"
#include "Reports/ForecastHistory.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One plotted value of the history chart: a level's date of one logged forecast.
struct HistoryLine {
    QString id;    // "85-" and the forecast's id in upper case
    QString level; // "50%", "85%" or "95%"
    Instant runAt;
    Instant date; // the level's day at noon in the user's calendar
};

// The page of the forecast history report: how far the 85% date has moved
// since the first and the previous logged forecast, the 50/85/95% dates of
// every logged forecast over the day it was run with the agreed date, and a
// table of the newest ten.
class ForecastHistoryPage : public PageContent {
public:
    static constexpr int64_t tableRows = 10;

    explicit ForecastHistoryPage(std::vector<ForecastHistoryPoint> points,
                                 UserCalendar calendar = UserCalendar::current());

    const std::vector<ForecastHistoryPoint>& points() const { return m_points; }

    // Three per point, in the points' order: 50%, 85%, 95%.
    std::vector<HistoryLine> lines() const;
    // The two movement sentences of the 85% date; none below two points.
    QStringList movement() const;
    // "Since … (3 Sep 2026), the 85% date has moved later by 12 days."
    static QString sentence(const QString& opening, int64_t days);
    // "—", "31 Oct" or "31 Oct, 72%".
    static QString agreed(const ForecastHistoryPoint& point);
    // "2 older forecasts not shown"; none when every point is in the table.
    std::optional<QString> olderText() const;
    // The cells of the table's rows, newest first.
    std::vector<QStringList> tableTexts() const;

    static QString emptyText();
    static QString singleText();
    static QString legend();

    ChartKit::Chart chart() const;

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double layOut(QPainter* painter, const QRectF& rect) const;

    std::vector<ForecastHistoryPoint> m_points;
    UserCalendar m_calendar;
};
