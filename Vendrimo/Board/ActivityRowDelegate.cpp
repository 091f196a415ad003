/*
 * Measures and paints activity rows in two layouts, one with the caption beside the text and one
 * with it below. Both sizeHint() and paint() go through heightFor() for wrapped text, so the
 * caption is drawn right under the height that was reserved. Wrapped heights are cached by text
 * and width, because laying out text is the costly step. The fonts are fixed at construction,
 * which is why the cache key leaves them out.
 */
#include "Board/ActivityRowDelegate.h"

#include "Board/ActivityRowsModel.h"
#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// These gaps are added in heightFor() and taken off again in paint(), so a change to the sum in
// one needs the same change in the other.
constexpr int verticalPadding = 4;
constexpr int lineGap = 2;
constexpr int captionGap = 12;

// Long words and paths break where they must instead of running out of the row.
QTextOption wrapping()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Breaks the text into lines with the same wrapping option that paint() uses and adds up their
// heights. The lines are given no positions, since nothing is drawn from this layout.
int wrappedHeight(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A view not yet laid out can have no width, so at least one pixel is used.
        line.setLineWidth(std::max(width, 1));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up, as 33.2 cut to 33 would clip the last line.
    return qCeil(height);
}

int widthOf(const QStyleOptionViewItem& option)
{
    // The viewport's width leaves out the scroll bar and frame, so text is measured at the width
    // rows really get.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

// Members are initialised in the order the class declares them, so the fonts must stay declared
// before the line heights measured from them.
ActivityRowDelegate::ActivityRowDelegate(Layout layout, QObject* parent)
    : QStyledItemDelegate(parent),
      m_layout(layout),
      m_body(fontFor(TextStyle::body)),
      m_caption(fontFor(TextStyle::caption)),
      m_bodyLine(QFontMetrics(m_body).height()),
      m_captionLine(QFontMetrics(m_caption).height())
{
}

int ActivityRowDelegate::heightFor(const QModelIndex& index, int width) const
{
    if (m_layout == Layout::sideBySide)
        return m_bodyLine + 2 * verticalPadding;
    std::pair<QString, int> key{index.data(Qt::DisplayRole).toString(), width};
    auto found = m_wrappedHeights.constFind(key);
    if (found == m_wrappedHeights.constEnd()) {
        // The cache is emptied whole once it passes 20,000 entries; dragging a window edge adds
        // one for each text at each new width.
        if (m_wrappedHeights.size() > 20'000)
            m_wrappedHeights.clear();
        const int height = std::max(wrappedHeight(key.first, m_body, width), m_bodyLine);
        found = m_wrappedHeights.insert(std::move(key), height);
    }
    // A text 40 high with a caption line of 14 gives 40 + 2 + 14 + 8 = 64.
    return *found + lineGap + m_captionLine + 2 * verticalPadding;
}

QSize ActivityRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = widthOf(option);
    return {width, heightFor(index, width)};
}

void ActivityRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view uses one painter for many rows, so the font and pen set here are undone at the end.
    painter->save();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString captionText = index.data(ActivityRowsModel::captionRole).toString();
    const QRect area = option.rect.adjusted(0, verticalPadding, 0, -verticalPadding);
    const QFont& bodyFont = m_body;
    const QFont& captionFont = m_caption;
    const QColor textColour = option.palette.color(QPalette::Text);
    if (m_layout == Layout::sideBySide) {
        const QFontMetrics metrics(bodyFont);
        const int captionWidth = metrics.horizontalAdvance(captionText);
        // QRect::right() is left + width - 1, hence the + 1. In an area 300 wide from 0, a caption
        // of 80 starts at 299 - 80 + 1 = 220 and the text gets 300 - 80 - 12 = 208.
        const QRect captionRect(area.right() - captionWidth + 1, area.top(), captionWidth, area.height());
        const QRect textRect(area.left(), area.top(), std::max(0, area.width() - captionWidth - captionGap),
                             area.height());
        painter->setFont(bodyFont);
        painter->setPen(textColour);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->setPen(secondaryTextColour());
        painter->drawText(captionRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, captionText);
    } else {
        // Works back from the row's height to the text's part: 64 - 2 - 14 - 8 = 40.
        const int textHeight = heightFor(index, area.width()) - lineGap - m_captionLine - 2 * verticalPadding;
        painter->setFont(bodyFont);
        painter->setPen(textColour);
        painter->drawText(QRectF(area.left(), area.top(), area.width(), textHeight), text, wrapping());
        painter->setFont(captionFont);
        painter->setPen(secondaryTextColour());
        painter->drawText(QRect(area.left(), area.top() + textHeight + lineGap, area.width(), m_captionLine),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, captionText);
    }
    painter->restore();
}
