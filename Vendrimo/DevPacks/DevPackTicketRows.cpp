/*
 * Paints a pack's ticket briefs as rows of text and icons in a single widget, with no child widget
 * per ticket. Every position is worked out from the font, the widget's width and two column widths
 * that measure() stores, so painting, size hints and tool tips agree as long as they go through
 * the same helpers. Columns are placed from the right edge: priority, then the three counts, then
 * the title in whatever is left beside the reference. measure() has to run again whenever the font
 * changes, before the next row is laid out.
 */
#include "DevPacks/DevPackTicketRows.h"

#include "Kit/Appearance.h"
#include "Kit/TicketCodeWidth.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/Text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>

namespace {

// The order here is the order of the count columns from left to right. titleRect() ends the title
// at the checklist column, so checklist has to stay first.
constexpr std::array<DevPackTicketRows::Count, 3> counts = {
    DevPackTicketRows::Count::checklist, DevPackTicketRows::Count::comments, DevPackTicketRows::Count::files};
constexpr int iconSize = 13;
constexpr int iconGap = 3;

QFont rowFont() { return fontFor(TextStyle::callout); }

} // namespace

DevPackTicketRows::DevPackTicketRows(std::vector<DevTicketBrief> briefs, QWidget* parent)
    : QWidget(parent), m_briefs(std::move(briefs))
{
    // The font is set before measure(), which reads it back through font(). The explicit call
    // fills in the widths even where setFont() changes nothing and so sends no FontChange.
    setFont(rowFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    measure();
}

int DevPackTicketRows::count(const DevTicketBrief& brief, Count which)
{
    switch (which) {
    case Count::checklist:
        return int(brief.checklist.size());
    case Count::comments:
        return int(brief.comments.size());
    case Count::files:
        return int(brief.fileNames.size());
    }
    return 0;
}

QString DevPackTicketRows::symbol(Count which)
{
    switch (which) {
    case Count::checklist:
        return QStringLiteral("checklist");
    case Count::comments:
        return QStringLiteral("text.bubble");
    case Count::files:
        return QStringLiteral("paperclip");
    }
    return {};
}

QString DevPackTicketRows::toolTip(Count which)
{
    switch (which) {
    case Count::checklist:
        return QStringLiteral("Checklist items in the pack");
    case Count::comments:
        return QStringLiteral("Comments in the pack");
    case Count::files:
        return QStringLiteral("Attached files");
    }
    return {};
}

// The text is centred vertically, so the 6 extra pixels become 3 above and 3 below.
int DevPackTicketRows::rowHeight() const { return QFontMetrics(font()).height() + 6; }

int DevPackTicketRows::countWidth() const { return iconSize + iconGap + m_widestCount; }

int DevPackTicketRows::referenceColumn() const { return m_widestReference; }

// Three digits' room, or the widest count's where a pack carries more, and the
// reference column's least width or the widest code's: a number is never cut.
// Measured once per font, not per row painted.
void DevPackTicketRows::measure()
{
    // The widths start at their least values and only grow, so each call begins afresh and a
    // smaller font can narrow the columns again.
    const QFontMetrics metrics(font());
    m_widestCount = metrics.horizontalAdvance(QStringLiteral("000"));
    std::vector<QString> references;
    references.reserve(m_briefs.size());
    for (const DevTicketBrief& brief : m_briefs) {
        for (Count which : counts)
            m_widestCount = std::max(m_widestCount, metrics.horizontalAdvance(plainIntegerText(count(brief, which))));
        references.push_back(brief.reference);
    }
    m_widestReference = std::max<int>(
        referenceWidth, TicketCodeWidth::inPixels(TicketCodeWidth::widestCode(references), QFontMetricsF(font())));
}

QString DevPackTicketRows::shownReference(int row) const
{
    return QFontMetrics(font()).elidedText(Text::shownPart(m_briefs[size_t(row)].reference), Qt::ElideRight,
                                           referenceColumn());
}

int DevPackTicketRows::priorityWidth() const
{
    // The column is sized by this one word plus 4 pixels, not by the labels in the briefs, so it
    // is the same for every pack in a given font.
    return QFontMetrics(font()).horizontalAdvance(QStringLiteral("Medium")) + 4;
}

QRect DevPackTicketRows::countRect(int row, Count which) const
{
    // The index counts columns from the left, and the 3 and 2 below stand for the number of counts
    // and the gaps between them; they must change together with the array. With right at 502, a
    // count width of 37 and spacing 8, checklist starts at 502 - 111 - 16 = 375, comments at 420
    // and files at 465, ending at 502.
    const int index = int(std::find(counts.begin(), counts.end(), which) - counts.begin());
    const int right = width() - priorityWidth() - spacing;
    const int left = right - (3 - index) * countWidth() - (2 - index) * spacing;
    return QRect(left, row * rowHeight(), countWidth(), rowHeight());
}

QRect DevPackTicketRows::titleRect(int row) const
{
    const int left = referenceColumn() + spacing;
    const int right = countRect(row, Count::checklist).left() - spacing;
    // In a narrow widget the counts can reach into the reference column; the width then stops at 0
    // instead of going negative.
    return QRect(left, row * rowHeight(), std::max(0, right - left), rowHeight());
}

QString DevPackTicketRows::shownTitle(int row) const
{
    // Line breaks become spaces before the text is measured and cut, so a title of several lines
    // is still drawn on one.
    QString title = Text::shownPart(m_briefs[size_t(row)].title);
    title.replace(u'\n', u' ');
    return QFontMetrics(font()).elidedText(title, Qt::ElideRight, titleRect(row).width());
}

// Both hints give the same height, and the vertical policy is Fixed, so a layout keeps the widget
// exactly as tall as its rows.
QSize DevPackTicketRows::sizeHint() const { return QSize(560, rowCount() * rowHeight()); }

QSize DevPackTicketRows::minimumSizeHint() const { return QSize(300, rowCount() * rowHeight()); }

void DevPackTicketRows::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor secondary = secondaryTextColour();
    const QColor ink = palette().color(QPalette::WindowText);
    // Only rows touched by the exposed area are drawn. With rows 20 pixels high, an area from y 45
    // to 99 gives rows 2 to 4. The limits keep the index inside m_briefs, and with no briefs last
    // is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / rowHeight());
    const int last = std::min(rowCount() - 1, event->rect().bottom() / rowHeight());
    const int references = referenceColumn();
    for (int row = first; row <= last; ++row) {
        const DevTicketBrief& brief = m_briefs[size_t(row)];
        const int top = row * rowHeight();
        painter.setPen(secondary);
        painter.drawText(QRect(0, top, references, rowHeight()), Qt::AlignLeft | Qt::AlignVCenter, shownReference(row));
        painter.setPen(ink);
        painter.drawText(titleRect(row), Qt::AlignLeft | Qt::AlignVCenter, shownTitle(row));
        for (Count which : counts) {
            const QRect box = countRect(row, which);
            const QPixmap icon = symbolPixmap(symbol(which), secondary, iconSize, devicePixelRatioF());
            painter.drawPixmap(QPoint(box.left(), box.top() + (box.height() - iconSize) / 2), icon);
            painter.setPen(secondary);
            painter.drawText(box.adjusted(iconSize + iconGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             plainIntegerText(count(brief, which)));
        }
        // The pen is still the secondary colour left by the counts loop, so the priority takes
        // that colour too.
        painter.drawText(QRect(width() - priorityWidth(), top, priorityWidth(), rowHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, label(brief.priority));
    }
}

bool DevPackTicketRows::event(QEvent* event)
{
    // The widths are renewed before the event goes on to QWidget, so whatever it does about the
    // new font already finds the new columns.
    if (event->type() == QEvent::FontChange)
        measure();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = help->pos().y() / rowHeight();
        if (row >= 0 && row < rowCount()) {
            for (Count which : counts)
                if (countRect(row, which).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), plainToolTip(toolTip(which)), this, countRect(row, which));
                    return true;
                }
        }
        // Away from the counts an old tip is taken down, and the ignored event can pass on to the
        // parent widget.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
