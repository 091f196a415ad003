/*
 * Builds the tab's widgets once and then keeps them in step with the project and the background
 * run. Edits go to ForecastService inside ErrorAlert::attempt, and their effect comes back through
 * ModelContext::changed and modelChanged. A forecast starts in run(), which hands a ForecastInput
 * to BackgroundRun; the callback stores a result and showResults turns it into a view. The
 * optionals m_whenResult and m_byDateResult decide what the result area and the log controls show,
 * so a change to them is followed by showResults.
 */
#include "Forecast/ForecastView.h"

#include "Forecast/AccuracyCard.h"
#include "Forecast/ByDateResultView.h"
#include "Forecast/ColdStartCard.h"
#include "Forecast/ForecastLogList.h"
#include "Forecast/ForecastService.h"
#include "Forecast/ScenarioSheet.h"
#include "Forecast/WhenResultView.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Kit/ColumnScrollArea.h"
#include "Kit/DayText.h"
#include "Kit/DecimalInput.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/KeyboardRules.h"
#include "Kit/ProjectChange.h"
#include "Kit/ResultParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Reports/ForecastAccuracy.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 980;
constexpr int padding = 20;

QDate qDate(CivilDate day) { return QDate(int(day.year), int(day.month), int(day.day)); }
CivilDate civilDate(QDate day) { return CivilDate(day.year(), day.month(), day.day()); }

QDateEdit* datePicker(const QString& name)
{
    QDateEdit* picker = dayPicker(name);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return picker;
}

} // namespace

QString rawValue(ForecastMode mode)
{
    return mode == ForecastMode::byDate ? QStringLiteral("How many by a date?")
                                        : QStringLiteral("When will it be done?");
}

const QString ForecastView::noStoreSentence = QStringLiteral("The project is not stored in a database.");

// m_shownCommitment starts from the project, so a first model change that leaves the commitment
// alone clears no result. The alert and the runner are made in the initialiser list, before any
// input signal is connected, because the slots use both.
ForecastView::ForecastView(ModelContext& context, Project& project, Clock clock, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_projectID(project.id()),
      m_clock(std::move(clock)),
      m_shownCommitment(project.committedDate()),
      m_errorAlert(new ErrorAlert(this)),
      m_run(new BackgroundRun(this))
{
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("forecastColumn"));
    auto* stack = new QVBoxLayout(m_column);
    stack->setSpacing(20);
    m_inputsCard = makeInputsCard();
    m_inputsGroup = ResultParts::groupBox(QStringLiteral("Forecast"), m_inputsCard);
    stack->addWidget(m_inputsGroup);

    m_progress = new QWidget;
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    auto* spinner = new QProgressBar;
    // A range of 0 to 0 makes QProgressBar show a busy bar, since no percentage is reported here.
    spinner->setRange(0, 0);
    spinner->setFixedSize(80, 8);
    spinner->setTextVisible(false);
    progress->addWidget(spinner);
    progress->addWidget(secondaryLine(QStringLiteral("Running 10,000 simulations…")));
    progress->addStretch(1);
    stack->addWidget(m_progress);

    // Keeps the result's place between the progress row and the log controls, so showResults can
    // swap the view without touching the rest of the column.
    m_resultHost = new QVBoxLayout;
    m_resultHost->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_resultHost);
    stack->addWidget(makeLogControls());

    m_coldStart = new ColdStartCard;
    stack->addWidget(ResultParts::groupBox(QStringLiteral("Cold start"), m_coldStart));
    m_accuracy = new AccuracyCard;
    stack->addWidget(ResultParts::groupBox(QStringLiteral("Forecast accuracy"), m_accuracy));
    auto* log = new QWidget;
    auto* logLayout = new QVBoxLayout(log);
    logLayout->setContentsMargins(6, 6, 6, 6);
    logLayout->setSpacing(0);
    m_logHint = secondaryLine(QStringLiteral("No forecasts logged yet. Run one and choose “Log this forecast”."));
    m_logHint->setWordWrap(true);
    m_logList = new ForecastLogList;
    logLayout->addWidget(m_logHint);
    logLayout->addWidget(m_logList);
    stack->addWidget(ResultParts::groupBox(QStringLiteral("Forecast log"), log));
    stack->addStretch(1);
    m_scroll = new ColumnScrollArea(m_column, columnWidth, padding);
    // The viewport can change width while the tab keeps its own, for instance when a vertical
    // scroll bar appears, so its resizes are watched and not those of this widget.
    m_scroll->viewport()->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    connect(m_coldStart, &ColdStartCard::applyRequested, this, &ForecastView::applyEstimate);
    connect(m_coldStart, &ColdStartCard::resetRequested, this, &ForecastView::resetEstimate);
    connect(m_logList, &ForecastLogList::deleteRequested, this, &ForecastView::deleteRecord);
    connect(m_run, &BackgroundRun::ended, this, [this] { showRunning(); });
    connect(&m_context, &ModelContext::changed, this, &ForecastView::modelChanged);

    // Whenever the tab is shown, wherever the focus is in the window: after
    // Ctrl+7 it is still on the mode control or the project list.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Qt has separate key codes for Return and the keypad's Enter, so each gets its own
        // shortcut.
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_runButton->isEnabled())
                run();
        });
    }

    // First fill, once the widgets these calls touch exist. With no result yet, showResults hides
    // the log controls, and showRunning hides the progress row and sets the Run button and the
    // hint.
    showProject();
    showAccuracyAndLog();
    showResults();
    showRunning();
}

ForecastView::~ForecastView() = default;

// Fills the card row by row: backlog, question, inputs, hint, actions. The what-if text is set
// before its signal is connected; otherwise updateRunEnabled could run while m_whatIfHint and
// m_runButton are still null.
QWidget* ForecastView::makeInputsCard()
{
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    m_backlog = new QLabel;
    m_backlog->setObjectName(QStringLiteral("remainingBacklog"));
    QFont big = fontFor(TextStyle::body);
    big.setPointSizeF(big.pointSizeF() * 2.6);
    big.setWeight(QFont::DemiBold);
    m_backlog->setFont(big);
    header->addWidget(m_backlog, 0, Qt::AlignBaseline);
    header->addWidget(secondaryLine(QStringLiteral("tickets remaining")), 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_asOf = secondaryLine(QString(), TextStyle::caption);
    m_asOf->setObjectName(QStringLiteral("asOf"));
    header->addWidget(m_asOf, 0, Qt::AlignBaseline);
    layout->addLayout(header);

    auto* question = new QHBoxLayout;
    question->setSpacing(0);
    auto* modes = new QButtonGroup(card);
    QPushButton* when = segment(rawValue(ForecastMode::when), SegmentSide::first);
    QPushButton* byDate = segment(rawValue(ForecastMode::byDate), SegmentSide::last);
    when->setAccessibleName(QStringLiteral("Question"));
    byDate->setAccessibleName(QStringLiteral("Question"));
    modes->addButton(when);
    modes->addButton(byDate);
    when->setChecked(true);
    m_whenButton = when;
    m_byDateButton = byDate;
    // clicked is not emitted by setChecked, so setMode can check the button itself without being
    // called again.
    connect(when, &QPushButton::clicked, this, [this] { setMode(ForecastMode::when); });
    connect(byDate, &QPushButton::clicked, this, [this] { setMode(ForecastMode::byDate); });
    question->addWidget(when, 1);
    question->addWidget(byDate, 1);
    layout->addLayout(question);

    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(24);
    m_targetGroup = new QWidget;
    auto* targetRow = new QHBoxLayout(m_targetGroup);
    targetRow->setContentsMargins(0, 0, 0, 0);
    targetRow->setSpacing(6);
    m_target = datePicker(QStringLiteral("targetPicker"));
    // Four weeks ahead in the user's calendar: on 3 October the picker starts at 31 October.
    m_target->setDate(UserCalendar::current().dayOf(m_clock.now()).addDays(28));
    auto* by = new QLabel(QStringLiteral("By"));
    by->setBuddy(m_target);
    targetRow->addWidget(by);
    targetRow->addWidget(m_target);
    inputs->addWidget(m_targetGroup);
    connect(m_target, &QDateEdit::dateChanged, this, [this] { clearResults(); });

    auto* whatIfGroup = new QWidget;
    auto* whatIfRow = new QHBoxLayout(whatIfGroup);
    whatIfRow->setContentsMargins(0, 0, 0, 0);
    whatIfRow->setSpacing(6);
    m_whatIf = new QLineEdit(QStringLiteral("0"));
    m_whatIf->setObjectName(QStringLiteral("whatIfField"));
    m_whatIf->setPlaceholderText(QStringLiteral("0"));
    m_whatIf->setAlignment(Qt::AlignRight);
    m_whatIf->setFixedWidth(64);
    auto* whatIfLabel = new QLabel(QStringLiteral("What if throughput changes by"));
    whatIfLabel->setBuddy(m_whatIf);
    whatIfRow->addWidget(whatIfLabel);
    whatIfRow->addWidget(m_whatIf);
    whatIfRow->addWidget(new QLabel(QStringLiteral("%")));
    whatIfGroup->setToolTip(
        QStringLiteral("Scales every weekly count in the history. Nothing is saved unless you log the forecast."));
    inputs->addWidget(whatIfGroup);
    inputs->addStretch(1);
    layout->addLayout(inputs);
    // textChanged also comes from setText, so a value set by code drops the shown result and
    // updates the Run button just as typing does.
    connect(m_whatIf, &QLineEdit::textChanged, this, [this] {
        clearResults();
        updateRunEnabled();
    });

    m_whatIfHint = new QLabel(QStringLiteral("Enter a percentage above -100."));
    m_whatIfHint->setFont(fontFor(TextStyle::caption));
    setTextColour(m_whatIfHint, problemColour());
    layout->addWidget(m_whatIfHint);

    // A plain QBoxLayout, because fitActions has to turn its direction.
    m_actions = new QBoxLayout(QBoxLayout::LeftToRight);
    m_actions->setSpacing(16);
    m_commitmentRow = new QHBoxLayout;
    m_commitmentRow->setSpacing(16);
    m_commitmentToggle = new QCheckBox(QStringLiteral("Commitment date"));
    m_commitmentToggle->setObjectName(QStringLiteral("commitmentToggle"));
    m_commitmentPicker = datePicker(QStringLiteral("commitmentPicker"));
    m_commitmentPicker->setAccessibleName(QStringLiteral("Commitment date"));
    m_commitmentRow->addWidget(m_commitmentToggle);
    m_commitmentRow->addWidget(m_commitmentPicker);
    m_commitmentRow->addStretch(1);
    m_actions->addLayout(m_commitmentRow, 1);
    m_buttonsRow = new QHBoxLayout;
    m_buttonsRow->setSpacing(16);
    m_buttonsRow->addStretch(1);
    // Both signals are also emitted when code changes the widgets, so showCommitment has to block
    // them while it displays the stored value.
    connect(m_commitmentToggle, &QCheckBox::toggled, this, &ForecastView::setCommitmentOn);
    connect(m_commitmentPicker, &QDateEdit::dateChanged, this, &ForecastView::setCommitmentDay);

    m_compare = new QPushButton(QStringLiteral("Compare scenarios…"));
    m_compare->setAutoDefault(false);
    connect(m_compare, &QPushButton::clicked, this, &ForecastView::openScenarios);
    m_buttonsRow->addWidget(m_compare);
    m_runButton = new QPushButton(QStringLiteral("Run forecast"));
    m_runButton->setObjectName(QStringLiteral("runForecast"));
    m_runButton->setIcon(symbolIcon(QStringLiteral("play.fill"), Qt::white, 14));
    m_runButton->setDefault(true);
    m_runButton->setToolTip(QStringLiteral("Run forecast (Ctrl+Return)"));
    connect(m_runButton, &QPushButton::clicked, this, &ForecastView::run);
    m_buttonsRow->addWidget(m_runButton);
    m_actions->addLayout(m_buttonsRow);
    layout->addLayout(m_actions);
    return card;
}

QWidget* ForecastView::makeLogControls()
{
    m_logControls = new QWidget;
    auto* column = new QVBoxLayout(m_logControls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_logNote = new QLineEdit;
    m_logNote->setObjectName(QStringLiteral("logNote"));
    m_logNote->setPlaceholderText(QStringLiteral("Note for the log (optional)"));
    auto* noteBound = new FieldBound(m_logNote);
    m_logButton = new QPushButton(QStringLiteral("Log this forecast"));
    m_logButton->setIcon(symbolIcon(QStringLiteral("tray.and.arrow.down"), QColor(0x1F, 0x23, 0x28), 14));
    m_logButton->setAutoDefault(false);
    connect(m_logButton, &QPushButton::clicked, this, &ForecastView::logCurrent);
    connect(m_logNote, &QLineEdit::returnPressed, this, &ForecastView::logCurrent);
    row->addWidget(m_logNote, 1);
    row->addWidget(m_logButton);
    column->addLayout(row);
    column->addWidget(noteBound->caption());
    return m_logControls;
}

void ForecastView::openScenarios()
{
    Project* project = storedProject();
    if (!project) {
        m_errorAlert->show(noStoreSentence);
        return;
    }
    // m_scenarios is a QPointer, so it turns null by itself when the sheet is destroyed.
    auto* sheet = new ScenarioSheet(m_context, *project, m_clock, this);
    sheet->setWindowModality(Qt::WindowModal);
    m_scenarios = sheet;
    sheet->open();
}

// Looked up by id on each call and not kept: a stored pointer would dangle after the project is
// deleted. Callers test for null before they use it.
Project* ForecastView::storedProject() const { return m_context.object<Project>(m_projectID); }

QAbstractButton* ForecastView::modeButton(ForecastMode mode) const
{
    return mode == ForecastMode::byDate ? m_byDateButton : m_whenButton;
}

// The button is checked before the early return, so a call from code and a click leave the
// segments alike. Choosing the current question again keeps the result; a real change shows or
// hides the target and drops the result.
void ForecastView::setMode(ForecastMode mode)
{
    modeButton(mode)->setChecked(true);
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_targetGroup->setVisible(mode == ForecastMode::byDate);
    clearResults();
}

bool ForecastView::isRunning() const { return m_run->isRunning(); }

std::optional<double> ForecastView::whatIfValue() const { return DecimalInput::whatIfPercent(m_whatIf->text()); }

// Run needs a valid percentage and no run under way, so this is called when the text changes and
// also when a run starts or ends. The hint follows the text alone.
void ForecastView::updateRunEnabled()
{
    const bool valid = whatIfValue().has_value();
    m_whatIfHint->setVisible(!valid);
    setEnabledKeepingFocus(*m_runButton, valid && !isRunning());
}

void ForecastView::showRunning()
{
    m_progress->setVisible(isRunning());
    updateRunEnabled();
}

// Invalidation comes first and without a condition: a run under way has no result yet, so the
// early return would otherwise skip it and the outdated answer would still land.
void ForecastView::clearResults()
{
    m_run->invalidate();
    if (!m_whenResult && !m_byDateResult)
        return;
    m_whenResult.reset();
    m_byDateResult.reset();
    showResults();
}

// Rebuilds the result area from the two optionals, of which run() leaves at most one set. With
// neither set, the area stays empty and the log controls are hidden.
void ForecastView::showResults()
{
    // Deleting a widget also takes it out of its layout. It is gone at once, so nothing called
    // from inside a result view may lead here.
    delete m_whenView;
    m_whenView = nullptr;
    delete m_byDateView;
    m_byDateView = nullptr;
    if (m_whenResult) {
        m_whenView = new WhenResultView(*m_whenResult);
        m_resultHost->addWidget(m_whenView);
    } else if (m_byDateResult) {
        m_byDateView = new ByDateResultView(*m_byDateResult);
        m_resultHost->addWidget(m_byDateView);
    }
    m_logControls->setVisible(m_whenResult || m_byDateResult);
}

// Checks the inputs again, because a caller need not come through the enabled button. Question,
// target and percentage are read once at the start and packed into one ForecastInput.
void ForecastView::run()
{
    const std::optional<double> whatIf = whatIfValue();
    if (!whatIf || isRunning())
        return;
    const ForecastMode mode = m_mode;
    const std::optional<CivilDate> target =
        mode == ForecastMode::byDate ? std::optional(civilDate(m_target->date())) : std::nullopt;
    Project* project = storedProject();
    if (!project) {
        m_errorAlert->show(noStoreSentence);
        return;
    }
    // The project is read here, before the background part begins. The day passed in is the UTC
    // day, the same one the "As of" line shows. If building the input is refused, the return
    // leaves an earlier result on screen.
    ForecastInput input;
    if (!m_errorAlert->attempt(
            [&] { input = ForecastService(m_context).input(*project, m_clock.todayUTC(), *whatIf, target, 0); }))
        return;
    // Has to come before start(): it invalidates what BackgroundRun is doing, and after start()
    // that would be the new run.
    clearResults();
    const auto failed = [this](const QString& sentence) { m_errorAlert->show(sentence); };
    // The work lambdas capture a copy of the input and neither the view nor the project; only the
    // callbacks store a result and show it.
    if (mode == ForecastMode::when)
        m_run->start([input] { return input.runWhen(); },
                     [this](WhenForecast result) {
                         m_whenResult = std::move(result);
                         showResults();
                     },
                     failed);
    else
        m_run->start([input] { return input.runByDate(); },
                     [this](ByDateForecast result) {
                         m_byDateResult = std::move(result);
                         showResults();
                     },
                     failed);
    showRunning();
}

// The result stays in place after logging, so the same forecast can be logged again with another
// note.
void ForecastView::logCurrent()
{
    if (!m_whenResult && !m_byDateResult)
        return;
    Project* project = storedProject();
    if (!project) {
        m_errorAlert->show(noStoreSentence);
        return;
    }
    const bool logged = m_errorAlert->attempt([&] {
        ForecastService service(m_context);
        if (m_whenResult)
            service.log(*m_whenResult, *project, m_logNote->text(), m_clock.now());
        else
            service.log(*m_byDateResult, *project, m_logNote->text(), m_clock.now());
    });
    // A refused log keeps the note, so the text need not be typed again.
    if (logged)
        m_logNote->clear();
}

void ForecastView::showProject()
{
    Project* project = storedProject();
    if (!project)
        return;
    m_backlog->setText(plainIntegerText(remainingBacklog(*project)));
    m_asOf->setText(QStringLiteral("As of ") + displayText(m_clock.todayUTC()) + QStringLiteral(" (UTC)"));
    // Needed for the first display: setMode returns early for the mode already set and so would
    // not hide the target.
    m_targetGroup->setVisible(m_mode == ForecastMode::byDate);
    m_coldStart->showProject(project->fillerTier(), project->fillerLambda());
    showCommitment();
}

void ForecastView::showCommitment()
{
    Project* project = storedProject();
    const std::optional<Instant> committed = project ? project->committedDate() : std::nullopt;
    // Without the blockers, displaying would write. Take a stored 31 October with the box still
    // unchecked: setChecked(true) would emit toggled, and setCommitmentOn would ask to store the
    // day 28 days from today in place of 31 October.
    const QSignalBlocker toggle(m_commitmentToggle);
    const QSignalBlocker picker(m_commitmentPicker);
    m_commitmentToggle->setChecked(committed.has_value());
    m_commitmentPicker->setVisible(committed.has_value());
    // Called after setVisible, since a hidden picker adds nothing to the minimum width that
    // fitActions measures.
    fitActions();
    // The stored UTC midnight names the committed day whatever the time zone.
    m_commitmentPicker->setDate(committed ? qDate(civilDateUTC(*committed))
                                          : UserCalendar::current().dayOf(m_clock.now()));
}

// Compares the least width of both rows with the room inside the card. Suppose a viewport of 900
// and 24 taken by the group box: 900 - 40 - 24 - 12 leaves 824, and rows of 300 and 280 need 300 +
// 16 + 280 = 596, so they share a line. At a viewport of 640 only 564 is left and the buttons go
// below.
void ForecastView::fitActions()
{
    if (!m_scroll)
        return;
    // What a widget loses to its frame and layout margins; this does not depend on its present
    // width.
    const auto across = [](const QWidget* widget) {
        const QMargins margins = widget->layout()->contentsMargins();
        return widget->width() - widget->contentsRect().width() + margins.left() + margins.right();
    };
    const int room = m_scroll->viewport()->width() - 2 * padding - across(m_inputsGroup) - across(m_inputsCard);
    // The 16 is the spacing m_actions has in one line and must change together with it.
    const int inOneLine = m_commitmentRow->minimumSize().width() + 16 + m_buttonsRow->minimumSize().width();
    const QBoxLayout::Direction direction = inOneLine <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_actions->direction() == direction)
        return;
    m_actions->setDirection(direction);
    m_actions->setSpacing(direction == QBoxLayout::LeftToRight ? 16 : 10);
}

// Only looks at the resize and passes the event on, so the viewport still handles it.
bool ForecastView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitActions();
    return QWidget::eventFilter(watched, event);
}

void ForecastView::showAccuracyAndLog()
{
    Project* project = storedProject();
    if (!project)
        return;
    ++m_accuracyComputations;
    m_accuracy->showReport(accuracyReport(*project, m_clock.now()));
    std::vector<ForecastLogRow> rows;
    const std::vector<ForecastRecord*> records = project->sortedForecasts();
    rows.reserve(records.size());
    for (const ForecastRecord* record : records)
        rows.push_back(ForecastLogRow::of(*record));
    // Both visibility calls have to read rows before it is moved from below.
    m_logHint->setVisible(rows.empty());
    m_logList->setVisible(!rows.empty());
    m_logList->setRows(std::move(rows));
}

// The one place where a new commitment removes the result: setCommitmentOn and setCommitmentDay
// only store it and count on this signal. Moving it from 31 October to 7 November differs from
// m_shownCommitment and clears; logging a forecast leaves the two equal, so the result stays while
// backlog, accuracy and log are refreshed.
void ForecastView::modelChanged(const ModelChange& change)
{
    if (projectChange(change, m_projectID) == ProjectChange::none)
        return;
    Project* project = storedProject();
    if (!project)
        return;
    showProject();
    if (project->committedDate() != m_shownCommitment) {
        m_shownCommitment = project->committedDate();
        clearResults();
    }
    showAccuracyAndLog();
}

// Switching on asks for the day 28 days ahead in the user's calendar, switching off passes
// nullopt. If the project is gone, showCommitment unchecks the box before the alert appears.
void ForecastView::setCommitmentOn(bool on)
{
    std::optional<CivilDate> day;
    if (on)
        day = civilDate(UserCalendar::current().dayOf(m_clock.now()).addDays(28));
    Project* project = storedProject();
    if (!project) {
        showCommitment();
        m_errorAlert->show(noStoreSentence);
        return;
    }
    m_errorAlert->attempt([&] { ForecastService(m_context).setCommitment(*project, day); });
    // Whatever the project now holds, also after a refusal.
    showCommitment();
}

// When the service refuses the new day, showCommitment returns the picker to the stored one.
void ForecastView::setCommitmentDay(QDate day)
{
    Project* project = storedProject();
    if (!project) {
        showCommitment();
        m_errorAlert->show(noStoreSentence);
        return;
    }
    m_errorAlert->attempt([&] { ForecastService(m_context).setCommitment(*project, civilDate(day)); });
    showCommitment();
}

// The result is removed here whatever attempt() returns, because modelChanged clears it only for a
// new commitment.
void ForecastView::applyEstimate(double weeklyThroughput)
{
    Project* project = storedProject();
    if (!project) {
        m_errorAlert->show(noStoreSentence);
        return;
    }
    m_errorAlert->attempt([&] { ForecastService(m_context).setColdStartEstimate(*project, weeklyThroughput); });
    clearResults();
}

// The card is cleared first, so that happens even when the project is gone. Passing nullopt asks
// the service to drop the stored estimate.
void ForecastView::resetEstimate()
{
    m_coldStart->clearEstimate();
    Project* project = storedProject();
    if (!project) {
        m_errorAlert->show(noStoreSentence);
        return;
    }
    m_errorAlert->attempt([&] { ForecastService(m_context).setColdStartEstimate(*project, std::nullopt); });
    clearResults();
}

// The list is not changed here: showAccuracyAndLog rebuilds its rows once the context reports the
// deletion. A shown result stays.
void ForecastView::deleteRecord(const QUuid& id)
{
    ForecastRecord* record = m_context.object<ForecastRecord>(id);
    if (!record || !storedProject()) {
        m_errorAlert->show(noStoreSentence);
        return;
    }
    m_errorAlert->attempt([&] { ForecastService(m_context).deleteRecord(*record); });
}
