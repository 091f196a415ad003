#include "Board/ProjectWindowBoard.h"

#include "Board/ColumnView.h"
#include "Kit/DragAutoScroll.h"
#include "Kit/ProjectChange.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <optional>

BoardContent::BoardContent(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent,
                           Clock clock)
    : QScrollArea(parent), m_context(context), m_projectID(project.id()), m_filter(filter)
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("boardContent"));
    setFrameShape(QFrame::NoFrame);
    // The columns' controls and cards take the focus, never the area around them.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The columns take the whole height and scroll their own cards.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 16px; }"
                       "QScrollBar::handle:horizontal { background: rgba(31, 35, 40, 0.22); border-radius: 3px;"
                       "  margin-top: 2px; margin-bottom: 2px; min-width: 40px; }"
                       "QScrollBar::handle:horizontal:hover { background: rgba(31, 35, 40, 0.38); }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));

    m_row = new QWidget;
    m_row->setObjectName(QStringLiteral("boardRow"));
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(16, 16, 16, 16);
    m_rowLayout->setSpacing(12);
    m_rowLayout->setAlignment(Qt::AlignLeft);

    m_addColumn =
        new QPushButton(symbolIcon(QStringLiteral("plus"), secondaryTextColour(), 14), QStringLiteral("Add column"));
    m_addColumn->setObjectName(QStringLiteral("addColumn"));
    m_addColumn->setAutoDefault(false);
    m_addColumn->setEnabled(m_columnSheetsAvailable);
    m_rowLayout->addWidget(m_addColumn, 0, Qt::AlignTop);
    m_rowLayout->addStretch(1);
    setWidget(m_row);

    m_autoScroll = new DragAutoScroll(*this, Qt::Horizontal);
    // The gaps between the columns take a drag too, so that one held there
    // scrolls the row.
    m_row->setAcceptDrops(true);
    m_row->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &BoardContent::outlineColumnUnderDrag);

    connect(&m_context, &ModelContext::changed, this, &BoardContent::modelChanged);
    syncColumns();
}

void BoardContent::setFilter(const TicketFilter& filter)
{
    m_filter = filter;
    for (ColumnView* view : m_columns)
        view->setFilter(filter);
}

void BoardContent::setColumnSheetsAvailable(bool available)
{
    m_columnSheetsAvailable = available;
    m_addColumn->setEnabled(available);
    for (ColumnView* view : m_columns)
        view->setSettingsAvailable(available);
}

ColumnView* BoardContent::columnView(const BoardColumn* column) const
{
    const auto it = std::find_if(m_columns.begin(), m_columns.end(),
                                 [&](const ColumnView* view) { return view->column() == column; });
    return it == m_columns.end() ? nullptr : *it;
}

ColumnView* BoardContent::makeColumnView(Project& project, BoardColumn& column)
{
    auto* view = new ColumnView(m_context, column, project, m_filter, m_row, m_clock);
    view->installEventFilter(this);
    view->setSettingsAvailable(m_columnSheetsAvailable);
    connect(view, &ColumnView::openRequested, this, &BoardContent::openRequested);
    connect(view, &ColumnView::errorOccurred, this, &BoardContent::errorOccurred);
    connect(view, &ColumnView::sidewaysFocusRequested, this,
            [this, view](int step, int y) { focusBeside(view, step, y); });
    connect(view, &ColumnView::editRequested, this, [this, view] {
        if (view->column())
            emit editRequested(view->column());
    });
    return view;
}

bool BoardContent::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != m_row && !qobject_cast<ColumnView*>(widget)))
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        m_dragAt = widget->mapToGlobal(move->position().toPoint());
        m_autoScroll->dragMovedTo(viewport()->mapFromGlobal(*m_dragAt));
        if (widget != m_row)
            break;
        // A gap between columns belongs to the nearer one, which shows where
        // the card would land; while the row scrolls, to the column under the
        // pointer by the time it is let go.
        const bool ticket = TicketDragItem::fromMimeData(move->mimeData()).has_value();
        if (ticket && (m_autoScroll->isScrolling() || columnAt(*m_dragAt))) {
            move->acceptProposedAction();
            outlineColumnUnderDrag();
        } else {
            move->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        endDrag();
        break;
    case QEvent::Drop:
        endDrag();
        return redirectDrop(widget, static_cast<QDropEvent*>(event));
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

ColumnView* BoardContent::columnAt(const QPoint& global) const
{
    // The row's margin is the widest gap beside a column.
    const int reach = m_rowLayout->contentsMargins().left();
    ColumnView* nearest = nullptr;
    int nearestDistance = 0;
    for (ColumnView* view : m_columns) {
        if (!view->isVisible())
            continue;
        const QPoint at = view->mapFromGlobal(global);
        const QRect area = view->rect();
        const int dx = std::max({0, area.left() - at.x(), at.x() - area.right()});
        const int dy = std::max({0, area.top() - at.y(), at.y() - area.bottom()});
        const int distance = std::max(dx, dy);
        if (distance <= reach && (!nearest || distance < nearestDistance)) {
            nearest = view;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// A drag sends no move while the pointer is still, so the row scrolling under
// it moves the outline and the insertion line here.
void BoardContent::outlineColumnUnderDrag()
{
    if (!m_dragAt)
        return;
    ColumnView* under = columnAt(*m_dragAt);
    for (ColumnView* view : m_columns)
        if (view != under)
            view->setDropTargeted(false);
    if (under)
        under->showDropAt(under->mapFromGlobal(*m_dragAt));
}

void BoardContent::endDrag()
{
    m_dragAt.reset();
    m_autoScroll->stop();
    for (ColumnView* view : m_columns)
        view->setDropTargeted(false);
}

// The drop goes to the widget the drag last moved over, which may have
// scrolled away from under the still pointer: it belongs to the column under
// the pointer now. The application hands a drop to the widget that took the
// drag last, so the drag enters that column first.
bool BoardContent::redirectDrop(QWidget* receiver, QDropEvent* event)
{
    const QPoint global = receiver->mapToGlobal(event->position().toPoint());
    ColumnView* target = columnAt(global);
    if (target == receiver)
        return false;
    event->ignore();
    if (!target)
        return true;
    const QPointF at(target->mapFromGlobal(global));
    QDragEnterEvent enter(at.toPoint(), event->possibleActions(), event->mimeData(), event->buttons(),
                          event->modifiers());
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return true;
    QDropEvent moved(at, event->possibleActions(), event->mimeData(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(target, &moved);
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
    return true;
}

Project* BoardContent::project() const { return m_context.object<Project>(m_projectID); }

void BoardContent::modelChanged(const ModelChange& change)
{
    // A project gone leaves its columns to let go of their tickets themselves.
    if (projectChange(change, m_projectID) == ProjectChange::refresh
        && (change.cause == ModelChange::Cause::rollback || change.involves<BoardColumn>()))
        syncColumns();
}

void BoardContent::syncColumns()
{
    Project* project = this->project();
    if (!project)
        return;
    const std::vector<BoardColumn*> wanted = project->sortedColumns();
    std::vector<ColumnView*> views;
    views.reserve(wanted.size());
    std::vector<ColumnView*> old = m_columns;
    for (BoardColumn* column : wanted) {
        const auto it =
            std::find_if(old.begin(), old.end(), [&](const ColumnView* view) { return view->column() == column; });
        if (it != old.end()) {
            views.push_back(*it);
            old.erase(it);
        } else {
            views.push_back(makeColumnView(*project, *column));
        }
    }
    // The keyboard of a deleted column (its settings button, under the sheet
    // that deletes it) goes to the column that takes its place, or to the one
    // before it when it was the last, and not to the board's first control.
    std::optional<std::size_t> keyboardWasAt;
    if (QWidget* focused = window()->focusWidget())
        for (ColumnView* gone : old)
            if (gone->isAncestorOf(focused))
                keyboardWasAt = std::size_t(std::find(m_columns.begin(), m_columns.end(), gone) - m_columns.begin());
    // Views of deleted columns have let go of them already; never read them.
    for (ColumnView* gone : old) {
        gone->hide();
        gone->deleteLater();
    }
    if (keyboardWasAt && !views.empty())
        views[std::min(*keyboardWasAt, views.size() - 1)]->settingsButton()->setFocus(Qt::OtherFocusReason);
    if (views == m_columns)
        return;
    for (ColumnView* view : m_columns)
        m_rowLayout->removeWidget(view);
    for (std::size_t i = 0; i < views.size(); ++i) {
        m_rowLayout->insertWidget(static_cast<int>(i), views[i]);
        views[i]->show();
    }
    m_columns = std::move(views);
    // Tab goes through the columns as they stand, then to "Add column";
    // columns made later would otherwise come last.
    QWidget* previous = nullptr;
    for (ColumnView* view : m_columns)
        for (QWidget* stop : view->tabStops()) {
            if (previous)
                setTabOrder(previous, stop);
            previous = stop;
        }
    if (previous)
        setTabOrder(previous, m_addColumn);
}

void BoardContent::takeKeyboard()
{
    for (ColumnView* view : m_columns) {
        if (view->focusCards()) {
            ensureWidgetVisible(view, 0, 0);
            return;
        }
    }
    if (!m_columns.empty())
        m_columns.front()->addField()->setFocus(Qt::OtherFocusReason);
}

void BoardContent::focusBeside(ColumnView* from, int step, int y)
{
    auto at = std::find(m_columns.begin(), m_columns.end(), from);
    if (at == m_columns.end())
        return;
    // Columns without a card are passed over.
    for (std::ptrdiff_t i = (at - m_columns.begin()) + step; i >= 0 && i < std::ssize(m_columns); i += step) {
        ColumnView* beside = m_columns[static_cast<std::size_t>(i)];
        if (beside->focusCardNear(beside->mapFrom(m_row, from->mapTo(m_row, QPoint(0, y))).y())) {
            ensureWidgetVisible(beside, 0, 0);
            return;
        }
    }
}
