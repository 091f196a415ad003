/*
 * Lays out one finished by-date forecast from top to bottom in the constructor: heading, level
 * cards, commitment line, optional what-if note, history chart and its provenance. The view keeps
 * its own copy of the result and has no way to update, so a new forecast needs a new view. The
 * text accessors read back from the labels themselves.
 */
#include "Forecast/ByDateResultView.h"

#include "Forecast/CommitmentLine.h"
#include "Forecast/ForecastTexts.h"
#include "Forecast/HistoryChart.h"
#include "Forecast/LevelCard.h"
#include "Kit/FormParts.h"
#include "Kit/ResultParts.h"
#include "Model/IntegerText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ByDateResultView::ByDateResultView(const ByDateForecast& result, QWidget* parent) : QWidget(parent), m_result(result)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_heading = headingLabel(ForecastTexts::byDateHeading(result));
    layout->addWidget(m_heading);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (std::size_t i = 0; i < ResultParts::levels.size(); ++i) {
        const int64_t level = ResultParts::levels[i];
        // A level missing from the counts shows as "at least 0 tickets" instead of losing its
        // card. Only a count of exactly 1 takes the singular.
        const auto found = result.counts.find(level);
        const int64_t count = found != result.counts.end() ? found->second : 0;
        auto* card = new LevelCard(
            plainIntegerText(level) + QStringLiteral("% likely"), QStringLiteral("at least ") + plainIntegerText(count),
            count == 1 ? QStringLiteral("ticket") : QStringLiteral("tickets"), ResultParts::levelColour(i));
        m_cards.push_back(card);
        cards->addWidget(card, 1);
    }
    layout->addLayout(cards);

    // The subject stops at "by" because CommitmentLine adds " then" itself: a backlog of 12 reads
    // "chance of all 12 remaining tickets done by then".
    m_commitment = new CommitmentLine(result.target, result.backlogDonePct,
                                      QStringLiteral("all ") + plainIntegerText(result.backlog)
                                          + QStringLiteral(" remaining tickets done by"));
    layout->addWidget(m_commitment);
    // Without a what-if change m_whatIf stays null, which is why whatIfNoteText() tests it before
    // reading.
    if (result.whatIfPercent != 0) {
        m_whatIf = captionLabel(ForecastTexts::whatIfNote(result.whatIfPercent));
        layout->addWidget(m_whatIf);
    }
    m_history = new HistoryChart(result.history);
    layout->addWidget(m_history);
    m_provenance = captionLabel(ForecastTexts::provenanceText(result.history));
    layout->addWidget(m_provenance);
}

QString ByDateResultView::headingText() const { return m_heading->text(); }
QString ByDateResultView::whatIfNoteText() const { return m_whatIf ? m_whatIf->text() : QString(); }
QString ByDateResultView::provenanceText() const { return m_provenance->text(); }
