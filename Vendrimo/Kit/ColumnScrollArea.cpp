#include "Kit/ColumnScrollArea.h"

#include <QEvent>
#include <QLayout>

namespace {

// Qt gives a click's focus to the nearest ancestor that takes the focus by a
// click when the control clicked takes none (a side button such as Add, Post
// or Show more takes it by Tab only): the pane would take the keyboard from
// the field the user types in, and what they typed next would go nowhere.
// Tab still reaches the pane, which passes it on to its controls.
void takeFocusByTabOnly(QScrollArea& area) { area.setFocusPolicy(Qt::TabFocus); }

} // namespace

ColumnScrollArea::ColumnScrollArea(QWidget* column, int maxWidth, int padding, QWidget* parent)
    : QScrollArea(parent), m_maxWidth(maxWidth), m_padding(padding)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    takeFocusByTabOnly(*this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->layout()->setContentsMargins(padding, padding, padding, padding);
    setWidget(column);
    viewport()->installEventFilter(this);
}

ColumnScrollArea::ColumnScrollArea(QWidget* column, const QMargins& margins, QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    takeFocusByTabOnly(*this);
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
