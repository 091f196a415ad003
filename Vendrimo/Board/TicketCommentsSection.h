#pragma once

#include "Board/TicketEditorSection.h"

class ActivityRowsModel;
class FittedListView;
class QLineEdit;
class QPushButton;

// "Comments": the dated notes on the ticket, oldest first, shown as stored, and
// the field that posts a new one. Return in the field posts, also a blank text,
// so that the user learns why nothing was posted; the typed text stays until a
// post succeeds.
class TicketCommentsSection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketCommentsSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // "Post", and Return in the field.
    void postComment();

    ActivityRowsModel* rowsModel() const { return m_rows; }
    FittedListView* list() const { return m_list; }
    QLineEdit* newCommentField() const { return m_newComment; }
    QPushButton* postButton() const { return m_post; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ActivityRowsModel* m_rows;
    FittedListView* m_list;
    QLineEdit* m_newComment;
    QPushButton* m_post;
};
