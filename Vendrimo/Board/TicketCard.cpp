/*
 * Draws one ticket as a card and works out how tall a card is without needing a widget for it.
 * layout() places the parts afresh for each paint, tooltip and part query, so what is drawn and
 * what is hit agree. Heights follow the same fonts, gaps and line breaking: heightFor() measures,
 * while knownHeights() estimates titles missing from the shared table of line counts. Fonts,
 * symbols and line counts sit in statics without a lock, so calls belong on the GUI thread. Input
 * ends in openRequested or in a drag that carries the ticket's id.
 */
#include "Board/TicketCard.h"

#include "Kit/Appearance.h"
#include "Kit/Capsule.h"
#include "Kit/DayText.h"
#include "Kit/FocusRing.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QApplication>
#include <QDrag>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace {

// cardHeight() and layout() both build on these sizes; a gap written into only one of them would
// make cards taller or shorter than what is drawn.
constexpr int padding = 10;
// How far below the pointer a held card's image hangs: more than half the gap
// between two cards and the insertion line's own thickness, the furthest
// below the pointer that line is drawn.
constexpr int dragImageDrop = 12;
constexpr int rowSpacing = 6;
constexpr int itemSpacing = 6;
constexpr int badgeSize = 22;
constexpr int dotSize = 8;
constexpr int stripWidth = 4;
constexpr int cornerRadius = 8;
constexpr int maxTitleLines = 3;

QFont bodyFont() { return fontFor(TextStyle::body); }
QFont captionFont() { return fontFor(TextStyle::caption); }
// A step below the caption: chips and small labels.
QFont caption2Font()
{
    QFont font = fontFor(TextStyle::body);
    font.setPointSizeF(font.pointSizeF() * 0.78);
    return font;
}
QFont badgeFont()
{
    QFont font = caption2Font();
    font.setBold(true);
    return font;
}

// Metrics are asked for on every measurement of thousands of cards; the fonts
// only change with the application font.
struct Metrics {
    // Members are initialised in the order they are declared, so each QFontMetrics must stay below
    // the font it is built from.
    QFont body = bodyFont();
    QFont caption = captionFont();
    QFont caption2 = caption2Font();
    QFontMetrics bodyMetrics{body};
    QFontMetrics captionMetrics{caption};
    QFontMetrics caption2Metrics{caption2};
    // The application font these metrics were made under; metrics() compares it to tell when they
    // are stale.
    QFont appFont = QApplication::font();
};

const Metrics& metrics()
{
    static Metrics* cached = nullptr;
    // A font change deletes the old set, so a reference from an earlier call must not be kept
    // across one.
    if (!cached || cached->appFont != QApplication::font()) {
        delete cached;
        cached = new Metrics;
    }
    return *cached;
}

int captionIconSize() { return metrics().captionMetrics.height() - 1; }
int caption2IconSize() { return metrics().caption2Metrics.height() - 1; }
int topRowHeight(bool hasAssignee)
{
    return hasAssignee ? badgeSize : std::max(metrics().captionMetrics.height(), dotSize);
}
// Four pixels more than the text's line, because the epic chip fills this height and needs room
// around its name.
int bottomRowHeight() { return metrics().caption2Metrics.height() + 4; }

// The symbols are drawn again for every card painted; render each once.
QPixmap cachedSymbol(const QString& symbol, const QColor& colour, int size, qreal ratio)
{
    static QHash<QString, QPixmap> cache;
    // The key holds all that shapes the pixmap. HexArgb keeps colours apart that differ only in
    // alpha, and the ratio gives a screen of another density its own sharp copy.
    const QString key =
        symbol + u'|' + colour.name(QColor::HexArgb) + u'|' + QString::number(size) + u'|' + QString::number(ratio);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QPixmap pixmap = symbolPixmap(symbol, colour, size, ratio);
    cache.insert(key, pixmap);
    return pixmap;
}

// The title's shown part broken into at most three lines at `width`; the
// third ends in an ellipsis when the title goes on.
QStringList titleLinesFor(const QString& title, int width)
{
    const QFont& font = metrics().body;
    const QFontMetrics& fm = metrics().bodyMetrics;
    // horizontalAdvance() measures text as one line, so a title with line breaks has to be wrapped
    // however narrow it is.
    const bool hasBreaks = title.contains(u'\n') || title.contains(u'\r');
    if (!hasBreaks && fm.horizontalAdvance(title) <= width)
        return {title};

    QStringList lines = wrappedLines(title, font, width, maxTitleLines, WrapOverflow::restOfParagraph);
    // A title takes one line at least, so the measured height and the drawn rectangle never count
    // zero lines.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// Laying out a title is most of what measuring a card costs, and a board
// measures the same titles at the same width again and again: at every switch
// back to a project, every refresh of a column. The line counts are kept by
// title and width (a changed title is another key), as long as the fonts stay.
struct LineCountKey {
    QString title;
    int width = 0;
    friend bool operator==(const LineCountKey&, const LineCountKey&) = default;
};

// QHash finds this by argument-dependent lookup. It must mix the same fields that operator==
// compares, so that equal keys hash alike.
size_t qHash(const LineCountKey& key, size_t seed = 0) { return qHashMulti(seed, key.title, key.width); }

QHash<LineCountKey, int>& lineCounts()
{
    static QHash<LineCountKey, int> counts;
    static QFont measuredWith;
    // Titles of deleted tickets are dropped now and then rather than tracked.
    constexpr qsizetype mostKept = 400'000;
    // The test runs before the caller inserts, so the table can reach 400,001 entries and is
    // emptied whole at the next call. Going through metrics() means that a changed application
    // font is noticed here too.
    if (measuredWith != metrics().body || counts.size() > mostKept) {
        counts.clear();
        measuredWith = metrics().body;
    }
    return counts;
}

int lineCountFor(const QString& title, int width)
{
    QHash<LineCountKey, int>& counts = lineCounts();
    // The title is cut to its shown part before the lookup, as in knownHeights(); keys cut
    // differently would never meet in the table.
    LineCountKey key{Text::shownPart(title), width};
    if (const auto it = counts.constFind(key); it != counts.constEnd())
        return *it;
    const int count = static_cast<int>(titleLinesFor(key.title, width).size());
    counts.insert(std::move(key), count);
    return count;
}

int cardHeight(bool hasAssignee, bool hasBottomRow, int lines)
{
    // Adds up the rows as layout() stacks them. With an assignee, no bottom row and two title
    // lines of 16 pixels: 10 + 22 + 6 + 32 + 10 = 80. Zero lines is a valid count and gives the
    // height without the title, which knownHeights() uses.
    int height = padding + topRowHeight(hasAssignee) + rowSpacing + lines * metrics().bodyMetrics.lineSpacing();
    if (hasBottomRow)
        height += rowSpacing + bottomRowHeight();
    return height + padding;
}

// Has to equal the text width in layout(), or a title would be measured at one width and broken at
// another. A card 260 wide leaves 240; one narrower than the padding still gives 1.
int textWidthFor(int cardWidth) { return std::max(1, cardWidth - 2 * padding); }

} // namespace

// Everything the card draws, measured once per paint or hit test.
struct TicketCard::Layout {
    // A null rectangle means that the ticket lacks the part. Painting and hit testing go by that
    // instead of asking the ticket again.
    QRect code;
    QString codeText;
    QRect blocked;
    QRect thisWeek;
    QRect badge;
    QString initials;
    QColor badgeColour;
    QRect dot;
    QColor dotColour;
    QRect title;
    QStringList titleLines;
    QRect chip;
    QString chipText;
    QColor epicColour;
    QRect checklist;
    QString checklistText;
    QRect due;
    QString dueText;
    bool overdue = false;
    QRect strip;
};

TicketCard::TicketCard(Clock clock, QWidget* parent) : QWidget(parent), m_clock(std::move(clock))
{
    // The rounded corners leave pixels unpainted, so Qt must draw what lies behind the card first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Moves are needed only while a button is held, to start a drag; hovering is followed by the
    // enter and leave events.
    setMouseTracking(false);
    // Tab reaches a column's cards through the column, which hands the focus
    // on to one of them.
    setFocusPolicy(Qt::ClickFocus);
}

void TicketCard::setTicket(Ticket* ticket)
{
    // Null is allowed: the card then paints nothing and neither opens nor drags. Only a repaint
    // follows, no resize, so the height for the new ticket has to be asked for and set separately.
    m_ticket = ticket;
    update();
}

namespace {

bool hasBottomRow(const Ticket& ticket)
{
    // These are the conditions under which layout() places the chip, the checklist and the due
    // day. A new part of the bottom row must be added in both places, or the card comes out too
    // short for it.
    return ticket.epic() != nullptr || ticket.checklistTotal() > 0 || ticket.dueDate().has_value();
}

} // namespace

TicketCard::HeightKey TicketCard::heightKey(const Ticket& ticket)
{
    // All that the height depends on besides the width and the fonts. Passing a ticket from one
    // assignee to another leaves the key equal, so the height holds.
    return {ticket.title(), ticket.assignee() != nullptr, hasBottomRow(ticket)};
}

int TicketCard::heightFor(const HeightKey& key, int width)
{
    return cardHeight(key.hasAssignee, key.hasBottomRow, lineCountFor(key.title, textWidthFor(width)));
}

namespace {

int estimatedLineCount(const QString& title, qsizetype perLine)
{
    int lines = 0;
    qsizetype paragraph = 0;
    const auto endParagraph = [&] {
        // Rounds up: 45 characters at 30 a line give (45 + 29) / 30 = 2. An empty paragraph would
        // give 0 and is raised to the one line it takes.
        lines += static_cast<int>(std::max<qsizetype>(1, (paragraph + perLine - 1) / perLine));
    };
    for (const QChar c : title) {
        if (c == u'\n') {
            endParagraph();
            paragraph = 0;
        } else if (c != u'\r') {
            // A carriage return is left out of the count, so that "\r\n" ends one paragraph and
            // adds no character to it.
            ++paragraph;
        }
    }
    // The last paragraph has no line break after it and is counted here; this also gives an empty
    // title its one line.
    endParagraph();
    return std::clamp(lines, 1, maxTitleLines);
}

qsizetype charactersPerLine(int textWidth)
{
    // An average, so the result is an estimate: 240 pixels at 7 a character make 34. Both lower
    // bounds are there for the divisions, here and in estimatedLineCount().
    return std::max<qsizetype>(1, textWidth / std::max(1, metrics().bodyMetrics.averageCharWidth()));
}

} // namespace

void TicketCard::knownHeights(std::span<Ticket* const> tickets, int width, std::vector<int>& heights,
                              std::vector<bool>& measured)
{
    // The fonts and the table are looked up once for the whole column: a
    // column may hold tens of thousands of cards.
    const QHash<LineCountKey, int>& counts = lineCounts();
    const int textWidth = textWidthFor(width);
    const qsizetype perLine = charactersPerLine(textWidth);
    const int lineSpacing = metrics().bodyMetrics.lineSpacing();
    // Heights without title lines, indexed by "has an assignee" and then "has a bottom row". What
    // is left for each ticket is a lookup and a multiplication.
    const int fixed[2][2] = {{cardHeight(false, false, 0), cardHeight(false, true, 0)},
                             {cardHeight(true, false, 0), cardHeight(true, true, 0)}};
    heights.resize(tickets.size());
    // An entry left false marks a height that rests on an estimated line count, which heightFor()
    // may correct.
    measured.assign(tickets.size(), false);
    LineCountKey key{QString(), textWidth};
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        // The title looked at where it lies: a copy's shared count is written
        // with a locked instruction, and one for each of tens of thousands of
        // titles, each in memory not read for a while, outweighs the rest.
        const Ticket& ticket = *tickets[i];
        const QString& title = ticket.title();
        // The raw string borrows the ticket's characters without owning them, so this key may be
        // used for looking up but never be inserted into the table. The shortcut relies on
        // shownPart() leaving titles up to maxShownLength unchanged, since the stored keys went
        // through it.
        key.title = title.size() <= Text::maxShownLength ? QString::fromRawData(title.constData(), title.size())
                                                         : Text::shownPart(title);
        const auto it = counts.constFind(key);
        measured[i] = it != counts.constEnd();
        const int lines = measured[i] ? *it : estimatedLineCount(key.title, perLine);
        heights[i] = fixed[ticket.assignee() != nullptr][hasBottomRow(ticket)] + lines * lineSpacing;
    }
}

int TicketCard::heightFor(const Ticket& ticket, int width) { return heightFor(heightKey(ticket), width); }

QString TicketCard::blockedHelp(const Ticket& ticket)
{
    QStringList codes;
    for (const Ticket* blocker : ticket.openBlockers())
        codes << blocker->referenceCode();
    // Without an open blocker the mark can only come from the flag. When there are blockers, their
    // codes are given and the flag goes unmentioned.
    if (codes.isEmpty())
        return QStringLiteral("Flagged as blocked");
    return QStringLiteral("Waiting on ") + codes.join(QStringLiteral(", "));
}

bool TicketCard::isOverdue(const Ticket& ticket, Instant now, const UserCalendar& calendar)
{
    if (!ticket.dueDate() || ticket.completedAt())
        return false;
    // Days are compared, not instants: a ticket due at 09:00 today is not overdue at 17:00, but is
    // once the user's next day begins.
    const QDate due = calendar.dayOf(*ticket.dueDate());
    const QDate today = calendar.dayOf(now);
    // An invalid QDate sorts before every valid one, so without the checks a due date that yields
    // no day would count as overdue.
    return due.isValid() && today.isValid() && due < today;
}

QColor TicketCard::priorityColour(TicketPriority priority)
{
    switch (priority) {
    case TicketPriority::low:
        return QColor(0x9C, 0xA3, 0xAF);
    case TicketPriority::medium:
        return QColor(0x25, 0x63, 0xEB);
    case TicketPriority::high:
        return QColor(0xF9, 0x73, 0x16);
    case TicketPriority::urgent:
        return QColor(0xDC, 0x26, 0x26);
    }
    // A value that no case takes gets the colour of medium.
    return QColor(0x25, 0x63, 0xEB);
}

TicketCard::Layout TicketCard::layout() const
{
    Layout l;
    if (!m_ticket)
        return l;
    const Ticket& t = *m_ticket;
    const Metrics& m = metrics();
    const int left = padding;
    const int right = width() - padding;
    const int textWidth = std::max(1, right - left);

    // Top row: the marks on the left after the code, badge and dot on the right.
    const bool hasAssignee = t.assignee() != nullptr;
    const int topHeight = topRowHeight(hasAssignee);
    const int topY = padding;
    // Centres a part in the top row: the 8-pixel dot in a row of 22 starts (22 - 8) / 2 = 7 below
    // the row's top, at y = 17.
    const auto centred = [&](int x, int w, int h) { return QRect(x, topY + (topHeight - h) / 2, w, h); };

    // The right side is filled inwards from the edge. On a card 260 wide the dot starts at 242 and
    // the badge at 214, which leaves 208 as the limit for the code and its marks.
    int rightEdge = right;
    l.dot = centred(rightEdge - dotSize, dotSize, dotSize);
    l.dotColour = priorityColour(t.priority());
    rightEdge = l.dot.left() - itemSpacing;
    if (hasAssignee) {
        l.badge = centred(rightEdge - badgeSize, badgeSize, badgeSize);
        l.initials = t.assignee()->initials();
        l.badgeColour = personBadgeColour(t.assignee()->name());
        rightEdge = l.badge.left() - itemSpacing;
    }
    const int icon = captionIconSize();
    int marksWidth = 0;
    if (t.isFlaggedOrWaiting())
        marksWidth += itemSpacing + icon;
    if (t.thisWeek())
        marksWidth += itemSpacing + icon;
    const QString code = t.referenceCode();
    // The marks' room is set aside before the code is shortened, so a long code loses characters
    // instead of pushing the marks under the badge. With the limit at 208 and one mark of 14, the
    // code gets 208 - 10 - 20 = 178.
    const int codeRoom = std::max(0, rightEdge - left - marksWidth);
    l.codeText = m.captionMetrics.elidedText(code, Qt::ElideRight, codeRoom);
    l.code = centred(left, m.captionMetrics.horizontalAdvance(l.codeText), m.captionMetrics.height());
    // QRect::right() is the last pixel inside the rectangle, so the next free one is one further;
    // bottom() below works the same way.
    int x = l.code.right() + 1;
    if (t.isFlaggedOrWaiting()) {
        l.blocked = centred(x + itemSpacing, icon, icon);
        x = l.blocked.right() + 1;
    }
    if (t.thisWeek())
        l.thisWeek = centred(x + itemSpacing, icon, icon);

    // The title.
    const int titleY = topY + topHeight + rowSpacing;
    // Cut and broken exactly as in lineCountFor(), so the lines drawn match the height the card
    // was given.
    l.titleLines = titleLinesFor(Text::shownPart(t.title()), textWidth);
    l.title = QRect(left, titleY, textWidth, int(l.titleLines.size()) * m.bodyMetrics.lineSpacing());

    // Bottom row: epic chip, checklist, due day.
    const int bottomY = l.title.bottom() + 1 + rowSpacing;
    const int bottomHeight = bottomRowHeight();
    const int icon2 = caption2IconSize();
    const QFontMetrics& fm2 = m.caption2Metrics;
    // The checklist and the due day are measured first, although the chip stands before them: they
    // are shown in full and the epic's name is shortened to what remains.
    int used = 0;
    if (t.checklistTotal() > 0) {
        l.checklistText = plainIntegerText(t.checklistDone()) + u'/' + plainIntegerText(t.checklistTotal());
        used += icon2 + 3 + fm2.horizontalAdvance(l.checklistText) + itemSpacing;
    }
    if (t.dueDate()) {
        const UserCalendar calendar = UserCalendar::current();
        l.dueText = abbreviatedDayText(calendar.dayOf(*t.dueDate()));
        l.overdue = isOverdue(t, m_clock.now(), calendar);
        used += icon2 + 3 + fm2.horizontalAdvance(l.dueText) + itemSpacing;
    }
    x = left;
    if (Epic* epic = t.epic()) {
        l.epicColour = epicSwatch(epic->colorHex(), epic->name());
        // The 12 is what the chip is wider than its text. With 240 for the row and 100 used, the
        // name gets 128; it keeps 24 however full the row is.
        const int room = std::max(24, textWidth - used - 12);
        l.chipText = fm2.elidedText(singleLine(epic->name()), Qt::ElideRight, room);
        l.chip = QRect(x, bottomY, fm2.horizontalAdvance(l.chipText) + 12, bottomHeight);
        x = l.chip.right() + 1 + itemSpacing;
        // Runs the full height with square corners; paintEvent() clips it to the card's shape.
        l.strip = QRect(0, 0, stripWidth, height());
    }
    if (!l.checklistText.isEmpty()) {
        l.checklist = QRect(x, bottomY, icon2 + 3 + fm2.horizontalAdvance(l.checklistText), bottomHeight);
        x = l.checklist.right() + 1 + itemSpacing;
    }
    if (!l.dueText.isEmpty())
        l.due = QRect(x, bottomY, icon2 + 3 + fm2.horizontalAdvance(l.dueText), bottomHeight);
    return l;
}

void TicketCard::paintEvent(QPaintEvent*)
{
    if (!m_ticket)
        return;
    const Layout l = layout();
    const Metrics& m = metrics();
    const qreal ratio = devicePixelRatioF();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Moved in by half a pixel, so that the one-pixel outline fills whole pixels and stays inside
    // the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outer, cornerRadius, cornerRadius);
    p.fillPath(shape, palette().color(QPalette::Base));
    if (!l.strip.isNull()) {
        // The restore lifts the clip again, so the outline drawn next is not cut off along its
        // outer half.
        p.save();
        p.setClipPath(shape);
        p.fillRect(l.strip, l.epicColour);
        p.restore();
    }
    p.setPen(QPen(m_hovered ? QColor(0xB4, 0xBA, 0xC3) : separatorColour(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const QColor secondary = secondaryTextColour();
    const QColor primary = palette().color(QPalette::WindowText);

    // Top row.
    p.setFont(m.caption);
    p.setPen(secondary);
    p.drawText(l.code, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.codeText);
    const int icon = captionIconSize();
    if (!l.blocked.isNull())
        p.drawPixmap(l.blocked.topLeft(),
                     cachedSymbol(QStringLiteral("hand.raised.fill"), problemColour(), icon, ratio));
    if (!l.thisWeek.isNull())
        p.drawPixmap(l.thisWeek.topLeft(),
                     cachedSymbol(QStringLiteral("calendar.badge.clock"), accentColour(), icon, ratio));
    if (!l.badge.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(l.badgeColour);
        p.drawEllipse(QRectF(l.badge).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setFont(badgeFont());
        p.setPen(Qt::white);
        p.drawText(l.badge, Qt::AlignCenter | Qt::TextSingleLine, l.initials);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(l.dotColour);
    p.drawEllipse(QRectF(l.dot));

    // Title.
    p.setFont(m.body);
    p.setPen(primary);
    int y = l.title.top();
    for (const QString& line : l.titleLines) {
        p.drawText(QRect(l.title.left(), y, l.title.width(), m.bodyMetrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += m.bodyMetrics.lineSpacing();
    }

    // Bottom row.
    p.setFont(m.caption2);
    const int icon2 = caption2IconSize();
    if (!l.chip.isNull()) {
        Capsule chip{l.chipText, l.epicColour, 0.2};
        chip.textColour = primary;
        chip.paint(p, QRectF(l.chip));
    }
    const auto label = [&](const QRect& r, const QString& symbol, const QString& text, const QColor& colour) {
        p.drawPixmap(QPoint(r.left(), r.top() + (r.height() - icon2) / 2), cachedSymbol(symbol, colour, icon2, ratio));
        p.setPen(colour);
        p.drawText(r.adjusted(icon2 + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    if (!l.checklist.isNull())
        label(l.checklist, QStringLiteral("checklist"), l.checklistText, secondary);
    if (!l.due.isNull())
        label(l.due, QStringLiteral("calendar"), l.dueText, l.overdue ? problemColour() : secondary);

    // Painted last, so that no other part covers the ring.
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()), cornerRadius);
}

QString TicketCard::helpAt(const QPoint& point) const
{
    if (!m_ticket)
        return {};
    // Each rectangle is tested for null before it is grown: a null one widened by two pixels would
    // contain the card's top left corner and answer for a part that is absent.
    const Layout l = layout();
    // The marks are small; give the pointer a little room around them.
    const auto near = [&](const QRect& r) { return !r.isNull() && r.adjusted(-2, -2, 2, 2).contains(point); };
    if (near(l.blocked))
        return blockedHelp(*m_ticket);
    if (near(l.thisWeek))
        return QStringLiteral("In this week's development pack");
    // The badge has a rectangle only when there is an assignee, and the strip below only when
    // there is an epic, so neither pointer needs a check.
    if (near(l.badge))
        return Text::shownPart(m_ticket->assignee()->name());
    if (near(l.dot))
        return QStringLiteral("Priority: ") + label(m_ticket->priority());
    if (!l.strip.isNull() && l.strip.contains(point))
        return QStringLiteral("Epic: ") + Text::shownPart(m_ticket->epic()->name());
    return {};
}

QRect TicketCard::partRect(Part part) const
{
    // A part the ticket lacks comes back as a null rectangle, and so does every part while the
    // card has no ticket.
    const Layout l = layout();
    switch (part) {
    case Part::referenceCode:
        return l.code;
    case Part::blockedMark:
        return l.blocked;
    case Part::thisWeekMark:
        return l.thisWeek;
    case Part::assigneeBadge:
        return l.badge;
    case Part::priorityDot:
        return l.dot;
    case Part::title:
        return l.title;
    case Part::epicStrip:
        return l.strip;
    case Part::epicChip:
        return l.chip;
    case Part::checklist:
        return l.checklist;
    case Part::dueDate:
        return l.due;
    }
    return {};
}

// Each of these getters lays out the whole card again, so a caller that needs a value repeatedly
// should keep it.
QStringList TicketCard::titleLines() const { return layout().titleLines; }
QString TicketCard::dueText() const { return layout().dueText; }
QString TicketCard::checklistText() const { return layout().checklistText; }

QColor TicketCard::dueColour() const { return layout().overdue ? problemColour() : secondaryTextColour(); }

bool TicketCard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            // Qt passes an ignored help event on to the parent widget, which may have a tip of its
            // own for this place.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(text), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TicketCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Serves twice: as the start for the drag distance and, in startDrag(), as the sideways
        // grip of the image.
        m_pressPosition = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void TicketCard::mouseMoveEvent(QMouseEvent* event)
{
    // Small movements still count as a click: 3 across and 4 down make 7, which starts no drag
    // when the distance is 10.
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
}

void TicketCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the flag is cleared. A release outside the card opens nothing, nor does one
    // after a drag, because startDrag() has cleared the flag.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_ticket)
        emit openRequested(m_ticket);
}

void TicketCard::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier and should open the ticket too; with
    // Ctrl, Shift or Alt the key is left to others.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_ticket) {
        emit openRequested(m_ticket);
        return;
    }
    // Arrows move the focus among the cards: the column decides where to.
    event->ignore();
}

void TicketCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TicketCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void TicketCard::startDrag()
{
    // Cleared before the drag runs, so that a later move cannot start a second one and a later
    // release is no click.
    m_pressed = false;
    if (!m_ticket)
        return;
    auto* drag = new QDrag(this);
    // Only the id travels, so the drop has to look the ticket up and no pointer needs to outlive
    // the drag.
    drag->setMimeData(TicketDragItem{m_ticket->id()}.toMimeData());
    // The card itself, a little faded, hangs just below the pointer wherever
    // it was grabbed: the line that shows where it will land is drawn at the
    // pointer or above it, so the image never covers it.
    const QPixmap face = grab();
    // size() counts device pixels: at a ratio of 2 a card of 260 by 80 gives 520 by 160. The ratio
    // must be set before painting, so that the face is drawn at the same scale, and the fill is
    // needed because a new pixmap's content is undefined.
    QPixmap preview(face.size());
    preview.setDevicePixelRatio(face.devicePixelRatio());
    preview.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&preview);
        painter.setOpacity(0.85);
        painter.drawPixmap(0, 0, face);
    }
    drag->setPixmap(preview);
    // The hot spot is the image's point that lies under the pointer; a negative height puts it
    // above the image, which so hangs 12 pixels lower.
    drag->setHotSpot(QPoint(m_pressPosition.x(), -dragImageDrop));
    // The drop may move this very card to another place or hand this widget to
    // another ticket while the drag runs; nothing after exec() relies on it.
    drag->exec(Qt::MoveAction);
}
