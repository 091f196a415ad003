#pragma once

#include "Forecast/ForecastInput.h"
#include "Forecast/ScenarioSheet.h"
#include "Kit/Clock.h"
#include "Kit/WrappingLabel.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class AccuracyCard;
class BackgroundRun;
class ByDateResultView;
class ColdStartCard;
class ErrorAlert;
class ForecastLogList;
class ModelContext;
class Project;
class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class WhenResultView;
struct ModelChange;

// The question the Forecast tab asks.
enum class ForecastMode { when, byDate };
// "When will it be done?", "How many by a date?": also the picker's texts.
QString rawValue(ForecastMode mode);

// The Forecast tab of a project. It asks "When will it be done?" or "How many
// by a date?" of the project's remaining tickets, runs the simulation in the
// background and shows the answer; around that it scales the history by a
// what-if percentage, keeps the project's commitment date, logs results, takes
// a cold-start estimate, judges past forecasts and lists the log.
//
// It changes the project only through the forecast service (a log entry is
// deleted through it too) and shows a refusal's sentence in its alert. A shown
// result belongs to the inputs it was run with: changing the question, the
// what-if, the target or the commitment, or applying an estimate, removes it,
// and a run still under way then lands nothing when it returns. Today is read
// from the clock it is given.
class ForecastView : public QWidget {
    Q_OBJECT
public:
    ForecastView(ModelContext& context, Project& project, Clock clock = Clock(), QWidget* parent = nullptr);
    ~ForecastView() override;

    static const QString noStoreSentence;

    ForecastMode mode() const { return m_mode; }
    void setMode(ForecastMode mode);
    const std::optional<WhenForecast>& whenResult() const { return m_whenResult; }
    const std::optional<ByDateForecast>& byDateResult() const { return m_byDateResult; }
    bool isRunning() const;
    // The what-if value of the field, when it is a valid percentage.
    std::optional<double> whatIfValue() const;

    // The action of "Run forecast" (Ctrl+Return): nothing when the what-if is
    // not valid or a run is under way.
    void run();
    // "Log this forecast": the shown result with the note, kept on screen.
    void logCurrent();

    // How often the accuracy card's report was worked out.
    int accuracyComputations() const { return m_accuracyComputations; }

    // The parts a user sees and touches, for whoever drives the view.
    QLabel* backlogLabel() const { return m_backlog; }
    QLabel* asOfLabel() const { return m_asOf; }
    QAbstractButton* modeButton(ForecastMode mode) const;
    QDateEdit* targetPicker() const { return m_target; }
    QLineEdit* whatIfField() const { return m_whatIf; }
    QLabel* whatIfHint() const { return m_whatIfHint; }
    QCheckBox* commitmentToggle() const { return m_commitmentToggle; }
    QDateEdit* commitmentPicker() const { return m_commitmentPicker; }
    QPushButton* compareButton() const { return m_compare; }
    // The open scenario sheet; null when none is open.
    ScenarioSheet* scenarioSheet() const { return m_scenarios; }
    QPushButton* runButton() const { return m_runButton; }
    QWidget* progressRow() const { return m_progress; }
    WhenResultView* whenResultView() const { return m_whenView; }
    ByDateResultView* byDateResultView() const { return m_byDateView; }
    QWidget* logControls() const { return m_logControls; }
    QLineEdit* logNoteField() const { return m_logNote; }
    QPushButton* logButton() const { return m_logButton; }
    ColdStartCard* coldStartCard() const { return m_coldStart; }
    ForecastLogList* logList() const { return m_logList; }
    WrappingLabel* logHint() const { return m_logHint; }
    ErrorAlert* errorAlert() const { return m_errorAlert; }
    BackgroundRun* backgroundRun() const { return m_run; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeInputsCard();
    QWidget* makeLogControls();
    // The project while it is stored; null once it has been deleted.
    Project* storedProject() const;
    // Removes the shown result; a run under way will land nothing.
    void clearResults();
    void showResults();
    void showRunning();
    void updateRunEnabled();
    void showProject();
    void showCommitment();
    // Puts the commitment and the buttons on one line where the tab has the
    // room for it, and the buttons on a line of their own where it has not.
    void fitActions();
    void showAccuracyAndLog();
    void modelChanged(const ModelChange& change);
    void setCommitmentOn(bool on);
    void setCommitmentDay(QDate day);
    void applyEstimate(double weeklyThroughput);
    void resetEstimate();
    void deleteRecord(const QUuid& id);
    // "Compare scenarios…": the sheet, window-modal over the tab.
    void openScenarios();

    ModelContext& m_context;
    QUuid m_projectID;
    Clock m_clock;
    ForecastMode m_mode = ForecastMode::when;
    std::optional<WhenForecast> m_whenResult;
    std::optional<ByDateForecast> m_byDateResult;
    std::optional<Instant> m_shownCommitment;
    int m_accuracyComputations = 0;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QLabel* m_backlog = nullptr;
    QLabel* m_asOf = nullptr;
    QAbstractButton* m_whenButton = nullptr;
    QAbstractButton* m_byDateButton = nullptr;
    QWidget* m_targetGroup = nullptr;
    QDateEdit* m_target = nullptr;
    QLineEdit* m_whatIf = nullptr;
    QLabel* m_whatIfHint = nullptr;
    QCheckBox* m_commitmentToggle = nullptr;
    QDateEdit* m_commitmentPicker = nullptr;
    QPushButton* m_compare = nullptr;
    QPushButton* m_runButton = nullptr;
    QWidget* m_inputsGroup = nullptr;
    QWidget* m_inputsCard = nullptr;
    QBoxLayout* m_actions = nullptr;
    QHBoxLayout* m_commitmentRow = nullptr;
    QHBoxLayout* m_buttonsRow = nullptr;
    QWidget* m_progress = nullptr;
    QVBoxLayout* m_resultHost = nullptr;
    WhenResultView* m_whenView = nullptr;
    ByDateResultView* m_byDateView = nullptr;
    QWidget* m_logControls = nullptr;
    QLineEdit* m_logNote = nullptr;
    QPushButton* m_logButton = nullptr;
    ColdStartCard* m_coldStart = nullptr;
    AccuracyCard* m_accuracy = nullptr;
    ForecastLogList* m_logList = nullptr;
    WrappingLabel* m_logHint = nullptr;
    ErrorAlert* m_errorAlert = nullptr;
    BackgroundRun* m_run = nullptr;
    QPointer<ScenarioSheet> m_scenarios;
};
