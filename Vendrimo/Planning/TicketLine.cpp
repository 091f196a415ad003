/*
 * Draws a ticket as one framed row and turns a click or a key on it into a request to open that
 * ticket. setTicket copies the ticket's values into members, and layout() works out from them and
 * the present size where the parts go. Painting, tooltips, partRect and the placing of the child
 * widgets all go through layout(), so what is drawn and what reacts to the pointer agree. The
 * badge and the control at the end are real children, placed at once in a visible line and
 * otherwise when it is next resized or shown.
 */
#include "Planning/TicketLine.h"

#include "Board/TicketCard.h"
#include "Kit/Appearance.h"
#include "Kit/AssigneeBadge.h"
#include "Kit/ViewHelpers.h"
#include "Model/Models.h"
#include "Reports/ProjectSummary.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int horizontalInset = 10;
constexpr int verticalInset = 6;
constexpr int spacing = 8;
constexpr int dotSize = 8;
constexpr int markSize = 14;
constexpr int badgeSize = 22;
constexpr int cornerRadius = 8;

// Keeps one rendered mark for all lines and renders it again when the pixel ratio asked for
// differs, as when a line is painted on a screen of another scale.
const QPixmap& blockedPixmap(qreal ratio)
{
    static QPixmap pixmap;
    if (pixmap.isNull() || pixmap.devicePixelRatio() != ratio)
        pixmap = symbolPixmap(QStringLiteral("hand.raised.fill"), problemColour(), markSize, ratio);
    return pixmap;
}

} // namespace

// Rectangles in the line's own coordinates. A part the line does not have keeps its null
// rectangle, which contains no point.
struct TicketLine::Layout {
    QRect dot;
    QRect code;
    QRect title;
    QString titleText;
    QRect blocked;
    QRect badge;
    QRect column;
    QString columnText;
    QRect trailing;
};

TicketLine::TicketLine(QWidget* parent) : QWidget(parent)
{
    // Tab reaches the line but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool TicketLine::showsBlockedMark(const Ticket& ticket) { return isOpenAndBlocked(ticket); }

void TicketLine::setTicket(const Ticket& ticket)
{
    m_ticketID = ticket.id();
    m_priorityColour = TicketCard::priorityColour(ticket.priority());
    m_referenceCode = ticket.referenceCode();
    m_title = singleLine(ticket.title());
    m_columnName = singleLine(ticket.columnName());
    m_blocked = showsBlockedMark(ticket);
    // A badge is reused from one assignee to the next. Without an assignee the pointer must be
    // null, since layout() keeps room for the badge whenever it is set.
    if (const Person* person = ticket.assignee()) {
        if (!m_badge)
            m_badge = new AssigneeBadge(*person, this);
        else
            m_badge->setPerson(*person);
        // A child made after its parent was shown stays hidden until it is shown itself.
        m_badge->show();
    } else {
        delete m_badge;
        m_badge = nullptr;
    }
    // A new column name can move the badge while the line keeps its size, so no resize event would
    // place it.
    placeWhenShown();
    update();
}

void TicketLine::setTrailing(QWidget* trailing)
{
    // Without this return, handing in the present control again would delete it and keep a
    // dangling pointer.
    if (trailing == m_trailing)
        return;
    delete m_trailing;
    m_trailing = trailing;
    if (m_trailing) {
        // setParent hides a widget that it moves to another parent, hence the show() after it.
        m_trailing->setParent(this);
        m_trailing->show();
    }
    placeWhenShown();
    updateGeometry();
}

QSize TicketLine::sizeHint() const
{
    // The badge's height counts even without an assignee, and the control's even while hidden,
    // because TicketLineList measures one line and gives that height to all. With nothing taller
    // than the badge it is 22 + 2 * 6 = 34.
    const int content = std::max({badgeSize, fontMetrics().height(), m_trailing ? m_trailing->sizeHint().height() : 0});
    return {480, content + 2 * verticalInset};
}

QSize TicketLine::minimumSizeHint() const { return {160, sizeHint().height()}; }

TicketLine::Layout TicketLine::layout() const
{
    Layout l;
    const QRect inner = rect().adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    const int middle = inner.center().y();
    const QFontMetrics body(fontFor(TextStyle::body));
    const QFontMetrics caption(fontFor(TextStyle::caption));
    const auto centred = [middle](int x, int width, int height) {
        return QRect(x, middle - height / 2, width, height);
    };

    // The end of the row is laid out from the right: what it holds keeps its
    // size and the title gives way.
    int right = inner.right() + 1;
    // A hidden control (none on a closed iteration's lines) takes no room.
    if (m_trailing && !m_trailing->isHidden()) {
        const QSize size = m_trailing->sizeHint();
        l.trailing = centred(right - size.width(), size.width(), size.height());
        right = l.trailing.left() - spacing;
    }
    // The column's name takes at most a third of what is left, so that a
    // long one leaves the code and the title their room.
    const int columnRoom = std::max(0, right - inner.left()) / 3;
    // At width 480 with no control this is (470 - 10) / 3 = 153 pixels. The width is measured
    // after the cut, so a short name takes only what it needs.
    l.columnText = caption.elidedText(m_columnName, Qt::ElideRight, columnRoom);
    const int columnWidth = caption.horizontalAdvance(l.columnText);
    l.column = centred(right - columnWidth, columnWidth, caption.height());
    // An empty column name takes no gap either, so the next part moves up to the edge.
    right = l.column.left() - (columnWidth > 0 ? spacing : 0);
    if (m_badge) {
        l.badge = centred(right - badgeSize, badgeSize, badgeSize);
        right = l.badge.left() - spacing;
    }

    int x = inner.left();
    l.dot = centred(x, dotSize, dotSize);
    x = l.dot.right() + 1 + spacing;
    const int codeWidth = body.horizontalAdvance(m_referenceCode);
    l.code = centred(x, codeWidth, body.height());
    x = l.code.right() + 1 + spacing;
    // Room for the mark is set aside before the title is cut, so a long title cannot push it into
    // the badge or column.
    const int markRoom = m_blocked ? markSize + spacing : 0;
    const int titleRoom = std::max(0, right - x - markRoom);
    l.titleText = body.elidedText(m_title, Qt::ElideRight, titleRoom);
    // The rectangle is only as wide as the drawn text, which puts the mark right behind the last
    // word and not at the end of the free room.
    l.title = centred(x, std::min(body.horizontalAdvance(l.titleText), titleRoom), body.height());
    if (m_blocked)
        l.blocked = centred(l.title.right() + 1 + spacing, markSize, markSize);
    return l;
}

QRect TicketLine::partRect(Part part) const
{
    const Layout l = layout();
    switch (part) {
    case Part::priorityDot:
        return l.dot;
    case Part::referenceCode:
        return l.code;
    case Part::title:
        return l.title;
    case Part::blockedMark:
        return l.blocked;
    case Part::columnName:
        return l.column;
    }
    return {};
}

QString TicketLine::titleAsDrawn() const { return layout().titleText; }

QString TicketLine::columnNameAsDrawn() const { return layout().columnText; }

void TicketLine::placeWhenShown()
{
    // A line off screen is laid out as it is shown, at the width it has then:
    // a list fills hundreds of lines before any of them has its width.
    if (isVisible())
        placeChildren();
    else
        m_placed = false;
}

// Only real children need a geometry; the painted parts are worked out anew at each paint.
// TicketLineList dresses a line before it calls setTicket, so a control hidden or shown there is
// already counted here.
void TicketLine::placeChildren()
{
    m_placed = true;
    const Layout l = layout();
    if (m_badge)
        m_badge->setGeometry(l.badge);
    if (m_trailing && !m_trailing->isHidden())
        m_trailing->setGeometry(l.trailing);
}

void TicketLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A reused line can come back at its old size, without a resize event; the flag catches that
    // case and spares a second pass after a resize.
    if (!m_placed)
        placeChildren();
}

void TicketLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void TicketLine::paintEvent(QPaintEvent*)
{
    const Layout l = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half pixel puts the one-pixel pen on pixel centres, which keeps the antialiased frame
    // sharp and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? accentColour() : separatorColour(), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_priorityColour);
    painter.drawEllipse(l.dot);

    // The fonts here must be those layout() measures with, body for code and title and caption for
    // the column, or the cut texts would no longer fit their rectangles.
    painter.setFont(fontFor(TextStyle::body));
    painter.setPen(secondaryTextColour());
    painter.drawText(l.code, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_referenceCode);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.titleText);
    if (m_blocked)
        painter.drawPixmap(l.blocked.topLeft(), blockedPixmap(devicePixelRatioF()));

    painter.setFont(fontFor(TextStyle::caption));
    painter.setPen(secondaryTextColour());
    painter.drawText(l.column, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.columnText);
}

bool TicketLine::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Layout l = layout();
        if (m_blocked && l.blocked.contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Blocked"), this);
        else if (l.columnText != m_columnName && l.column.contains(help->pos()))
            QToolTip::showText(help->globalPos(), plainToolTip(m_columnName), this);
        else
            QToolTip::hideText();
        // Handled even when nothing is shown, so the request does not go on to a parent's tooltip.
        return true;
    }
    return QWidget::event(event);
}

void TicketLine::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is down clears the flag and so cancels the click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TicketLine::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the line cancels the click. The id is null until the first setTicket, and
    // then nothing is emitted.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && !m_ticketID.isNull())
        emit openRequested(m_ticketID);
}

// The second press of a double click is not a second click: the ticket opens once.
void TicketLine::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double click, release. The first release has already asked to open
    // the ticket, and the cleared flag makes the second do nothing.
    m_pressed = false;
    event->accept();
}

void TicketLine::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && !m_ticketID.isNull()) {
        emit openRequested(m_ticketID);
        return;
    }
    // Other keys, and these three while there is no ticket, go to QWidget, which leaves them for
    // the parent.
    QWidget::keyPressEvent(event);
}
