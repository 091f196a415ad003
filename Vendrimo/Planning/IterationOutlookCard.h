#pragma once

#include "Forecast/IterationForecast.h"
#include "Kit/Clock.h"
#include "Kit/WrappingLabel.h"
#include "Model/Instant.h"
#include "Model/ModelEnums.h"

#include <QColor>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class BackgroundRun;
class Iteration;
class ModelContext;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The card "Will it finish in time?" of an open iteration: the chance that
// its open tickets are done by its last day, a verdict, what the team is
// likely to finish in the days left, and a note while the history is partly
// the cold-start estimate. It runs again by itself whenever the iteration's
// signature (its tickets, days or state) changes, never for a rename; each
// run takes a generation, and only the newest one's outcome is stored, the
// previous outcome staying on the card meanwhile. A failed forecast shows its
// sentence in the card, in orange.
class IterationOutlookCard : public QWidget {
    Q_OBJECT
public:
    // What the outlook depends on.
    struct Signature {
        QUuid id;
        qint64 open = 0;
        qint64 total = 0;
        Instant start;
        Instant end;
        IterationState state = IterationState::planned;
        friend bool operator==(const Signature&, const Signature&) = default;
    };
    static Signature signatureOf(const Iteration& iteration);

    // "On track" at 85 or more, "At risk" at 50 or more, else "Unlikely",
    // judged on the unrounded chance; in the chance's colour.
    static QString verdict(double probabilityPct);
    // "Chance that the 5 open tickets are done by 14 Mar 2026, with 9 days of
    // work left." or, with no day left, "The last day has passed with 3 open
    // tickets still open."
    static QString sentence(const IterationForecast& forecast);

    IterationOutlookCard(ModelContext& context, const QUuid& projectID, const QUuid& iterationID, Clock clock = Clock(),
                         QWidget* parent = nullptr);
    ~IterationOutlookCard() override;

    // Reads the iteration's signature and runs again when it differs from the
    // last one run; the panel calls this after every change of the model.
    void follow();
    // Runs now, whatever the signature.
    void refresh();

    const std::optional<IterationForecast>& forecast() const { return m_forecast; }
    const std::optional<QString>& error() const { return m_error; }
    bool isRunning() const;
    // How many runs were started, for whoever checks that a change re-ran it.
    int runsStarted() const { return m_runsStarted; }

    // What the card shows.
    QLabel* chanceLabel() const { return m_chance; }
    QLabel* verdictLabel() const { return m_verdict; }
    WrappingLabel* sentenceLabel() const { return m_sentence; }
    WrappingLabel* nothingOpenLabel() const { return m_nothingOpen; }
    WrappingLabel* errorLabel() const { return m_errorText; }
    QWidget* capacityBlock() const { return m_capacity; }
    WrappingLabel* capacityTitle() const { return m_capacityTitle; }
    // The counts at 50, 70, 85 and 95 as shown.
    std::vector<QLabel*> capacityCounts() const { return m_counts; }
    WrappingLabel* coldStartNote() const { return m_coldStart; }

signals:
    // A run returned, its outcome stored or, when stale, dropped; for tests and benchmarks.
    void runEnded();

private:
    void store(const IterationForecast& forecast);
    void storeError(const QString& sentence);
    void showOutcome();

    ModelContext& m_context;
    QUuid m_projectID;
    QUuid m_iterationID;
    std::optional<Signature> m_signature;
    std::optional<IterationForecast> m_forecast;
    std::optional<QString> m_error;
    Clock m_clock;
    BackgroundRun* m_run = nullptr;
    int m_runsStarted = 0;

    WrappingLabel* m_errorText = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_body = nullptr;
    WrappingLabel* m_nothingOpen = nullptr;
    QWidget* m_chanceRow = nullptr;
    QLabel* m_chance = nullptr;
    QLabel* m_verdict = nullptr;
    WrappingLabel* m_sentence = nullptr;
    QWidget* m_capacity = nullptr;
    WrappingLabel* m_capacityTitle = nullptr;
    std::vector<QLabel*> m_counts;
    WrappingLabel* m_coldStart = nullptr;
};
