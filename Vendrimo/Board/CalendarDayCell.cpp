/*
 * Paints a day with its pills from values copied in by setDay(), and turns pointer positions back
 * into pills. No geometry is stored: dayNumberRect() and pillRect() compute it on demand for
 * painting, hit testing and the size hint alike, so a pill reacts exactly where it is drawn. The
 * colours work the same way, from the cell's background through the pill's fill to its ink. New
 * content comes in through setDay(), which asks for both a new layout and a repaint; clicks go out
 * as pillClicked().
 */
#include "Board/CalendarDayCell.h"

#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

QFont captionBold()
{
    QFont font = fontFor(TextStyle::caption);
    font.setBold(true);
    return font;
}

// The smallest text of the calendar: pills and the count below them.
QFont smallCaption(bool bold = false)
{
    QFont font = fontFor(TextStyle::caption);
    font.setPointSizeF(font.pointSizeF() * 0.92);
    font.setBold(bold);
    return font;
}

// Side of the square symbols in logical pixels; the text rectangles in paintEvent() leave room for
// it.
constexpr int iconSize = 10;
// The shade under a ticket's title, and how much of its epic's colour tints an epic pill.
const QColor ticketShade(0, 0, 0, 13);
constexpr double epicTint = 0.14;

} // namespace

CalendarDayCell::CalendarDayCell(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the cell before painting, so paintEvent() has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Vertically the size hint is the least height: a row may grow beyond it but not cut pills
    // off.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void CalendarDayCell::setDay(QDate day, bool inMonth, bool isToday, std::vector<Pill> pills, qsizetype itemCount)
{
    m_day = day;
    m_inMonth = inMonth;
    m_today = isToday;
    m_pills = std::move(pills);
    // Pills past the limit are dropped here while the item count keeps the full number; moreText()
    // reports the difference.
    if (m_pills.size() > std::size_t(maxPills))
        m_pills.resize(maxPills);
    m_itemCount = itemCount;
    // The height hint depends on the number of pills, so the layout must ask again; a repaint
    // alone would keep the old row height.
    updateGeometry();
    update();
}

QString CalendarDayCell::dayNumberText() const { return m_day.isValid() ? plainIntegerText(m_day.day()) : QString(); }

QString CalendarDayCell::moreText() const
{
    return m_itemCount > maxPills ? u'+' + plainIntegerText(m_itemCount - maxPills) + QStringLiteral(" more")
                                  : QString();
}

// Six pixels on either side of the digits and one above and below leave room for the rounded ends
// of today's capsule.
QRect CalendarDayCell::dayNumberRect() const
{
    const QFontMetrics metrics(captionBold());
    return {padding, padding, metrics.horizontalAdvance(dayNumberText()) + 12, metrics.height() + 2};
}

QRect CalendarDayCell::pillRect(std::size_t index) const
{
    // An index past the end gives a null rectangle, which contains no point.
    if (index >= m_pills.size())
        return {};
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. Pills follow at steps
    // of 18 + 3 = 21 pixels, so the third starts 42 below the first.
    const int top = dayNumberRect().bottom() + 1 + spacing + int(index) * (pillHeight + spacing);
    return {padding, top, width() - 2 * padding, pillHeight};
}

QColor CalendarDayCell::dayNumberColour() const
{
    // Today is tested before the month, because its number stands on the accent capsule even when
    // the day belongs to a neighbouring month.
    if (m_today)
        return Qt::white;
    if (m_inMonth)
        return palette().color(QPalette::WindowText);
    QColor dimmed = secondaryTextColour();
    dimmed.setAlphaF(0.6);
    return dimmed;
}

QColor CalendarDayCell::background() const
{
    const QColor window = palette().color(QPalette::Window);
    return m_inMonth ? window : composited(QColor(0, 0, 0, 10), window);
}

// The tint is laid over this cell's own background, so the same epic gets a slightly different
// fill inside and outside the month, and pillInk() can judge the text against the colour really
// beneath it.
QColor CalendarDayCell::pillFill(std::size_t index) const
{
    if (index >= m_pills.size())
        return {};
    const Pill& pill = m_pills[index];
    if (pill.kind == PillKind::ticket)
        return composited(ticketShade, background());
    QColor tint = pill.barColour;
    tint.setAlphaF(epicTint);
    return composited(tint, background());
}

QColor CalendarDayCell::pillInk(std::size_t index) const
{
    if (index >= m_pills.size())
        return {};
    return readableOn(m_pills[index].textColour, pillFill(index));
}

// With a number rectangle 20 high and three pills this gives 25 + 5 + 3 * 21 = 93, so
// minimumHeight wins and the cell asks for 112. The tiny width leaves the column widths to the
// grid's stretch.
QSize CalendarDayCell::sizeHint() const
{
    int height = dayNumberRect().bottom() + 1 + padding;
    height += int(m_pills.size()) * (pillHeight + spacing);
    if (!moreText().isEmpty())
        height += spacing + QFontMetrics(smallCaption()).height();
    return {10, std::max(minimumHeight, height)};
}

// The same height as the hint, so a short window cannot squeeze the pills out of a row.
QSize CalendarDayCell::minimumSizeHint() const { return {10, sizeHint().height()}; }

void CalendarDayCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Must come first and fill everything, as the widget is marked opaque.
    painter.fillRect(rect(), background());

    const QRect number = dayNumberRect();
    if (m_today) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColour());
        painter.drawRoundedRect(number, number.height() / 2.0, number.height() / 2.0);
    }
    painter.setFont(captionBold());
    // Also replaces the NoPen that drawing the capsule left behind.
    painter.setPen(dayNumberColour());
    painter.drawText(number, Qt::AlignCenter | Qt::TextSingleLine, dayNumberText());

    const qreal ratio = devicePixelRatioF();
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        const Pill& pill = m_pills[i];
        const QRect box = pillRect(i);
        const QColor ink = pillInk(i);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(box), 4, 4);
        if (pill.kind == PillKind::ticket) {
            // The stripe is a plain rectangle; the clip rounds its corners with the pill's. Saving
            // and restoring keeps the clip from cutting off the pills that follow.
            painter.save();
            painter.setClipPath(shape);
            painter.fillRect(box, pillFill(i));
            painter.fillRect(QRect(box.left(), box.top(), 3, box.height()), pill.barColour);
            painter.restore();
            QRect text = box.adjusted(3 + 4, 0, -4, 0);
            if (pill.blocked) {
                const QRect mark(text.right() - iconSize + 1, box.center().y() - iconSize / 2, iconSize, iconSize);
                painter.drawPixmap(mark,
                                   symbolPixmap(QStringLiteral("hand.raised.fill"), problemColour(), iconSize, ratio));
                // The title gives way to the mark: it is elided to the narrowed width below.
                text.setRight(mark.left() - 4);
            }
            QFont font = smallCaption();
            font.setStrikeOut(pill.struckThrough);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QFontMetrics(font).elidedText(pill.text, Qt::ElideRight, text.width()));
        } else {
            // A tint of the epic's colour to read on, the colour itself as the border.
            QPainterPath outline;
            // A one-pixel pen is centred on its path, so the half-pixel inset puts the border on
            // whole pixels inside the box.
            outline.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.fillPath(outline, pillFill(i));
            painter.strokePath(outline, QPen(pill.barColour, 1));
            const bool due = pill.kind == PillKind::epicDue;
            const QRect icon(box.left() + 4, box.center().y() - iconSize / 2, iconSize, iconSize);
            painter.drawPixmap(icon, symbolPixmap(due ? QStringLiteral("flag.fill") : QStringLiteral("play.fill"), ink,
                                                  iconSize, ratio));
            const QFont font = smallCaption(due);
            painter.setFont(font);
            painter.setPen(ink);
            const QRect text = box.adjusted(4 + iconSize + 4, 0, -4, 0);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QFontMetrics(font).elidedText(pill.text, Qt::ElideRight, text.width()));
        }
    }
    const QString more = moreText();
    if (!more.isEmpty()) {
        const QRect last = pillRect(m_pills.size() - 1);
        painter.setFont(smallCaption());
        painter.setPen(secondaryTextColour());
        painter.drawText(
            QRect(padding, last.bottom() + 1 + spacing, width() - 2 * padding, QFontMetrics(smallCaption()).height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, more);
    }
}

// Returns an index into m_pills, or -1 over the day number, the gaps and the "more" line. Tool
// tips and clicks both rely on it.
int CalendarDayCell::pillAt(const QPoint& point) const
{
    for (std::size_t i = 0; i < m_pills.size(); ++i)
        if (pillRect(i).contains(point))
            return int(i);
    return -1;
}

bool CalendarDayCell::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = pillAt(help->pos());
        // Without this the tip of the last pill could linger while the pointer rests beside it.
        if (index < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(m_pills[std::size_t(index)].help), this);
        return true;
    }
    return QWidget::event(event);
}

void CalendarDayCell::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = pillAt(event->position().toPoint());
    // Other buttons and releases beside the pills go to QWidget's default handling.
    if (event->button() != Qt::LeftButton || index < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Pill& pill = m_pills[std::size_t(index)];
    emit pillClicked(pill.kind, pill.id);
}
