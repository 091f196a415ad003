#include "Kit/ColumnScrollArea.h"

#include <QEvent>
#include <QLayout>

ColumnScrollArea::ColumnScrollArea(QWidget* column, int maxWidth, int padding, QWidget* parent)
    : QScrollArea(parent), m_maxWidth(maxWidth), m_padding(padding)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->layout()->setContentsMargins(padding, padding, padding, padding);
    setWidget(column);
    viewport()->installEventFilter(this);
}

ColumnScrollArea::ColumnScrollArea(QWidget* column, const QMargins& margins, QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->layout()->setContentsMargins(margins);
    setWidget(column);
}

bool ColumnScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The margins, not a maximum width, centre the column, so that the whole
    // width scrolls with the wheel and the column's backdrop spans the view.
    if (m_maxWidth && watched == viewport() && event->type() == QEvent::Resize && widget()) {
        const int side = std::max(0, (viewport()->width() - *m_maxWidth) / 2);
        widget()->layout()->setContentsMargins(side + m_padding, m_padding, side + m_padding, m_padding);
    }
    return QScrollArea::eventFilter(watched, event);
}
