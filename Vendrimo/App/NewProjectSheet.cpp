#include "App/NewProjectSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"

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
    : QDialog(parent)
    , onCreate_(std::move(onCreate))
{
    setObjectName(QStringLiteral("newProjectSheet"));
    setWindowTitle(QStringLiteral("New project"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(QStringLiteral("New project"));
    title->setFont(fontFor(TextStyle::title2));
    layout->addWidget(title);

    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("projectName"));
    name_->setMinimumWidth(380);
    auto* nameRow = new QVBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(fieldLabel(QStringLiteral("Name"), name_));
    nameRow->addWidget(name_);
    layout->addLayout(nameRow);

    prefix_ = new QLineEdit;
    prefix_->setObjectName(QStringLiteral("projectPrefix"));
    auto* prefixRow = new QVBoxLayout;
    prefixRow->setSpacing(4);
    prefixRow->addWidget(fieldLabel(QStringLiteral("Ticket prefix (optional, for example FRC)"), prefix_));
    prefixRow->addWidget(prefix_);
    layout->addLayout(prefixRow);

    problemLabel_ = new QLabel;
    problemLabel_->setObjectName(QStringLiteral("problem"));
    problemLabel_->setTextFormat(Qt::PlainText);
    problemLabel_->setWordWrap(true);
    QPalette palette = problemLabel_->palette();
    palette.setColor(QPalette::WindowText, problemColour());
    problemLabel_->setPalette(palette);
    problemLabel_->hide();
    layout->addWidget(problemLabel_);

    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setAutoDefault(false);
    create_ = new QPushButton(QStringLiteral("Create"));
    create_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(create_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(create_, &QPushButton::clicked, this, &NewProjectSheet::create);
    connect(name_, &QLineEdit::textChanged, this, &NewProjectSheet::updateCreateButton);
    updateCreateButton();
    name_->setFocus();
}

bool NewProjectSheet::isBlankName(const QString& name)
{
    for (QChar c : name) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

void NewProjectSheet::updateCreateButton() { create_->setEnabled(!isBlankName(name_->text())); }

void NewProjectSheet::create()
{
    if (!create_->isEnabled())
        return;
    problem_ = onCreate_ ? onCreate_(name_->text(), prefix_->text()) : std::nullopt;
    if (!problem_) {
        accept();
        return;
    }
    problemLabel_->setText(*problem_);
    problemLabel_->show();
}
