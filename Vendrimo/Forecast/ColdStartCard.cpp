/*
 * Lets the user type a weekly throughput and asks, through signals, for it to be applied or reset;
 * the card changes no project data itself. The owner is expected to answer by calling
 * showProject(), which renews the summary and the reset button. The typed text is parsed afresh
 * each time it is needed, so no separate number can drift from the field.
 */
#include "Forecast/ColdStartCard.h"

#include "Kit/DecimalInput.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "NumberText.h"

ColdStartCard::ColdStartCard(QWidget* parent)
    : QWidget(parent),
      m_summary(new QLabel),
      m_field(new QLineEdit),
      m_use(new QPushButton(QStringLiteral("Use my estimate"))),
      m_reset(new QPushButton(QStringLiteral("Reset to default")))
{
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    setSecondaryColour(m_summary);

    auto* label = new QLabel(QStringLiteral("Typical tickets finished per week"));
    label->setBuddy(m_field);
    m_field->setObjectName(QStringLiteral("estimateField"));
    m_field->setPlaceholderText(QStringLiteral("5"));
    m_field->setAlignment(Qt::AlignRight);
    m_field->setFixedWidth(64);
    // Without this, Enter inside a dialog could press one of these buttons by way of the dialog's
    // default button handling.
    m_use->setAutoDefault(false);
    m_reset->setAutoDefault(false);
    m_use->setEnabled(false);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(label);
    row->addWidget(m_field);
    row->addWidget(m_use);
    row->addWidget(m_reset);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(10);
    layout->addWidget(m_summary);
    layout->addLayout(row);
    layout->addWidget(captionLabel(QStringLiteral(
        "The estimate only fills weeks before this project existed. It is drawn once and kept, and is replaced week by "
        "week as real work finishes.")));

    connect(m_field, &QLineEdit::textChanged, this, [this] { m_use->setEnabled(estimate().has_value()); });
    // Return goes through the button's click(), which does nothing while the button is disabled,
    // so text that is no estimate sends no request.
    connect(m_field, &QLineEdit::returnPressed, m_use, &QPushButton::click);
    connect(m_use, &QPushButton::clicked, this, [this] {
        if (const std::optional<double> value = estimate())
            emit applyRequested(*value);
    });
    connect(m_reset, &QPushButton::clicked, this, &ColdStartCard::resetRequested);
}

QString ColdStartCard::summary(ProvenanceTier tier, const std::optional<double>& lambda)
{
    // Only the userEstimated tier names the user's number, with "?" where none is stored. Any
    // other tier gets the default sentence, even if a lambda is passed.
    if (tier == ProvenanceTier::userEstimated)
        return QStringLiteral("Weeks before this project existed use your estimate of ")
               + (lambda ? QString::fromStdString(NumberText::general(*lambda)) : QStringLiteral("?"))
               + QStringLiteral(" tickets per week.");
    return QStringLiteral("Weeks before this project existed use the default of ")
           + QString::fromStdString(NumberText::general(5.0)) + QStringLiteral(" tickets per week.");
}

void ColdStartCard::showProject(ProvenanceTier tier, const std::optional<double>& lambda)
{
    m_summary->setText(summary(tier, lambda));
    // Reset is off only when the tier is systemDefault and no lambda is stored. A stored lambda
    // keeps it available even under the default tier.
    m_reset->setEnabled(!(tier == ProvenanceTier::systemDefault && !lambda));
}

std::optional<double> ColdStartCard::estimate() const { return DecimalInput::readExact(m_field->text()); }

// Clearing text emits textChanged, so the use button is judged again without a separate call.
void ColdStartCard::clearEstimate() { m_field->clear(); }
