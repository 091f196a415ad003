/*
 * Lays out rows of differing height in one widget and finds them again by their vertical position.
 * setRows() works out m_tops, and painting, tooltips, hovering and clicks all go through rowAt()
 * and the rectangles derived from it. The row draws itself and places its own delete mark; this
 * widget keeps the hovered index and emits the request to delete, but leaves the rows as they are
 * until setRows() is called again.
 */
#include "Forecast/ForecastLogList.h"

#include "Kit/ViewHelpers.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr int dividerHeight = 1;
}

ForecastLogList::ForecastLogList(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the delete mark
    // would not light up on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tops = {0};
}

// Rows of height 60 and 80 give the tops 0 and 61 and the total 141: the last row has no divider
// below it, so one is taken off again.
void ForecastLogList::setRows(std::vector<ForecastLogRow> rows)
{
    m_rows = std::move(rows);
    m_tops.clear();
    int y = 0;
    for (const ForecastLogRow& row : m_rows) {
        m_tops.push_back(y);
        y += row.height() + dividerHeight;
    }
    m_tops.push_back(m_rows.empty() ? 0 : y - dividerHeight);
    // The index belonged to the old rows and could lie past the end of the new ones.
    m_hoveredDelete.reset();
    setFixedHeight(m_tops.back());
    updateGeometry();
    update();
}

QRect ForecastLogList::rowRect(std::size_t index) const
{
    return QRect(0, m_tops[index], width(), m_rows[index].height());
}

QRect ForecastLogList::deleteRect(std::size_t index) const { return m_rows[index].deleteRect(rowRect(index)); }

QSize ForecastLogList::sizeHint() const { return {400, m_tops.back()}; }

int ForecastLogList::heightForWidth(int) const { return m_tops.back(); }

std::optional<std::size_t> ForecastLogList::rowAt(int y) const
{
    if (m_rows.empty() || y < 0 || y >= m_tops.back())
        return std::nullopt;
    // The search leaves out the closing total and steps back one from the first top beyond y. With
    // tops 0 and 61, y = 60 gives row 0, so a divider counts as part of the row above it.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::size_t(after - m_tops.begin()) - 1;
}

void ForecastLogList::paintEvent(QPaintEvent* event)
{
    if (m_rows.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    const std::size_t first = rowAt(std::max(0, exposed.top())).value_or(0);
    // Tops rise with the index, so the first row that starts below the exposed area ends the loop.
    for (std::size_t i = first; i < m_rows.size() && m_tops[i] <= exposed.bottom(); ++i) {
        m_rows[i].paint(painter, rowRect(i), m_hoveredDelete == i);
        if (i + 1 < m_rows.size())
            painter.fillRect(QRect(0, m_tops[i + 1] - dividerHeight, width(), dividerHeight), separatorColour());
    }
}

bool ForecastLogList::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<std::size_t> row = rowAt(help->pos().y());
        if (row && deleteRect(*row).contains(help->pos()))
            QToolTip::showText(help->globalPos(), plainToolTip(ForecastLogRow::deleteHelp), this);
        else if (row && !m_rows[*row].note.isEmpty())
            QToolTip::showText(help->globalPos(), plainToolTip(m_rows[*row].note), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ForecastLogList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    std::optional<std::size_t> hovered = rowAt(point.y());
    if (hovered && !deleteRect(*hovered).contains(point))
        hovered.reset();
    // Repaints only when the hovered mark changes, not on each mouse move.
    if (hovered != m_hoveredDelete) {
        m_hoveredDelete = hovered;
        setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void ForecastLogList::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const std::optional<std::size_t> row = rowAt(point.y());
    if (event->button() == Qt::LeftButton && row && deleteRect(*row).contains(point)) {
        // The signal's receiver may replace the rows at once.
        const QUuid id = m_rows[*row].id;
        emit deleteRequested(id);
        return;
    }
    QWidget::mousePressEvent(event);
}

void ForecastLogList::leaveEvent(QEvent* event)
{
    if (m_hoveredDelete) {
        m_hoveredDelete.reset();
        update();
    }
    QWidget::leaveEvent(event);
}
