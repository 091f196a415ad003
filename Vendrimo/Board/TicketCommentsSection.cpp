/*
 * Shows a ticket's comments and posts new ones from a one-line field. The constructor builds the
 * widgets once, and refresh then sorts the ticket's comments by creation time and hands the last
 * of them to the rows model. The Post button and Return in the field both lead to postComment,
 * which sends the text through perform and empties the field after a success. The note above the
 * list decides how many rows refresh lays out, and asks for another refresh when the user wants
 * more.
 */
#include "Board/TicketCommentsSection.h"

#include "Board/ActivityRowDelegate.h"
#include "Board/ActivityRowsModel.h"
#include "Board/BoardService.h"
#include "Board/RowsShownNote.h"
#include "Board/TicketDetailView.h"
#include "Kit/DayText.h"
#include "Kit/FieldBound.h"
#include "Kit/FittedListView.h"
#include "Kit/KeyboardRules.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TicketCommentsSection::TicketCommentsSection(TicketDetailView& editor)
    : TicketEditorSection(editor, QStringLiteral("Comments"))
{
    setObjectName(QStringLiteral("commentsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(6);
    m_rows = new ActivityRowsModel(this);
    auto* delegate = new ActivityRowDelegate(ActivityRowDelegate::Layout::stacked, this);
    // The list asks the delegate that paints the rows for their heights too, so both follow one
    // layout.
    m_list = new FittedListView(
        [delegate](const QModelIndex& index, int width) { return delegate->heightFor(index, width); });
    m_list->setObjectName(QStringLiteral("commentList"));
    m_list->setItemDelegate(delegate);
    m_list->setModel(m_rows);
    column->addWidget(m_list);
    m_note = new RowsShownNote(QStringLiteral("comments"), mostCommentsShown, RowsShownNote::Shown::latest);
    // The null change gets past the filter in refresh: the model has not changed here, just the
    // number of rows wanted.
    connect(m_note, &RowsShownNote::moreShown, this, [this] { refresh(nullptr, false); });
    // Above the list, since the rows left out are the oldest and would come before the first one
    // shown.
    column->insertWidget(0, m_note);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_newComment = new QLineEdit;
    m_newComment->setObjectName(QStringLiteral("newComment"));
    m_newComment->setPlaceholderText(QStringLiteral("Add a comment"));
    m_newComment->setAccessibleName(QStringLiteral("Add a comment"));
    auto* bound = new FieldBound(m_newComment);
    // Return posts and keeps the editor open.
    m_newComment->installEventFilter(this);
    m_post = new QPushButton(QStringLiteral("Post"));
    m_post->setObjectName(QStringLiteral("postComment"));
    // Reached by Tab but not focused by a click, so clicking Post leaves the keyboard in the
    // field.
    m_post->setFocusPolicy(Qt::TabFocus);
    m_post->setEnabled(false);
    connect(m_newComment, &QLineEdit::textChanged, this, [this](const QString& text) {
        setEnabledReturningFocus(*m_post, *m_newComment, !Text::trimmedHorizontal(text).isEmpty());
    });
    connect(m_post, &QPushButton::clicked, this, &TicketCommentsSection::postComment);
    row->addWidget(m_newComment, 1);
    row->addWidget(m_post);
    column->addLayout(row);
    column->addWidget(bound->caption());
}

void TicketCommentsSection::refresh(const ModelChange* change, bool)
{
    const Ticket* ticket = this->ticket();
    if (!ticket || (change && !change->involves<TicketComment>()))
        return;
    const UserCalendar calendar = UserCalendar::current();
    const std::vector<TicketComment*> comments =
        TicketDetailView::oldestFirst(ticket->comments(), &TicketComment::createdAt);
    const auto total = static_cast<qsizetype>(comments.size());
    m_note->showFor(total);
    std::vector<ActivityRowsModel::Row> rows;
    // Counts back from the newest: with 5 comments and 2 to show, it starts at index 3 and still
    // runs oldest first.
    for (auto comment = comments.end() - m_note->shownOf(total); comment != comments.end(); ++comment)
        // A row lays its text out whole at each paint: a comment of a million
        // characters shows its first part, as a card shows a title.
        rows.push_back(
            {Text::shownPart((*comment)->body()), abbreviatedDateTimeText((*comment)->createdAt(), calendar)});
    // Must come before the move below, which leaves the rows unspecified.
    m_list->setVisible(!rows.empty());
    m_rows->setRows(std::move(rows));
}

void TicketCommentsSection::postComment()
{
    const QString body = m_newComment->text();
    if (perform([this, &body](BoardService& service, Ticket& ticket) {
            service.addComment(ticket, body, editor().clock().now());
        })) {
        // Clearing also fires textChanged, which disables Post again.
        m_newComment->clear();
        returnKeyboardTo(*m_newComment);
    }
}

bool TicketCommentsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_newComment && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            postComment();
            // Consumed here: passed on, the key would reach the dialog and press its default
            // button, Done.
            return true;
        }
    }
    return TicketEditorSection::eventFilter(watched, event);
}
