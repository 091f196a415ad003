#pragma once

#include "Reports/ForecastAccuracy.h"

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QVBoxLayout;

// How often logged forecasts came true, per kind and confidence level; an
// explanation while nothing has been judged. Shows the report it is given:
// the tab works it out again when the project changes, never while painting.
class AccuracyCard : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyCard(QWidget* parent = nullptr);

    void showReport(const AccuracyReport& report);

    // The three lines of one level: "85% level", "67%" (or "No data") and
    // "2 of 3 met the date" (empty without data).
    static std::array<QString, 3> calibrationLines(const CalibrationRow& row, const QString& suffix);

    // What is shown, line by line, top to bottom, for tests.
    QStringList shownTexts() const;

private:
    QWidget* calibrationRow(const std::vector<CalibrationRow>& rows, const QString& suffix);

    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
