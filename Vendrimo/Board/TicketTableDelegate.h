#pragma once

#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

// Paints the cells of a ticket table that are more than a text: the title with
// its marks and checklist progress, the priority dot, the assignee badge and
// the "Restore" button; the other cells are plain texts. Tool tips name the
// mark under the pointer.
class TicketTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int spacing = 6;
    // Between a cell's edges and what it draws.
    static constexpr int cellPadding = 6;
    static constexpr int markSize = 13;
    static constexpr int badgeSize = 18;
    static constexpr int dotSize = 8;

    // Where the parts of a cell are drawn within `cell`, for painting, tool tips and clicks.
    enum class Part { blockedMark, thisWeekMark, badge, dot, restoreButton };
    static QRect partRect(const QModelIndex& index, const QRect& cell, Part part);
    // The text a cell of plain text draws in `option.rect`, cut with "…" to its room.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void restoreClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
