/*
 * Shows a project's iterations as a list with a velocity summary, next to the panel of one
 * iteration. A model change that concerns the project, or a new selection, leads to refresh(),
 * which refills the list, builds row widgets near the view, recomputes the velocity and lets
 * showDetail() keep or replace the panel. Project and selection are held as ids and looked up on
 * each use, so a deleted one turns into null or a fallback instead of a stale pointer. The
 * m_refreshing flag holds back row building while the list is refilled.
 */
#include "Planning/IterationsView.h"

#include "Board/IterationQueries.h"
#include "Forecast/ForecastService.h"
#include "Kit/Appearance.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/ProjectChange.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationPanel.h"
#include "Planning/IterationRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "NumberText.h"

namespace {

// The space above and below each row of the list, within its item.
constexpr int rowMargin = 1;

} // namespace

IterationsView::IterationsView(ModelContext& context, Project& project, OpenAction onOpen, QWidget* parent, Clock clock)
    : QWidget(parent), m_context(context), m_projectID(project.id()), m_onOpen(std::move(onOpen))
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("iterationsView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("iterationsSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto* title = new QLabel(QStringLiteral("Iterations"));
    title->setFont(fontFor(TextStyle::headline));
    header->addWidget(title);
    header->addStretch(1);
    m_new = new QPushButton(symbolIcon(QStringLiteral("plus"), QColor(0x37, 0x41, 0x51), 16),
                            QStringLiteral("New iteration"));
    m_new->setObjectName(QStringLiteral("newIteration"));
    m_new->setToolTip(QStringLiteral("New iteration"));
    m_new->setAutoDefault(false);
    header->addWidget(m_new);
    side->addLayout(header);
    side->addWidget(horizontalDivider());

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("iterationList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                         "QListWidget::item { border-radius: 6px; margin: %1px 6px; }"
                                         "QListWidget::item:selected { background: #DBEAFE; }"
                                         "QListWidget::item:hover:!selected { background: rgba(31, 35, 40, 0.05); }")
                              .arg(rowMargin));
    side->addWidget(m_list, 1);
    side->addWidget(horizontalDivider());

    auto* velocity = new QVBoxLayout;
    velocity->setContentsMargins(12, 12, 12, 12);
    velocity->setSpacing(4);
    QLabel* velocityTitle = secondaryLabel(QStringLiteral("Velocity"), TextStyle::caption);
    QFont bold = velocityTitle->font();
    bold.setBold(true);
    velocityTitle->setFont(bold);
    velocity->addWidget(velocityTitle);
    m_velocityAverage = new QLabel;
    m_velocityAverage->setObjectName(QStringLiteral("velocityAverage"));
    m_velocityAverage->setFont(fontFor(TextStyle::callout));
    m_velocityAverage->setWordWrap(true);
    velocity->addWidget(m_velocityAverage);
    m_velocityCaption = secondaryLabel(QString(), TextStyle::caption);
    m_velocityCaption->setObjectName(QStringLiteral("velocityCaption"));
    velocity->addWidget(m_velocityCaption);
    side->addLayout(velocity);
    row->addWidget(sidebar);
    row->addWidget(verticalDivider());

    auto* detail = new QWidget;
    // Holds the empty state for the life of the view and at most one panel beside it, which
    // showDetail() swaps.
    m_detail = new QStackedLayout(detail);
    m_empty = new ContentUnavailableView(
        QStringLiteral("calendar.badge.clock"), QStringLiteral("No iterations yet"),
        QStringLiteral("An iteration is a time box with a set of tickets, for example a two-week sprint. Create "
                       "one to plan the next stretch of work."));
    m_detail->addWidget(m_empty);
    row->addWidget(detail, 1);

    connect(m_new, &QPushButton::clicked, this, &IterationsView::openNewSheet);
    // The item is null when nothing is current any more; the selection then stays as it is. A new
    // selection refreshes the view, which clears the list, so the item must not be used once
    // select() has returned.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            select(item->data(Qt::UserRole).toUuid());
    });
    // Scrolling brings items near the view that have no row widget yet; they get one here.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &IterationsView::buildRowsInView);
    m_list->viewport()->installEventFilter(this);
    // The first forecast of a project draws its cold-start filler and saves
    // it. Drawn here, before the view listens, that save cannot rebuild the
    // view from inside the panel it is building; a failure to save shows on
    // the outlook card, which tries again.
    if (!openIterations(project).empty())
        refusalOf([&] { ForecastService(m_context).ensureFiller(project); });
    connect(&m_context, &ModelContext::changed, this, &IterationsView::modelChanged);
    refresh();
}

IterationsView::~IterationsView() = default;

Project* IterationsView::project() const { return m_context.object<Project>(m_projectID); }

// Sorts the iterations into three groups by state and joins them. Planned ones starting on the 5th
// and the 3rd and closed ones ended on the 10th and the 20th come out as: the active ones, 3rd,
// 5th, 20th, 10th. Active ones keep the project's own order.
std::vector<Iteration*> IterationsView::displayOrder(const Project& project)
{
    std::vector<Iteration*> active;
    std::vector<Iteration*> planned;
    std::vector<Iteration*> closed;
    for (Iteration* iteration : project.iterations()) {
        switch (iteration->state()) {
        case IterationState::active:
            active.push_back(iteration);
            break;
        case IterationState::planned:
            planned.push_back(iteration);
            break;
        case IterationState::closed:
            closed.push_back(iteration);
            break;
        }
    }
    // Stable, so that iterations with the same first day keep the project's order and do not swap
    // places between refreshes.
    std::stable_sort(planned.begin(), planned.end(),
                     [](const Iteration* a, const Iteration* b) { return a->startDate() < b->startDate(); });
    // The operands are compared with > to put the latest close first. A closed iteration without a
    // closing time is sorted as if closed at the default Instant.
    std::stable_sort(closed.begin(), closed.end(), [](const Iteration* a, const Iteration* b) {
        return a->closedAt().value_or(Instant()) > b->closedAt().value_or(Instant());
    });
    active.insert(active.end(), planned.begin(), planned.end());
    active.insert(active.end(), closed.begin(), closed.end());
    return active;
}

std::vector<qint64> IterationsView::recentFinishedCounts(const Project& project)
{
    const std::vector<Iteration*> closed = closedIterations(project);
    // Relies on closedIterations() listing the oldest close first, so the recent ones are at the
    // end: with 8 closed the loop runs over indices 2 to 7, with 4 over all of them. The
    // comparison comes before the subtraction because the sizes are unsigned and would wrap below
    // zero.
    const std::size_t first = closed.size() > velocityWindow ? closed.size() - velocityWindow : 0;
    std::vector<qint64> counts;
    for (std::size_t i = first; i < closed.size(); ++i)
        counts.push_back(closed[i]->finishedCount());
    return counts;
}

// Counts of 4 and 7 give an average of 5.5 and the caption "Average of the last 2 closed. 4, 7".
// The early return for an empty list also keeps the division below from dividing by zero.
std::optional<IterationsView::VelocityTexts> IterationsView::velocityTexts(const std::vector<qint64>& finished)
{
    if (finished.empty())
        return std::nullopt;
    double sum = 0;
    QStringList counts;
    for (qint64 count : finished) {
        sum += double(count);
        counts << plainIntegerText(count);
    }
    const double average = sum / double(finished.size());
    return VelocityTexts{
        QString::fromStdString(NumberText::fixed(average, 1)) + QStringLiteral(" tickets finished per iteration"),
        QStringLiteral("Average of the last ") + plainIntegerText(qint64(finished.size())) + QStringLiteral(" closed. ")
            + counts.join(QStringLiteral(", ")),
    };
}

// A chosen id that is no longer in the project, as after a delete, falls through to the first of
// the list. The id itself stays in m_selectedID, so no row is highlighted then.
Iteration* IterationsView::selected() const
{
    const Project* project = this->project();
    if (!project)
        return nullptr;
    const std::vector<Iteration*> iterations = displayOrder(*project);
    if (m_selectedID)
        for (Iteration* iteration : iterations)
            if (iteration->id() == *m_selectedID)
                return iteration;
    return iterations.empty() ? nullptr : iterations.front();
}

void IterationsView::select(const QUuid& iteration)
{
    // An empty selection equals no id, so choosing the row already shown as the fallback still
    // goes on to refresh() and gets its highlight.
    if (m_selectedID == iteration)
        return;
    m_selectedID = iteration;
    refresh();
}

// The pointer to the sheet turns null once the sheet is destroyed; until then a further call does
// nothing. The iteration the sheet saves becomes the selected one.
void IterationsView::openNewSheet()
{
    Project* project = this->project();
    if (!project || m_newSheet)
        return;
    m_newSheet = new IterationFormSheet(
        m_context, *project, nullptr, [this](Iteration& saved) { select(saved.id()); }, this, m_clock);
    m_newSheet->open();
}

void IterationsView::modelChanged(const ModelChange& change)
{
    if (projectChange(change, m_projectID) != ProjectChange::none)
        refresh();
}

// Without a project the list is emptied, the velocity hint is shown and showDetail() falls back to
// the empty state.
void IterationsView::refresh()
{
    const Project* project = this->project();
    const std::vector<Iteration*> iterations = project ? displayOrder(*project) : std::vector<Iteration*>();

    {
        // Otherwise clear() and setCurrentItem() would report a new current item to the handler
        // that calls select(), in the middle of the rebuild.
        const QSignalBlocker quiet(m_list);
        // The blocker silences the list but not its scroll bar, whose valueChanged still reaches
        // buildRowsInView(). This flag makes that call return while the items are incomplete.
        m_refreshing = true;
        // Every change rebuilds the rows: the list stays where the user scrolled it.
        const int scrolled = m_list->verticalScrollBar()->value();
        // Runs at the end of the block, before the blocker is released. The layout comes first
        // because it gives the scroll bar its new range: set earlier, the old position would be
        // cut to the range of a list not yet laid out. If the list has become shorter, the
        // position ends at the new maximum. The flag is dropped last, so that the scrolling here
        // builds no rows.
        const auto scrollBack = qScopeGuard([this, scrolled] {
            m_list->doItemsLayout();
            m_list->verticalScrollBar()->setValue(scrolled);
            m_refreshing = false;
        });
        m_list->clear();
        m_calendar = UserCalendar::current();
        for (const Iteration* iteration : iterations) {
            auto* item = new QListWidgetItem;
            item->setData(Qt::UserRole, iteration->id());
            m_list->addItem(item);
            // Index 0 is for open iterations, whose rows have a progress bar, and 1 for closed
            // ones, whose rows have none.
            const auto kind = std::size_t(iteration->state() == IterationState::closed);
            // Measured once for each kind and kept for later refreshes. buildRow() returns null
            // without a calendar, so m_calendar has to be set before this loop.
            if (!m_rowHeights[kind])
                m_rowHeights[kind] = buildRow(*item)->sizeHint().height();
            // As wide as the list, whatever the name: a long one gives way to
            // the badge. The item's margins come off its height.
            item->setSizeHint(QSize(0, *m_rowHeights[kind] + 2 * rowMargin));
            // Only a row the user chose is highlighted; the fallback is not.
            if (m_selectedID && *m_selectedID == iteration->id())
                m_list->setCurrentItem(item);
        }
    }
    // Has to follow the block above: while m_refreshing is set, this call would return at once.
    buildRowsInView();

    const std::optional<VelocityTexts> velocity =
        velocityTexts(project ? recentFinishedCounts(*project) : std::vector<qint64>());
    if (velocity) {
        m_velocityAverage->setText(velocity->average);
        m_velocityCaption->setText(velocity->caption);
    } else {
        m_velocityCaption->setText(
            QStringLiteral("Close an iteration to start a record of tickets finished per iteration."));
    }
    // Without a velocity the average keeps its earlier text, so it has to be hidden, not just left
    // alone.
    m_velocityAverage->setVisible(velocity.has_value());
    showDetail();
}

// The panel stays as long as its iteration is the one shown, so a refresh does not throw away what
// the user has scrolled to or typed there. On a switch from one iteration to another the old panel
// leaves the stack and the new one is made in the same call.
void IterationsView::showDetail()
{
    Iteration* shown = selected();
    Project* project = this->project();
    if (m_panel && (!shown || m_panel->iterationID() != shown->id())) {
        m_detail->removeWidget(m_panel);
        // It may be reporting the very change that replaces it.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (shown && project && !m_panel) {
        // Made inside the stack: a panel built apart is styled again, line by
        // line, when it moves in.
        m_panel = new IterationPanel(m_context, *project, *shown, m_onOpen, m_detail->parentWidget(), m_clock);
        m_detail->addWidget(m_panel);
    }
    m_detail->setCurrentWidget(m_panel ? static_cast<QWidget*>(m_panel) : m_empty);
}

// Returns null if the iteration is gone or no calendar has been read yet. The list owns the row
// from setItemWidget() on and deletes it with its item, so a row pointer must not be kept across a
// refresh().
IterationRow* IterationsView::buildRow(QListWidgetItem& item)
{
    const Iteration* iteration = m_context.object<Iteration>(item.data(Qt::UserRole).toUuid());
    if (!iteration || !m_calendar)
        return nullptr;
    auto* row = new IterationRow(*iteration, *m_calendar);
    // Given to the list before it is measured: a row measured before is
    // styled twice, once more under its new parent.
    m_list->setItemWidget(&item, row);
    return row;
}

void IterationsView::buildRowsInView()
{
    if (m_refreshing)
        return;
    const QRect view = m_list->viewport()->rect();
    // One view height is added above and below: in a view 400 high, items between -400 and 799 get
    // a row. Items are laid out top to bottom, so the loop skips those above and stops at the
    // first one below. Rows already built stay until the next refresh.
    const QRect around = view.adjusted(0, -view.height(), 0, view.height());
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const QRect rect = m_list->visualItemRect(item);
        if (rect.bottom() < around.top())
            continue;
        if (rect.top() > around.bottom())
            break;
        if (!m_list->itemWidget(item))
            buildRow(*item);
    }
}

// Null for an index outside the list. Scrolling usually builds the row through the scroll bar's
// signal, but an item already in view may cause no scrolling, so the row is built here if it is
// still absent.
IterationRow* IterationsView::showRow(int index)
{
    QListWidgetItem* item = m_list->item(index);
    if (!item)
        return nullptr;
    m_list->scrollToItem(item);
    if (!m_list->itemWidget(item))
        buildRow(*item);
    return qobject_cast<IterationRow*>(m_list->itemWidget(item));
}

bool IterationsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        // The rows are as wide as the list was when it last laid them out,
        // which for a view not yet shown is no width of the sidebar's: laid
        // out again at once, they fit before the first frame is drawn.
        const auto* resize = static_cast<QResizeEvent*>(event);
        // Only a new width needs a new layout; a new height just changes which items are near the
        // view. The layout in refresh() can itself resize the viewport when the scroll bar comes
        // or goes, and m_refreshing keeps that from starting a second one inside it.
        if (resize->size().width() != resize->oldSize().width() && !m_refreshing)
            m_list->doItemsLayout();
        buildRowsInView();
    }
    // The event is only observed: the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

// Read from the items, not from the row widgets, which exist just near the view.
std::vector<QUuid> IterationsView::rowIDs() const
{
    std::vector<QUuid> ids;
    for (int i = 0; i < m_list->count(); ++i)
        ids.push_back(m_list->item(i)->data(Qt::UserRole).toUuid());
    return ids;
}

IterationFormSheet* IterationsView::newSheet() const { return m_newSheet; }
