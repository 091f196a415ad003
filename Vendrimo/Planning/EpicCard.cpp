/*
 * Paints one epic as a card and reports a click or key press on it by the epic's id. setEpic
 * copies what is to be shown into members, and layout() turns those members and a width into
 * rectangles and shortened texts. Painting, the height for a width and the part rectangles each
 * call layout() afresh, so what is measured is also what is drawn, and no stored geometry can fall
 * out of date.
 */
#include "Planning/EpicCard.h"

#include "Board/EpicQueries.h"
#include "Kit/Appearance.h"
#include "Kit/Capsule.h"
#include "Kit/DayText.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padding = 14;
constexpr int barWidth = 6;
constexpr int barGap = 12;
constexpr int rowSpacing = 8;
constexpr int countSpacing = 16;
constexpr int progressHeight = 6;
constexpr int markIconSize = 12;
constexpr int cornerRadius = 10;
constexpr int maxDetailLines = 2;

// Shared by layout(), which measures the mark, and paintEvent, which draws it; with two different
// fonts the word would not match its capsule.
QFont lateFont()
{
    QFont font = fontFor(TextStyle::caption);
    font.setBold(true);
    return font;
}

// The details broken into lines at `width`, at most two; the second ends in
// an ellipsis when the text goes on.
QStringList detailLinesFor(const QString& text, const QFont& font, int width)
{
    // An empty list makes layout() leave out the whole details row, its spacing included, so a
    // card without details is shorter.
    if (text.isEmpty() || width <= 0)
        return {};
    return wrappedLines(text, font, width, maxDetailLines, WrapOverflow::restOfText);
}

} // namespace

// Where each part goes at one width, in the widget's own coordinates. A part that is absent (the
// late mark, the details, the blocked icon) keeps a null rectangle. `counts` runs parallel to the
// list countTexts returns, and `height` includes the padding at the top and bottom.
struct EpicCard::Layout {
    QRect bar;
    QRect name;
    QString nameText;
    QRect late;
    QRect dates;
    QRect details;
    QStringList detailLines;
    QRect progress;
    std::vector<QRect> counts;
    QRect blockedIcon;
    int height = 0;
};

EpicCard::EpicCard(QWidget* parent) : QWidget(parent)
{
    // A click makes the card the one the keyboard is on, as on the board, so
    // that the keyboard comes back to it when the sheet it opened closes.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EpicCard::setEpic(const Epic& epic, Instant now)
{
    // Only a new name or new details can change the card's height.
    const bool reflow = m_epicID != epic.id() || m_name != singleLine(epic.name()) || m_details != epic.details();
    // The comparison above needs the old values, so these assignments must stay below it.
    m_epicID = epic.id();
    m_name = singleLine(epic.name());
    m_details = epic.details();
    m_dates = datesText(epic.startDate(), epic.dueDate());
    m_progress = epicProgress(epic);
    // The lateness rule of the epic queries, on the counts just made.
    m_late = epic.dueDate() && *epic.dueDate() < now && m_progress.open() > 0;
    m_colour = swatch(epic);
    setAccessibleName(m_name);
    if (reflow)
        updateGeometry();
    update();
}

QString EpicCard::datesText(const std::optional<Instant>& start, const std::optional<Instant>& due,
                            const UserCalendar& calendar, const QLocale& locale)
{
    const auto day = [&](Instant instant) { return abbreviatedDayText(calendar.dayOf(instant), locale); };
    if (start && due)
        return day(*start) + QStringLiteral(" \u2192 ") + day(*due);
    if (start)
        return QStringLiteral("From ") + day(*start);
    if (due)
        return QStringLiteral("Due ") + day(*due);
    return QStringLiteral("No dates");
}

QStringList EpicCard::countTexts(const EpicProgress& progress)
{
    QStringList texts{
        plainIntegerText(progress.done) + QStringLiteral(" of ") + plainIntegerText(progress.total)
            + QStringLiteral(" done (") + plainIntegerText(progress.percentDone()) + QStringLiteral("%)"),
        plainIntegerText(progress.notStarted) + QStringLiteral(" not started"),
        plainIntegerText(progress.inProgress) + QStringLiteral(" in progress"),
    };
    // Blocked tickets come last, at index 3, and layout(), paintEvent and partRect recognise the
    // count by that index. A text added before it would move the icon and the warning colour to
    // the wrong count.
    if (progress.blocked >= 1)
        texts << plainIntegerText(progress.blocked) + QStringLiteral(" blocked");
    return texts;
}

QColor EpicCard::datesColour() const { return m_late ? problemColour() : secondaryTextColour(); }

// Works down the card with `y` as the top of the next row: header, details if there are some,
// progress bar, counts. Across, a card 400 wide has left = 14 + 6 + 12 = 32 and right = 386, which
// leaves 354 for the details and the progress bar.
EpicCard::Layout EpicCard::layout(int width) const
{
    Layout l;
    const QFontMetrics headline(fontFor(TextStyle::headline));
    const QFontMetrics callout(fontFor(TextStyle::callout));
    const QFontMetrics caption(fontFor(TextStyle::caption));
    const QFontMetrics late(lateFont());
    const int left = padding + barWidth + barGap;
    const int right = width - padding;
    int y = padding;

    // The header row: the dates keep their width, the name gives way.
    const int headerHeight = std::max({headline.height(), callout.height(), late.height() + 4});
    const int datesWidth = callout.horizontalAdvance(m_dates);
    l.dates = QRect(right - datesWidth, y + (headerHeight - callout.height()) / 2, datesWidth, callout.height());
    const int lateWidth = m_late ? late.horizontalAdvance(QStringLiteral("Late")) + 12 : 0;
    // What is left for the name once the dates, the gaps and the mark are set aside, never below
    // zero on a narrow card. At width 400 with dates of 100 and a mark of 40, the dates start at
    // 286 and the name gets 286 - 8 - 32 - 48 = 198.
    const int nameRoom = std::max(0, l.dates.left() - rowSpacing - left - (m_late ? lateWidth + 8 : 0));
    l.nameText = headline.elidedText(m_name, Qt::ElideRight, nameRoom);
    // The rectangle is as narrow as the shortened text, so that the mark follows the name directly
    // instead of standing at the end of the room.
    const int nameWidth = std::min(headline.horizontalAdvance(l.nameText), nameRoom);
    l.name = QRect(left, y + (headerHeight - headline.height()) / 2, nameWidth, headline.height());
    if (m_late)
        l.late =
            QRect(l.name.right() + 1 + 8, y + (headerHeight - late.height() - 4) / 2, lateWidth, late.height() + 4);
    y += headerHeight + rowSpacing;

    l.detailLines = detailLinesFor(m_details, fontFor(TextStyle::body), right - left);
    if (!l.detailLines.isEmpty()) {
        const QFontMetrics body(fontFor(TextStyle::body));
        l.details = QRect(left, y, right - left, body.lineSpacing() * int(l.detailLines.size()));
        y = l.details.bottom() + 1 + rowSpacing;
    }

    l.progress = QRect(left, y, right - left, progressHeight);
    y += progressHeight + rowSpacing;

    // The counts stand whole: one that would run past the card starts a line.
    int x = left;
    const QStringList texts = countTexts(m_progress);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const bool blocked = i == 3;
        const int markWidth = blocked ? markIconSize + 4 : 0;
        const int textWidth = caption.horizontalAdvance(texts[i]);
        // The icon's width counts too, so icon and text move together: at x = 250, a text of 150
        // would end at 400, past 386, and goes to the next line. A count already at the left edge
        // stays there even if it is too wide, as a new line would give it no more room.
        if (x > left && x + markWidth + textWidth > right) {
            x = left;
            y += caption.height() + 2;
        }
        if (blocked) {
            l.blockedIcon = QRect(x, y + (caption.height() - markIconSize) / 2, markIconSize, markIconSize);
            x += markWidth;
        }
        l.counts.emplace_back(x, y, textWidth, caption.height());
        x += textWidth + countSpacing;
    }
    y += caption.height() + padding;
    // The bar runs the full height inside the padding, so it has to wait for the final `y`: a card
    // 120 high gets a bar of 120 - 28 = 92.
    l.bar = QRect(padding, padding, barWidth, y - 2 * padding);
    l.height = y;
    return l;
}

int EpicCard::heightForWidth(int width) const { return layout(width).height; }

std::vector<QRect> EpicCard::countRects() const { return layout(width()).counts; }

QSize EpicCard::sizeHint() const
{
    // The card asks for at least 400 pixels, and its height is worked out for that same width,
    // since a narrower one could wrap more lines.
    const int width = std::max(this->width(), 400);
    return {width, heightForWidth(width)};
}

QStringList EpicCard::detailLines() const { return layout(width()).detailLines; }

QRect EpicCard::partRect(Part part) const
{
    const Layout l = layout(width());
    switch (part) {
    case Part::colourBar:
        return l.bar;
    case Part::name:
        return l.name;
    case Part::lateMark:
        return l.late;
    case Part::dates:
        return l.dates;
    case Part::details:
        return l.details;
    case Part::progressBar:
        return l.progress;
    case Part::counts:
        // Spans from the first count to the last, which may stand on different lines.
        return l.counts.empty() ? QRect() : l.counts.front().united(l.counts.back());
    case Part::blockedCount:
        return l.counts.size() > 3 ? l.counts[3] : QRect();
    }
    return {};
}

void EpicCard::paintEvent(QPaintEvent*)
{
    const Layout l = layout(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(hasFocus() ? accentColour() : separatorColour(), 1));
    painter.setBrush(palette().color(QPalette::Base));
    // Half a pixel inwards puts the one-pixel outline on pixel centres; on the edge itself it
    // would be blurred and half cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(l.bar, 3, 3);

    painter.setFont(fontFor(TextStyle::headline));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.nameText);

    if (m_late) {
        painter.setFont(lateFont());
        Capsule{QStringLiteral("Late"), problemColour()}.paint(painter, l.late);
    }

    painter.setFont(fontFor(TextStyle::callout));
    painter.setPen(datesColour());
    painter.drawText(l.dates, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_dates);

    if (!l.detailLines.isEmpty()) {
        painter.setFont(fontFor(TextStyle::body));
        painter.setPen(secondaryTextColour());
        // The same line spacing that layout() used for the height of the details, so the lines
        // fill that rectangle exactly.
        const int lineHeight = QFontMetrics(fontFor(TextStyle::body)).lineSpacing();
        for (qsizetype i = 0; i < l.detailLines.size(); ++i)
            painter.drawText(
                QRect(l.details.left(), l.details.top() + int(i) * lineHeight, l.details.width(), lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.detailLines[i]);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE5, 0xE7, 0xEB));
    painter.drawRoundedRect(l.progress, progressHeight / 2.0, progressHeight / 2.0);
    const double fraction = m_progress.fractionDone();
    if (fraction > 0) {
        QRectF done = l.progress;
        // The filled part is at least as wide as the bar is high, so its rounded ends keep their
        // shape: 1% of 354 is 3.54 and is drawn as 6. With nothing done, no filled part is drawn.
        done.setWidth(std::max<double>(progressHeight, done.width() * fraction));
        painter.setBrush(m_colour);
        painter.drawRoundedRect(done, progressHeight / 2.0, progressHeight / 2.0);
    }

    painter.setFont(fontFor(TextStyle::caption));
    // Made from the same progress as the rectangles in `l.counts`, so one index serves both.
    const QStringList texts = countTexts(m_progress);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const bool blocked = i == 3;
        if (blocked)
            painter.drawPixmap(
                l.blockedIcon.topLeft(),
                symbolPixmap(QStringLiteral("hand.raised.fill"), problemColour(), markIconSize, devicePixelRatioF()));
        painter.setPen(blocked ? problemColour() : secondaryTextColour());
        painter.drawText(l.counts[std::size_t(i)], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts[i]);
    }
}

void EpicCard::mousePressEvent(QMouseEvent* event)
{
    // Remembers a left press for the release to complete; a press of another button clears it.
    // Accepting the event keeps it from going on to the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void EpicCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both press and release of the left button, with the release still on the card,
    // so dragging off before letting go cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // A card that has not been given an epic has a null id and stays silent, here as for the keys.
    if (click && !m_epicID.isNull())
        emit clicked(m_epicID);
}

void EpicCard::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && !m_epicID.isNull()) {
        emit clicked(m_epicID);
        return;
    }
    // Other keys, and these ones on a card without an epic, take the ordinary path, which lets the
    // parent handle them.
    QWidget::keyPressEvent(event);
}
