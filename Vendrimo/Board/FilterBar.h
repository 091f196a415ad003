#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "Model/LiveQuery.h"
#include "Model/Models.h"
#include "Board/TicketFilter.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QShortcut;
class QToolButton;
struct ModelChange;

// The row of filter controls above the board, list, calendar and archive: a
// search field, pickers of epic, assignee, priority, status, iteration and tag,
// toggles for blocked, this week and (in the list) archived tickets, and Clear
// filters while anything is set. It edits one filter that the window owns: each
// user change is sent at once through filterEdited, and the window hands the
// filter back through setFilter. The bar changes nothing in the store.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    FilterBar(ModelContext& context, Project& project, QWidget* parent = nullptr);
    ~FilterBar() override;

    const TicketFilter& filter() const { return filter_; }
    // Shows the filter in the controls; sends nothing.
    void setFilter(const TicketFilter& filter);
    void setShowsArchivedToggle(bool shows);

    // Who a ticket must be assigned to, as the Assignee picker offers it.
    struct AssigneeChoice {
        enum class Kind { anyone, unassigned, person };
        Kind kind = Kind::anyone;
        QUuid personID;
        friend bool operator==(const AssigneeChoice& a, const AssigneeChoice& b)
        {
            return a.kind == b.kind && (a.kind != Kind::person || a.personID == b.personID);
        }
    };
    // Unassigned wins over a person; a person over anyone.
    static AssigneeChoice assigneeChoice(const TicketFilter& filter);
    // Writes the person, then the unassigned flag.
    static void setAssigneeChoice(TicketFilter& filter, const AssigneeChoice& choice);

    // The project's epics in plain text order of their names (all capitals first).
    static std::vector<Epic*> epicChoices(const Project& project);
    // Every tag of the project's tickets, archived ones too, once per exact
    // spelling, in plain text order.
    static QStringList tagChoices(const Project& project);

    // The controls, for whoever drives the bar.
    QLineEdit* searchField() const { return search_; }
    QToolButton* searchClearButton() const { return searchClear_; }
    QComboBox* epicPicker() const { return epic_; }
    QComboBox* assigneePicker() const { return assignee_; }
    QComboBox* priorityPicker() const { return priority_; }
    QComboBox* statusPicker() const { return status_; }
    QComboBox* iterationPicker() const { return iteration_; }
    QComboBox* tagPicker() const { return tag_; }
    QPushButton* blockedToggle() const { return blocked_; }
    QPushButton* thisWeekToggle() const { return thisWeek_; }
    QPushButton* archivedToggle() const { return archived_; }
    QPushButton* clearButton() const { return clear_; }

signals:
    void filterEdited(const TicketFilter& filter);

private:
    void modelChanged(const ModelChange& change);
    // Fills the pickers from the project again when their choices changed.
    void refreshChoices();
    // Shows the filter's values in every control.
    void showFilter();
    void edit(const std::function<void(TicketFilter&)>& change);

    ModelContext& context_;
    Project* project_;
    QUuid projectId_;
    TicketFilter filter_;
    bool showsArchivedToggle_ = false;
    bool updating_ = false;
    std::unique_ptr<LiveQuery<Person>> people_;

    QWidget* searchBox_;
    QLineEdit* search_;
    QToolButton* searchClear_;
    QComboBox* epic_;
    QComboBox* assignee_;
    QComboBox* priority_;
    QComboBox* status_;
    QComboBox* iteration_;
    QComboBox* tag_;
    QPushButton* blocked_;
    QPushButton* thisWeek_;
    QPushButton* archived_;
    QPushButton* clear_;
    QShortcut* findShortcut_;
};
