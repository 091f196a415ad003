#pragma once

#include "Board/TicketFilter.h"
#include "Kit/WrappingLabel.h"
#include "Model/LiveQuery.h"
#include "Model/Models.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QShortcut;
class QToolButton;
class QWidgetAction;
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

    const TicketFilter& filter() const { return m_filter; }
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

    // The controls, for whoever drives the bar.
    QLineEdit* searchField() const { return m_search; }
    QToolButton* searchClearButton() const { return m_searchClear; }
    QComboBox* epicPicker() const { return m_epic; }
    QComboBox* assigneePicker() const { return m_assignee; }
    QComboBox* priorityPicker() const { return m_priority; }
    QComboBox* statusPicker() const { return m_status; }
    QComboBox* iterationPicker() const { return m_iteration; }
    QComboBox* tagPicker() const { return m_tag; }
    QPushButton* blockedToggle() const { return m_blocked; }
    QPushButton* thisWeekToggle() const { return m_thisWeek; }
    QPushButton* archivedToggle() const { return m_archived; }
    QPushButton* clearButton() const { return m_clear; }
    // Under the row while a search leaves out comments the store cannot give.
    WrappingLabel* searchNote() const { return m_searchNote; }
    // "More": the controls the bar's width cannot hold, in a menu; hidden
    // while every control fits.
    QPushButton* moreButton() const { return m_more; }
    // The controls folded into "More" now, left to right.
    const std::vector<QWidget*>& foldedControls() const { return m_folded; }
    // Fills the menu of "More" from the folded controls, as it opens.
    void fillMoreMenu();

signals:
    void filterEdited(const TicketFilter& filter);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Keeps the bar to one row: the controls that do not fit fold into
    // "More", the rightmost first. The search field always stays.
    void fitRow();
    // "More" takes the accent while a folded control holds a filter.
    void showFoldedFilter();
    // The entries of a folded picker in its submenu of "More": each an entry,
    // or past the entries a picker measures, a short list of them all.
    void addPickerEntries(QComboBox* picker, QMenu* entries);
    QWidgetAction* shortList(QComboBox* picker, QMenu* entries);
    // The parts of the bar, left to right, and what they edit.
    QWidget* buildSearchBox();
    void buildPickers();
    void buildToggles();
    void connectEdits();

    // The shown project, while it is stored.
    Project* project() const;
    void modelChanged(const ModelChange& change);
    // Fills the pickers from the project again when their choices changed.
    void refreshChoices();
    // Whether the change set a tag list of one of the project's tickets anew,
    // or added or deleted a ticket with tags: only then are the tags read again.
    bool tagListsChanged(const ModelChange& change) const;
    // Offers every tag of the project's tickets, archived ones too, once per
    // exact spelling, in plain text order, and keeps the lists they came from.
    void readTags(const Project& project);
    // Shows the filter's values in every control.
    void showFilter();
    void showSearchNote();
    void edit(const std::function<void(TicketFilter&)>& change);

    ModelContext& m_context;
    QUuid m_projectID;
    TicketFilter m_filter;
    bool m_showsArchivedToggle = false;
    bool m_hasIterations = false;
    bool m_hasTags = false;
    // The tag list of each of the project's tickets with tags, as last read:
    // a change that leaves every one as it was (a title typed) reads none again.
    struct TicketTags {
        const ModelObject* ticket;
        QStringList tags;
    };
    std::vector<TicketTags> m_tagLists;
    bool m_tagsRead = false;
    std::vector<QWidget*> m_folded;
    bool m_updating = false;
    std::unique_ptr<LiveQuery<Person>> m_people;

    QWidget* m_searchBox;
    QLineEdit* m_search;
    QToolButton* m_searchClear;
    QComboBox* m_epic;
    QComboBox* m_assignee;
    QComboBox* m_priority;
    QComboBox* m_status;
    QComboBox* m_iteration;
    QComboBox* m_tag;
    QPushButton* m_blocked;
    QPushButton* m_thisWeek;
    QPushButton* m_archived;
    QPushButton* m_clear;
    QPushButton* m_more;
    QMenu* m_moreMenu;
    QShortcut* m_findShortcut;
    WrappingLabel* m_searchNote;
};
