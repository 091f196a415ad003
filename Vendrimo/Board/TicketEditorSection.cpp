/*
 * Gives the sections of the ticket editor their common ground: the edited ticket and its model,
 * always asked of the editor, and the parts for rows of things the ticket refers to. A section
 * takes an empty list from freshRows, calls addReferenceRow for each thing, then puts buttons such
 * as makeRemoveButton's on the line it gets back. A click on that button goes through perform like
 * any other change.
 */
#include "Board/TicketEditorSection.h"

#include "Board/TicketDetailView.h"
#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TicketEditorSection::TicketEditorSection(TicketDetailView& editor, const QString& heading)
    : QGroupBox(heading), m_editor(editor)
{
}

ModelContext& TicketEditorSection::context() const { return m_editor.context(); }

Ticket* TicketEditorSection::ticket() const { return m_editor.ticket(); }

bool TicketEditorSection::perform(const std::function<void(BoardService&, Ticket&)>& action)
{
    return m_editor.perform(action);
}

QVBoxLayout* TicketEditorSection::freshRows(QWidget*& holder, QVBoxLayout* section)
{
    // There is no holder before the first call. The old one is hidden at once because
    // deleteLater() leaves it standing until control is back in the event loop, and both lists
    // would show until then.
    if (holder) {
        holder->hide();
        holder->deleteLater();
    }
    holder = new QWidget;
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    section->insertWidget(0, holder);
    return rows;
}

QHBoxLayout* TicketEditorSection::addReferenceRow(QVBoxLayout* rows, const QPixmap& icon, QLabel* text, QLabel* caption)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icon);
    line->addWidget(iconLabel, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // A name with angle brackets in it is shown as written, not read as rich text.
    text->setTextFormat(Qt::PlainText);
    // Long names give way rather than widening the form.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(text);
    texts->addWidget(caption);
    line->addLayout(texts, 1);
    rows->addLayout(line);
    return line;
}

void TicketEditorSection::showAsCaption(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontFor(TextStyle::caption));
    setSecondaryColour(label);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QToolButton* TicketEditorSection::makeRemoveButton(const QString& help, const QString& name,
                                                   std::function<void(BoardService&)> remove)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(QStringLiteral("xmark.circle"), secondaryTextColour(), 16));
    button->setToolTip(plainToolTip(help));
    button->setAccessibleName(help);
    // The connection owns its copy of remove, which gets only the service and so must find its
    // object itself at the time of the click.
    connect(button, &QToolButton::clicked, this, [this, remove = std::move(remove)] {
        perform([&remove](BoardService& service, Ticket&) { remove(service); });
    });
    return button;
}
