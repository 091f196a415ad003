#pragma once

#include "Board/TicketEditorSection.h"

#include <QString>
#include <QUuid>

#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RowsShownNote;

// The ticket's checklist: one row per step in stored order, ticked and deleted
// in place, and a field that adds a step at the end. The heading counts the
// steps done. A long checklist lays out its first rows, a page more at a
// time on request, and says how many there are. Every change goes through the board service; deleting asks
// nothing first.
class TicketChecklistSection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketChecklistSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // "Checklist", or "Checklist (2/5)" once the ticket has steps.
    static QString heading(qsizetype done, qsizetype total);

    // "Add", and Return in the field, which also hands a blank text to the
    // service so that the user learns why nothing was added.
    void addItem();

    // One row per step shown, in order: its toggle (the title as its text) and its
    // delete button.
    struct Row {
        QWidget* widget;
        QCheckBox* toggle;
        QToolButton* deleteButton;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QLineEdit* newItemField() const { return m_newItem; }
    QPushButton* addButton() const { return m_add; }
    RowsShownNote* rowsShownNote() const { return m_note; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Row makeRow(int index);

    QVBoxLayout* m_rowsLayout;
    std::vector<Row> m_rows;
    std::vector<QUuid> m_itemIDs; // the step each row shows
    RowsShownNote* m_note;
    QLineEdit* m_newItem;
    QPushButton* m_add;
};
