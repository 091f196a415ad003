/*
 * Builds the main window's content and keeps a sidebar list of projects and a detail pane in step
 * with the model. The shared state is a selected project id: clicks, commands and model changes
 * set it, and a fresh detail view is built from it. Model changes reload the sorted projects,
 * refill the rows and, once the window has been shown, select the first project if none is
 * selected. While code alters the list itself, a flag mutes the list's own selection signal.
 * Creating, loading the demo, deleting, backing up and restoring open sheets or panels without
 * blocking and finish in callbacks.
 */
#include "App/RootView.h"

#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "Board/BoardService.h"
#include "Forecast/ForecastService.h"
#include "Kit/Appearance.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/DestructiveConfirmation.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FocusReturn.h"
#include "Kit/FocusRing.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each row carries its project's id as text, never a pointer, so a row that outlives its project
// leads to a failed lookup and not to a dangling pointer. fillList writes both roles; the delegate
// reads the count, and the selection code reads the id.
constexpr int projectIDRole = Qt::UserRole;
constexpr int openCountRole = Qt::UserRole + 1;

// Rows are matched by comparing this text, and QUuid::fromString turns it back into an id, so
// every place that writes or compares a row's id has to use this one form.
QString projectIDText(const Project& project) { return project.id().toString(QUuid::WithoutBraces); }

// Two lines per project: the name, and how many of its tickets are still open.
class ProjectRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The height has to add up to what paint lays out: 8 above, the name, a gap of 2, the
        // caption, 8 below. With a name 17 high and a caption 14 high that makes 49. Changing a
        // margin or font here means changing it in paint as well.
        const QFontMetrics name(fontFor(TextStyle::headline));
        const QFontMetrics caption(fontFor(TextStyle::caption));
        return {180, 8 + name.height() + 2 + caption.height() + 8};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The pen, font and render hint set below are undone by the restore at the end, so one
        // row's drawing doesn't leak into the next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRectF card = QRectF(option.rect).adjusted(4, 1, -4, -1);
        // The ring stands apart from the selection's fill, which is the accent
        // too, by a gap of the sidebar's colour.
        const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
        // The ring follows the card's edge, and the fill then moves 4 pixels inward on each side
        // with its radius cut from 6 to 4. Without focus the fill takes the whole card.
        if (focused)
            paintFocusRing(*painter, card, 7);
        if (selected || hovered) {
            QPainterPath path;
            const qreal radius = focused ? 4 : 6;
            path.addRoundedRect(focused ? card.adjusted(4, 4, -4, -4) : card, radius, radius);
            painter->fillPath(path, selected ? accentColour() : QColor(0xE3, 0xE6, 0xEA));
        }
        // Measured from the row, not the card: the card is inset by 4, so the text starts 10
        // pixels inside its left edge and stops 8 short of its right one. It stays put when the
        // focused fill shrinks.
        const QRect text = option.rect.adjusted(14, 8, -12, -8);
        const QFont nameFont = fontFor(TextStyle::headline);
        const QFont captionFont = fontFor(TextStyle::caption);
        const QFontMetrics nameMetrics(nameFont);
        painter->setFont(nameFont);
        painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::WindowText));
        const QString name =
            nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
        painter->drawText(QRect(text.left(), text.top(), text.width(), nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        painter->setFont(captionFont);
        painter->setPen(selected ? QColor(0xDB, 0xE7, 0xFE) : secondaryTextColour());
        // The same gap of 2 as in sizeHint. A row given less height than sizeHint asks for would
        // have its caption run into the bottom margin.
        const int captionTop = text.top() + nameMetrics.height() + 2;
        painter->drawText(QRect(text.left(), captionTop, text.width(), QFontMetrics(captionFont).height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          RootView::openCaption(index.data(openCountRole).toLongLong()));
        painter->restore();
    }
};

} // namespace

// Nothing is selected here. The list is filled at the end, and the first project is chosen in
// showEvent, so a window that is built but not shown has no project view.
RootView::RootView(ModelContext& context, QWidget* parent, Clock clock)
    : QWidget(parent), m_context(context), m_clock(std::move(clock)), m_backup(context)
{
    setObjectName(QStringLiteral("rootView"));
    m_errorAlert = new ErrorAlert(this);

    // Sidebar: a header with the toolbar menu over the list of projects.
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("projectSidebar"));
    sidebar->setMinimumWidth(180);
    // A plain child widget doesn't paint its palette's background by itself. The list and its
    // viewport have their own fill turned off further down, so this colour shows behind the rows.
    sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, QColor(0xEF, 0xF1, 0xF4));
    sidebarPalette.setColor(QPalette::Base, QColor(0xEF, 0xF1, 0xF4));
    sidebar->setPalette(sidebarPalette);
    auto* sideLayout = new QVBoxLayout(sidebar);
    sideLayout->setContentsMargins(8, 10, 8, 8);
    sideLayout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Projects"));
    heading->setFont(fontFor(TextStyle::caption));
    setSecondaryColour(heading);
    header->addWidget(heading);
    header->addStretch(1);

    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("newProjectMenu"));
    m_menuButton->setText(QStringLiteral("New project"));
    m_menuButton->setToolTip(QStringLiteral("New project"));
    m_menuButton->setIcon(symbolIcon(QStringLiteral("plus"), palette().color(QPalette::WindowText), 16));
    m_menuButton->setIconSize(QSize(16, 16));
    m_menuButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    // The rule hides the arrow that a button with a menu would draw beside its icon, leaving the
    // plus alone.
    m_menuButton->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 5px; padding: 3px; }"
                       "QToolButton:hover { background: #E3E6EA; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }")
        + focusRingRule(QStringLiteral("QToolButton")));
    auto* menu = new QMenu(m_menuButton);
    menu->setObjectName(QStringLiteral("newProjectMenuEntries"));
    menu->addAction(QStringLiteral("New project\u2026"), this, &RootView::showNewProject);
    menu->addAction(QStringLiteral("Load demo project"), this, &RootView::loadDemo);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Back up everything\u2026"), this, &RootView::startBackup);
    menu->addAction(QStringLiteral("Restore from backup\u2026"), this, &RootView::showRestorePicker);
    m_menuButton->setMenu(menu);
    header->addWidget(m_menuButton);
    sideLayout->addLayout(header);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("projectList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list doesn't take ownership of a delegate, so the delegate is made a child of the list
    // and goes with it.
    m_list->setItemDelegate(new ProjectRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events reach the viewport and not the list, so the filter has to sit on the viewport
    // to catch them.
    m_list->viewport()->installEventFilter(this);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    sideLayout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &RootView::listSelectionChanged);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &RootView::showProjectMenu);

    // Detail: the selected project, or the empty state.
    m_detail = new QStackedWidget;
    m_detail->setObjectName(QStringLiteral("projectDetail"));
    m_emptyState = new ContentUnavailableView(
        QStringLiteral("rectangle.3.group"), QStringLiteral("No project yet"),
        QStringLiteral("Start blank and import tickets from a CSV or the Excel template with Import in the "
                       "toolbar, explore the demo project, or restore a backup."));
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    // Kept in a member because it takes the keyboard whenever there is no project to show. It has
    // to exist before fillList runs at the end of the constructor.
    m_startBlank = m_emptyState->addButton(QStringLiteral("Start a blank project"));
    connect(m_startBlank, &QPushButton::clicked, this, &RootView::showNewProject);
    connect(m_emptyState->addButton(QStringLiteral("Load the demo project")), &QPushButton::clicked, this,
            &RootView::loadDemo);
    connect(m_emptyState->addButton(QStringLiteral("Restore from a backup\u2026")), &QPushButton::clicked, this,
            &RootView::showRestorePicker);
    // The first widget added to a stack becomes its current one, so the empty state shows until a
    // project is selected.
    m_detail->addWidget(m_emptyState);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("mainSplit"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(
        QStringLiteral("QSplitter#mainSplit::handle { background: %1; }").arg(separatorColour().name()));
    splitter->addWidget(sidebar);
    splitter->addWidget(m_detail);
    // When the window grows, the extra width goes to the detail pane and the sidebar keeps its
    // own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The sizes act as proportions when they don't add up to the real width: at about 1000 pixels
    // the sidebar gets 220, though never less than its minimum of 180.
    splitter->setSizes({220, 780});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(&m_context, &ModelContext::changed, this, &RootView::modelChanged);
    // fillList reads its rows from m_projects, so the reload comes first, here and in
    // modelChanged.
    reloadProjects();
    fillList();
}

RootView::~RootView() = default;

QString RootView::openCaption(qint64 openTickets) { return plainIntegerText(openTickets) + QStringLiteral(" open"); }

Project* RootView::selection() const
{
    // The project is looked up by id at each call, so no pointer to it is kept that a deletion
    // could leave dangling.
    return m_selectionId.isNull() ? nullptr : m_context.object<Project>(m_selectionId);
}

// ---- The project list and the selection -------------------------------------

void RootView::reloadProjects()
{
    // The "< 0" gives the strict ordering a sort needs: two projects whose names compare equal are
    // neither before the other.
    m_projects = m_context.fetch<Project>(
        {}, [](const Project& a, const Project& b) { return Text::localizedStandardCompare(a.name(), b.name()) < 0; });
    m_projectIDs.clear();
    for (const Project* project : m_projects)
        m_projectIDs.push_back(project->id());
}

void RootView::fillList()
{
    // Clearing and selecting rows makes the list emit itemSelectionChanged. Without the flag,
    // listSelectionChanged would take the emptied list for a user's choice and drop the selected
    // project.
    m_filling = true;
    // The rows count as the same only if the ids match place by place. Renaming the first of A, B,
    // C to D sorts the projects as B, C, D: the count is still 3, but row 0 holds another id, so
    // the rows are rebuilt.
    bool sameRows = m_list->count() == int(m_projects.size());
    for (int row = 0; sameRows && row < m_list->count(); ++row)
        sameRows = m_list->item(row)->data(projectIDRole).toString() == projectIDText(*m_projects[row]);
    // Rows are kept when only names or counts changed, so the list keeps its
    // scroll position and focus while the user works.
    if (!sameRows) {
        m_list->clear();
        // An item constructed with the list as its parent appends itself, and the list owns it.
        // The rows stay blank until the next loop fills them.
        for (std::size_t row = 0; row < m_projects.size(); ++row)
            new QListWidgetItem(m_list);
    }
    for (int row = 0; row < m_list->count(); ++row) {
        const Project& project = *m_projects[row];
        QListWidgetItem* item = m_list->item(row);
        item->setData(Qt::DisplayRole, Text::shownPart(project.name()));
        item->setData(projectIDRole, projectIDText(project));
        // The cast stores the count as the 64-bit type that paint reads back with toLongLong.
        item->setData(openCountRole, qlonglong(remainingBacklog(project)));
        item->setToolTip(plainToolTip(project.name()));
        // Rebuilt rows have lost their selection, and m_selectionId brings it back. This also
        // marks the row of a project that was selected before it had one. A row already selected
        // is left alone, so the current item isn't set again.
        if (project.id() == m_selectionId && !item->isSelected()) {
            item->setSelected(true);
            m_list->setCurrentItem(item);
        }
    }
    // An empty list would take the focus with no row to ring: Tab passes it by.
    m_list->setFocusPolicy(m_list->count() > 0 ? Qt::StrongFocus : Qt::NoFocus);
    // Also while a confirmation over the window has the keyboard: the list
    // would take it back when the window is active again.
    if (m_list->count() == 0 && window()->focusWidget() == m_list)
        m_startBlank->setFocus(Qt::OtherFocusReason);
    m_filling = false;
}

void RootView::modelChanged(const ModelChange& change)
{
    // This comes before the reload, so the deleted project's view leaves the pane first and
    // selectFirstIfNone below finds the selection empty and can choose another project.
    if (!m_selectionId.isNull() && change.deletedIDs.contains(m_selectionId)) {
        // Deleted elsewhere.
        m_selectionId = QUuid();
        showSelection();
    }
    // The old order is moved out because reloadProjects clears the member and fills it again.
    const std::vector<QUuid> before = std::move(m_projectIDs);
    reloadProjects();
    fillList();
    // A changed order counts as a change too, not just an added or removed project. Before the
    // first show, choosing a project is left to showEvent.
    if (m_projectIDs != before && m_shown)
        selectFirstIfNone();
    // Sent on every model change without checking whether the name differs, so listeners may hear
    // it twice when the selection changed as well.
    emit selectionShown();
}

bool RootView::eventFilter(QObject* watched, QEvent* event)
{
    // A right click only opens the row's menu: the list would otherwise select
    // the row first, and the board would switch even if the menu is dismissed.
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Returning true keeps the right button's press, release and double click from the
            // list. The request for a context menu is an event of its own and still gets through,
            // so showProjectMenu runs.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show chooses a project and moves the keyboard. Hiding the window and showing
    // it again leaves both as they were.
    if (!m_shown) {
        m_shown = true;
        selectFirstIfNone();
        focusShownProject();
    }
}

void RootView::focusShownProject()
{
    // With no project yet, Return starts one; with one, the keyboard belongs
    // to the view it shows, not to the sidebar's first button.
    if (!selection())
        m_startBlank->setFocus(Qt::OtherFocusReason);
    else if (auto* window = qobject_cast<ProjectWindow*>(m_projectView))
        window->focusContent();
}

void RootView::selectFirstIfNone()
{
    // An existing selection is kept, and without projects the empty state stays.
    if (m_selectionId.isNull() && !m_projects.empty())
        select(m_projects.front());
}

void RootView::select(Project* project)
{
    // No project becomes the null id, so clearing the selection takes the same path as choosing
    // one. Selecting the project already shown returns early and keeps its view with whatever
    // state it has.
    const QUuid id = project ? project->id() : QUuid();
    if (id == m_selectionId)
        return;
    m_selectionId = id;
    // clearSelection would otherwise reach listSelectionChanged, which would reset m_selectionId
    // to null halfway through.
    m_filling = true;
    m_list->clearSelection();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        // A project just created may have no row yet. The id is set all the same, and fillList
        // marks the row once it exists.
        if (project && item->data(projectIDRole).toString() == projectIDText(*project)) {
            item->setSelected(true);
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
        }
    }
    m_filling = false;
    showSelection();
}

void RootView::listSelectionChanged()
{
    if (m_filling)
        return;
    // Single selection still lets a user deselect the row with Ctrl and a click. The list of
    // chosen items is then empty, the id becomes null and the empty state shows.
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    Project* project = nullptr;
    if (!chosen.isEmpty())
        project = m_context.object<Project>(QUuid::fromString(chosen.first()->data(projectIDRole).toString()));
    const QUuid id = project ? project->id() : QUuid();
    if (id == m_selectionId)
        return;
    // Set before showSelection, which finds the project through this id.
    m_selectionId = id;
    showSelection();
}

void RootView::showSelection()
{
    // A fresh view for every project: nothing of one project's view state
    // carries over to the next. The keyboard that was in the view it replaces
    // (the empty state's "Load the demo project", say) goes into the new one,
    // not to the first control Qt finds after the one that is gone.
    const QWidget* focused = window()->focusWidget();
    const bool keyboardInView = !focused || m_detail->isAncestorOf(focused);
    if (m_projectView) {
        m_detail->removeWidget(m_projectView);
        // Deleted later and not at once, because this may be running inside a signal that came
        // from the old view.
        m_projectView->deleteLater();
        m_projectView = nullptr;
    }
    Project* selection = this->selection();
    if (!selection) {
        m_detail->setCurrentWidget(m_emptyState);
    } else {
        // Created without a parent; the stack takes ownership when the view is added.
        m_projectView = new ProjectWindow(m_context, *selection, nullptr, m_clock);
        m_detail->addWidget(m_projectView);
        m_detail->setCurrentWidget(m_projectView);
    }
    // While the window is hidden the keyboard is left alone; the first showEvent places it.
    if (keyboardInView && isVisible())
        focusShownProject();
    emit selectionShown();
}

// ---- Creating, the demo and deleting ----------------------------------------

void RootView::showNewProject()
{
    // The pointer turns null by itself once the sheet is destroyed, so asking again while one
    // exists brings that one forward and keeps what has been typed.
    if (m_newProjectSheet) {
        m_newProjectSheet->raise();
        return;
    }
    m_newProjectSheet = new NewProjectSheet(
        [this](const QString& name, const QString& prefix) { return createProject(name, prefix); }, this);
    // The sheet hands the keyboard back to what opened it (the sidebar's "+"):
    // it belongs to the board of the project just made.
    connect(m_newProjectSheet, &QDialog::accepted, this, &RootView::focusShownProject);
    m_newProjectSheet->open();
}

std::optional<QString> RootView::createProject(const QString& name, const QString& prefix)
{
    // An empty prefix is passed on as no key at all, not as an empty one.
    const std::optional<QString> key = prefix.isEmpty() ? std::nullopt : std::optional<QString>(prefix);
    // select runs only after createProject has returned a project, so an exception leaves the
    // selection as it was. What refusalOf makes of it goes back to the sheet that called.
    return refusalOf(
        [&] { select(BoardService(m_context).createProject(name, key, m_clock.now(), ColumnTemplate::standard())); });
}

void RootView::loadDemo()
{
    // As in createProject, a failure in the service means select is never reached; here the error
    // alert deals with it instead of a sheet.
    m_errorAlert->attempt([&] { select(BoardService(m_context).loadDemoProject(m_clock.now())); });
}

void RootView::showProjectMenu(const QPoint& position)
{
    QListWidgetItem* item = m_list->itemAt(position);
    if (!item)
        return;
    Project* project = m_context.object<Project>(QUuid::fromString(item->data(projectIDRole).toString()));
    if (!project)
        return;
    // The menu runs its own event loop, in which the project may be deleted. The action therefore
    // keeps the id and looks the project up again when it is triggered.
    const QUuid id = project->id();
    QMenu menu(this);
    QAction* remove = menu.addAction(symbolIcon(QStringLiteral("trash"), problemColour(), 16),
                                     QStringLiteral("Delete project\u2026"));
    connect(remove, &QAction::triggered, this, [this, id] {
        if (Project* chosen = m_context.object<Project>(id))
            confirmDelete(*chosen);
    });
    // The position is relative to the viewport, so the viewport has to translate it. exec returns
    // when the menu closes, which is why the menu can live on the stack.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

namespace {

// Room for the project's name on the delete button, in pixels.
constexpr int longestNameOnButton = 260;

} // namespace

void RootView::confirmDelete(Project& project)
{
    // An open question may name another project, so it is closed and not brought forward as the
    // new project sheet is.
    if (m_deleteConfirmation)
        m_deleteConfirmation->close();
    // The confirmation stays open after this method has returned, so its callback holds the id and
    // not the reference.
    const QUuid id = project.id();
    // A long name is shortened inside the button; the verb always shows.
    const QString shownName =
        fontMetrics().elidedText(Text::shownPart(project.name()), Qt::ElideRight, longestNameOnButton);
    m_deleteConfirmation = openDestructiveConfirmation(
        this, QStringLiteral("Delete this project and all its tickets?"),
        QStringLiteral("This cannot be undone. Use Back up everything first if you want a copy."),
        QStringLiteral("Delete ") + shownName, [this, id] { deleteProject(id); });
    // Compared with the whole name, so the tooltip appears whether shownPart or the pixel limit
    // shortened it.
    if (shownName != project.name())
        m_deleteConfirmation->findChild<QPushButton*>(QStringLiteral("deleteButton"))
            ->setToolTip(plainToolTip(project.name()));
}

void RootView::deleteProject(const QUuid& id)
{
    Project* project = m_context.object<Project>(id);
    // The selection is cleared first so that no project view is open on the project while it is
    // deleted. The model change that follows then selects the first remaining project.
    select(nullptr);
    if (!project)
        return;
    m_errorAlert->attempt([&] { BoardService(m_context).deleteProject(*project); });
}

// ---- Backup and restore -----------------------------------------------------

void RootView::startBackup()
{
    const Instant now = m_clock.now();
    // The backup is taken before the panel opens, and if that fails no panel appears. writeBackup
    // later writes what was taken here, and the file name comes from the same instant, however
    // long the user spends choosing a folder.
    if (!m_errorAlert->attempt([&] { m_backup.takeBackup(now); }))
        return;
    // A panel still open belongs to the earlier backup, so it gives way to a new one with a new
    // name.
    if (m_backupPanel)
        m_backupPanel->close();
    auto* panel = new QFileDialog(this, QStringLiteral("Back up everything"));
    panel->setObjectName(QStringLiteral("backupPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilters(BackupDocument::nameFilters());
    // Covers a name typed without an extension: "plans" is saved as "plans.json".
    panel->setDefaultSuffix(QStringLiteral("json"));
    panel->setDirectory(startFolder(PanelKind::backup));
    panel->selectFile(BackupController::backupFileName(now.toDateTime()) + QStringLiteral(".json"));
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, &RootView::writeBackup);
    m_backupPanel = panel;
    // open returns at once and the choice arrives through fileSelected; a cancelled panel writes
    // nothing.
    panel->open();
}

void RootView::writeBackup(const QString& path)
{
    // Only a folder the backup went into is where the next panel starts.
    if (m_errorAlert->attempt([&] { m_backup.writeBackup(path); }))
        rememberFolder(PanelKind::backup, path);
}

void RootView::showRestorePicker()
{
    // Nothing has been prepared for this panel, so one that is already open can simply be brought
    // forward.
    if (m_restorePanel) {
        m_restorePanel->raise();
        return;
    }
    auto* panel = new QFileDialog(this, QStringLiteral("Restore from backup"));
    panel->setObjectName(QStringLiteral("restorePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters(BackupDocument::nameFilters());
    // Shares its remembered folder with the backup panel, so a restore starts where the last
    // backup was written.
    panel->setDirectory(startFolder(PanelKind::backup));
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, &RootView::restoreFrom);
    m_restorePanel = panel;
    panel->open();
}

void RootView::restoreFrom(const QString& path)
{
    // Done before the restore, so the folder is remembered even when the file turns out to be
    // unusable.
    rememberFolder(PanelKind::backup, path);
    // restore runs first and returns the text of the summary, so if it throws no summary appears.
    m_errorAlert->attempt([&] { showRestoreSummary(m_backup.restore(path)); }, ResourceError::outOfMemoryReadingFile());
}

void RootView::showRestoreSummary(const QString& summary)
{
    if (m_restoreAlert)
        m_restoreAlert->close();
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("restoreAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    returnFocusOnClose(*box);
    // Plain text keeps anything in the summary that looks like markup from being interpreted:
    // "<b>" shows as typed.
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Backup restored"));
    box->setInformativeText(summary);
    // Qt creates this label only when informative text is set, so it is looked up after that call,
    // and it needs its own text format.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                      "QLabel#qt_msgbox_informativelabel { min-width: 320px; }"));
    box->setIconPixmap(
        symbolPixmap(QStringLiteral("checkmark.circle"), QColor(0x16, 0xA3, 0x4A), 48, box->devicePixelRatioF()));
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    ok->setIcon(QIcon());
    box->setDefaultButton(ok);
    // With a single button, Escape and Return both do what OK does.
    box->setEscapeButton(ok);
    m_restoreAlert = box;
    // Returns at once, so the attempt in restoreFrom has ended while the box is still on screen.
    box->open();
}
