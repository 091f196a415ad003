#pragma once

#include "Board/TicketEditorSection.h"

class ActivityRowsModel;
class FittedListView;
class QLineEdit;
class QPushButton;
class RowsShownNote;

// "Comments": the dated notes on the ticket, oldest first, shown as stored (a
// comment longer than a row can show, its first part), and
// the field that posts a new one. Return in the field posts, also a blank text,
// so that the user learns why nothing was posted; the typed text stays until a
// post succeeds. Many comments show their latest rows, a page more at a time
// on request up to a thousand, and say how many there are.
class TicketCommentsSection : public TicketEditorSection {
    Q_OBJECT
public:
    // A ticket's comments are not bounded: beyond these the editor lays out no
    // older ones.
    static constexpr qsizetype mostCommentsShown = 1'000;

    explicit TicketCommentsSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // "Post", and Return in the field.
    void postComment();

    ActivityRowsModel* rowsModel() const { return m_rows; }
    FittedListView* list() const { return m_list; }
    QLineEdit* newCommentField() const { return m_newComment; }
    QPushButton* postButton() const { return m_post; }
    RowsShownNote* rowsShownNote() const { return m_note; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ActivityRowsModel* m_rows;
    FittedListView* m_list;
    RowsShownNote* m_note;
    QLineEdit* m_newComment;
    QPushButton* m_post;
};
