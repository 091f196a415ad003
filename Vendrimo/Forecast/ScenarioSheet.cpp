/*
 * Lets the user edit what-if scenarios and shows their forecasts beside today's in one table. The
 * typed texts live in m_scenarios: each field writes its text back there, and updateValidity()
 * then derives the state of the buttons and the warning line. run() turns the texts into
 * self-contained jobs, a background run computes the columns, and on success m_columns is replaced
 * and showColumns() rebuilds the table. The first column is today's forecast, the baseline for
 * every difference. Both the input rows and the table are rebuilt whole, so widget pointers kept
 * from before a rebuild are no longer valid.
 */
#include "Forecast/ScenarioSheet.h"

#include "Forecast/ForecastService.h"
#include "Forecast/ForecastTexts.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Kit/Chance.h"
#include "Kit/DecimalInput.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/KeyboardRules.h"
#include "Kit/ResultParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "NumberText.h"

namespace {

// The most a scenario's name takes of its column.
constexpr int widestHeading = 200;

QLabel* plainLabel(const QString& text, TextStyle style = TextStyle::body)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontFor(style));
    return label;
}

QLineEdit* field(const QString& text, const QString& placeholder, int width, Qt::Alignment alignment)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(placeholder);
    edit->setFixedWidth(width);
    edit->setAlignment(alignment);
    return edit;
}

// A cell of the results grid: one text, or a stack of texts.
QWidget* stack(const std::vector<QLabel*>& labels, int spacing)
{
    // The layout makes the labels children of the cell, so they are deleted along with the table
    // that holds it.
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QLabel* label : labels)
        layout->addWidget(label);
    return cell;
}

} // namespace

// Only the project's id is kept, not the reference, so run() looks the project up again each time
// and does nothing if it is not found.
ScenarioSheet::ScenarioSheet(ModelContext& context, Project& project, Clock clock, QWidget* parent)
    : Sheet(parent, Qt::NonModal),
      m_context(context),
      m_projectID(project.id()),
      m_clock(std::move(clock)),
      m_scenarios({{QUuid::createUuid(), QStringLiteral("Add a person"), QStringLiteral("20"), QStringLiteral("0")},
                   {QUuid::createUuid(), QStringLiteral("Scope grows"), QStringLiteral("0"), QStringLiteral("10")}}),
      m_run(new BackgroundRun(this))
{
    setWindowTitle(QStringLiteral("Compare scenarios"));
    setFixedSize(760, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    QLabel* title = pageTitle(QStringLiteral("Compare scenarios"));
    layout->addWidget(title);
    QLabel* intro = secondaryLine(
        QStringLiteral("Each scenario changes the weekly throughput and the number of remaining tickets, then runs "
                       "the same 10,000 simulations. Dates are the day by which that share of simulations had "
                       "finished. Nothing is saved."),
        TextStyle::callout);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* inputs = new QWidget;
    m_inputs = new QGridLayout(inputs);
    m_inputs->setContentsMargins(0, 0, 0, 0);
    m_inputs->setHorizontalSpacing(12);
    m_inputs->setVerticalSpacing(8);
    layout->addWidget(inputs, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add scenario"));
    m_add->setFocusPolicy(Qt::TabFocus);
    connect(m_add, &QPushButton::clicked, this, &ScenarioSheet::addScenario);
    buttons->addWidget(m_add);
    buttons->addStretch(1);
    m_progress = new QProgressBar;
    // A range from 0 to 0 makes the bar a busy indicator, since the jobs report no progress of
    // their own.
    m_progress->setRange(0, 0);
    m_progress->setFixedSize(60, 8);
    m_progress->setTextVisible(false);
    buttons->addWidget(m_progress);
    m_runButton = new QPushButton(QStringLiteral("Run comparison"));
    m_runButton->setDefault(true);
    connect(m_runButton, &QPushButton::clicked, this, &ScenarioSheet::run);
    buttons->addWidget(m_runButton);
    layout->addLayout(buttons);

    m_invalid = plainLabel(QStringLiteral("Throughput must be above -100. Tickets must be a whole number."),
                           TextStyle::caption);
    setTextColour(m_invalid, colourOf(NamedColour::red));
    layout->addWidget(m_invalid);

    m_results = new QScrollArea;
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setWidgetResizable(true);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The sheet has a fixed size: a table taller than the room left scrolls
    // rather than running under the Close button.
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_results->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_results->setMinimumHeight(60);
    layout->addWidget(m_results);
    // Keeps the Close row at the bottom while the results area is hidden.
    layout->addStretch(1);

    m_close = new QPushButton(QStringLiteral("Close"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttonRow({}, {m_close}));

    // Without this the run button and the busy bar would keep the state run() left them in until
    // the next edit.
    connect(m_run, &BackgroundRun::ended, this, [this] { updateValidity(); });
    // This comes last because showScenarios() ends in updateValidity(), which uses the buttons,
    // the warning line, the busy bar and m_run; all of them must exist by now.
    showScenarios();
    showColumns();
}

ScenarioSheet::~ScenarioSheet() = default;

std::optional<double> ScenarioSheet::throughputChange(const QString& text) { return DecimalInput::whatIfPercent(text); }

// Reads the text as a decimal and then insists on a whole value: -5 passes, while 2.5 fails
// because it rounds to 3. The limit is tested before the cast, so the conversion to an integer
// cannot overflow, and a NaN fails the rounding test because it equals nothing.
std::optional<int64_t> ScenarioSheet::ticketChange(const QString& text)
{
    const std::optional<double> value = DecimalInput::readTrimmed(text);
    if (!value || std::abs(*value) > 10'000 || *value != std::round(*value))
        return std::nullopt;
    return int64_t(*value);
}

bool ScenarioSheet::inputsValid(const std::vector<Scenario>& scenarios)
{
    // The test is whether each text could be read, not its value, so a change of 0 is accepted.
    // Names are not checked. An empty list passes, so with every scenario removed the comparison
    // still runs for today alone.
    return std::all_of(scenarios.begin(), scenarios.end(), [](const Scenario& scenario) {
        return throughputChange(scenario.throughputText) && ticketChange(scenario.ticketsText);
    });
}

QString ScenarioSheet::detail(double throughputPercent, int64_t tickets)
{
    // A change of zero adds no part, so 0 per cent with 10 tickets gives "+10 tickets" alone, and
    // the comma appears only when both are set.
    QStringList parts;
    if (throughputPercent != 0)
        parts << ForecastTexts::whatIfPercent(throughputPercent) + QStringLiteral(" throughput");
    if (tickets != 0)
        parts << (tickets > 0 ? QStringLiteral("+") : QString()) + plainIntegerText(tickets)
                     + QStringLiteral(" tickets");
    return parts.isEmpty() ? QStringLiteral("No change") : parts.join(QStringLiteral(", "));
}

QString ScenarioSheet::title(const QString& name) { return name.isEmpty() ? QStringLiteral("Scenario") : name; }

std::optional<QString> ScenarioSheet::delta(const WhenForecast& forecast, const WhenForecast* baseline, int64_t level)
{
    if (!baseline)
        return std::nullopt;
    const auto day = forecast.dates.find(level);
    const auto base = baseline->dates.find(level);
    // Equal days give no text, which also keeps the baseline's own column free of differences when
    // it is compared with itself.
    if (day == forecast.dates.end() || base == baseline->dates.end() || day->second == base->second)
        return std::nullopt;
    const int64_t days = daysSince(day->second, base->second);
    // Only a positive difference needs its sign added; a negative number brings its own.
    return (days >= 1 ? QStringLiteral("+") : QString()) + plainIntegerText(days) + QStringLiteral(" days");
}

QColor ScenarioSheet::deltaColour(const QString& text)
{
    // The direction is read from the leading plus that delta() writes, so the two must change
    // together.
    return colourOf(text.startsWith(QLatin1Char('+')) ? NamedColour::red : NamedColour::green);
}

std::vector<ScenarioSheet::Column> ScenarioSheet::compare(const std::vector<Job>& jobs)
{
    // Columns keep the order of the jobs, which is how the baseline stays in front. An exception
    // from one forecast discards the columns built so far, so a partial comparison is never
    // returned.
    std::vector<Column> columns;
    columns.reserve(jobs.size());
    for (const Job& job : jobs)
        columns.push_back({QUuid::createUuid(), job.title, job.detail, job.input.runWhen()});
    return columns;
}

bool ScenarioSheet::isRunning() const { return m_run->isRunning(); }

void ScenarioSheet::run()
{
    // The button is disabled in these cases, but run() is public and can be called directly, so it
    // checks for itself.
    if (isRunning() || !inputsValid(m_scenarios))
        return;
    Project* project = m_context.object<Project>(m_projectID);
    if (!project)
        return;
    std::vector<Job> jobs;
    // All inputs are prepared as one step: if it fails, no run starts and the table on screen
    // stays as it is.
    const bool prepared = m_errorAlert->attempt([&] {
        ForecastService service(m_context);
        // Today goes in first with no change to throughput or tickets, because showColumns() takes
        // the first column as the baseline.
        jobs.push_back({QStringLiteral("Today"), QStringLiteral("As things stand"),
                        service.input(*project, m_clock.todayUTC(), 0, std::nullopt, 0)});
        for (const Scenario& scenario : m_scenarios) {
            // The same texts have just passed inputsValid(), so value_or(0) serves to unwrap them.
            const double percent = throughputChange(scenario.throughputText).value_or(0);
            const int64_t tickets = ticketChange(scenario.ticketsText).value_or(0);
            jobs.push_back({title(scenario.name), detail(percent, tickets),
                            service.input(*project, m_clock.todayUTC(), percent, std::nullopt, tickets)});
        }
    });
    if (!prepared)
        return;
    // The work captures the jobs alone and not the sheet, so edits made during the run do not
    // reach it. The sheet's members are touched only in the two callbacks.
    m_run->start([jobs = std::move(jobs)] { return compare(jobs); },
                 [this](std::vector<Column> columns) {
                     // Columns are replaced only on success; after a failure the previous
                     // comparison stays in place.
                     m_columns = std::move(columns);
                     showColumns();
                 },
                 [this](const QString& sentence) { m_errorAlert->show(sentence); });
    // This must follow start(), so that isRunning() already reflects the new run when the button
    // and the busy bar are set.
    updateValidity();
}

// Rebuilds the header and one row of fields per scenario from m_scenarios. Typing does not come
// through here, as it would destroy the field being edited; only adding, removing and construction
// do.
void ScenarioSheet::showScenarios()
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. takeAt() returns null once the grid is empty, which ends the loop.
    while (QLayoutItem* item = m_inputs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The rows hold bare pointers to the widgets just deleted.
    m_rows.clear();
    const QString headers[] = {QStringLiteral("Scenario"), QStringLiteral("Throughput change %"),
                               QStringLiteral("Tickets added or removed")};
    for (int i = 0; i < 3; ++i)
        m_inputs->addWidget(secondaryLine(headers[i], TextStyle::caption), 0, i);
    auto* corner = new QWidget;
    corner->setFixedSize(1, 1);
    m_inputs->addWidget(corner, 0, 3);

    int line = 1;
    for (const Scenario& scenario : m_scenarios) {
        // The handlers capture a copy of the id rather than the reference or an index, both of
        // which go stale once scenarios are added or removed.
        const QUuid id = scenario.id;
        Row row{field(scenario.name, QStringLiteral("Name"), 190, Qt::AlignLeft),
                field(scenario.throughputText, QStringLiteral("0"), 110, Qt::AlignRight),
                field(scenario.ticketsText, QStringLiteral("0"), 110, Qt::AlignRight), new QPushButton};
        row.remove->setIcon(symbolIcon(QStringLiteral("minus.circle"), secondaryTextColour(), 16));
        row.remove->setFlat(true);
        row.remove->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px; }"));
        row.remove->setFocusPolicy(Qt::TabFocus);
        row.remove->setToolTip(QStringLiteral("Remove this scenario"));
        row.remove->setAccessibleName(QStringLiteral("Remove this scenario"));
        // Makes one text handler per field: given a pointer to a Scenario member, it returns a
        // slot that finds the scenario by id, stores the new text in that member and checks all
        // inputs again.
        const auto edit = [this, id](QString Scenario::*member) {
            return [this, id, member](const QString& text) {
                for (Scenario& s : m_scenarios)
                    if (s.id == id)
                        s.*member = text;
                updateValidity();
            };
        };
        // The fields already have their text when these are connected, so building a row triggers
        // no handler.
        connect(row.name, &QLineEdit::textChanged, this, edit(&Scenario::name));
        connect(row.throughput, &QLineEdit::textChanged, this, edit(&Scenario::throughputText));
        connect(row.tickets, &QLineEdit::textChanged, this, edit(&Scenario::ticketsText));
        // Removing rebuilds the rows, this button among them: do it once the click is over.
        connect(row.remove, &QPushButton::clicked, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { removeScenario(id); }, Qt::QueuedConnection);
        });
        m_inputs->addWidget(row.name, line, 0);
        m_inputs->addWidget(row.throughput, line, 1);
        m_inputs->addWidget(row.tickets, line, 2);
        m_inputs->addWidget(row.remove, line, 3);
        m_rows.push_back(row);
        ++line;
    }
    updateValidity();
}

void ScenarioSheet::addScenario()
{
    if (int(m_scenarios.size()) >= maxScenarios)
        return;
    // The number is the new position, so a third scenario is called "Scenario 3". Such a name can
    // come up again after a removal; the id is what tells scenarios apart.
    m_scenarios.push_back({QUuid::createUuid(),
                           QStringLiteral("Scenario ") + plainIntegerText(int64_t(m_scenarios.size()) + 1),
                           QStringLiteral("0"), QStringLiteral("0")});
    showScenarios();
    // showScenarios() has just replaced every row, so the last one belongs to the new scenario and
    // its name is ready to be typed over.
    m_rows.back().name->setFocus();
}

void ScenarioSheet::removeScenario(const QUuid& id)
{
    // Only the inputs change; the table keeps its columns until the next successful run.
    std::erase_if(m_scenarios, [&id](const Scenario& scenario) { return scenario.id == id; });
    showScenarios();
}

// Brings the controls in line with the scenarios and the running state. It has to be called after
// a change to either, which is why edits, rebuilds, and the start and end of a run all lead here.
void ScenarioSheet::updateValidity()
{
    const bool valid = inputsValid(m_scenarios);
    m_invalid->setVisible(!valid);
    m_add->setEnabled(int(m_scenarios.size()) < maxScenarios);
    setEnabledKeepingFocus(*m_runButton, valid && !isRunning());
    m_progress->setVisible(isRunning());
}

QWidget* ScenarioSheet::resultsTable() const { return m_columns.empty() ? nullptr : m_results->widget(); }

QList<QStringList> ScenarioSheet::resultTexts() const { return m_resultTexts; }

QList<QLabel*> ScenarioSheet::deltaLabels() const { return m_deltaLabels; }

// Builds the table from m_columns and records the same texts in m_resultTexts, one list per row,
// so a cell added to the grid must be added there too.
void ScenarioSheet::showColumns()
{
    m_resultTexts.clear();
    // These labels belong to the old table and are forgotten before it is deleted.
    m_deltaLabels.clear();
    m_results->setVisible(!m_columns.empty());
    if (m_columns.empty()) {
        // takeWidget() passes ownership to the caller, hence the delete; with no table yet it
        // returns null, which delete ignores.
        delete m_results->takeWidget();
        return;
    }
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("scenarioResults"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(6);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // One grid column more than there are forecasts, for the row labels: today and two scenarios
    // make 4, in grid columns 0 to 3.
    const int width = int(m_columns.size()) + 1;
    // This points into m_columns, which must not be changed while the table is being built.
    const WhenForecast* baseline = &m_columns.front().forecast;
    int line = 0;

    // The empty first text stands for the blank corner, so texts and grid columns line up in every
    // row.
    QStringList texts{QString()};
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // A long name is cut rather than widening its column past the sheet.
        auto* heading = new ElidedLabel(m_columns[i].title);
        heading->setFont(fontFor(TextStyle::headline));
        heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        heading->setMaximumWidth(widestHeading);
        QLabel* detail = secondaryLine(m_columns[i].detail, TextStyle::caption);
        grid->addWidget(stack({heading, detail}, 2), line, int(i) + 1);
        texts << m_columns[i].title + QLatin1Char('\n') + m_columns[i].detail;
    }
    m_resultTexts << texts;
    // Each new row or divider raises line in its first addWidget call; the cells after it reuse
    // the value.
    grid->addWidget(horizontalDivider(), ++line, 0, 1, width);

    texts = {QStringLiteral("Tickets remaining")};
    grid->addWidget(secondaryLine(texts.front(), TextStyle::body), ++line, 0);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        texts << plainIntegerText(m_columns[i].forecast.backlog);
        grid->addWidget(plainLabel(texts.back()), line, int(i) + 1);
    }
    m_resultTexts << texts;

    for (int64_t level : ResultParts::levels) {
        texts = {plainIntegerText(level) + QStringLiteral("% by")};
        grid->addWidget(secondaryLine(texts.front(), TextStyle::body), ++line, 0);
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const WhenForecast& forecast = m_columns[i].forecast;
            const auto day = forecast.dates.find(level);
            // A level without a date shows "No answer", and delta() then finds nothing to compare,
            // so no difference appears under it.
            std::vector<QLabel*> cell{
                plainLabel(day != forecast.dates.end() ? displayText(day->second) : QStringLiteral("No answer"))};
            QString text = cell.front()->text();
            if (const std::optional<QString> change = delta(forecast, baseline, level)) {
                QLabel* label = plainLabel(*change, TextStyle::caption);
                setTextColour(label, deltaColour(*change));
                cell.push_back(label);
                m_deltaLabels << label;
                // The line break mirrors the two stacked labels, so a cell reads as its date with
                // the difference below.
                text += QLatin1Char('\n') + *change;
            }
            grid->addWidget(stack(cell, 0), line, int(i) + 1);
            texts << text;
        }
        m_resultTexts << texts;
    }

    // The baseline's commitment decides whether this row exists and which date it names. A column
    // without a percentage gets an empty cell, which keeps the row complete.
    if (baseline->commitment) {
        grid->addWidget(horizontalDivider(), ++line, 0, 1, width);
        texts = {QStringLiteral("Chance of ") + displayText(*baseline->commitment)};
        grid->addWidget(secondaryLine(texts.front(), TextStyle::body), ++line, 0);
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const std::optional<double> chance = m_columns[i].forecast.commitmentConfidencePct;
            texts << (chance ? QString::fromStdString(NumberText::fixed(*chance, 0)) + QLatin1Char('%') : QString());
            grid->addWidget(plainLabel(texts.back()), line, int(i) + 1);
        }
        m_resultTexts << texts;
    }
    // The index is one past the last used column, so this empty column takes up the spare width
    // and the others stay packed to the left.
    grid->setColumnStretch(width, 1);
    // The scroll area takes ownership of the new table and deletes the one it held.
    m_results->setWidget(table);
    // The height is capped at what the table needs, with room for a horizontal scroll bar, so that
    // bar's appearance does not cover the last row and force vertical scrolling as well.
    m_results->setMaximumHeight(table->sizeHint().height() + m_results->horizontalScrollBar()->sizeHint().height() + 2);
}
