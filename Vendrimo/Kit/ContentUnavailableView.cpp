/*
 * Stacks an icon, a title, a description and a column of buttons, with stretches on all four sides
 * holding the stack in the middle. The constructor leaves the button column empty; addButton fills
 * it afterwards.
 */
#include "Kit/ContentUnavailableView.h"

#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title, const QString& description,
                                               QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(10);

    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(symbol, secondaryTextColour(), 56, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
    column->addSpacing(4);

    m_title = new QLabel(title);
    // QLabel would otherwise guess the format and could take a title containing tags for rich
    // text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(fontFor(TextStyle::title2));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);

    m_description = new WrappingLabel(description);
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setFixedWidth(420);
    setSecondaryColour(m_description);
    column->addWidget(m_description, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    m_buttons = new QVBoxLayout;
    m_buttons->setSpacing(8);
    column->addLayout(m_buttons);

    // The labels were made without a parent; they get this widget as theirs once their column
    // joins the layout installed on it.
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
    button->setText(literalButtonText(text));
    button->setMinimumWidth(220);
    // Counted before the button is added: the count is 0 for the first button only.
    if (m_buttons->count() == 0)
        button->setDefault(true);
    m_buttons->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}
