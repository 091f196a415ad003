#pragma once

#include <QMargins>
#include <QScrollArea>

#include <optional>

// A vertical scroll area around a column of controls, which takes the focus
// by Tab only (a click leaves the keyboard where it was), in one of two shapes:
// - at most `maxWidth` wide and centred in anything wider, with `padding` on
//   every side and the scroll bar always shown: the Forecast and Flow tabs;
// - as wide as the view, with `margins` around it, never scrolling sideways
//   and with the scroll bar as needed: the body of a sheet or a panel.
class ColumnScrollArea : public QScrollArea {
    Q_OBJECT
public:
    ColumnScrollArea(QWidget* column, int maxWidth, int padding, QWidget* parent = nullptr);
    ColumnScrollArea(QWidget* column, const QMargins& margins, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<int> m_maxWidth;
    int m_padding = 0;
};
