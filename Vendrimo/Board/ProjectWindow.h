#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include "Kit/FileDocuments.h"
#include "Board/TicketFilter.h"

class BoardColumn;
class BoardContent;
class Epic;
class ErrorAlert;
class FilterBar;
class ModelContext;
class Project;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QToolBar;
class QVBoxLayout;
class Ticket;
struct ModelChange;

// The nine ways of looking at a project, in the order of the mode control and
// of Ctrl+1 to Ctrl+9.
enum class ProjectViewMode { board, list, calendar, roadmap, epics, iterations, forecast, flow, archived };

inline constexpr std::array<ProjectViewMode, 9> allProjectViewModes = {
    ProjectViewMode::board,      ProjectViewMode::list,     ProjectViewMode::calendar,
    ProjectViewMode::roadmap,    ProjectViewMode::epics,    ProjectViewMode::iterations,
    ProjectViewMode::forecast,   ProjectViewMode::flow,     ProjectViewMode::archived};

// "Board", "List", ... "Archived": the segment's title and the mode's name.
QString title(ProjectViewMode mode);
// Board, List, Calendar and Archived show the filter bar above them.
bool showsFilterBar(ProjectViewMode mode);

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
    ProjectWindow(ModelContext& context, Project& project, QWidget* parent = nullptr);
    ~ProjectWindow() override;

    // Null once the project has been deleted.
    Project* project() const { return project_; }
    const QUuid& projectId() const { return projectId_; }

    ProjectViewMode viewMode() const { return mode_; }
    void setViewMode(ProjectViewMode mode);

    const TicketFilter& filter() const { return filter_; }
    void setFilter(const TicketFilter& filter);

    // The items that open the ticket editor, the column settings and the epic
    // sheet; cleared when their object is deleted.
    Ticket* selectedTicket() const { return selectedTicket_; }
    BoardColumn* editingColumn() const { return editingColumn_; }
    Epic* editingEpic() const { return editingEpic_; }
    void openTicket(Ticket* ticket);
    void editColumn(BoardColumn* column);
    void openEpic(Epic* epic);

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
    const std::optional<CSVDocument>& exportDocument() const { return exportDocument_; }
    // Builds the ticket workbook now, in the user's time zone, and opens the save panel for it.
    void exportExcel();
    const std::optional<XLSXDocument>& excelDocument() const { return excelDocument_; }

    // Shows a sentence in the window's alert.
    void showError(const QString& sentence);

    // The parts a user sees and touches, for whoever drives the window.
    QWidget* modeControl() const { return modeControl_; }
    QAbstractButton* modeButton(ProjectViewMode mode) const;
    QAction* modeShortcut(ProjectViewMode mode) const;
    QToolBar* toolbar() const { return toolbar_; }
    // The toolbar entry titled `text`, or null.
    QAction* toolbarAction(const QString& text) const;
    QAction* csvExportAction() const { return csvExport_; }
    QAction* excelExportAction() const { return excelExport_; }
    // Null in the modes without the bar.
    FilterBar* filterBar() const;
    QWidget* content() const { return content_; }
    // Null unless the board is shown.
    BoardContent* board() const;
    ErrorAlert* errorAlert() const { return errorAlert_; }
    QFileDialog* exportPanel() const { return exportPanel_; }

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
                         std::function<std::optional<FileDocumentError>(const QString&)> write);
    void modelChanged(const ModelChange& change);
    QWidget* makeContent(ProjectViewMode mode);
    void buildToolbar(QVBoxLayout* layout);
    void showName();

    ModelContext& context_;
    Project* project_;
    QUuid projectId_;
    ProjectViewMode mode_ = ProjectViewMode::board;
    TicketFilter filter_;
    Ticket* selectedTicket_ = nullptr;
    BoardColumn* editingColumn_ = nullptr;
    Epic* editingEpic_ = nullptr;
    std::optional<CSVDocument> exportDocument_;
    std::optional<XLSXDocument> excelDocument_;

    QLabel* name_ = nullptr;
    QWidget* modeControl_ = nullptr;
    QButtonGroup* modeButtons_ = nullptr;
    std::array<QAction*, 9> modeShortcuts_ {};
    QToolBar* toolbar_ = nullptr;
    int toolbarTextWidth_ = 0;
    QAction* csvExport_ = nullptr;
    QAction* excelExport_ = nullptr;
    FilterBar* filterBar_ = nullptr;
    QFrame* filterDivider_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    ErrorAlert* errorAlert_ = nullptr;
    QPointer<QFileDialog> exportPanel_;
};
