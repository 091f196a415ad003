#pragma once

#include "Kit/Clock.h"
#include "Kit/Sheet.h"
#include "Model/Instant.h"
#include "Model/ModelObject.h"

#include <QMessageBox>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <vector>

class BoardService;
class FieldBound;
class LongTextEdit;
class Iteration;
class ModelContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class Ticket;
class TicketActionsSection;
class TicketChecklistSection;
class TicketCommentsSection;
class TicketDetailsSection;
class TicketFilesSection;
class TicketFlowSection;
class TicketHistorySection;
class TicketLinksSection;
class TicketEditorSection;
struct ModelChange;

// The sheet in which the user sees and changes everything about one ticket:
// the header with the reference code and the live "Blocked" mark, the title and
// description, and two forms of sections (checklist, comments and history on
// the left; details, links, files, flow and the archive and delete actions on
// the right).
//
// Title, description, priority, due day and tags are written straight into the
// ticket and stored by the context's automatic saving (a blank title excepted:
// the ticket keeps its last one); every other change goes
// through a board service made for that one action (perform), whose refusal
// the editor shows in its own alert and stays open. Every control shows what
// the model holds, redrawn on each change of the context; a field the user is
// typing in is left alone except after a rollback. The editor keeps the
// ticket's id, never a pointer, across turns of the event loop. Each opening is
// a new sheet, so typed but unposted texts and link choices start afresh.
//
// The editor never deletes its ticket: after the confirmation it hands it to
// `onDelete` and leaves closing to whoever opened it.
class TicketDetailView : public Sheet {
    Q_OBJECT
public:
    using DeleteHandler = std::function<void(Ticket&)>;

    TicketDetailView(ModelContext& context, Ticket& ticket, DeleteHandler onDelete, QWidget* parent = nullptr,
                     Clock clock = Clock());
    ~TicketDetailView() override;

    ModelContext& context() const { return m_context; }
    // What time it is for the editor and its sections.
    const Clock& clock() const { return m_clock; }
    const QUuid& ticketID() const { return m_ticketID; }
    // The edited ticket as the context holds it now; null once it is deleted.
    Ticket* ticket() const;

    // Runs one change through a fresh board service. A refusal or a failed save
    // is shown in the editor's alert and gives false; the controls then show the
    // model's unchanged values again.
    bool perform(const std::function<void(BoardService&, Ticket&)>& action);
    // Shows the sentence in the editor's alert, above the editor.
    void showError(const QString& sentence);

    // "Delete ticket…": asks first. "Delete" in the question hands the ticket to
    // onDelete; cancelling changes nothing.
    void askToDelete();

    // ---- The lists the editor offers ------------------------------------------

    // The project's iterations that are not closed, by start day and name, then
    // the ticket's own iteration when that one is closed.
    static std::vector<Iteration*> iterationChoices(const Ticket& ticket);
    // An iteration's name, with " (closed)" after a closed one.
    static QString iterationLabel(const Iteration& iteration);
    // The tickets a new link may point to: the project's tickets but this one and
    // the archived ones, by number. Tickets in Done columns stay.
    static std::vector<Ticket*> linkCandidates(const Ticket& ticket);
    // The one order of the lists dated by a time (links, file links, comments):
    // earliest first; equal times keep the order the relationship gives.
    template <class T>
    static std::vector<T*> oldestFirst(const ToMany<T>& items, Instant (T::*time)() const)
    {
        std::vector<T*> sorted = items.toVector();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [time](const T* a, const T* b) { return (a->*time)() < (b->*time)(); });
        return sorted;
    }

    // ---- The parts a user sees and touches, for whoever drives the editor ------
    QLabel* referenceLabel() const { return m_reference; }
    QLabel* blockedLabel() const { return m_blocked; }
    QPushButton* doneButton() const { return m_done; }
    QLineEdit* titleField() const { return m_title; }
    // Shown while the title field is blank: why the ticket keeps its title.
    QLabel* titleNote() const { return m_titleNote; }
    LongTextEdit* descriptionEditor() const { return m_description; }
    FieldBound* titleBound() const { return m_titleBound; }
    FieldBound* descriptionBound() const { return m_descriptionBound; }
    TicketChecklistSection* checklistSection() const { return m_checklist; }
    TicketCommentsSection* commentsSection() const { return m_comments; }
    TicketHistorySection* historySection() const { return m_history; }
    TicketDetailsSection* detailsSection() const { return m_details; }
    TicketLinksSection* linksSection() const { return m_links; }
    TicketFilesSection* filesSection() const { return m_files; }
    TicketFlowSection* flowSection() const { return m_flow; }
    TicketActionsSection* actionsSection() const { return m_actions; }
    QScrollArea* leftForm() const { return m_leftForm; }
    QScrollArea* rightForm() const { return m_rightForm; }
    // The open delete question, or null.
    QMessageBox* deleteConfirmation() const { return m_deleteConfirmation; }

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    void modelChanged(const ModelChange& change);
    // Shows the ticket again; a null change redraws everything. The field the
    // user is typing in is rewritten only when asked (after a rollback).
    void showTicket(const ModelChange* change, bool rewriteFocused);
    void showHeader();
    void showTitleAndDescription(bool rewriteFocused);
    QWidget* buildHeader();
    QWidget* buildTitleSection();
    QScrollArea* buildForm(const std::vector<QWidget*>& sections);

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_ticketID;
    DeleteHandler m_onDelete;
    std::vector<TicketEditorSection*> m_sections;

    QLabel* m_reference = nullptr;
    QLabel* m_blocked = nullptr;
    QWidget* m_blockedMark = nullptr;
    QPushButton* m_done = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleNote = nullptr;
    LongTextEdit* m_description = nullptr;
    FieldBound* m_titleBound = nullptr;
    FieldBound* m_descriptionBound = nullptr;
    bool m_showingDescription = false;
    TicketChecklistSection* m_checklist = nullptr;
    TicketCommentsSection* m_comments = nullptr;
    TicketHistorySection* m_history = nullptr;
    TicketDetailsSection* m_details = nullptr;
    TicketLinksSection* m_links = nullptr;
    TicketFilesSection* m_files = nullptr;
    TicketFlowSection* m_flow = nullptr;
    TicketActionsSection* m_actions = nullptr;
    QScrollArea* m_leftForm = nullptr;
    QScrollArea* m_rightForm = nullptr;
    QPointer<QMessageBox> m_deleteConfirmation;
};
