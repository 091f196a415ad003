#pragma once

#include "App/ProjectViewMode.h"
#include "Board/TicketFilter.h"
#include "Kit/Clock.h"
#include "Kit/FileDocuments.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AddColumnSheet;
class BoardColumn;
class BoardContent;
class ColumnSettingsSheet;
class Epic;
class EpicDetailSheet;
class ErrorAlert;
class FilterBar;
class ImportView;
class ModelContext;
class PeopleSheet;
class ProjectSetupSheet;
class ProjectToolbar;
class ReportsSheet;
class DevPackSheet;
class Project;
class QAbstractButton;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class Ticket;
class TicketDetailView;
struct ModelChange;

// The window of one project beside the project list: the mode control and the
// toolbar on top, the filter bar in the modes that filter, and the current
// mode's view below. It owns what lasts while the project stays selected: the
// mode, the one ticket filter shared by Board, List, Calendar and Archived, the
// item of an open sheet, the pending export and the pending error. Nothing of it
// is stored; selecting another project makes a fresh window in Board with an
// empty filter.
//
// Only the current mode's view exists: switching discards the previous one with
// its own state, never the window's filter.
class ProjectWindow : public QWidget {
    Q_OBJECT
public:
    // Every tab and sheet of the window reads the time from `clock`.
    ProjectWindow(ModelContext& context, Project& project, QWidget* parent = nullptr, Clock clock = Clock());
    ~ProjectWindow() override;

    // Null once the project has been deleted.
    Project* project() const;

    ProjectViewMode viewMode() const { return m_mode; }
    void setViewMode(ProjectViewMode mode);

    const TicketFilter& filter() const { return m_filter; }
    // Shows the filter in the bar and the current view at once.
    void setFilter(const TicketFilter& filter);

    // The items that open the ticket editor, the column settings and the epic
    // sheet; cleared when their object is deleted or their sheet closes.
    Ticket* selectedTicket() const;
    BoardColumn* editingColumn() const;
    Epic* editingEpic() const;
    void openTicket(Ticket* ticket);
    void editColumn(BoardColumn* column);
    void openEpic(Epic* epic);

    // The sheets that add a column and keep the people; each flag goes back
    // to false when its sheet closes, whoever closes it.
    void showAddColumn();
    bool showingAddColumn() const;
    void showPeople();
    bool showingPeople() const;
    // The sheets open now, or null.
    ColumnSettingsSheet* columnSheet() const;
    AddColumnSheet* addColumnSheet() const;
    PeopleSheet* peopleSheet() const;
    // The sheet of the project's report recipients; one at a time.
    void showProjectSetup();
    ProjectSetupSheet* projectSetupSheet() const;
    // The development packs of the project, from the "Dev packs" entry.
    void showDevPacks();
    DevPackSheet* devPackSheet() const;

    // Closes the ticket editor, then deletes the ticket on the next turn of the
    // event loop; a failure is shown in the alert.
    void deleteTicket(Ticket& ticket);
    // Closes the epic sheet, then deletes the epic on the next turn; its
    // tickets and milestones stay without it.
    void deleteEpic(Epic& epic);

    // Builds the CSV text of every ticket now and opens the save panel for it.
    void exportCSV();
    // "<project name> tickets", the name the export panels propose.
    static QString exportFileName(const QString& projectName);
    const std::optional<CSVDocument>& exportDocument() const { return m_exportDocument; }
    // Builds the ticket workbook now, in the user's time zone, and opens the save panel for it.
    void exportExcel();
    const std::optional<XLSXDocument>& excelDocument() const { return m_excelDocument; }

    // Opens the import sheet for the project, or raises the open one.
    void openImport();
    // Null while the sheet is closed.
    ImportView* importView() const;
    // The reports window of the project, or raises the open one.
    void openReports();
    ReportsSheet* reportsSheet() const;

    // The toolbar's entries, then the nine modes with their shortcuts: the
    // menu bar's menu of the project. The actions stay the window's own.
    void addCommandsTo(QMenu& menu) const;

    // Shows a sentence in the window's alert.
    void showError(const QString& sentence);

    // Gives the keyboard to the view shown, as the window opens at launch and
    // as a view takes another's place: the board's first card, else the
    // view's first control.
    void focusContent();

    // The parts a user sees and touches, for whoever drives the window.
    QWidget* modeControl() const;
    QAbstractButton* modeButton(ProjectViewMode mode) const;
    QAction* modeShortcut(ProjectViewMode mode) const;
    // The segment whose menu holds the modes that the row cannot show.
    QToolButton* moreModesButton() const;
    QToolBar* toolbar() const;
    // The toolbar entry titled `text`, or null.
    QAction* toolbarAction(const QString& text) const;
    QAction* csvExportAction() const;
    QAction* excelExportAction() const;
    // Null in the modes without the bar.
    FilterBar* filterBar() const;
    QWidget* content() const { return m_content; }
    // Null unless the board is shown.
    BoardContent* board() const;
    ErrorAlert* errorAlert() const { return m_errorAlert; }
    // The editor of the selected ticket while it is open, or null.
    TicketDetailView* ticketEditor() const;
    // The sheet of editingEpic; null while none is open.
    EpicDetailSheet* epicSheet() const;
    QFileDialog* exportPanel() const { return m_exportPanel; }

signals:
    void viewModeChanged(ProjectViewMode mode);
    void filterChanged(const TicketFilter& filter);
    void selectedTicketChanged(Ticket* ticket);
    void editingColumnChanged(BoardColumn* column);
    void editingEpicChanged(Epic* epic);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The save panel both exports share: proposes "<name> tickets.<suffix>" and shows a failed write.
    void openExportPanel(const QStringList& nameFilters, const QString& suffix,
                         std::function<SaveResult(const QString&)> write);
    void modelChanged(const ModelChange& change);
    // A change in the filter bar. A change of the search text alone reaches
    // the view on the next turn of the event loop, after the field has drawn
    // the letter: filtering tens of thousands of cards takes longer than a
    // frame, and letters typed meanwhile are gathered into one search.
    void filterEdited(const TicketFilter& filter);
    void showFilterInContent();
    QWidget* makeContent(ProjectViewMode mode);
    void showName();
    // Opens the editor of the selected ticket, or closes it when there is none.
    void presentTicketEditor();

    ModelContext& m_context;
    QUuid m_projectID;
    Clock m_clock;
    ProjectViewMode m_mode = ProjectViewMode::board;
    TicketFilter m_filter;
    QTimer* m_typedSearch = nullptr;
    // Held by id: a ticket, column or epic deleted meanwhile is gone.
    QUuid m_selectedTicketID;
    QUuid m_editingColumnID;
    QUuid m_editingEpicID;
    QPointer<EpicDetailSheet> m_epicSheet;
    std::optional<CSVDocument> m_exportDocument;
    std::optional<XLSXDocument> m_excelDocument;

    ProjectToolbar* m_bar = nullptr;
    FilterBar* m_filterBar = nullptr;
    QFrame* m_filterDivider = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    ErrorAlert* m_errorAlert = nullptr;
    QPointer<QFileDialog> m_exportPanel;
    QPointer<ColumnSettingsSheet> m_columnSheet;
    QPointer<AddColumnSheet> m_addColumnSheet;
    QPointer<PeopleSheet> m_peopleSheet;
    QPointer<DevPackSheet> m_devPackSheet;
    QPointer<TicketDetailView> m_ticketEditor;
    QPointer<ImportView> m_importView;
    QPointer<ProjectSetupSheet> m_projectSetupSheet;
    QPointer<ReportsSheet> m_reportsSheet;
};
