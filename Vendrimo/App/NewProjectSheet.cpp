/*
 * Lays out the form for a new project and hands its two texts to the creator's callback. Each
 * change of the name decides anew whether Create is enabled, and create() reads that button state
 * as its own check. The callback's answer then either accepts the dialog or fills the problem
 * line, which stays hidden until the first refusal.
 */
#include "App/NewProjectSheet.h"

#include "Kit/Appearance.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* fieldLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

} // namespace

NewProjectSheet::NewProjectSheet(CreateCallback onCreate, QWidget* parent)
    : Sheet(parent), m_onCreate(std::move(onCreate))
{
    setObjectName(QStringLiteral("newProjectSheet"));
    setWindowTitle(QStringLiteral("New project"));
    setFixedWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    // The sheet follows its layout's size hint, so it grows when a hidden line such as the problem
    // sentence appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QLabel* title = pageTitle(QStringLiteral("New project"));
    layout->addWidget(title);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("projectName"));
    // 380 and the two side margins of 20 make 420, so the layout asks for at least the sheet's
    // width.
    m_name->setMinimumWidth(380);
    auto* nameBound = new FieldBound(m_name);
    auto* nameRow = new QVBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(fieldLabel(QStringLiteral("Name"), m_name));
    nameRow->addWidget(m_name);
    nameRow->addWidget(nameBound->caption());
    layout->addLayout(nameRow);

    m_prefix = new QLineEdit;
    m_prefix->setObjectName(QStringLiteral("projectPrefix"));
    auto* prefixBound = new FieldBound(m_prefix);
    auto* prefixRow = new QVBoxLayout;
    prefixRow->setSpacing(4);
    prefixRow->addWidget(fieldLabel(QStringLiteral("Ticket prefix (optional, for example FRC)"), m_prefix));
    prefixRow->addWidget(m_prefix);
    prefixRow->addWidget(prefixBound->caption());
    layout->addLayout(prefixRow);

    m_problemLabel = new WrappingLabel;
    m_problemLabel->setObjectName(QStringLiteral("problem"));
    setTextColour(m_problemLabel, problemColour());
    m_problemLabel->hide();
    layout->addWidget(m_problemLabel);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_create = defaultButton(QStringLiteral("Create"));
    layout->addLayout(buttonRow({}, {m_cancel, m_create}));

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewProjectSheet::create);
    connect(m_name, &QLineEdit::textChanged, this, &NewProjectSheet::updateCreateButton);
    // The empty field has sent no textChanged yet; without this call Create would start out
    // enabled.
    updateCreateButton();
    m_name->setFocus();
}

bool NewProjectSheet::isBlankName(const QString& name)
{
    // An empty name never enters the loop and counts as blank, as does a space followed by a tab;
    // a no-break space is a space separator too.
    for (QChar c : name) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

void NewProjectSheet::updateCreateButton() { m_create->setEnabled(!isBlankName(m_name->text())); }

void NewProjectSheet::create()
{
    if (!m_create->isEnabled())
        return;
    // Without a callback the attempt counts as a success. Each attempt overwrites the last
    // problem, so a success after a refusal leaves none behind.
    m_problem = m_onCreate ? m_onCreate(m_name->text(), m_prefix->text()) : std::nullopt;
    if (!m_problem) {
        accept();
        return;
    }
    m_problemLabel->setText(*m_problem);
    m_problemLabel->show();
}
