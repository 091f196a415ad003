#pragma once

#include "Board/TicketEditorSection.h"

class QPushButton;

// The editor's last section, without a heading: "Archive ticket" (which closes
// the editor once it succeeded) or, for an archived ticket, "Restore ticket"
// (which keeps it open); and "Delete ticket…", which asks first.
class TicketActionsSection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketActionsSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    void archive();
    void restore();

    // "Archive ticket" or "Restore ticket", whichever the ticket allows.
    QPushButton* archiveButton() const { return m_archive; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    QPushButton* m_archive;
    QPushButton* m_delete;
};
