/*
 * Puts a forecast form for one epic on screen and keeps its controls in step with the model and
 * with a background run. The epic is held by id and looked up again by each refresh and run, so a
 * vanished epic counts as one with nothing open. A run builds its input from the model first,
 * hands a copy to the background work and stores the answer in m_forecast. Both refreshing and
 * changing the share end in showResult, which decides from m_forecast and the open count what is
 * visible.
 */
#include "Planning/EpicForecastSection.h"

#include "Board/EpicQueries.h"
#include "Forecast/ForecastService.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Kit/Chance.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/KeyboardRules.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/UserCalendar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "MonteCarlo.h"

namespace {

struct ShareChoice {
    const char* label;
    double share;
};
// The first entry has to match the initial m_share of 1.0: the picker selects it on its own while
// being filled, before its signal is connected. All four shares are exact in binary, so comparing
// them with == is sound.
constexpr ShareChoice shareChoices[] = {{"All of it", 1.0}, {"75%", 0.75}, {"50%", 0.5}, {"25%", 0.25}};

QLabel* valueLabel()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

EpicForecastSection::EpicForecastSection(ModelContext& context, const QUuid& epicID, Clock clock, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_epicID(epicID),
      m_clock(std::move(clock)),
      m_background(new BackgroundRun(this))
{
    setObjectName(QStringLiteral("epicForecast"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    m_nothingOpen = secondaryLabel(QStringLiteral("Nothing left open in this epic."));
    column->addWidget(m_nothingOpen);

    // Everything that makes sense only with open tickets sits in this one widget, so refresh can
    // swap it for the sentence above with two visibility calls.
    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    auto* shareForm = new QFormLayout;
    shareForm->setContentsMargins(0, 0, 0, 0);
    shareForm->setHorizontalSpacing(14);
    m_sharePicker = new QComboBox;
    m_sharePicker->setObjectName(QStringLiteral("share"));
    for (const ShareChoice& choice : shareChoices)
        m_sharePicker->addItem(QString::fromLatin1(choice.label), choice.share);
    shareForm->addRow(QStringLiteral("Share of the team's capacity"), m_sharePicker);
    body->addLayout(shareForm);
    m_hint = secondaryLabel(QString(), TextStyle::caption);
    body->addWidget(m_hint);
    auto* runRow = new QHBoxLayout;
    runRow->setSpacing(8);
    m_run = new QPushButton(QStringLiteral("Run forecast"));
    m_run->setObjectName(QStringLiteral("runEpicForecast"));
    // Takes focus by Tab but not by a click, so pressing it with the mouse leaves the keyboard
    // where it was.
    m_run->setFocusPolicy(Qt::TabFocus);
    runRow->addWidget(m_run);
    auto* spinner = new QProgressBar;
    // An empty range makes Qt draw a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 6);
    m_spinner = spinner;
    runRow->addWidget(m_spinner);
    runRow->addStretch(1);
    body->addLayout(runRow);

    m_result = new QWidget;
    auto* result = new QFormLayout(m_result);
    result->setContentsMargins(0, 4, 0, 0);
    result->setHorizontalSpacing(14);
    result->setVerticalSpacing(6);
    result->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // One label per level, appended in the order of confidenceLevels. showResult and levelText
    // pair the two lists by index, so the order must stay the same in all three places.
    for (int64_t level : confidenceLevels) {
        QLabel* value = valueLabel();
        result->addRow(plainIntegerText(level) + QStringLiteral("% by"), value);
        m_levels.push_back(value);
    }
    m_inconclusive =
        new QLabel(QStringLiteral("Some simulations never finished: there is too little throughput history."));
    m_inconclusive->setTextFormat(Qt::PlainText);
    m_inconclusive->setWordWrap(true);
    m_inconclusive->setFont(fontFor(TextStyle::caption));
    setTextColour(m_inconclusive, colourOf(NamedColour::orange));
    result->addRow(m_inconclusive);
    m_chanceLabel = new QLabel;
    m_chanceLabel->setTextFormat(Qt::PlainText);
    m_chanceValue = valueLabel();
    m_chanceValue->setObjectName(QStringLiteral("chanceByDue"));
    result->addRow(m_chanceLabel, m_chanceValue);
    body->addWidget(m_result);
    column->addWidget(m_body);

    // Connected after the picker is filled, so adding the items does not call setShare.
    connect(m_sharePicker, &QComboBox::currentIndexChanged, this,
            [this](int index) { setShare(m_sharePicker->itemData(index).toDouble()); });
    connect(m_run, &QPushButton::clicked, this, &EpicForecastSection::runForecast);
    // Asks isRunning again instead of assuming the answer, and tells listeners last, once button
    // and spinner are up to date.
    connect(m_background, &BackgroundRun::ended, this, [this] {
        setEnabledKeepingFocus(*m_run, !isRunning());
        m_spinner->setVisible(isRunning());
        emit runEnded();
    });
    refresh();
}

EpicForecastSection::~EpicForecastSection() = default;

bool EpicForecastSection::isRunning() const { return m_background->isRunning(); }

// Recounts the open tickets and derives the visible parts from that number. The stored forecast is
// left alone: when the last open ticket closes it is merely hidden, and it shows again if one
// reopens.
void EpicForecastSection::refresh()
{
    const Epic* epic = m_context.object<Epic>(m_epicID);
    m_open = 0;
    if (epic)
        for (const Ticket* ticket : activeTickets(*epic))
            if (ticket->isOpen())
                ++m_open;
    m_nothingOpen->setVisible(m_open == 0);
    m_body->setVisible(m_open > 0);
    m_hint->setText(QStringLiteral("Uses the project's weekly throughput history for the ") + plainIntegerText(m_open)
                    + QStringLiteral(" open tickets of this epic. If the team also works on other epics, choose the "
                                     "share of its capacity that goes to this one."));
    setEnabledKeepingFocus(*m_run, !isRunning());
    m_spinner->setVisible(isRunning());
    showResult();
}

// Serves both the picker and direct callers. From the picker the index already fits; for a direct
// call such as setShare(0.5) while "All of it" is chosen, findData gives 2 and the picker is moved
// there.
void EpicForecastSection::setShare(double share)
{
    if (share == m_share)
        return;
    m_share = share;
    const int index = m_sharePicker->findData(share);
    if (index >= 0 && index != m_sharePicker->currentIndex()) {
        // Without the blocker, moving the picker would call setShare a second time from inside
        // this one.
        const QSignalBlocker quiet(m_sharePicker);
        m_sharePicker->setCurrentIndex(index);
    }
    // A run still under way was asked for the old share: its dates must not
    // appear under the new one.
    m_background->invalidate();
    m_forecast.reset();
    showResult();
}

// Does nothing while a run is under way, which matters because callers can reach this method
// without going through the disabled button.
void EpicForecastSection::runForecast()
{
    Epic* epic = m_context.object<Epic>(m_epicID);
    Project* project = epic ? epic->project() : nullptr;
    if (!project || isRunning())
        return;
    ForecastInput input;
    // The input is read from the model here, before the background work starts. A refusal is
    // passed on as a sentence, and neither the run nor the stored forecast is touched.
    if (const std::optional<QString> refusal = refusalOf([&] {
            input =
                ForecastService(m_context).input(*project, *epic, m_share, m_clock.todayUTC(), UserCalendar::current());
        })) {
        emit failed(*refusal);
        return;
    }
    // The work captures its input by value and nothing of this section, so it does not depend on
    // the widgets or on model objects that may change meanwhile.
    m_background->start([input] { return input.runWhen(); },
                        [this](WhenForecast forecast) {
                            m_forecast = std::move(forecast);
                            showResult();
                        },
                        [this](const QString& sentence) { emit failed(sentence); });
    // Set by hand at the start; the ended handler in the constructor undoes both.
    setEnabledKeepingFocus(*m_run, false);
    m_spinner->setVisible(true);
}

void EpicForecastSection::showResult()
{
    // A stored result is not shown while nothing is open.
    const bool shown = m_forecast && m_open > 0;
    m_result->setVisible(shown);
    if (!shown)
        return;
    const WhenForecast& f = *m_forecast;
    for (std::size_t i = 0; i < confidenceLevels.size(); ++i) {
        // A level absent from the dates has no day to show. If the map held 50 and 70 but not 85,
        // the first two rows would show days and the third "No answer".
        const auto found = f.dates.find(confidenceLevels[i]);
        m_levels[i]->setText(found == f.dates.end() ? QStringLiteral("No answer") : displayText(found->second));
    }
    m_inconclusive->setVisible(f.inconclusive);
    // Both values are needed: the day for the label and the percentage for its value. With either
    // missing, the whole row is hidden.
    const bool chance = f.commitment && f.commitmentConfidencePct;
    m_chanceLabel->setVisible(chance);
    m_chanceValue->setVisible(chance);
    if (chance) {
        m_chanceLabel->setText(QStringLiteral("Chance by ") + displayText(*f.commitment));
        m_chanceValue->setText(chanceText(*f.commitmentConfidencePct));
    }
}

QString EpicForecastSection::levelText(int level) const
{
    // Tests visibility relative to this section, so the answer does not depend on whether the
    // sheet itself is on screen. A hidden body counts as well, since it contains the result.
    if (!m_result->isVisibleTo(this))
        return {};
    for (std::size_t i = 0; i < confidenceLevels.size(); ++i)
        if (confidenceLevels[i] == level)
            return m_levels[i]->text();
    return {};
}

QLabel* EpicForecastSection::chanceLabel() const
{
    return m_result->isVisibleTo(this) && m_chanceLabel->isVisibleTo(this) ? m_chanceLabel : nullptr;
}
