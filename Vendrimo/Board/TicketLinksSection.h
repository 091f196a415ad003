#pragma once

#include "Board/TicketEditorSection.h"
#include "Model/ModelEnums.h"

#include <QString>
#include <QUuid>

#include <vector>

class LinkTargetModel;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RowsShownNote;

// "Links": the ticket's ties to other tickets of its project, those it makes
// (oldest first) above those made to it, each with a remove button; and a row
// that adds a link of a chosen kind to a chosen ticket. The choices last while
// the editor is open: a refused link keeps both, an added one clears the
// ticket and keeps the kind. Many links show their first rows, a page more at
// a time on request, and say how many there are.
class TicketLinksSection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketLinksSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // "Blocked by MOB-2", "Blocks MOB-1", "Related to MOB-3": the link seen from
    // this ticket, `outgoing` when this ticket is its source.
    static QString rowText(LinkKind kind, bool outgoing, const QString& otherReference);

    // "Add link": nothing until a ticket is chosen.
    void addLink();

    LinkKind linkKind() const { return m_linkKind; }
    const QUuid& linkTarget() const { return m_linkTarget; }

    // What one row shows.
    struct Row {
        QUuid linkID;
        LinkKind kind = LinkKind::relatedTo;
        QString text;
        QString otherTitle;
        bool otherOpen = true;
        friend bool operator==(const Row&, const Row&) = default;
    };
    // The rows shown, and how many links there are.
    const std::vector<Row>& rows() const { return m_rows; }
    qsizetype linkCount() const { return m_total; }
    RowsShownNote* rowsShownNote() const { return m_note; }
    // The widgets of row i: its caption (the other ticket's title) and its remove button.
    QLabel* rowTitleLabel(std::size_t i) const;
    QToolButton* removeButton(std::size_t i) const;
    QComboBox* kindPicker() const { return m_kind; }
    QComboBox* targetPicker() const { return m_target; }
    QPushButton* addButton() const { return m_add; }

private:
    // The rows to show; counts the links into m_total.
    std::vector<Row> currentRows(const Ticket& ticket);
    void showRows(std::vector<Row> rows);
    void showChoices();

    LinkKind m_linkKind = LinkKind::blockedBy;
    QUuid m_linkTarget;
    std::vector<Row> m_rows;
    qsizetype m_total = 0;
    RowsShownNote* m_note;
    QWidget* m_rowsWidget = nullptr;
    QVBoxLayout* m_column;
    QComboBox* m_kind;
    QComboBox* m_target;
    LinkTargetModel* m_targets;
    QPushButton* m_add;
};
