#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

// Draws a row of ActivityRowsModel as plain text: on one line with its caption
// at the trailing edge (history), or wrapped with the caption in small
// secondary type below it (comments). Rows are as tall as their text at the
// view's width.
class ActivityRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Layout { sideBySide, stacked };

    explicit ActivityRowDelegate(Layout layout, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The row's height at a given width of the view.
    int heightFor(const QModelIndex& index, int width) const;

private:
    Layout m_layout;
    QFont m_body;
    QFont m_caption;
    int m_bodyLine;
    int m_captionLine;
    // A wrapped text's height at a width: the list and the form ask for each
    // row's height more than once while they settle.
    mutable QHash<std::pair<QString, int>, int> m_wrappedHeights;
};
