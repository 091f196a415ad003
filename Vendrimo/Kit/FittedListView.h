#pragma once

#include <QListView>

#include <functional>

// A list that is as tall as its rows and never scrolls by itself, for a list
// inside a scrolling form: the form scrolls it with everything else, and only
// the rows in sight are painted. Row heights come from `rowHeight` at the
// list's width, measured again when the width or the rows change.
class FittedListView : public QListView {
    Q_OBJECT
public:
    using RowHeight = std::function<int(const QModelIndex& index, int width)>;

    explicit FittedListView(RowHeight rowHeight, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rowsChanged();

    RowHeight m_rowHeight;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
