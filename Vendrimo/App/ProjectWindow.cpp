#include "App/ProjectWindow.h"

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
#include "Kit/FocusRing.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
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

QString title(ProjectViewMode mode)
{
    switch (mode) {
    case ProjectViewMode::board:
        return QStringLiteral("Board");
    case ProjectViewMode::list:
        return QStringLiteral("List");
    case ProjectViewMode::calendar:
        return QStringLiteral("Calendar");
    case ProjectViewMode::roadmap:
        return QStringLiteral("Roadmap");
    case ProjectViewMode::epics:
        return QStringLiteral("Epics");
    case ProjectViewMode::iterations:
        return QStringLiteral("Iterations");
    case ProjectViewMode::forecast:
        return QStringLiteral("Forecast");
    case ProjectViewMode::flow:
        return QStringLiteral("Flow");
    case ProjectViewMode::archived:
        return QStringLiteral("Archived");
    }
    return {};
}

bool showsFilterBar(ProjectViewMode mode)
{
    return mode == ProjectViewMode::board || mode == ProjectViewMode::list || mode == ProjectViewMode::calendar
           || mode == ProjectViewMode::archived;
}

namespace {

// A mode whose view is still to come: its name, quietly.
QWidget* placeholder(ProjectViewMode mode)
{
    auto* label = new QLabel(title(mode));
    label->setObjectName(QStringLiteral("modePlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(fontFor(TextStyle::title2));
    setSecondaryColour(label);
    return label;
}

// Room enough for the overflow button to read as a button, not a sliver.
class ToolbarStyle : public QProxyStyle {
public:
    explicit ToolbarStyle(QObject* owner) : QProxyStyle() { setParent(owner); }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ToolBarExtensionExtent)
            return 26;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Nine segments, padded less on a narrow window.
constexpr int roomyPadding = 7;
constexpr int compactPadding = 3;
constexpr int compactPaddingSaving = 2 * (roomyPadding - compactPadding) * int(allProjectViewModes.size());

QString modeControlStyle(bool compact)
{
    return QStringLiteral(
               "#modeControl { background: #E7E9EC; border-radius: 7px; }"
               "#modeControl QToolButton { border: 1px solid transparent; background: transparent; color: #374151;"
               "  padding: 2px %1px; border-radius: 5px; }"
               "#modeControl QToolButton:hover:!checked { background: rgba(31, 35, 40, 0.06); }"
               "#modeControl QToolButton:checked { background: white; color: #111827; border-color: #D1D5DB; }"
               "#modeControl QToolButton::menu-indicator { image: none; width: 0; }")
               .arg(compact ? compactPadding : roomyPadding)
           + focusRingRule(QStringLiteral("#modeControl QToolButton"));
}

// "More" names the mode shown when that mode is one of its entries, so the
// row always says which view is on.
QString moreModesText(ProjectViewMode mode, bool folded)
{
    return folded ? title(mode) + QStringLiteral(" \u25BE") : QStringLiteral("More");
}

// The project's name keeps this much (its whole width, when less) once the
// toolbar's entries have folded away; below it the mode control folds its
// last segments into "More".
constexpr int nameFloor = 160;

} // namespace

ProjectWindow::ProjectWindow(ModelContext& context, Project& project, QWidget* parent)
    : QWidget(parent), m_context(context), m_projectID(project.id())
{
    setObjectName(QStringLiteral("projectWindow"));
    m_errorAlert = new ErrorAlert(this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    buildToolbar(m_layout);

    m_filterBar = new FilterBar(context, project);
    connect(m_filterBar, &FilterBar::filterEdited, this, &ProjectWindow::filterEdited);
    m_typedSearch = new QTimer(this);
    m_typedSearch->setSingleShot(true);
    m_typedSearch->setInterval(0);
    connect(m_typedSearch, &QTimer::timeout, this, &ProjectWindow::showFilterInContent);
    m_layout->addWidget(m_filterBar);
    m_filterDivider = horizontalDivider();
    m_layout->addWidget(m_filterDivider);

    // Ctrl+1 to Ctrl+9: whichever part of the main window has the focus.
    auto* modes = new QActionGroup(this);
    for (std::size_t i = 0; i < allProjectViewModes.size(); ++i) {
        const ProjectViewMode mode = allProjectViewModes[i];
        auto* action = new QAction(title(mode), modes);
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(true);
        action->setChecked(mode == m_mode);
        connect(action, &QAction::triggered, this, [this, mode] { setViewMode(mode); });
        addAction(action);
        m_modeShortcuts[i] = action;
    }

    m_content = makeContent(m_mode);
    m_layout->addWidget(m_content, 1);
    connect(&m_context, &ModelContext::changed, this, &ProjectWindow::modelChanged);
}

Project* ProjectWindow::project() const { return m_context.object<Project>(m_projectID); }

ProjectWindow::~ProjectWindow() = default;

void ProjectWindow::buildToolbar(QVBoxLayout* layout)
{
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("projectToolbar"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);

    // The project's name stands where a window's title would.
    m_name = new ElidedLabel(QString());
    m_name->setObjectName(QStringLiteral("projectName"));
    QFont nameFont = fontFor(TextStyle::title3);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_name->setMaximumWidth(260);
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    showName();

    // The mode control: one segment per mode, the chosen one raised.
    m_modeControl = new QWidget;
    m_modeControl->setObjectName(QStringLiteral("modeControl"));
    m_modeControl->setAccessibleName(QStringLiteral("View"));
    // The segments never shrink: the last of them fold into "More", as the
    // toolbar beside them folds into its menu.
    m_modeControl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_modeControl->setAttribute(Qt::WA_StyledBackground);
    m_modeControl->setStyleSheet(modeControlStyle(false));
    auto* segments = new QHBoxLayout(m_modeControl);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(1);
    m_modeButtons = new QButtonGroup(this);
    m_modeButtons->setExclusive(true);
    for (ProjectViewMode mode : allProjectViewModes) {
        auto* segment = new QToolButton;
        segment->setText(title(mode));
        const int number = static_cast<int>(m_modeButtons->buttons().size()) + 1;
        segment->setToolTip(
            title(mode) + QStringLiteral(" (")
            + QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + number)).toString(QKeySequence::NativeText)
            + u')');
        segment->setCheckable(true);
        segment->setChecked(mode == m_mode);
        segment->setFocusPolicy(Qt::TabFocus);
        m_modeButtons->addButton(segment, static_cast<int>(mode));
        segments->addWidget(segment);
    }
    connect(m_modeButtons, &QButtonGroup::idClicked, this,
            [this](int id) { setViewMode(static_cast<ProjectViewMode>(id)); });
    // Where the segments do not all fit beside the name, the last ones are
    // entries of this menu.
    m_moreModes = new QToolButton;
    m_moreModes->setObjectName(QStringLiteral("moreModes"));
    m_moreModes->setText(QStringLiteral("More"));
    m_moreModes->setToolTip(QStringLiteral("More views"));
    m_moreModes->setCheckable(true);
    m_moreModes->setFocusPolicy(Qt::TabFocus);
    m_moreModes->setPopupMode(QToolButton::InstantPopup);
    m_moreModes->setMenu(new QMenu(m_moreModes));
    m_moreModes->hide();
    connect(m_moreModes, &QToolButton::toggled, this, &ProjectWindow::showModeInMore);
    segments->addWidget(m_moreModes);
    row->addWidget(m_modeControl, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_toolbar = new QToolBar;
    m_toolbar->setObjectName(QStringLiteral("projectActions"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setMovable(false);
    m_toolbar->setStyle(new ToolbarStyle(m_toolbar));
    m_toolbar->setFloatable(false);
    // An empty first item: Qt's toolbar keeps its first item whatever the
    // room, and every entry must be able to fold behind the overflow button.
    auto* lead = new QWidget;
    lead->setFixedWidth(0);
    m_toolbar->addWidget(lead);
    m_toolbar->setStyleSheet(
        QStringLiteral("QToolBar { border: none; background: transparent; spacing: 2px; }"
                       "QToolButton { border: none; border-radius: 6px; padding: 4px 7px; color: #1F2328; }"
                       "QToolButton:hover { background: rgba(31, 35, 40, 0.07); }"
                       "QToolButton:disabled { color: #9CA3AF; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"
                       // The entries that do not fit fold behind this button.
                       "QToolBarExtension { qproperty-icon: url(:/icons/chevron.right.2.svg); padding: 4px; }"));
    // The toolbar shows the plain name; the menu bar, which holds the same
    // entries, names them as menus do, with a mnemonic and an ellipsis where
    // a window opens.
    const auto entry = [this](const QString& name, const QString& menuText, const QString& symbol) {
        QIcon icon = symbolIcon(symbol, QColor(0x37, 0x41, 0x51), 16);
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(symbolPixmap(symbol, QColor(0xB8, 0xBE, 0xC6), 16, ratio), QIcon::Disabled);
        QAction* action = m_toolbar->addAction(icon, menuText);
        action->setIconText(name);
        action->setToolTip(name);
        return action;
    };
    connect(entry(QStringLiteral("People"), QStringLiteral("&People\u2026"), QStringLiteral("person.2")),
            &QAction::triggered, this, &ProjectWindow::showPeople);
    connect(entry(QStringLiteral("Import"), QStringLiteral("&Import\u2026"), QStringLiteral("square.and.arrow.down")),
            &QAction::triggered, this, &ProjectWindow::openImport);
    QAction* exportTickets = entry(QStringLiteral("Export tickets"), QStringLiteral("E&xport tickets"),
                                   QStringLiteral("square.and.arrow.up"));
    auto* exportMenu = new QMenu(this);
    m_excelExport = exportMenu->addAction(QStringLiteral("Excel spreadsheet (.xlsx)"));
    connect(m_excelExport, &QAction::triggered, this, &ProjectWindow::exportExcel);
    m_csvExport = exportMenu->addAction(QStringLiteral("CSV to import again (.csv)"));
    connect(m_csvExport, &QAction::triggered, this, &ProjectWindow::exportCSV);
    exportTickets->setMenu(exportMenu);
    if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(exportTickets)))
        button->setPopupMode(QToolButton::InstantPopup);
    m_projectSetupEntry = entry(QStringLiteral("Project setup"), QStringLiteral("Project &setup\u2026"),
                                QStringLiteral("person.crop.rectangle"));
    m_projectSetupEntry->setEnabled(project() != nullptr);
    connect(m_projectSetupEntry, &QAction::triggered, this, &ProjectWindow::showProjectSetup);
    QAction* devPacks =
        entry(QStringLiteral("Dev packs"), QStringLiteral("&Dev packs\u2026"), QStringLiteral("paperplane"));
    devPacks->setEnabled(project() != nullptr);
    connect(devPacks, &QAction::triggered, this, &ProjectWindow::showDevPacks);
    QAction* reports =
        entry(QStringLiteral("Reports"), QStringLiteral("&Reports\u2026"), QStringLiteral("doc.richtext"));
    reports->setEnabled(project() != nullptr);
    connect(reports, &QAction::triggered, this, &ProjectWindow::openReports);
    row->addWidget(m_toolbar, 0, Qt::AlignVCenter);
    m_toolbar->ensurePolished();
    m_toolbarTextWidth = m_toolbar->sizeHint().width();

    layout->addWidget(top);
    layout->addWidget(horizontalDivider());
}

void ProjectWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToolbarRow();
}

void ProjectWindow::fitToolbarRow()
{
    // The row's margins and the spacing around the mode control and the stretch.
    const int room = width() - 12 - 8 - 3 * 8;
    const int name = std::min(m_name->sizeHint().width(), m_name->maximumWidth());
    const int floor = std::min(name, nameFloor);
    const int toolbarLeast = m_toolbar->minimumSizeHint().width();
    // The mode control with its first `shown` segments, and "More" when any is
    // left out; the segments are measured in the padding they have now.
    const int segmentCount = int(allProjectViewModes.size());
    const int paddingNow = m_compactModes ? compactPadding : roomyPadding;
    const auto modesWidth = [&](int shown, bool compact) {
        const int padding = compact ? compactPadding : roomyPadding;
        const bool more = shown < segmentCount;
        int total = 2 + 2 + (shown + (more ? 1 : 0) - 1);
        for (int i = 0; i < shown; ++i)
            total += m_modeButtons->button(i)->sizeHint().width() + 2 * (padding - paddingNow);
        if (more) {
            const QFontMetrics metrics = m_moreModes->fontMetrics();
            total += m_moreModes->sizeHint().width() - metrics.horizontalAdvance(m_moreModes->text())
                     + metrics.horizontalAdvance(moreModesText(m_mode, static_cast<int>(m_mode) >= shown))
                     + 2 * (padding - paddingNow);
        }
        return total;
    };
    // The segments give up their padding before a label of theirs is cut, and
    // the last ones fold into "More" before the name is cut below its floor.
    const bool compact = room < modesWidth(segmentCount, false) + name + toolbarLeast;
    int shown = segmentCount;
    if (compact)
        while (shown > 1 && modesWidth(shown, true) + floor + toolbarLeast > room)
            --shown;
    const int modes = modesWidth(shown, compact);
    // The window may narrow down to one segment and "More": it fits the rest
    // as it is resized.
    m_modeControl->setMinimumWidth(modesWidth(1, true));
    if (compact != m_compactModes) {
        m_compactModes = compact;
        m_modeControl->setStyleSheet(modeControlStyle(compact));
    }
    showModeSegments(shown);
    // Where the names of the entries would crowd out the project's name, the
    // entries show their symbols alone (their names then come up on hover).
    m_toolbar->setToolButtonStyle(room >= modes + name + m_toolbarTextWidth ? Qt::ToolButtonTextBesideIcon
                                                                            : Qt::ToolButtonIconOnly);
    // The project's name before the entries: they fold into the toolbar's
    // overflow menu first, and the toolbar gets no more than the name leaves
    // (else the row's layout would cut both alike).
    // Measured in the style just set: the buttons only ask to be measured
    // again on the next turn of the event loop.
    m_toolbar->layout()->invalidate();
    const int least = m_toolbar->minimumSizeHint().width();
    const int nameRoom = std::clamp(room - modes - least, floor, name);
    m_name->setMinimumWidth(nameRoom);
    m_toolbar->setMaximumWidth(std::max(least, room - modes - nameRoom));
}

void ProjectWindow::showModeSegments(int shown)
{
    QMenu* menu = m_moreModes->menu();
    menu->clear();
    for (int i = 0; i < int(allProjectViewModes.size()); ++i) {
        const bool visible = i < shown;
        QAbstractButton* segment = m_modeButtons->button(i);
        if (segment->isHidden() == visible)
            segment->setVisible(visible);
        if (!visible && m_modeShortcuts[std::size_t(i)])
            menu->addAction(m_modeShortcuts[std::size_t(i)]);
    }
    const bool more = shown < int(allProjectViewModes.size());
    if (m_moreModes->isHidden() == more)
        m_moreModes->setVisible(more);
    showModeInMore();
}

void ProjectWindow::showModeInMore()
{
    const QSignalBlocker quiet(m_moreModes);
    const bool folded = m_modeButtons->button(static_cast<int>(m_mode))->isHidden();
    m_moreModes->setChecked(folded);
    m_moreModes->setText(moreModesText(m_mode, folded));
}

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
        auto* board = new BoardContent(m_context, *project, m_filter, this);
        board->setColumnSheetsAvailable(true);
        connect(board, &BoardContent::openRequested, this, &ProjectWindow::openTicket);
        connect(board, &BoardContent::editRequested, this, &ProjectWindow::editColumn);
        connect(board, &BoardContent::errorOccurred, this, &ProjectWindow::showError);
        connect(board->addColumnButton(), &QPushButton::clicked, this, &ProjectWindow::showAddColumn);
        return board;
    }
    case ProjectViewMode::list: {
        auto* list = new TicketListView(m_context, *project, m_filter, this);
        connect(list, &TicketListView::openRequested, this, &ProjectWindow::openTicket);
        return list;
    }
    case ProjectViewMode::calendar: {
        auto* calendar = new CalendarView(m_context, *project, m_filter, this);
        connect(calendar, &CalendarView::openTicketRequested, this, &ProjectWindow::openTicket);
        connect(calendar, &CalendarView::openEpicRequested, this, &ProjectWindow::openEpic);
        return calendar;
    }
    case ProjectViewMode::forecast:
        return new ForecastView(m_context, *project, Clock(), this);
    case ProjectViewMode::flow:
        return new FlowView(m_context, *project, Clock(), this);
    case ProjectViewMode::archived: {
        auto* archive = new ArchivedView(m_context, *project, m_filter, this);
        connect(archive, &ArchivedView::openRequested, this, &ProjectWindow::openTicket);
        return archive;
    }
    case ProjectViewMode::epics:
        return new EpicsView(m_context, *project, this);
    case ProjectViewMode::iterations:
        return new IterationsView(
            m_context, *project, [this](Ticket& ticket) { openTicket(&ticket); }, this);
    case ProjectViewMode::roadmap:
        return new RoadmapView(m_context, *project, [this](Epic& epic) { openEpic(&epic); });
    default:
        return placeholder(mode);
    }
}

void ProjectWindow::setViewMode(ProjectViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (QAbstractButton* segment = m_modeButtons->button(static_cast<int>(mode)))
        segment->setChecked(true);
    // "More" takes the name of a mode folded into it, and may need the room
    // of a segment.
    fitToolbarRow();
    modeShortcut(mode)->setChecked(true);
    QWidget* previous = m_content;
    m_content = makeContent(mode);
    delete m_layout->replaceWidget(previous, m_content); // the old layout item, not the widget
    delete previous;
    emit viewModeChanged(mode);
}

void ProjectWindow::setFilter(const TicketFilter& filter)
{
    m_typedSearch->stop();
    if (filter == m_filter)
        return showFilterInContent();
    m_filter = filter;
    m_filterBar->setFilter(filter);
    showFilterInContent();
    emit filterChanged(filter);
}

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
    m_typedSearch->start();
    emit filterChanged(filter);
}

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

void ProjectWindow::openTicket(Ticket* ticket)
{
    m_selectedTicket = ticket;
    presentTicketEditor();
    emit selectedTicketChanged(ticket);
}

TicketDetailView* ProjectWindow::ticketEditor() const { return m_ticketEditor; }

void ProjectWindow::presentTicketEditor()
{
    if (m_ticketEditor && (!m_selectedTicket || m_ticketEditor->ticketID() != m_selectedTicket->id())) {
        // Closing never touches the ticket: it may be about to be deleted.
        TicketDetailView* closing = m_ticketEditor;
        m_ticketEditor = nullptr;
        closing->done(QDialog::Rejected);
    }
    if (!m_selectedTicket || m_ticketEditor)
        return;
    m_ticketEditor = new TicketDetailView(
        m_context, *m_selectedTicket, [this](Ticket& ticket) { deleteTicket(ticket); }, this);
    // However the editor closes (Done, Escape, archiving), the selection goes with it.
    connect(m_ticketEditor, &QDialog::finished, this, [this, editor = m_ticketEditor] {
        if (editor != m_ticketEditor)
            return;
        m_ticketEditor = nullptr;
        openTicket(nullptr);
    });
    m_ticketEditor->open();
}

void ProjectWindow::editColumn(BoardColumn* column)
{
    m_editingColumn = column;
    if (ColumnSettingsSheet* open = m_columnSheet) {
        m_columnSheet = nullptr;
        open->reject();
    }
    if (column) {
        auto* sheet = new ColumnSettingsSheet(m_context, *column, this);
        m_columnSheet = sheet;
        connect(sheet, &QDialog::finished, this, [this, sheet] {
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
    m_devPackSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { m_devPackSheet = nullptr; });
    sheet->open();
}

DevPackSheet* ProjectWindow::devPackSheet() const { return m_devPackSheet; }

void ProjectWindow::openEpic(Epic* epic)
{
    if (m_epicSheet) {
        EpicDetailSheet* previous = m_epicSheet;
        m_epicSheet = nullptr;
        previous->close();
    }
    m_editingEpic = epic;
    if (epic) {
        m_epicSheet = new EpicDetailSheet(
            m_context, *epic, [this](Epic& epic) { deleteEpic(epic); }, this);
        // However the sheet closes, nothing is being edited any more.
        connect(m_epicSheet, &QDialog::finished, this, [this, sheet = m_epicSheet.data()] {
            if (m_epicSheet != sheet)
                return;
            m_epicSheet = nullptr;
            m_editingEpic = nullptr;
            emit editingEpicChanged(nullptr);
        });
        m_epicSheet->open();
    }
    emit editingEpicChanged(epic);
}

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
    QTimer::singleShot(0, this, [this, id] {
        Epic* epic = m_context.object<Epic>(id);
        if (!epic)
            return;
        m_errorAlert->attempt([&] { BoardService(m_context).deleteEpic(*epic); });
    });
}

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
    m_exportDocument = CSVDocument{TicketCSV::exportTickets(*project)};
    openExportPanel(CSVDocument::nameFilters(), QStringLiteral("csv"), [this](const QString& path) {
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
                                    std::function<std::optional<FileDocumentError>(const QString&)> write)
{
    delete m_exportPanel;
    m_exportPanel = new QFileDialog(this, QStringLiteral("Export tickets"));
    m_exportPanel->setAttribute(Qt::WA_DeleteOnClose);
    m_exportPanel->setOption(QFileDialog::DontUseNativeDialog);
    m_exportPanel->setAcceptMode(QFileDialog::AcceptSave);
    m_exportPanel->setFileMode(QFileDialog::AnyFile);
    m_exportPanel->setNameFilters(nameFilters);
    m_exportPanel->setDefaultSuffix(suffix);
    m_exportPanel->setDirectory(startFolder(PanelKind::ticketExport));
    if (const Project* project = this->project())
        m_exportPanel->selectFile(exportFileName(project->name()) + u'.' + suffix);
    m_exportPanel->setWindowModality(Qt::WindowModal);
    connect(m_exportPanel, &QFileDialog::fileSelected, this, [this, write = std::move(write)](const QString& path) {
        // A folder the file could not go into is no place to start the next panel in.
        if (const auto failure = write(path))
            showError(*failure == FileDocumentError::writeFailed ? saveFailure(path) : description(*failure));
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
    if (m_importView) {
        m_importView->raise();
        return;
    }
    m_importView = new ImportView(m_context, *project, this);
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
    m_reportsSheet = new ReportsSheet(m_context, *project, this);
    m_reportsSheet->open();
}

ReportsSheet* ProjectWindow::reportsSheet() const { return m_reportsSheet; }

void ProjectWindow::showName()
{
    const Project* project = this->project();
    if (!project)
        return;
    setWindowTitle(project->name());
    m_name->setText(project->name());
    // A renamed project's name has the same priority.
    if (m_toolbar)
        fitToolbarRow();
}

void ProjectWindow::showError(const QString& sentence) { m_errorAlert->show(sentence); }

QAbstractButton* ProjectWindow::modeButton(ProjectViewMode mode) const
{
    return m_modeButtons->button(static_cast<int>(mode));
}

QAction* ProjectWindow::modeShortcut(ProjectViewMode mode) const
{
    return m_modeShortcuts[static_cast<std::size_t>(mode)];
}

void ProjectWindow::addCommandsTo(QMenu& menu) const
{
    for (QAction* entry : m_toolbar->actions())
        if (!qobject_cast<QWidgetAction*>(entry))
            menu.addAction(entry);
    menu.addSeparator();
    for (QAction* mode : m_modeShortcuts)
        menu.addAction(mode);
}

QAction* ProjectWindow::toolbarAction(const QString& text) const
{
    for (QAction* action : m_toolbar->actions())
        if (action->iconText() == text)
            return action;
    return nullptr;
}

FilterBar* ProjectWindow::filterBar() const { return showsFilterBar(m_mode) ? m_filterBar : nullptr; }

BoardContent* ProjectWindow::board() const { return qobject_cast<BoardContent*>(m_content); }

void ProjectWindow::modelChanged(const ModelChange& change)
{
    if (change.deletedIDs.contains(m_projectID)) {
        m_selectedTicket = nullptr;
        presentTicketEditor();
        m_editingEpic = nullptr;
        editColumn(nullptr);
        if (AddColumnSheet* sheet = m_addColumnSheet)
            sheet->reject();
        return;
    }
    Project* project = this->project();
    if (!project)
        return;
    if (m_selectedTicket && change.deletes(m_selectedTicket))
        openTicket(nullptr);
    if (m_editingColumn && change.deletes(m_editingColumn))
        editColumn(nullptr);
    if (m_editingEpic && change.deletes(m_editingEpic))
        openEpic(nullptr);
    if (change.touches(project))
        showName();
}

EpicDetailSheet* ProjectWindow::epicSheet() const { return m_epicSheet; }
