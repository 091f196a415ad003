/*
 * Runs a forecast for one iteration and shows it as a chance, a verdict and capacity counts.
 * follow compares the iteration with the signature of the last refresh and calls refresh when they
 * differ. refresh drops the outcome of a run still going, reads the input from the model and hands
 * a copy to the background run, which ends in store or storeError. These two keep at most one of
 * m_forecast and m_error set, and showOutcome derives from that pair whether the error, the
 * progress bar or the body shows.
 */
#include "Planning/IterationOutlookCard.h"

#include "Board/IterationQueries.h"
#include "Forecast/ForecastService.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Kit/Chance.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "MonteCarlo.h"

namespace {

QLabel* plainLabel(const QFont& font)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A sentence that may quote the user's words: its lines break a long one.
WrappingLabel* wrappingLabel(const QFont& font)
{
    auto* label = new WrappingLabel;
    label->setFont(font);
    return label;
}

// Scales with the body style: 13 points become 33.8. The body font must be sized in points, since
// Qt reports -1 as the point size of a font sized in pixels.
QFont chanceFont()
{
    QFont font = fontFor(TextStyle::body);
    font.setPointSizeF(font.pointSizeF() * 2.6);
    font.setBold(true);
    return font;
}

QString tickets(int64_t open)
{
    return open == 1 ? QStringLiteral("1 open ticket") : plainIntegerText(open) + QStringLiteral(" open tickets");
}

} // namespace

// Holds what follow regards as a reason for a new run. A change that leaves all six values equal,
// such as a new name for the iteration, starts none, so a further reason has to be added here.
IterationOutlookCard::Signature IterationOutlookCard::signatureOf(const Iteration& iteration)
{
    return {iteration.id(),
            qint64(openTickets(iteration).size()),
            qint64(activeTickets(iteration).size()),
            iteration.startDate(),
            iteration.endDate(),
            iteration.state()};
}

// Both limits belong to the better verdict, and the value is compared unrounded: 85 is "On track",
// 84.9 and 50 are "At risk", 49.9 is "Unlikely".
QString IterationOutlookCard::verdict(double probabilityPct)
{
    if (probabilityPct >= 85)
        return QStringLiteral("On track");
    if (probabilityPct >= 50)
        return QStringLiteral("At risk");
    return QStringLiteral("Unlikely");
}

QString IterationOutlookCard::sentence(const IterationForecast& forecast)
{
    // With no day left there is no chance to speak of, so the sentence states what is still open
    // instead.
    if (forecast.daysLeft == 0)
        return QStringLiteral("The last day has passed with ") + tickets(forecast.open)
               + QStringLiteral(" still open.");
    const QString days = forecast.daysLeft == 1 ? QStringLiteral("1 day")
                                                : plainIntegerText(forecast.daysLeft) + QStringLiteral(" days");
    return QStringLiteral("Chance that the ") + tickets(forecast.open) + QStringLiteral(" are done by ")
           + displayText(forecast.lastDay) + QStringLiteral(", with ") + days + QStringLiteral(" of work left.");
}

IterationOutlookCard::IterationOutlookCard(ModelContext& context, const QUuid& projectID, const QUuid& iterationID,
                                           Clock clock, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_projectID(projectID),
      m_iterationID(iterationID),
      m_clock(std::move(clock)),
      m_run(new BackgroundRun(this))
{
    connect(m_run, &BackgroundRun::ended, this, [this] { emit runEnded(); });
    setObjectName(QStringLiteral("outlookCard"));
    // Without this attribute Qt does not paint a style sheet background on a subclass of QWidget.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object, so the background and the round corners are not repeated on
    // the child widgets.
    setStyleSheet(QStringLiteral("#outlookCard { background: rgba(120, 120, 128, 0.10); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(plainLabel(fontFor(TextStyle::headline)));
    // Item 0 is the heading added just above, and plainLabel made it, so the cast to QLabel holds.
    // Nothing may be put into the column before it.
    static_cast<QLabel*>(column->itemAt(0)->widget())->setText(QStringLiteral("Will it finish in time?"));

    m_errorText = wrappingLabel(fontFor(TextStyle::body));
    m_errorText->setObjectName(QStringLiteral("outlookError"));
    setTextColour(m_errorText, colourOf(NamedColour::orange));
    column->addWidget(m_errorText);

    m_progress = new QProgressBar;
    // An empty range turns the bar into a busy indicator, as the run reports no steps.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(120, 6);
    column->addWidget(m_progress);

    // Holds all that depends on a forecast, so that one call hides it while there is an error or
    // no outcome yet.
    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_nothingOpen = secondaryLabel(QString());
    body->addWidget(m_nothingOpen);

    m_chanceRow = new QWidget;
    auto* chanceRow = new QHBoxLayout(m_chanceRow);
    chanceRow->setContentsMargins(0, 0, 0, 0);
    chanceRow->setSpacing(10);
    m_chance = plainLabel(chanceFont());
    m_chance->setObjectName(QStringLiteral("chance"));
    chanceRow->addWidget(m_chance, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_verdict = plainLabel(fontFor(TextStyle::headline));
    m_verdict->setObjectName(QStringLiteral("verdict"));
    words->addWidget(m_verdict);
    m_sentence = wrappingLabel(fontFor(TextStyle::callout));
    m_sentence->setObjectName(QStringLiteral("sentence"));
    words->addWidget(m_sentence);
    words->addStretch(1);
    chanceRow->addLayout(words, 1);
    body->addWidget(m_chanceRow);

    m_capacity = new QWidget;
    auto* capacity = new QVBoxLayout(m_capacity);
    capacity->setContentsMargins(0, 0, 0, 0);
    capacity->setSpacing(4);
    m_capacityTitle = secondaryLabel(QString(), TextStyle::caption);
    m_capacityTitle->setFont(boldFontFor(TextStyle::caption));
    capacity->addWidget(m_capacityTitle);
    auto* levels = new QHBoxLayout;
    levels->setSpacing(14);
    // One column per confidence level. m_counts is filled in the order of confidenceLevels, and
    // showOutcome relies on this when it uses one index for both.
    for (int64_t level : confidenceLevels) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(0);
        QLabel* count = plainLabel(boldFontFor(TextStyle::title3));
        stack->addWidget(count);
        QFont small = fontFor(TextStyle::caption);
        small.setPointSizeF(small.pointSizeF() * 0.92);
        // On one line where the panel has room, on two in a narrow window.
        auto* caption = new WrappingLabel(plainIntegerText(level) + QStringLiteral("% sure of at least"));
        caption->setPrefersOneLine(true);
        setSecondaryColour(caption);
        caption->setFont(small);
        stack->addWidget(caption);
        levels->addLayout(stack);
        m_counts.push_back(count);
    }
    levels->addStretch(1);
    capacity->addLayout(levels);
    capacity->addWidget(secondaryLabel(
        QStringLiteral("This is how many tickets the team is likely to finish, not how many are in the iteration. "
                       "Green means that level covers the open tickets."),
        TextStyle::caption));
    body->addWidget(m_capacity);
    m_coldStart = secondaryLabel(QString(), TextStyle::caption);
    m_coldStart->setObjectName(QStringLiteral("coldStartNote"));
    body->addWidget(m_coldStart);
    column->addWidget(m_body);

    // Neither a forecast nor an error is set yet, so this shows the progress bar. The constructor
    // starts no run; refresh or follow has to be called for that.
    showOutcome();
}

IterationOutlookCard::~IterationOutlookCard() = default;

bool IterationOutlookCard::isRunning() const { return m_run->isRunning(); }

// Ends in one of three ways: a card without outcome when there is nothing to forecast, an error
// when the input is refused, or a started run that reports later.
void IterationOutlookCard::refresh()
{
    // Whatever runs now was asked for an older state of the iteration: its
    // outcome must not replace the one asked for here.
    m_run->invalidate();
    Project* project = m_context.object<Project>(m_projectID);
    Iteration* iteration = m_context.object<Iteration>(m_iterationID);
    if (!project || !iteration || iteration->state() == IterationState::closed) {
        // The signature of a closed iteration is kept too, so that follow does not refresh again
        // until something about it changes.
        m_signature = iteration ? std::optional(signatureOf(*iteration)) : std::nullopt;
        m_forecast.reset();
        m_error.reset();
        showOutcome();
        return;
    }
    // Taken before the input is asked for, so a refused iteration also counts as seen, and follow
    // does not ask again while it stays the same.
    m_signature = signatureOf(*iteration);
    IterationForecastInput input;
    // The model is read here, before the run starts; the work itself gets nothing but the finished
    // input.
    if (const std::optional<QString> refusal = refusalOf([&] {
            input =
                ForecastService(m_context).input(*project, *iteration, 0, m_clock.todayUTC(), UserCalendar::current());
        })) {
        storeError(*refusal);
        return;
    }
    // Counts the runs really started; a refusal or a closed iteration has returned before this.
    ++m_runsStarted;
    // The previous outcome stays on the card until this one arrives.
    m_run->start([input] { return input.run(); }, [this](IterationForecast forecast) { store(forecast); },
                 [this](const QString& sentence) { storeError(sentence); });
}

// Meant to be called often, as an unchanged iteration costs just one comparison. Without a stored
// signature the iteration counts as changed, so the first call starts a run. If the iteration is
// gone, the card stays as it is.
void IterationOutlookCard::follow()
{
    const Iteration* iteration = m_context.object<Iteration>(m_iterationID);
    if (!iteration)
        return;
    const Signature now = signatureOf(*iteration);
    if (m_signature && *m_signature == now)
        return;
    refresh();
}

void IterationOutlookCard::store(const IterationForecast& forecast)
{
    m_forecast = forecast;
    m_error.reset();
    showOutcome();
}

// The old forecast goes, so that its numbers do not come back beside or after the failure.
void IterationOutlookCard::storeError(const QString& sentence)
{
    m_forecast.reset();
    m_error = sentence;
    showOutcome();
}

void IterationOutlookCard::showOutcome()
{
    m_errorText->setVisible(m_error.has_value());
    if (m_error)
        m_errorText->setText(*m_error);
    m_progress->setVisible(!m_error && !m_forecast);
    m_body->setVisible(!m_error && m_forecast);
    // The labels below keep their old texts, which the hidden body does not show.
    if (m_error || !m_forecast)
        return;

    const IterationForecast& f = *m_forecast;
    const bool nothingOpen = f.open == 0;
    m_nothingOpen->setVisible(nothingOpen);
    m_chanceRow->setVisible(!nothingOpen);
    // On a last day that has passed there is no time left to have capacity in, so the counts are
    // hidden and the sentence stands alone.
    m_capacity->setVisible(!nothingOpen && f.daysLeft >= 1);
    // Eleven real periods still show the note; with twelve it disappears.
    m_coldStart->setVisible(!nothingOpen && f.actualPeriods() < 12);
    if (nothingOpen) {
        const Iteration* iteration = m_context.object<Iteration>(m_iterationID);
        // The forecast knows only that nothing is open, so the model is asked whether there are
        // finished tickets or none at all.
        const bool hasTickets = iteration && !activeTickets(*iteration).empty();
        m_nothingOpen->setText(
            hasTickets ? QStringLiteral("Nothing is left open in this iteration.")
                       : QStringLiteral("No tickets in this iteration yet. Add tickets from the backlog below."));
        return;
    }

    // Chance and verdict take the same colour, worked out once from the probability.
    const QColor colour = colourOf(chanceColour(f.probabilityPct));
    m_chance->setText(chanceText(f.probabilityPct));
    setTextColour(m_chance, colour);
    m_verdict->setText(verdict(f.probabilityPct));
    setTextColour(m_verdict, colour);
    m_sentence->setText(sentence(f));
    m_capacityTitle->setText(QStringLiteral("Capacity in the time left, against the ") + plainIntegerText(f.open)
                             + QStringLiteral(" you need"));
    for (std::size_t i = 0; i < confidenceLevels.size(); ++i) {
        const auto found = f.counts.find(confidenceLevels[i]);
        // A level missing from the forecast counts as 0 tickets. With 8 open, counts of 12 and 8
        // are green and 5 is red, because an equal count already covers the need.
        const int64_t count = found == f.counts.end() ? 0 : found->second;
        m_counts[i]->setText(plainIntegerText(count));
        setTextColour(m_counts[i], colourOf(count < f.open ? NamedColour::red : NamedColour::green));
    }
    m_coldStart->setText(QStringLiteral("Based on ") + plainIntegerText(f.actualPeriods())
                         + QStringLiteral(" real weeks of throughput; the rest is the project's cold-start estimate."));
}
