/*
 * Assembles the view of one project: a toolbar with its name, the mode segments and the actions,
 * then a filter bar and one content widget that is replaced when the mode changes. Segments and
 * shortcuts both go through setViewMode, filter edits through setFilter, and the chosen ticket,
 * column and epic through openTicket, editColumn and openEpic; each of these stores the new state
 * before it emits. modelChanged listens to the context and lets go of pointers to objects that are
 * deleted, the project included. Errors from the board, from deletions and from exports all end in
 * showError.
 */
#include "Board/ProjectWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimeZone>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Kit/Appearance.h"
#include "Board/BoardService.h"
#include "Kit/ErrorAlert.h"
#include "Board/FilterBar.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Board/ProjectWindowBoard.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketSheet.h"
#include "Model/UserFacingError.h"
#include "Kit/ViewHelpers.h"

// The segments, the shortcut actions and the placeholders all take their text from here. A new
// mode needs its own case, or it falls through to the empty text at the end.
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

// Decides both whether makeContent shows the bar and whether filterBar() returns it, so the two
// agree. The filter itself is kept while the bar is hidden.
bool showsFilterBar(ProjectViewMode mode)
{
    return mode == ProjectViewMode::board || mode == ProjectViewMode::list || mode == ProjectViewMode::calendar
        || mode == ProjectViewMode::archived;
}

namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    // The line is nothing but its background: a child widget does not paint one by itself, so
    // without this the Window colour set below would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, separatorColour());
    line->setPalette(palette);
    return line;
}

// A mode whose view is still to come: its name, quietly.
QWidget* placeholder(ProjectViewMode mode)
{
    auto* label = new QLabel(title(mode));
    label->setObjectName(QStringLiteral("modePlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(fontFor(TextStyle::title2));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColour());
    label->setPalette(palette);
    return label;
}

// A label that gives way when the row is narrow, ending its text in an ellipsis.
class ElidingLabel : public QLabel {
public:
    // Asks for the full text plus two pixels: a text 100 wide asks for 102, and at that width
    // nothing is elided.
    QSize sizeHint() const override
    {
        return { fontMetrics().horizontalAdvance(text()) + 2, QLabel::sizeHint().height() };
    }
    // A minimum width of 0 lets the layout squeeze the label below its text; QLabel's own minimum
    // would hold the row open.
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    // Paints in place of QLabel, shortening only what is drawn. text() still returns the whole
    // name, which sizeHint needs to ask for the full width again.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

// The id is kept beside the pointer so that modelChanged can recognise the project's deletion
// without reading the project. From then on project_ is null, and code that uses it has to check
// first.
ProjectWindow::ProjectWindow(ModelContext& context, Project& project, QWidget* parent)
    : QWidget(parent), context_(context), project_(&project), projectId_(project.id())
{
    setObjectName(QStringLiteral("projectWindow"));
    errorAlert_ = new ErrorAlert(this);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    buildToolbar(layout_);

    filterBar_ = new FilterBar(context, project);
    connect(filterBar_, &FilterBar::filterEdited, this, &ProjectWindow::setFilter);
    layout_->addWidget(filterBar_);
    filterDivider_ = divider();
    layout_->addWidget(filterDivider_);

    // Ctrl+1 to Ctrl+9: whichever part of the main window has the focus.
    for (std::size_t i = 0; i < allProjectViewModes.size(); ++i) {
        const ProjectViewMode mode = allProjectViewModes[i];
        auto* action = new QAction(title(mode), this);
        // The key codes of the digits follow each other, so index 0 gives Ctrl+1 and index 8 gives
        // Ctrl+9. A tenth mode would run past the digits.
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, mode] { setViewMode(mode); });
        addAction(action);
        modeShortcuts_[i] = action;
    }

    // makeContent shows or hides the filter bar and its divider, so both must exist before this
    // call.
    content_ = makeContent(mode_);
    layout_->addWidget(content_, 1);
    connect(&context_, &ModelContext::changed, this, &ProjectWindow::modelChanged);
}

ProjectWindow::~ProjectWindow() = default;

void ProjectWindow::buildToolbar(QVBoxLayout* layout)
{
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("projectToolbar"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(10);

    // The project's name stands where a window's title would.
    name_ = new ElidingLabel;
    name_->setObjectName(QStringLiteral("projectName"));
    // A project name that looks like markup is taken as typed, so QLabel measures the height of
    // one plain line.
    name_->setTextFormat(Qt::PlainText);
    QFont nameFont = fontFor(TextStyle::title3);
    nameFont.setBold(true);
    name_->setFont(nameFont);
    // A longer name is cut with an ellipsis at this width, however wide the window is.
    name_->setMaximumWidth(260);
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    showName();

    // The mode control: one segment per mode, the chosen one raised.
    modeControl_ = new QWidget;
    modeControl_->setObjectName(QStringLiteral("modeControl"));
    modeControl_->setAccessibleName(QStringLiteral("View"));
    // The segments never shrink; the toolbar beside them folds into its menu.
    modeControl_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    modeControl_->setAttribute(Qt::WA_StyledBackground);
    modeControl_->setStyleSheet(QStringLiteral(
        "#modeControl { background: #E7E9EC; border-radius: 7px; }"
        "#modeControl QToolButton { border: 1px solid transparent; background: transparent; color: #374151;"
        "  padding: 2px 7px; border-radius: 5px; }"
        "#modeControl QToolButton:hover:!checked { background: rgba(31, 35, 40, 0.06); }"
        "#modeControl QToolButton:checked { background: white; color: #111827; border-color: #D1D5DB; }"));
    auto* segments = new QHBoxLayout(modeControl_);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(1);
    modeButtons_ = new QButtonGroup(this);
    // Checking one segment unchecks the one before, which is why setViewMode only ever checks the
    // new one.
    modeButtons_->setExclusive(true);
    for (ProjectViewMode mode : allProjectViewModes) {
        auto* segment = new QToolButton;
        segment->setText(title(mode));
        segment->setCheckable(true);
        segment->setChecked(mode == mode_);
        segment->setFocusPolicy(Qt::TabFocus);
        // The mode's number serves as the button's id: idClicked hands it back as a mode, and
        // modeButton finds the segment by it.
        modeButtons_->addButton(segment, static_cast<int>(mode));
        segments->addWidget(segment);
    }
    // idClicked comes from the user's clicks, not from setChecked, so the check mark that
    // setViewMode sets does not call it again. A click on the current segment ends at its first
    // test.
    connect(modeButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { setViewMode(static_cast<ProjectViewMode>(id)); });
    row->addWidget(modeControl_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    toolbar_ = new QToolBar;
    toolbar_->setObjectName(QStringLiteral("projectActions"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setStyleSheet(QStringLiteral(
        "QToolBar { border: none; background: transparent; spacing: 2px; }"
        "QToolButton { border: none; border-radius: 6px; padding: 4px 7px; color: #1F2328; }"
        "QToolButton:hover { background: rgba(31, 35, 40, 0.07); }"
        "QToolButton:disabled { color: #9CA3AF; }"
        "QToolButton::menu-indicator { image: none; width: 0; }"
        // The entries that do not fit fold behind this button.
        "QToolBarExtension { qproperty-icon: url(:/icons/chevron.right.2.svg); padding: 4px; }"));
    const auto entry = [this](const QString& text, const QString& symbol) {
        QIcon icon = symbolIcon(symbol, QColor(0x37, 0x41, 0x51), 16);
        // The disabled look is supplied in its own grey, at normal and at double pixel density;
        // without it Qt would derive one from the normal icon.
        for (qreal ratio : { 1.0, 2.0 })
            icon.addPixmap(symbolPixmap(symbol, QColor(0xB8, 0xBE, 0xC6), 16, ratio), QIcon::Disabled);
        QAction* action = toolbar_->addAction(icon, text);
        return action;
    };
    // The sheets behind these entries belong to windows still to come.
    entry(QStringLiteral("People"), QStringLiteral("person.2"))->setEnabled(false);
    entry(QStringLiteral("Import"), QStringLiteral("square.and.arrow.down"))->setEnabled(false);
    QAction* exportTickets = entry(QStringLiteral("Export tickets"), QStringLiteral("square.and.arrow.up"));
    auto* exportMenu = new QMenu(this);
    excelExport_ = exportMenu->addAction(QStringLiteral("Excel spreadsheet (.xlsx)"));
    connect(excelExport_, &QAction::triggered, this, &ProjectWindow::exportExcel);
    csvExport_ = exportMenu->addAction(QStringLiteral("CSV to import again (.csv)"));
    connect(csvExport_, &QAction::triggered, this, &ProjectWindow::exportCSV);
    exportTickets->setMenu(exportMenu);
    // The entry has no action of its own, only the menu, so a click anywhere on the button has to
    // open it.
    if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(exportTickets)))
        button->setPopupMode(QToolButton::InstantPopup);
    entry(QStringLiteral("Project setup"), QStringLiteral("person.crop.rectangle"))->setEnabled(false);
    entry(QStringLiteral("Dev packs"), QStringLiteral("paperplane"))->setEnabled(false);
    entry(QStringLiteral("Reports"), QStringLiteral("doc.richtext"))->setEnabled(false);
    row->addWidget(toolbar_, 0, Qt::AlignVCenter);
    // The style sheet's paddings count towards the width only once it has been applied, so it is
    // applied before measuring.
    toolbar_->ensurePolished();
    // Measured once, with all entries added and their texts showing. resizeEvent cannot ask the
    // toolbar later: with symbols alone its hint is narrower, and the choice would depend on the
    // current style.
    toolbarTextWidth_ = toolbar_->sizeHint().width();

    layout->addWidget(top);
    layout->addWidget(divider());
}

void ProjectWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Where the names of the entries would crowd out the project's name, the
    // entries show their symbols alone (their names then come up on hover).
    const int roomy = 16 + 8 + 2 * 10 + 120 + modeControl_->sizeHint().width() + toolbarTextWidth_;
    // The fixed parts add up to 164: the margins 16 and 8, two gaps of 10, and 120 kept for the
    // name. With mode segments 500 wide and a toolbar 600 wide with texts, the names appear from
    // 1264 on, and at 1263 only the symbols are left.
    toolbar_->setToolButtonStyle(width() >= roomy ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

// Sets up the filter bar for the mode, then returns a widget without a parent; the caller must put
// it in layout_, which gives it one.
QWidget* ProjectWindow::makeContent(ProjectViewMode mode)
{
    filterBar_->setVisible(showsFilterBar(mode));
    filterDivider_->setVisible(showsFilterBar(mode));
    filterBar_->setShowsArchivedToggle(mode == ProjectViewMode::list);
    // A board needs a living project, so after the project's deletion this mode gets the
    // placeholder as well.
    if (mode != ProjectViewMode::board || !project_)
        return placeholder(mode);
    // A new board starts with the filter in force, so a filter set in list mode already applies
    // when the user goes to the board.
    auto* board = new BoardContent(context_, *project_, filter_);
    connect(board, &BoardContent::openRequested, this, &ProjectWindow::openTicket);
    connect(board, &BoardContent::editRequested, this, &ProjectWindow::editColumn);
    connect(board, &BoardContent::errorOccurred, this, &ProjectWindow::showError);
    return board;
}

// The segment is checked here as well, because a shortcut or another caller changes the mode
// without a click on it.
void ProjectWindow::setViewMode(ProjectViewMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    if (QAbstractButton* segment = modeButtons_->button(static_cast<int>(mode)))
        segment->setChecked(true);
    QWidget* previous = content_;
    content_ = makeContent(mode);
    // The new content takes over the old one's place below the filter bar. The old one must still
    // be in the layout for this, so it is deleted only afterwards.
    layout_->replaceWidget(previous, content_);
    delete previous;
    // Emitted last, so a listener that asks for board() or filterBar() already gets those of the
    // new mode.
    emit viewModeChanged(mode);
}

void ProjectWindow::setFilter(const TicketFilter& filter)
{
    // Also ends a round trip: filter_ is set before the bar is told, so if the bar answered with
    // filterEdited, the same filter would stop here.
    if (filter == filter_)
        return;
    filter_ = filter;
    filterBar_->setFilter(filter);
    // Null outside board mode; filter_ then keeps the filter until makeContent builds the next
    // board.
    if (BoardContent* board = this->board())
        board->setFilter(filter);
    emit filterChanged(filter);
}

// Null means that no ticket is open; deleteTicket and modelChanged pass it to close the current
// one. The member is set before the signal, so listeners find the two in agreement.
void ProjectWindow::openTicket(Ticket* ticket)
{
    selectedTicket_ = ticket;
    emit selectedTicketChanged(ticket);
}

// Follows the pattern of openTicket, with null when no column is being edited.
void ProjectWindow::editColumn(BoardColumn* column)
{
    editingColumn_ = column;
    emit editingColumnChanged(column);
}

// Follows the same pattern for the epic; deleteEpic passes null before the epic goes.
void ProjectWindow::openEpic(Epic* epic)
{
    editingEpic_ = epic;
    emit editingEpicChanged(epic);
}

void ProjectWindow::deleteTicket(Ticket& ticket)
{
    // Only the id is carried into the timer. The ticket may be gone by the time it fires, and a
    // kept reference would then dangle.
    const QUuid id = ticket.id();
    openTicket(nullptr);
    // The editor closes first; the card goes on the next turn.
    QTimer::singleShot(0, this, [this, id] {
        // Null when something else deleted the ticket in between; there is nothing left to do
        // then. If the window itself is destroyed first, the timer never calls this, since the
        // window is its context object.
        Ticket* ticket = context_.object<Ticket>(id);
        if (!ticket)
            return;
        try {
            BoardService(context_).deleteTicket(*ticket);
        } catch (const UserFacingError& error) {
            showError(error.sentence());
        }
    });
}

// Takes the same two steps as deleteTicket: let go of the epic now, look it up by id and delete it
// on the next turn of the event loop.
void ProjectWindow::deleteEpic(Epic& epic)
{
    const QUuid id = epic.id();
    openEpic(nullptr);
    QTimer::singleShot(0, this, [this, id] {
        Epic* epic = context_.object<Epic>(id);
        if (!epic)
            return;
        // The epic is removed in the context directly, so the change has to be saved here as well;
        // a refusal of that save is shown as a sentence.
        context_.remove(epic);
        try {
            context_.save();
        } catch (const UserFacingError& error) {
            showError(error.sentence());
        }
    });
}

// A project named Web/App gives "Web-App tickets"; openExportPanel adds the dot and the suffix,
// which makes "Web-App tickets.csv".
QString ProjectWindow::exportFileName(const QString& projectName)
{
    QString name = projectName + QStringLiteral(" tickets");
    // A slash in a project's name would make the proposal a path into a folder.
    name.replace(u'/', u'-');
    return name;
}

void ProjectWindow::exportCSV()
{
    if (!project_)
        return;
    // The text is made before the panel opens, so the file holds the tickets as they were when the
    // export was chosen, not as they are when a path is picked. The member keeps it until then.
    exportDocument_ = CSVDocument { TicketCSV::exportTickets(*project_) };
    openExportPanel(CSVDocument::nameFilters(), QStringLiteral("csv"), [this](const QString& path) {
        // An empty result means that there is no failure to report.
        return exportDocument_ ? exportDocument_->write(path) : std::nullopt;
    });
}

// Works like exportCSV with a document of its own. The sheet is built with the time zone this
// computer is set to.
void ProjectWindow::exportExcel()
{
    if (!project_)
        return;
    excelDocument_ = XLSXDocument { TicketSheet::xlsx(*project_, QTimeZone::systemTimeZone()) };
    openExportPanel(XLSXDocument::nameFilters(), QStringLiteral("xlsx"), [this](const QString& path) {
        return excelDocument_ ? excelDocument_->write(path) : std::nullopt;
    });
}

// project_ is read here without a check, so the callers must have made sure that it is not null.
// write returns the failure, or nothing when the file was written.
void ProjectWindow::openExportPanel(const QStringList& nameFilters, const QString& suffix,
                                    std::function<std::optional<FileDocumentError>(const QString&)> write)
{
    // A panel left open by an earlier export is replaced, so two never stand side by side.
    delete exportPanel_;
    exportPanel_ = new QFileDialog(this, QStringLiteral("Export tickets"));
    exportPanel_->setAttribute(Qt::WA_DeleteOnClose);
    exportPanel_->setOption(QFileDialog::DontUseNativeDialog);
    exportPanel_->setAcceptMode(QFileDialog::AcceptSave);
    exportPanel_->setFileMode(QFileDialog::AnyFile);
    exportPanel_->setNameFilters(nameFilters);
    // Completes a name typed without an ending: plan becomes plan.csv in a CSV export.
    exportPanel_->setDefaultSuffix(suffix);
    exportPanel_->selectFile(exportFileName(project_->name()) + u'.' + suffix);
    exportPanel_->setWindowModality(Qt::WindowModal);
    connect(exportPanel_, &QFileDialog::fileSelected, this, [this, write = std::move(write)](const QString& path) {
        if (const auto failure = write(path))
            showError(description(*failure));
    });
    // open returns at once, and the writing happens later in the handler above. A cancelled panel
    // selects no file, so nothing is written.
    exportPanel_->open();
}

// Runs while the toolbar is built and again when the project changes, which keeps the window title
// and the label the same. project_ must not be null.
void ProjectWindow::showName()
{
    setWindowTitle(project_->name());
    name_->setText(project_->name());
}

void ProjectWindow::showError(const QString& sentence) { errorAlert_->show(sentence); }

QAbstractButton* ProjectWindow::modeButton(ProjectViewMode mode) const
{
    return modeButtons_->button(static_cast<int>(mode));
}

QAction* ProjectWindow::modeShortcut(ProjectViewMode mode) const
{
    // The constructor fills this array by position in allProjectViewModes, while the lookup goes
    // by the mode's number. The two match only as long as that list is in the order of the enum.
    return modeShortcuts_[static_cast<std::size_t>(mode)];
}

// Compares the whole text exactly as buildToolbar gave it, so renaming an entry there also changes
// what a caller must ask for. Null when nothing matches.
QAction* ProjectWindow::toolbarAction(const QString& text) const
{
    for (QAction* action : toolbar_->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The bar exists in each mode; null says that the current mode does not show it.
FilterBar* ProjectWindow::filterBar() const { return showsFilterBar(mode_) ? filterBar_ : nullptr; }

// A placeholder is a plain label, so the cast gives null for it and callers need not look at the
// mode.
BoardContent* ProjectWindow::board() const { return qobject_cast<BoardContent*>(content_); }

void ProjectWindow::modelChanged(const ModelChange& change)
{
    if (!project_)
        return;
    // Comes before the other tests: once the project is gone, its ticket, column and epic are
    // dropped along with it, and nothing below may read project_.
    if (change.deletedIds.contains(projectId_)) {
        project_ = nullptr;
        selectedTicket_ = nullptr;
        editingColumn_ = nullptr;
        editingEpic_ = nullptr;
        return;
    }
    // Closing goes through openTicket, and below through editColumn and openEpic, so listeners
    // hear of it and stop using the deleted object.
    if (selectedTicket_ && change.deletes(selectedTicket_))
        openTicket(nullptr);
    if (editingColumn_ && change.deletes(editingColumn_))
        editColumn(nullptr);
    if (editingEpic_ && change.deletes(editingEpic_))
        openEpic(nullptr);
    // A change that does not touch the project leaves the title alone.
    if (change.touches(project_))
        showName();
}
