#pragma once

#include "Forecast/ForecastInput.h"
#include "Kit/Clock.h"
#include "Kit/WrappingLabel.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class BackgroundRun;
class ModelContext;
class QComboBox;
class QLabel;
class QPushButton;

// "When will it be done?" in the epic sheet: the days by which the epic's
// open tickets are done at 50, 70, 85 and 95 per cent, if the team gives it
// all, three quarters, half or a quarter of its weekly throughput, and the
// chance of meeting its due day. A run is started by its button and never
// cancelled; its result lands only while the share it was run for is still
// the chosen one, and a closed sheet receives nothing.
class EpicForecastSection : public QWidget {
    Q_OBJECT
public:
    EpicForecastSection(ModelContext& context, const QUuid& epicID, Clock clock = Clock(), QWidget* parent = nullptr);
    ~EpicForecastSection() override;

    // Reads the epic's open tickets again; the sheet calls it after every change.
    void refresh();

    double share() const { return m_share; }
    // One of 1, 0.75, 0.5 and 0.25; a change clears the result shown.
    void setShare(double share);
    void runForecast();

    const std::optional<WhenForecast>& forecast() const { return m_forecast; }
    bool isRunning() const;

    QComboBox* sharePicker() const { return m_sharePicker; }
    QPushButton* runButton() const { return m_run; }
    WrappingLabel* nothingOpenLabel() const { return m_nothingOpen; }
    WrappingLabel* hintLabel() const { return m_hint; }
    // "No answer" or the day, for 50, 70, 85 and 95; empty while no result is shown.
    QString levelText(int level) const;
    QLabel* inconclusiveLabel() const { return m_inconclusive; }
    // Null without a commitment in the result shown.
    QLabel* chanceLabel() const;
    QLabel* chanceValue() const { return m_chanceValue; }

signals:
    // A run or its input was refused; the sheet shows the sentence.
    void failed(const QString& sentence);
    // A run returned, its result stored or dropped; for tests.
    void runEnded();

private:
    void showResult();

    ModelContext& m_context;
    QUuid m_epicID;
    Clock m_clock;
    BackgroundRun* m_background = nullptr;
    double m_share = 1.0;
    qint64 m_open = 0;
    std::optional<WhenForecast> m_forecast;

    WrappingLabel* m_nothingOpen = nullptr;
    QWidget* m_body = nullptr;
    QComboBox* m_sharePicker = nullptr;
    WrappingLabel* m_hint = nullptr;
    QPushButton* m_run = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_result = nullptr;
    std::vector<QLabel*> m_levels;
    QLabel* m_inconclusive = nullptr;
    QWidget* m_chanceRow = nullptr;
    QLabel* m_chanceLabel = nullptr;
    QLabel* m_chanceValue = nullptr;
};
