#pragma once

#include "Kit/Clock.h"
#include "Kit/WrappingLabel.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class CapsuleLabel;
class ElidedNamesLabel;
class ErrorAlert;
class Iteration;
class IterationCloseSheet;
class IterationFormSheet;
class IterationOutlookCard;
class ModelContext;
class Project;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QScrollArea;
class Ticket;
class TicketLine;
class TicketLineList;
struct ModelChange;

// The detail of one iteration in the Iterations tab: its name, state and
// days with the actions its state allows (start, close, edit, delete), the
// result of a closed iteration or the outlook of an open one, its tickets
// and, while it is open, the project's backlog of open tickets in no
// iteration, searched in memory and shown up to 200 at a time. Every change
// goes through the board service; the panel reads the project again after
// each change of the model that concerns it.
class IterationPanel : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(Ticket&)>;

    IterationPanel(ModelContext& context, Project& project, Iteration& iteration, OpenAction onOpen,
                   QWidget* parent = nullptr, Clock clock = Clock());
    ~IterationPanel() override;

    static constexpr qsizetype backlogLimit = 200;

    const QUuid& iterationID() const { return m_iterationID; }

    // The open tickets of the project in no iteration, by priority (urgent
    // first), then number; with a query (blanks trimmed, case ignored) only
    // those whose title or reference code contains it.
    static std::vector<Ticket*> backlog(const Project& project, const QString& search);

    // The actions of the header.
    void start();
    void openCloseSheet();
    void openEditSheet();
    void requestDelete();
    void takeOut(const QUuid& ticket);
    void add(const QUuid& ticket);

    // The parts a user sees and touches, for whoever drives the panel.
    // Buttons shown now, left to right: their texts.
    QStringList buttonTexts() const;
    QPushButton* button(const QString& text) const;
    ElidedNamesLabel* nameLabel() const { return m_name; }
    CapsuleLabel* stateBadge() const { return m_state; }
    // Shown only past the last day with open tickets.
    CapsuleLabel* overdueBadge() const { return m_overdue; }
    WrappingLabel* dateRangeLabel() const { return m_dateRange; }
    WrappingLabel* goalLabel() const { return m_goal; }
    // Null unless the iteration is closed.
    QFrame* resultCard() const;
    QString resultFigure(const QString& caption) const;
    WrappingLabel* closedOnLabel() const { return m_closedOn; }
    // Null while the iteration is closed; the outlook card otherwise.
    IterationOutlookCard* outlookCard() const;
    // The iteration's tickets, top to bottom; only the lines near the view
    // exist.
    TicketLineList* iterationList() const { return m_iterationList; }
    WrappingLabel* noTicketsLabel() const { return m_noTickets; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Null while the iteration is closed.
    QWidget* backlogSection() const;
    QLineEdit* searchField() const { return m_search; }
    // The backlog's tickets shown, top to bottom: at most backlogLimit.
    TicketLineList* backlogList() const { return m_backlogList; }
    WrappingLabel* backlogEmptyLabel() const { return m_backlogEmpty; }
    QLabel* backlogLimitNote() const { return m_backlogNote; }
    QMessageBox* deleteConfirmation() const;
    IterationFormSheet* editSheet() const;
    IterationCloseSheet* closeSheet() const;
    ErrorAlert* errorAlert() const { return m_errorAlert; }

private:
    // The parts of the panel, top to bottom.
    QLayout* buildHeader();
    QFrame* buildResultCard();
    QLayout* buildTickets();
    QWidget* buildBacklog();

    Project* project() const;
    Iteration* iteration() const;
    void modelChanged(const ModelChange& change);
    void refresh();
    void refreshHeader(const Iteration& iteration);
    void refreshTickets(const Iteration& iteration);
    void refreshBacklogCandidates(const Project& project);
    void showBacklog();
    void openTicket(const QUuid& ticket);
    // A line's "+" or "−" changes what stands above the lines below it (the
    // iteration's list, the outlook): the line that takes the acted one's
    // place stays under the pointer until the user scrolls or leaves.
    void actOnLine(TicketLineList* list, TicketLine* line, const std::function<void()>& action);
    void keepActedLine();
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct Candidate {
        QUuid id;
        QString title;
        qint64 number = 0;
        QString loweredTitle;
        QString loweredCode;
    };

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_projectID;
    QUuid m_iterationID;
    OpenAction m_onOpen;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    ElidedNamesLabel* m_name = nullptr;
    CapsuleLabel* m_state = nullptr;
    CapsuleLabel* m_overdue = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QStringList m_shownButtons;
    WrappingLabel* m_dateRange = nullptr;
    WrappingLabel* m_goal = nullptr;
    QFrame* m_result = nullptr;
    QHash<QString, QLabel*> m_resultFigures;
    WrappingLabel* m_closedOn = nullptr;
    IterationOutlookCard* m_outlook = nullptr;
    WrappingLabel* m_noTickets = nullptr;
    TicketLineList* m_iterationList = nullptr;
    QWidget* m_backlog = nullptr;
    QLineEdit* m_search = nullptr;
    WrappingLabel* m_backlogEmpty = nullptr;
    TicketLineList* m_backlogList = nullptr;
    QLabel* m_backlogNote = nullptr;
    // The backlog in display order with its folded texts, read again after
    // every change; a keystroke in the search only filters it.
    std::vector<Candidate> m_candidates;
    QHash<QUuid, Candidate> m_foldCache;
    QString m_foldedKey; // the project key the kept codes were folded with
    struct KeptLine {
        TicketLineList* list = nullptr;
        std::size_t index = 0;
        int top = 0; // in the viewport
    };
    std::optional<KeptLine> m_keptLine;
    bool m_keeping = false;
    QPointer<QMessageBox> m_confirmation;
    QPointer<IterationFormSheet> m_editSheet;
    QPointer<IterationCloseSheet> m_closeSheet;
    ErrorAlert* m_errorAlert = nullptr;
};
