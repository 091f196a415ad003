/*
 * Makes a list view report the summed height of its rows as its own, so that a layout gives it
 * room for all of them. heightForWidth does the measuring and keeps its last answer; the size
 * hints draw on it. A change in the model's rows drops that answer through rowsChanged, and a new
 * width asks the layout to measure again.
 */
#include "Kit/FittedListView.h"

#include <QResizeEvent>

FittedListView::FittedListView(RowHeight rowHeight, QWidget* parent)
    : QListView(parent), m_rowHeight(std::move(rowHeight))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The form's background shows through, as under the other rows of a section.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Fixed vertically, so a layout neither stretches the list past its rows nor squeezes it below
    // them.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FittedListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &FittedListView::rowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FittedListView::rowsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FittedListView::rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FittedListView::rowsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &FittedListView::rowsChanged);
    // The signals above tell of changes within a model, not of a new one, so the height measured
    // for the old model is dropped here.
    rowsChanged();
}

int FittedListView::heightForWidth(int width) const
{
    // One answer is kept, for the last width asked. Rows of 20, 34 and 20 pixels at width 300 give
    // 74, and asking for 300 again skips the loop. With no model or no rows the height is 0.
    if (width == m_measuredWidth)
        return m_measuredHeight;
    int height = 0;
    if (const QAbstractItemModel* rows = model())
        for (int row = 0, count = rows->rowCount(rootIndex()); row < count; ++row)
            height += m_rowHeight(rows->index(row, 0, rootIndex()), width);
    m_measuredWidth = width;
    m_measuredHeight = height;
    return height;
}

QSize FittedListView::sizeHint() const { return {QListView::sizeHint().width(), heightForWidth(width())}; }

QSize FittedListView::minimumSizeHint() const { return {0, heightForWidth(width())}; }

void FittedListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The height depends on the width alone, so a resize that changes only the height needs no new
    // layout pass.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

void FittedListView::rowsChanged()
{
    // No real width is -1, so the next heightForWidth measures afresh. This comes before
    // updateGeometry, which makes the layout ask again.
    m_measuredWidth = -1;
    updateGeometry();
}
