/*
 * Builds a card from an accuracy report, as a section per kind of forecast with one column per
 * confidence level, or as a single explanatory text when the report is empty. All that is shown
 * hangs under one content widget, which showReport() throws away and builds again on each call.
 * The constructor shows an empty report, so that widget exists before anyone asks for the shown
 * texts.
 */
#include "Forecast/AccuracyCard.h"

#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "NumberText.h"

AccuracyCard::AccuracyCard(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(6, 6, 6, 6);
    showReport({});
}

std::array<QString, 3> AccuracyCard::calibrationLines(const CalibrationRow& row, const QString& suffix)
{
    const QString level = plainIntegerText(row.level) + QStringLiteral("% level");
    // A level without judged forecasts leaves here, which also keeps the division below from
    // dividing by zero.
    if (row.total <= 0)
        return {level, QStringLiteral("No data"), QString()};
    // Converting to double first keeps the fraction that whole-number division would lose: 17 of
    // 20 gives 85.0 and "85%", where dividing whole numbers would give 0.
    const double share = double(row.hits) / double(row.total) * 100.0;
    return {level, QString::fromStdString(NumberText::fixed(share, 0)) + QLatin1Char('%'),
            plainIntegerText(row.hits) + QStringLiteral(" of ") + plainIntegerText(row.total) + QLatin1Char(' ')
                + suffix};
}

QWidget* AccuracyCard::calibrationRow(const std::vector<CalibrationRow>& rows, const QString& suffix)
{
    // The row is made without a parent; the caller must add it to a layout, which then takes
    // ownership.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    for (const CalibrationRow& calibration : rows) {
        const std::array<QString, 3> lines = calibrationLines(calibration, suffix);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(secondaryLabel(lines[0], TextStyle::caption));
        auto* value = new QLabel(lines[1]);
        QFont font = fontFor(TextStyle::title3);
        font.setWeight(QFont::DemiBold);
        value->setFont(font);
        column->addWidget(value);
        column->addWidget(secondaryLabel(lines[2], TextStyle::caption));
        layout->addLayout(column);
    }
    // The stretch takes up the spare width, so the columns stay together at the left.
    layout->addStretch(1);
    return row;
}

void AccuracyCard::showReport(const AccuracyReport& report)
{
    // Deleting the old content also takes its labels and its place in m_layout away at once, so
    // shownTexts() cannot find leftovers. On the first call the pointer is null and the delete
    // does nothing.
    delete m_content;
    m_content = new QWidget;
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (report.isEmpty()) {
        layout->addWidget(secondaryLabel(QStringLiteral("Log forecasts over time and this shows how often the work met "
                                                        "the dates they gave. A forecast is judged once the work it "
                                                        "covered is finished."),
                                         TextStyle::body));
    } else {
        QFont heading = fontFor(TextStyle::subheadline);
        heading.setBold(true);
        // A kind with no rows adds neither heading nor columns, so a report holding only one kind
        // shows only that section above the closing note.
        const auto section = [&](const QString& title, const std::vector<CalibrationRow>& rows, const QString& suffix) {
            if (rows.empty())
                return;
            auto* label = new QLabel(title);
            label->setFont(heading);
            layout->addWidget(label);
            layout->addWidget(calibrationRow(rows, suffix));
        };
        section(QStringLiteral("“When will it be done” forecasts"), report.whenCalibration,
                QStringLiteral("met the date"));
        section(QStringLiteral("“How many by a date” forecasts"), report.byDateCalibration,
                QStringLiteral("reached the count"));
        layout->addWidget(captionLabel(
            QStringLiteral("A well calibrated forecast scores close to its level: the 85% date should be met about 85% "
                           "of the time. With only a few finished forecasts the percentages are noisy.")));
    }
    m_layout->addWidget(m_content);
}

QStringList AccuracyCard::shownTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_content->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}
