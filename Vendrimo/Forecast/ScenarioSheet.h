#pragma once

#include "Forecast/ForecastInput.h"
#include "Kit/Clock.h"
#include "Kit/Sheet.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

class BackgroundRun;
class ModelContext;
class Project;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

// "Compare scenarios": the project's "when" forecast as things stand next to
// the same forecast under up to three what-if scenarios, each changing the
// weekly throughput by a percentage and the remaining tickets by a whole
// number. Dates at the four levels side by side, each with its difference in
// days from today's forecast. Nothing is logged.
//
// The inputs are built on the main thread (which may store the project's
// cold-start filler); the forecasts then run one after another in one
// background job. The table shows the last comparison that succeeded, however
// the scenarios were edited since. Closing the sheet lets a run finish
// unheard. The Forecast tab makes it window-modal as it opens it.
class ScenarioSheet : public Sheet {
    Q_OBJECT
public:
    struct Scenario {
        QUuid id;
        QString name;
        QString throughputText;
        QString ticketsText;
    };
    struct Column {
        QUuid id;
        QString title;
        QString detail;
        WhenForecast forecast;
    };
    // One forecast of a comparison, ready to run anywhere.
    struct Job {
        QString title;
        QString detail;
        ForecastInput input;
    };

    static constexpr int maxScenarios = 3;

    ScenarioSheet(ModelContext& context, Project& project, Clock clock = Clock(), QWidget* parent = nullptr);
    ~ScenarioSheet() override;

    // What the fields accept: a throughput change above −100 and at most 1000
    // per cent; a whole number of tickets of at most 10,000 either way.
    static std::optional<double> throughputChange(const QString& text);
    static std::optional<int64_t> ticketChange(const QString& text);
    static bool inputsValid(const std::vector<Scenario>& scenarios);
    // "+20% throughput, -5 tickets", or "No change".
    static QString detail(double throughputPercent, int64_t tickets);
    // The name as typed, or "Scenario" when it is empty.
    static QString title(const QString& name);
    // "+14 days" or "-7 days" from the baseline's day at the level; none
    // without a baseline, without either day, or for the same day.
    static std::optional<QString> delta(const WhenForecast& forecast, const WhenForecast* baseline, int64_t level);
    // Runs the jobs in order; the first failure is thrown.
    static std::vector<Column> compare(const std::vector<Job>& jobs);

    const std::vector<Scenario>& scenarios() const { return m_scenarios; }
    const std::vector<Column>& columns() const { return m_columns; }
    bool isRunning() const;
    // The action of "Run comparison": nothing while running or while a field
    // is not accepted.
    void run();

    // The parts a user sees and touches, for whoever drives the sheet.
    struct Row {
        QLineEdit* name;
        QLineEdit* throughput;
        QLineEdit* tickets;
        QPushButton* remove;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* runButton() const { return m_runButton; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* invalidLine() const { return m_invalid; }
    QWidget* resultsTable() const;
    // The texts of the results grid, row by row and cell by cell; the first
    // cell of each row is its label. Dividers are left out.
    QList<QStringList> resultTexts() const;
    // The labels of the day differences, in the order of the grid.
    QList<QLabel*> deltaLabels() const;
    // Red for a later day ("+…"), green for an earlier one.
    static QColor deltaColour(const QString& text);
    BackgroundRun* backgroundRun() const { return m_run; }

private:
    void showScenarios();
    void addScenario();
    void removeScenario(const QUuid& id);
    void updateValidity();
    void showColumns();

    ModelContext& m_context;
    QUuid m_projectID;
    Clock m_clock;
    std::vector<Scenario> m_scenarios;
    std::vector<Column> m_columns;
    QList<QStringList> m_resultTexts;
    QList<QLabel*> m_deltaLabels;

    QGridLayout* m_inputs = nullptr;
    std::vector<Row> m_rows;
    QPushButton* m_add = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_runButton = nullptr;
    QLabel* m_invalid = nullptr;
    QScrollArea* m_results = nullptr;
    QPushButton* m_close = nullptr;
    BackgroundRun* m_run = nullptr;
};
