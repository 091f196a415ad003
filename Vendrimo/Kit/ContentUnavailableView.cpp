#include "Kit/ContentUnavailableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title,
    const QString& description, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(10);

    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(symbol, secondaryTextColour(), 56, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
    column->addSpacing(4);

    title_ = new QLabel(title);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(fontFor(TextStyle::title2));
    title_->setAlignment(Qt::AlignHCenter);
    column->addWidget(title_);

    description_ = new QLabel(description);
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignHCenter);
    description_->setFixedWidth(420);
    QPalette palette = description_->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColour());
    description_->setPalette(palette);
    column->addWidget(description_, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    buttons_ = new QVBoxLayout;
    buttons_->setSpacing(8);
    column->addLayout(buttons_);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

QPushButton* ContentUnavailableView::addButton(const QString& text)
{
    auto* button = new QPushButton;
    // A button reads '&' as a shortcut mark; these texts are shown as written.
    button->setText(QString(text).replace(u'&', QStringLiteral("&&")));
    button->setMinimumWidth(220);
    button->setAutoDefault(false);
    if (buttons_->count() == 0)
        button->setDefault(true);
    buttons_->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}
