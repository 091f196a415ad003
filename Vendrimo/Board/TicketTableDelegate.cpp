/*
 * Draws ticket table cells and answers their tool tips and clicks from one shared geometry. The
 * field behind an index decides which parts a cell has, and the place of each part is computed
 * afresh from the cell's rectangle and the model's roles, with nothing cached. Painting, help and
 * clicks ask for the same rectangles, so a mark reacts exactly where it is drawn. Text takes the
 * room left after the parts. A click on the button leaves as a signal; the delegate changes no
 * ticket itself.
 */
#include "Board/TicketTableDelegate.h"

#include "Board/TicketTableModel.h"
#include "Kit/Appearance.h"
#include "Kit/AssigneeBadge.h"
#include "Kit/ViewHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Empty for an invalid index or for a model that is not directly a TicketTableModel, such as a
// proxy. Callers compare the optional with a field, so an empty one matches no special cell:
// partRect() finds no part and paint() draws plain text.
std::optional<TicketField> fieldOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TicketTableModel*>(index.model());
    if (!model || index.column() < 0 || index.column() >= model->columnCount())
        return std::nullopt;
    return model->field(index.column());
}

// QRect::center() rounds down for an even height, hence the extra pixel. In a cell with top 0 and
// height 30 the centre is 14, so a size of 18 starts at 14 - 9 + 1 = 6 and leaves 6 pixels above
// and below. With height 31 and size 13 it is 15 - 6 = 9, with 9 on both sides.
QRect centredSquare(int left, const QRect& cell, int size)
{
    return {left, cell.center().y() - size / 2 + (cell.height() % 2 == 0 ? 1 : 0), size, size};
}

// Eliding and drawing both start from this rectangle, so a text is cut to the width it is drawn
// in: 88 pixels of a 100 pixel cell.
QRect contentRect(const QRect& cell)
{
    using Delegate = TicketTableDelegate;
    return cell.adjusted(Delegate::cellPadding, 0, -Delegate::cellPadding, 0);
}

// Only measures the button; the text painted on it comes from the model's display role. The two
// strings must stay equal, or the button no longer fits its label.
QString restoreText() { return QStringLiteral("Restore"); }

} // namespace

// A part the cell does not have gives a null rectangle, which contains no point, so callers can
// test any part on any cell without checking the field first.
QRect TicketTableDelegate::partRect(const QModelIndex& index, const QRect& cell, Part part)
{
    const std::optional<TicketField> field = fieldOf(index);
    if (!field)
        return {};
    const QRect content = contentRect(cell);
    switch (part) {
    case Part::blockedMark:
    case Part::thisWeekMark: {
        if (field != TicketField::markedTitle)
            return {};
        const bool blocked = index.data(TicketTableModel::blockedRole).toBool();
        const bool thisWeek = index.data(TicketTableModel::thisWeekRole).toBool();
        if (part == Part::blockedMark)
            return blocked ? centredSquare(content.left(), content, markSize) : QRect();
        if (!thisWeek)
            return {};
        // The week mark moves right only when the blocked mark is there. With the cell's left edge
        // at 0 it stands at 6 alone, and at 6 + 13 + 6 = 25 behind a blocked mark.
        return centredSquare(content.left() + (blocked ? markSize + spacing : 0), content, markSize);
    }
    case Part::badge:
        if (field != TicketField::assignee || index.data(TicketTableModel::badgeInitialsRole).toString().isEmpty())
            return {};
        return centredSquare(content.left(), content, badgeSize);
    case Part::dot:
        return field == TicketField::priority ? centredSquare(content.left(), content, dotSize) : QRect();
    case Part::restoreButton: {
        if (field != TicketField::restore)
            return {};
        const int width = QFontMetrics(QApplication::font()).horizontalAdvance(restoreText()) + 12;
        return {cell.center().x() - width / 2, cell.top() + 3, width, cell.height() - 6};
    }
    }
    return {};
}

// Expects the option as the view passed it and fills in a copy from the index, so the caller's
// option stays unchanged.
QString TicketTableDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, contentRect(opt.rect).width());
}

void TicketTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is kept aside and then cleared, so the style draws the background, selection and
    // focus but no text of its own. Without this the title would appear twice, once beneath the
    // marks.
    const QString text = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    // On the selection's fill every text is the selection's text colour.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor textColour = selected                          ? opt.palette.color(QPalette::HighlightedText)
                              : foreground.canConvert<QColor>() ? foreground.value<QColor>()
                                                                : opt.palette.color(QPalette::Text);

    // The view goes on using this painter for other cells, so the pen, brush, font and render hint
    // set below must be undone by the restore() at the end. An early return in between would break
    // that pairing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = opt.rect;
    QRect content = contentRect(cell);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const std::optional<TicketField> field = fieldOf(index);

    if (field == TicketField::markedTitle) {
        for (const auto& [part, symbol, colour] :
             {std::tuple{Part::blockedMark, QStringLiteral("hand.raised.fill"), problemColour()},
              std::tuple{Part::thisWeekMark, QStringLiteral("calendar.badge.clock"), accentColour()}}) {
            const QRect mark = partRect(index, cell, part);
            if (mark.isNull())
                continue;
            painter->drawPixmap(mark, symbolPixmap(symbol, colour, markSize, ratio));
            // Text begins after the last mark drawn. With both marks in a cell starting at 0, the
            // second covers 25 to 37 and the title starts at 37 + 1 + 6 = 44.
            content.setLeft(mark.right() + 1 + spacing);
        }
        const QString checklist = index.data(TicketTableModel::checklistRole).toString();
        QFont caption = fontFor(TextStyle::caption);
        // The checklist's room, gap included, is taken off before the title is elided, so a long
        // title shrinks and the progress stays readable. With 200 pixels of content and a 24 pixel
        // checklist, the title gets 200 - 30 = 170. The max() below keeps a very narrow column
        // from asking for a negative width.
        const int checklistWidth =
            checklist.isEmpty() ? 0 : QFontMetrics(caption).horizontalAdvance(checklist) + spacing;
        painter->setFont(opt.font);
        painter->setPen(textColour);
        const QString elided =
            opt.fontMetrics.elidedText(text, Qt::ElideRight, std::max(0, content.width() - checklistWidth));
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
        if (!checklist.isEmpty()) {
            // Follows the title as cut, not the column's right edge, so the progress sits directly
            // behind a short title.
            const int x = content.left() + opt.fontMetrics.horizontalAdvance(elided) + spacing;
            painter->setFont(caption);
            painter->setPen(selected ? textColour : secondaryTextColour());
            painter->drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, checklist);
        }
    } else if (field == TicketField::priority) {
        const QRect dot = partRect(index, cell, Part::dot);
        painter->setPen(Qt::NoPen);
        painter->setBrush(index.data(TicketTableModel::dotColourRole).value<QColor>());
        painter->drawEllipse(dot);
        content.setLeft(dot.right() + 1 + spacing);
        painter->setPen(textColour);
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          opt.fontMetrics.elidedText(text, Qt::ElideRight, content.width()));
    } else if (field == TicketField::assignee) {
        const QRect badge = partRect(index, cell, Part::badge);
        // Without initials there is no badge, and the name starts at the cell's padding.
        if (!badge.isNull()) {
            AssigneeBadge::paint(*painter, badge, index.data(TicketTableModel::badgeInitialsRole).toString(),
                                 index.data(TicketTableModel::badgeColourRole).value<QColor>());
            content.setLeft(badge.right() + 1 + spacing);
        }
        painter->setFont(opt.font);
        painter->setPen(textColour);
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          opt.fontMetrics.elidedText(text, Qt::ElideRight, content.width()));
    } else if (field == TicketField::restore) {
        const QRect button = partRect(index, cell, Part::restoreButton);
        // The flag comes from the item's state, not from the button's rectangle, so the highlight
        // may show while the pointer is beside the button; a click counts only inside it.
        const bool hovered = opt.state & QStyle::State_MouseOver;
        if (hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(31, 35, 40, 18));
            painter->drawRoundedRect(button, 5, 5);
        }
        painter->setPen(textColour);
        painter->drawText(button, Qt::AlignCenter | Qt::TextSingleLine, text);
    } else {
        painter->setFont(opt.font);
        painter->setPen(textColour);
        // Drawn through shownText(), so what that method reports is what the cell shows.
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText(option, index));
    }
    painter->restore();
}

bool TicketTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // Other help requests, such as What's This, keep the standard handling.
    if (!event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString help;
    if (partRect(index, option.rect, Part::blockedMark).contains(event->pos()))
        help = QStringLiteral("Blocked");
    else if (partRect(index, option.rect, Part::thisWeekMark).contains(event->pos()))
        help = QStringLiteral("In this week's development pack");
    else if (partRect(index, option.rect, Part::badge).contains(event->pos()))
        help = index.data(Qt::DisplayRole).toString();
    // Off the marks and the badge an earlier tip is taken down. Returning true also keeps the base
    // class from showing a tip of its own.
    if (help.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(help), view);
    return true;
}

bool TicketTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    // The button acts on release of the left button. The event is consumed then; other events, and
    // releases beside the button, go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton
            && partRect(index, option.rect, Part::restoreButton).contains(mouse->position().toPoint())) {
            emit restoreClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
