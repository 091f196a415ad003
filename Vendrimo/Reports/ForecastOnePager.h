#pragma once

#include "Forecast/ForecastInput.h"
#include "Kit/PageContent.h"
#include "Reports/ForecastHistory.h"
#include "Reports/ProjectSummary.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The one page of the client's delivery forecast: how far the project has
// come, the date the remaining work is 85% likely to be finished by, the
// dates at each confidence level, the forecast read aloud, the chance of the
// agreed date, the curve of the simulated futures and how to read it all.
// Without a forecast, or with nothing left, the page says so instead.
class ForecastOnePager : public PageContent {
public:
    // `colours` holds one colour per level, by position.
    ForecastOnePager(std::optional<WhenForecast> forecast, std::optional<ForecastHistoryPoint> previous,
                     ProjectSummary summary, std::vector<int64_t> levels, std::vector<QColor> colours);

    // "12 of 40 tickets done (30%)".
    static QString progressText(const ProjectSummary& summary);
    static double progressShare(const ProjectSummary& summary);
    // "for the remaining 17 tickets".
    static QString remainingText(int64_t backlog);
    // How to read the forecast; the simulation count in the user's locale.
    static QString method(const WhenForecast& forecast);
    // Green from 85%, orange from 50%, red below: the unrounded chance decides.
    static QColor chanceColour(double confidencePct);
    // "85%": the chance rounded half away from zero.
    static QString chanceText(double confidencePct);

    static QString noForecastText();
    static QString nothingRemainsText();

    struct LevelTile {
        QString title;
        QString value;
        QString detail;
        QColor colour;
    };
    // One tile for each level with a date, in the levels' order.
    std::vector<LevelTile> levelTiles() const;
    // Whether the headline box of the 85% date shows.
    bool showsHeadline() const;
    QStringList narrative() const;

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    // Measures, or paints when given a painter, the whole page; the height used.
    double layOut(QPainter* painter, const QRectF& rect) const;

    std::optional<WhenForecast> m_forecast;
    std::optional<ForecastHistoryPoint> m_previous;
    ProjectSummary m_summary;
    std::vector<int64_t> m_levels;
    std::vector<QColor> m_colours;
};
