/*
 * Builds a project's toolbar, filter bar and current view, and turns their signals into sheets,
 * deletions and exports. The toolbar's modeChosen leads to setViewMode, which has makeContent
 * build the next view and then destroys the old one. Filter edits are stored in m_filter first and
 * passed to the view by showFilterInContent, so a view built later starts with the same filter.
 * Project, ticket, column and epic are kept as ids and looked up at each use. modelChanged reacts
 * to deletions and renames, and a sheet's pointer is cleared before the code replaces it, so that
 * its finished handler can tell a replacement from a close by the user.
 */
#include "App/ProjectWindow.h"

#include "App/ProjectToolbar.h"
#include "Board/AddColumnSheet.h"
#include "Board/ArchivedView.h"
#include "Board/BoardService.h"
#include "Board/CalendarView.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/FilterBar.h"
#include "Board/PeopleSheet.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketDetailView.h"
#include "Board/TicketListView.h"
#include "DevPacks/DevPackSheet.h"
#include "Forecast/FlowView.h"
#include "Forecast/ForecastView.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketSheet.h"
#include "Import/ImportView.h"
#include "Kit/Appearance.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FocusReturn.h"
#include "Kit/FocusRing.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/EpicsView.h"
#include "Planning/IterationsView.h"
#include "Planning/RoadmapView.h"
#include "Reports/ProjectSetupSheet.h"
#include "Reports/ReportsSheet.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

// A mode whose view is still to come: its name, quietly.
QWidget* placeholder(ProjectViewMode mode)
{
    // The label has no parent yet; it gets one when the caller puts it into the window's layout.
    auto* label = new QLabel(title(mode));
    label->setObjectName(QStringLiteral("modePlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(fontFor(TextStyle::title2));
    setSecondaryColour(label);
    return label;
}

} // namespace

// The order of the steps matters: showName needs m_bar, and makeContent sets the visibility of
// m_filterBar and m_filterDivider, so both must exist before it runs. m_content is still null when
// showName is called here, which is how that method knows to skip the fit.
ProjectWindow::ProjectWindow(ModelContext& context, Project& project, QWidget* parent, Clock clock)
    : QWidget(parent), m_context(context), m_projectID(project.id()), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("projectWindow"));
    m_errorAlert = new ErrorAlert(this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The parameter `project` hides the method of the same name, hence `this->`.
    m_bar = new ProjectToolbar(this->project() != nullptr);
    connect(m_bar, &ProjectToolbar::modeChosen, this, &ProjectWindow::setViewMode);
    connect(m_bar, &ProjectToolbar::peopleChosen, this, &ProjectWindow::showPeople);
    connect(m_bar, &ProjectToolbar::importChosen, this, &ProjectWindow::openImport);
    connect(m_bar, &ProjectToolbar::excelExportChosen, this, &ProjectWindow::exportExcel);
    connect(m_bar, &ProjectToolbar::csvExportChosen, this, &ProjectWindow::exportCSV);
    connect(m_bar, &ProjectToolbar::projectSetupChosen, this, &ProjectWindow::showProjectSetup);
    connect(m_bar, &ProjectToolbar::devPacksChosen, this, &ProjectWindow::showDevPacks);
    connect(m_bar, &ProjectToolbar::reportsChosen, this, &ProjectWindow::openReports);
    m_layout->addWidget(m_bar);
    m_layout->addWidget(horizontalDivider());
    showName();

    m_filterBar = new FilterBar(context, project);
    connect(m_filterBar, &FilterBar::filterEdited, this, &ProjectWindow::filterEdited);
    m_typedSearch = new QTimer(this);
    m_typedSearch->setSingleShot(true);
    // An interval of zero fires as soon as the event loop is reached again, not inside the call
    // that started the timer.
    m_typedSearch->setInterval(0);
    connect(m_typedSearch, &QTimer::timeout, this, &ProjectWindow::showFilterInContent);
    m_layout->addWidget(m_filterBar);
    m_filterDivider = horizontalDivider();
    m_layout->addWidget(m_filterDivider);

    m_content = makeContent(m_mode);
    // The stretch of 1 gives the view all the spare height; the bars and dividers above have none.
    m_layout->addWidget(m_content, 1);
    connect(&m_context, &ModelContext::changed, this, &ProjectWindow::modelChanged);
}

Project* ProjectWindow::project() const { return m_context.object<Project>(m_projectID); }

Ticket* ProjectWindow::selectedTicket() const { return m_context.object<Ticket>(m_selectedTicketID); }

BoardColumn* ProjectWindow::editingColumn() const { return m_context.object<BoardColumn>(m_editingColumnID); }

Epic* ProjectWindow::editingEpic() const { return m_context.object<Epic>(m_editingEpicID); }

ProjectWindow::~ProjectWindow() = default;

void ProjectWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bar->fit(width());
}

// Sets up the filter bar for the mode as well as making the view, so it must run once for each
// change of mode. The caller puts the result into the layout. Only the four modes named by
// showsFilterBar are handed m_filter, and showFilterInContent lists the same four views: another
// filtering mode has to be added in all three places.
QWidget* ProjectWindow::makeContent(ProjectViewMode mode)
{
    m_filterBar->setVisible(showsFilterBar(mode));
    m_filterDivider->setVisible(showsFilterBar(mode));
    m_filterBar->setShowsArchivedToggle(mode == ProjectViewMode::list);
    Project* project = this->project();
    if (!project)
        return placeholder(mode);
    // Each view is made inside the window: one built apart would be styled
    // again, widget by widget, when the window's layout takes it in.
    switch (mode) {
    case ProjectViewMode::board: {
        auto* board = new BoardContent(m_context, *project, m_filter, this, m_clock);
        board->setColumnSheetsAvailable(true);
        connect(board, &BoardContent::openRequested, this, &ProjectWindow::openTicket);
        connect(board, &BoardContent::editRequested, this, &ProjectWindow::editColumn);
        connect(board, &BoardContent::errorOccurred, this, &ProjectWindow::showError);
        connect(board->addColumnButton(), &QPushButton::clicked, this, &ProjectWindow::showAddColumn);
        return board;
    }
    case ProjectViewMode::list: {
        auto* list = new TicketListView(m_context, *project, m_filter, this, m_clock);
        connect(list, &TicketListView::openRequested, this, &ProjectWindow::openTicket);
        return list;
    }
    case ProjectViewMode::calendar: {
        auto* calendar = new CalendarView(m_context, *project, m_filter, this, m_clock);
        connect(calendar, &CalendarView::openTicketRequested, this, &ProjectWindow::openTicket);
        connect(calendar, &CalendarView::openEpicRequested, this, &ProjectWindow::openEpic);
        return calendar;
    }
    case ProjectViewMode::forecast:
        return new ForecastView(m_context, *project, m_clock, this);
    case ProjectViewMode::flow:
        return new FlowView(m_context, *project, m_clock, this);
    case ProjectViewMode::archived: {
        auto* archive = new ArchivedView(m_context, *project, m_filter, this);
        connect(archive, &ArchivedView::openRequested, this, &ProjectWindow::openTicket);
        return archive;
    }
    case ProjectViewMode::epics:
        return new EpicsView(m_context, *project, this, m_clock);
    case ProjectViewMode::iterations:
        return new IterationsView(
            m_context, *project, [this](Ticket& ticket) { openTicket(&ticket); }, this, m_clock);
    case ProjectViewMode::roadmap:
        // The view's own row, header and label sizes.
        return new RoadmapView(
            m_context, *project, [this](Epic& epic) { openEpic(&epic); }, 54, 44, 250, m_clock);
    // All nine modes have a case above, so a mode newly added to the enum would land here and show
    // its title until it gets a view.
    default:
        return placeholder(mode);
    }
}

// Replaces the view in place. m_mode is set before the toolbar is updated, so a modeChosen sent
// back for the same mode would end at the first test. viewModeChanged comes last, when content()
// and board() already answer for the new view.
void ProjectWindow::setViewMode(ProjectViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_bar->showMode(mode);
    // "More" takes the name of a mode folded into it, and may need the room
    // of a segment.
    m_bar->fit(width());
    modeShortcut(mode)->setChecked(true);
    QWidget* previous = m_content;
    // The keyboard that was in the view goes into the one that replaces it;
    // else nothing would have it, and a sheet closed next would give it to the
    // window's first controls (the mode control), away from the view shown.
    // One on another mode's segment (where a load left it, when Ctrl+6 is
    // pressed) goes too: a Space there would leave the view just chosen.
    const QWidget* focused = window()->focusWidget();
    // Worked out before the old view is deleted, since `focused` may point into it. With the
    // keyboard in a list being left, `previous` is its ancestor and the new view gets it; with the
    // keyboard in the filter bar's search field, none of the tests holds and it stays there.
    const bool onAnotherMode = focused && m_bar->modeControl()->isAncestorOf(focused)
                               && focused != m_bar->modeButton(mode) && focused != m_bar->moreModesButton();
    const bool keyboardInView = !focused || previous->isAncestorOf(focused) || focused == previous || onAnotherMode;
    m_content = makeContent(mode);
    // The new view takes over the old one's slot in the layout along with its stretch, so it stays
    // below the filter divider.
    delete m_layout->replaceWidget(previous, m_content); // the old layout item, not the widget
    // Deleted at once, not on a later turn, so nothing may use the old view after this, and
    // setViewMode must not be called from a handler of that view's own signals.
    delete previous;
    // A child made in a window already on screen starts hidden, so it is shown before focusContent
    // gives it the keyboard.
    m_content->show();
    if (keyboardInView)
        focusContent();
    emit viewModeChanged(mode);
}

// Applies a filter without delay. A typed search still waiting is stopped, because the view gets
// the newer filter here.
void ProjectWindow::setFilter(const TicketFilter& filter)
{
    m_typedSearch->stop();
    // An equal filter is still passed on: filterEdited stores typed text in m_filter before the
    // view has it, and the stop above has just cancelled the search that would have delivered it.
    if (filter == m_filter)
        return showFilterInContent();
    m_filter = filter;
    m_filterBar->setFilter(filter);
    showFilterInContent();
    emit filterChanged(filter);
}

// Tells typing from other edits by putting the new text into a copy of the current filter. Going
// from "lo" to "log" with the rest unchanged makes the copy equal to the new filter, so the search
// waits for the timer; if anything else differs too, setFilter applies it all at once.
void ProjectWindow::filterEdited(const TicketFilter& filter)
{
    TicketFilter sameText = m_filter;
    sameText.text = filter.text;
    if (sameText != filter)
        return setFilter(filter);
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_filterBar->setFilter(filter);
    // Starting a running timer restarts it, and the slot reads m_filter when it fires: "l", "lo"
    // and "log" typed before the event loop gets that far make one search for "log". filterChanged
    // is still sent for each of them.
    m_typedSearch->start();
    emit filterChanged(filter);
}

// A view without a filter matches none of the casts and is left alone; the next filtering view
// receives m_filter from makeContent.
void ProjectWindow::showFilterInContent()
{
    if (BoardContent* board = this->board())
        board->setFilter(m_filter);
    else if (auto* list = qobject_cast<TicketListView*>(m_content))
        list->setFilter(m_filter);
    else if (auto* calendar = qobject_cast<CalendarView*>(m_content))
        calendar->setFilter(m_filter);
    else if (auto* archive = qobject_cast<ArchivedView*>(m_content))
        archive->setFilter(m_filter);
}

// Null closes the editor. The id is stored first because presentTicketEditor reads the selection
// from it, and the signal follows once the editor matches.
void ProjectWindow::openTicket(Ticket* ticket)
{
    m_selectedTicketID = ticket ? ticket->id() : QUuid();
    presentTicketEditor();
    emit selectedTicketChanged(ticket);
}

TicketDetailView* ProjectWindow::ticketEditor() const { return m_ticketEditor; }

// Brings the editor in line with the selection: one for another ticket, or for none, is closed;
// one already showing the selected ticket is kept; otherwise a new one is opened.
void ProjectWindow::presentTicketEditor()
{
    Ticket* selected = selectedTicket();
    if (m_ticketEditor && (!selected || m_ticketEditor->ticketID() != selected->id())) {
        // Closing never touches the ticket: it may be about to be deleted.
        TicketDetailView* closing = m_ticketEditor;
        // Cleared before done(), which sends finished: the handler below then sees another editor
        // and returns. Otherwise, going from ticket A to B, closing A's editor would call
        // openTicket(nullptr) and wipe the id of B just stored.
        m_ticketEditor = nullptr;
        closing->done(QDialog::Rejected);
    }
    if (!selected || m_ticketEditor)
        return;
    m_ticketEditor = new TicketDetailView(
        m_context, *selected, [this](Ticket& ticket) { deleteTicket(ticket); }, this, m_clock);
    // However the editor closes (Done, Escape, archiving), the selection goes with it.
    connect(m_ticketEditor, &QDialog::finished, this, [this, editor = m_ticketEditor] {
        if (editor != m_ticketEditor)
            return;
        // Cleared first, so that the openTicket call only empties the selection and signals it,
        // and does not close the same editor a second time.
        m_ticketEditor = nullptr;
        openTicket(nullptr);
    });
    m_ticketEditor->open();
}

// Unlike openTicket, this replaces an open sheet even when the column is the same one. The old
// sheet's pointer is emptied before reject(), so its finished handler does nothing and the new
// column's id survives.
void ProjectWindow::editColumn(BoardColumn* column)
{
    m_editingColumnID = column ? column->id() : QUuid();
    if (ColumnSettingsSheet* open = m_columnSheet) {
        m_columnSheet = nullptr;
        open->reject();
    }
    if (column) {
        auto* sheet = new ColumnSettingsSheet(m_context, *column, this);
        m_columnSheet = sheet;
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            // Equal pointers mean the sheet was closed from its own side; editColumn(nullptr) then
            // clears the id and signals that no column is being edited.
            if (m_columnSheet != sheet)
                return;
            m_columnSheet = nullptr;
            editColumn(nullptr);
        });
        sheet->open();
    }
    emit editingColumnChanged(column);
}

void ProjectWindow::showAddColumn()
{
    Project* project = this->project();
    if (m_addColumnSheet || !project)
        return;
    auto* sheet = new AddColumnSheet(m_context, *project, this);
    m_addColumnSheet = sheet;
    // Cleared when the dialog finishes rather than when it is destroyed, so showingAddColumn is
    // false from the moment it closes, even if the object lives a little longer.
    connect(sheet, &QDialog::finished, this, [this] { m_addColumnSheet = nullptr; });
    sheet->open();
}

bool ProjectWindow::showingAddColumn() const { return m_addColumnSheet != nullptr; }

bool ProjectWindow::showingPeople() const { return m_peopleSheet != nullptr; }

ColumnSettingsSheet* ProjectWindow::columnSheet() const { return m_columnSheet; }

AddColumnSheet* ProjectWindow::addColumnSheet() const { return m_addColumnSheet; }

PeopleSheet* ProjectWindow::peopleSheet() const { return m_peopleSheet; }

ProjectSetupSheet* ProjectWindow::projectSetupSheet() const { return m_projectSetupSheet; }

void ProjectWindow::showProjectSetup()
{
    Project* project = this->project();
    if (m_projectSetupSheet || !project)
        return;
    auto* sheet = new ProjectSetupSheet(m_context, *project, this);
    m_projectSetupSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { m_projectSetupSheet = nullptr; });
    sheet->open();
}

// Needs no project, unlike its neighbours: the sheet works on the context alone.
void ProjectWindow::showPeople()
{
    if (m_peopleSheet)
        return;
    auto* sheet = new PeopleSheet(m_context, this);
    m_peopleSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { m_peopleSheet = nullptr; });
    sheet->open();
}

void ProjectWindow::showDevPacks()
{
    Project* project = this->project();
    if (m_devPackSheet || !project)
        return;
    auto* sheet = new DevPackSheet(m_context, *project, this);
    // Given before open(), so the sheet has its clock and time zone by the time it is shown.
    sheet->setClock(m_clock, QTimeZone::systemTimeZone());
    m_devPackSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { m_devPackSheet = nullptr; });
    sheet->open();
}

DevPackSheet* ProjectWindow::devPackSheet() const { return m_devPackSheet; }

// Closes the open sheet, then stores the new id and opens the next sheet. The pointer is emptied
// before close(), so the old sheet's handler returns early and editingEpicChanged is sent once,
// with the new epic, instead of first with null.
void ProjectWindow::openEpic(Epic* epic)
{
    if (m_epicSheet) {
        EpicDetailSheet* previous = m_epicSheet;
        m_epicSheet = nullptr;
        previous->close();
    }
    m_editingEpicID = epic ? epic->id() : QUuid();
    if (epic) {
        m_epicSheet = new EpicDetailSheet(
            m_context, *epic, [this](Epic& epic) { deleteEpic(epic); }, this, m_clock);
        // However the sheet closes, nothing is being edited any more.
        connect(m_epicSheet, &QDialog::finished, this, [this, sheet = m_epicSheet.data()] {
            // Passes only when the sheet closed by itself; the id is then emptied here and the
            // signal sent directly, without going through openEpic.
            if (m_epicSheet != sheet)
                return;
            m_epicSheet = nullptr;
            m_editingEpicID = QUuid();
            emit editingEpicChanged(nullptr);
        });
        m_epicSheet->open();
    }
    emit editingEpicChanged(epic);
}

// The editor calls this through the callback it was given, so its own code may still be running;
// deleting on the next turn lets that finish. Only the id is carried over, because the ticket may
// be gone by then, in which case nothing happens.
void ProjectWindow::deleteTicket(Ticket& ticket)
{
    const QUuid id = ticket.id();
    openTicket(nullptr);
    // The editor closes first; the card goes on the next turn.
    QTimer::singleShot(0, this, [this, id] {
        Ticket* ticket = m_context.object<Ticket>(id);
        if (!ticket)
            return;
        m_errorAlert->attempt([&] { BoardService(m_context).deleteTicket(*ticket); });
    });
}

void ProjectWindow::deleteEpic(Epic& epic)
{
    const QUuid id = epic.id();
    openEpic(nullptr);
    // With `this` as the context object, the pending deletion is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this, id] {
        Epic* epic = m_context.object<Epic>(id);
        if (!epic)
            return;
        m_errorAlert->attempt([&] { BoardService(m_context).deleteEpic(*epic); });
    });
}

// A project named "Web/App" gives "Web-App tickets"; openExportPanel adds the dot and the suffix.
QString ProjectWindow::exportFileName(const QString& projectName)
{
    QString name = projectName + QStringLiteral(" tickets");
    // A slash in a project's name would make the proposal a path into a folder.
    name.replace(u'/', u'-');
    return name;
}

void ProjectWindow::exportCSV()
{
    Project* project = this->project();
    if (!project)
        return;
    // Built before the panel opens and kept in a member, because the panel returns at once and
    // writes later. Changes made to tickets while it is open do not reach the file.
    m_exportDocument = CSVDocument{TicketCSV::exportTickets(*project)};
    openExportPanel(CSVDocument::nameFilters(), QStringLiteral("csv"), [this](const QString& path) {
        // An empty result means no failure to openExportPanel; a filled one holds the sentence to
        // show.
        return m_exportDocument ? m_exportDocument->write(path) : std::nullopt;
    });
}

void ProjectWindow::exportExcel()
{
    Project* project = this->project();
    if (!project)
        return;
    m_excelDocument = XLSXDocument{TicketSheet::xlsx(*project, QTimeZone::systemTimeZone())};
    openExportPanel(XLSXDocument::nameFilters(), QStringLiteral("xlsx"), [this](const QString& path) {
        return m_excelDocument ? m_excelDocument->write(path) : std::nullopt;
    });
}

void ProjectWindow::openExportPanel(const QStringList& nameFilters, const QString& suffix,
                                    std::function<SaveResult(const QString&)> write)
{
    // One export panel at a time: a second export discards the first panel, whichever format it
    // was for, and nothing is written for it. Deleting a null pointer does nothing, so the first
    // export needs no test.
    delete m_exportPanel;
    m_exportPanel = new QFileDialog(this, QStringLiteral("Export tickets"));
    // The panel destroys itself on closing and the QPointer turns null, so exportPanel() is null
    // again after a save or a cancel.
    m_exportPanel->setAttribute(Qt::WA_DeleteOnClose);
    // Qt asks for this option to be set before the dialog's other properties, so it stays ahead of
    // them.
    m_exportPanel->setOption(QFileDialog::DontUseNativeDialog);
    m_exportPanel->setAcceptMode(QFileDialog::AcceptSave);
    m_exportPanel->setFileMode(QFileDialog::AnyFile);
    m_exportPanel->setNameFilters(nameFilters);
    // Completes a name typed without an extension: "plan" becomes "plan.csv" in a CSV export.
    m_exportPanel->setDefaultSuffix(suffix);
    m_exportPanel->setDirectory(startFolder(PanelKind::ticketExport));
    if (const Project* project = this->project())
        m_exportPanel->selectFile(exportFileName(project->name()) + u'.' + suffix);
    m_exportPanel->setWindowModality(Qt::WindowModal);
    // fileSelected comes only when the user accepts, so cancelling writes nothing. The connection
    // owns `write`, which therefore outlives this call.
    connect(m_exportPanel, &QFileDialog::fileSelected, this, [this, write = std::move(write)](const QString& path) {
        // A folder the file could not go into is no place to start the next panel in.
        if (const SaveResult failure = write(path))
            showError(*failure);
        else
            rememberFolder(PanelKind::ticketExport, path);
    });
    m_exportPanel->open();
}

void ProjectWindow::openImport()
{
    Project* project = this->project();
    if (!project)
        return;
    // No finished handler clears this pointer; it turns null when the view is destroyed, and until
    // then another call only raises it. m_reportsSheet below works the same way.
    if (m_importView) {
        m_importView->raise();
        return;
    }
    m_importView = new ImportView(m_context, *project, this, m_clock);
    m_importView->open();
}

ImportView* ProjectWindow::importView() const { return m_importView; }

void ProjectWindow::openReports()
{
    Project* project = this->project();
    if (!project)
        return;
    if (m_reportsSheet) {
        m_reportsSheet->raise();
        return;
    }
    m_reportsSheet = new ReportsSheet(m_context, *project, this, ReportBuilder::makePDF, m_clock);
    m_reportsSheet->open();
}

ReportsSheet* ProjectWindow::reportsSheet() const { return m_reportsSheet; }

void ProjectWindow::showName()
{
    const Project* project = this->project();
    if (!project)
        return;
    setWindowTitle(Text::shownPart(project->name()));
    m_bar->setName(Text::shownPart(project->name()));
    // A renamed project's name has the same priority; the first fit comes
    // with the window's first size.
    if (m_content)
        m_bar->fit(width());
}

void ProjectWindow::showError(const QString& sentence) { m_errorAlert->show(sentence); }

QWidget* ProjectWindow::modeControl() const { return m_bar->modeControl(); }

QAbstractButton* ProjectWindow::modeButton(ProjectViewMode mode) const { return m_bar->modeButton(mode); }

QAction* ProjectWindow::modeShortcut(ProjectViewMode mode) const { return m_bar->modeShortcut(mode); }

QToolButton* ProjectWindow::moreModesButton() const { return m_bar->moreModesButton(); }

QToolBar* ProjectWindow::toolbar() const { return m_bar->toolbar(); }

QAction* ProjectWindow::toolbarAction(const QString& text) const { return m_bar->toolbarAction(text); }

QAction* ProjectWindow::csvExportAction() const { return m_bar->csvExportAction(); }

QAction* ProjectWindow::excelExportAction() const { return m_bar->excelExportAction(); }

void ProjectWindow::addCommandsTo(QMenu& menu) const { m_bar->addCommandsTo(menu); }

// The bar exists in every mode and is merely hidden in some, so the answer follows from the mode
// and not from the pointer.
FilterBar* ProjectWindow::filterBar() const { return showsFilterBar(m_mode) ? m_filterBar : nullptr; }

BoardContent* ProjectWindow::board() const { return qobject_cast<BoardContent*>(m_content); }

// Where a view has nothing to tab to, as with a placeholder label, the keyboard stays where it
// was. The Tab reason makes a control behave as if reached by that key; a line edit, for instance,
// selects its text.
void ProjectWindow::focusContent()
{
    if (BoardContent* shown = board())
        shown->takeKeyboard();
    else if (QWidget* stop = firstTabStop(*m_content))
        stop->setFocus(Qt::TabFocusReason);
}

// A deleted project is dealt with first and ends the method, since nothing after it applies
// without one. Otherwise each open item is checked against the deleted ids, which also covers
// deletions made outside this window. After deleteTicket or deleteEpic the id is already null, so
// nothing is closed twice.
void ProjectWindow::modelChanged(const ModelChange& change)
{
    if (change.deletedIDs.contains(m_projectID)) {
        m_selectedTicketID = QUuid();
        presentTicketEditor();
        m_editingEpicID = QUuid();
        editColumn(nullptr);
        if (AddColumnSheet* sheet = m_addColumnSheet)
            sheet->reject();
        return;
    }
    Project* project = this->project();
    if (!project)
        return;
    if (!m_selectedTicketID.isNull() && change.deletedIDs.contains(m_selectedTicketID))
        openTicket(nullptr);
    if (!m_editingColumnID.isNull() && change.deletedIDs.contains(m_editingColumnID))
        editColumn(nullptr);
    if (!m_editingEpicID.isNull() && change.deletedIDs.contains(m_editingEpicID))
        openEpic(nullptr);
    // The title and the toolbar's name are the only texts set here from the project, so other
    // changes need nothing more from this method.
    if (change.touches(project))
        showName();
}

EpicDetailSheet* ProjectWindow::epicSheet() const { return m_epicSheet; }
