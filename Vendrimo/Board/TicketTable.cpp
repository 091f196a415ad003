/*
 * Shows tickets in a table that sorts by header clicks, lets one column fill the spare width and
 * reports which tickets to open. Tickets enter through showTickets(), which notes the selection
 * and the current cell by ticket id, sorts, fills the model and restores both. A header click
 * changes m_sortOrder, moves the arrow and sends the model's own tickets along the same path.
 * fitReferenceColumn() runs after new tickets, fitFillColumn() when the view or another column
 * changes its width.
 */
#include "Board/TicketTable.h"

#include "Board/TicketTableDelegate.h"
#include "Kit/TicketCodeWidth.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

TicketTable::TicketTable(std::vector<TicketField> fields, TicketSortCriterion first, QWidget* parent)
    : QTableView(parent),
      m_model(new TicketTableModel(std::move(fields), this)),
      m_delegate(new TicketTableDelegate(this)),
      m_sortOrder(first)
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows of one height: a long list never measures its rows.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(28);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    connect(header, &QHeaderView::sectionClicked, this, &TicketTable::clickHeader);
    // The header moves its arrow on every click, also on columns that do not
    // sort; the arrow always shows the first key.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { showSortIndicator(); });
    showSortIndicator();
}

void TicketTable::setFillColumn(int column)
{
    // Widening another column by hand takes the room from the title first.
    if (m_fillColumn < 0)
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            // Passing over the fill column's own resize keeps fitFillColumn() from setting itself
            // off again through this signal.
            if (section != m_fillColumn)
                fitFillColumn();
        });
    m_fillColumn = column;
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    fitFillColumn();
}

QString TicketTable::shownText(const QModelIndex& index) const
{
    // The option carries the cell's present rectangle, so the delegate answers for the column
    // width as it is now.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->shownText(option, index);
}

// With characters 7 pixels wide on average, 24 of them take 168 and the floor of 200 holds; at 10
// pixels the result is 240.
int TicketTable::fillColumnMinimum() const
{
    // About 24 average characters: a title of a few words reads whole.
    return std::max(200, 24 * fontMetrics().averageCharWidth());
}

void TicketTable::fitFillColumn()
{
    if (m_fillColumn < 0)
        return;
    QHeaderView* header = horizontalHeader();
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != m_fillColumn && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    // With 980 pixels taken by the others, a viewport of 1300 leaves 320 for this column. One of
    // 1000 would leave 20, so the minimum holds and the table scrolls sideways.
    const int width = std::max(fillColumnMinimum(), viewport()->width() - others);
    if (header->sectionSize(m_fillColumn) != width)
        header->resizeSection(m_fillColumn, width);
}

void TicketTable::fitReferenceColumn()
{
    // The width set for the column holds a short key and a few digits; more
    // digits widen it rather than being cut, and it never narrows under a
    // width the user gave it.
    const std::vector<TicketField>& fields = m_model->fields();
    const auto reference = std::find(fields.begin(), fields.end(), TicketField::reference);
    if (reference == fields.end())
        return;
    const int column = int(reference - fields.begin());
    const QString code = TicketCodeWidth::widestCode(m_model->tickets());
    const int needed = TicketCodeWidth::inPixels(code, QFontMetricsF(font())) + 2 * TicketTableDelegate::cellPadding;
    // Widening sends sectionResized, through which the fill column, if one is set, gives up the
    // room.
    if (horizontalHeader()->sectionSize(column) < needed)
        horizontalHeader()->resizeSection(column, needed);
}

void TicketTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitFillColumn();
}

void TicketTable::showSortIndicator()
{
    const int column = [this] {
        // The column is searched for by its key rather than remembered. When no column sorts by
        // the first key the result is -1, which clears the arrow.
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (TicketTableModel::sortKey(m_model->field(c)) == m_sortOrder.first().key)
                return c;
        return -1;
    }();
    const Qt::SortOrder order = m_sortOrder.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    QHeaderView* header = horizontalHeader();
    if (header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order)
        return;
    // setSortIndicator() would emit sortIndicatorChanged, which is connected to this very method.
    // With the header's signals held back, the repaint is asked for directly.
    const QSignalBlocker blocker(header);
    header->setSortIndicator(column, order);
    header->viewport()->update();
}

void TicketTable::clickHeader(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    const std::optional<TicketSortKey> key = TicketTableModel::sortKey(m_model->field(column));
    if (!key) {
        showSortIndicator();
        return;
    }
    m_sortOrder.click(*key);
    showSortIndicator();
    resort();
}

void TicketTable::resort()
{
    // A copy, since showTickets() sorts the vector in place while the model's own list must still
    // match the rows on screen.
    std::vector<Ticket*> tickets = m_model->tickets();
    showTickets(std::move(tickets));
}

void TicketTable::showTickets(std::vector<Ticket*> tickets)
{
    // Read before the model changes: afterwards the same row may stand for another ticket, while
    // an id still names the same one.
    const QList<QUuid> selected = selectedIDs();
    const QModelIndex current = currentIndex();
    const QUuid currentID = current.isValid() ? m_model->data(current, TicketTableModel::idRole).toUuid() : QUuid();
    const int currentColumn = current.isValid() ? current.column() : 0;
    // m_sortOrder is applied to whatever list arrives, so callers may pass tickets in any order.
    m_sortOrder.sort(tickets);
    m_model->setTickets(std::move(tickets));
    fitReferenceColumn();
    selectIDs(selected);
    const int row = currentID.isNull() ? -1 : m_model->row(currentID);
    // NoUpdate moves the current cell without touching the selection just restored. A ticket that
    // has left the list has no row, so no cell is set for it.
    if (row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row, currentColumn), QItemSelectionModel::NoUpdate);
}

QList<QUuid> TicketTable::selectedIDs() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows() promises no order; sorting the row numbers makes the ids run from top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    QList<QUuid> ids;
    for (int row : rows)
        if (const Ticket* ticket = m_model->ticket(row))
            ids << ticket->id();
    return ids;
}

void TicketTable::selectIDs(const QList<QUuid>& ids)
{
    // The ranges are gathered first and applied in one call, which replaces the old selection at
    // once. Ids without a row are passed over, and if none has one the selection ends up empty.
    QItemSelection selection;
    for (const QUuid& id : ids) {
        const int row = m_model->row(id);
        if (row >= 0)
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TicketTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QList<QUuid> ids = selectedIDs();
        // The current row, where the keyboard is, is the one acted on first.
        const QModelIndex current = currentIndex();
        // With rows 2, 5 and 7 selected and the keyboard on row 5, the ids go out in the order 5,
        // 2, 7. The current row can also lie outside the selection; then the order stays top to
        // bottom and its ticket is not added.
        if (current.isValid() && selectionModel()->isRowSelected(current.row())) {
            const QUuid id = m_model->data(current, TicketTableModel::idRole).toUuid();
            ids.removeAll(id);
            ids.prepend(id);
        }
        // Accepted even when nothing is selected, so the key does not travel on to a parent
        // widget.
        event->accept();
        if (!ids.isEmpty())
            emit openRequested(ids);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TicketTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons and the empty space below the rows keep the table's standard handling.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // A double-click on the restore button is two clicks on the button.
    if (m_model->field(index.column()) == TicketField::restore) {
        event->accept();
        return;
    }
    event->accept();
    // Opens only the ticket under the pointer, however many rows are selected.
    emit openRequested({m_model->data(index, TicketTableModel::idRole).toUuid()});
}
