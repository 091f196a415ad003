#pragma once

#include <QScrollArea>

// A vertical scroll area around a column of content that is at most
// `maxWidth` wide and centred in anything wider, with `padding` on every side:
// the shape of the Forecast and Flow tabs.
class ColumnScrollArea : public QScrollArea {
    Q_OBJECT
public:
    ColumnScrollArea(QWidget* column, int maxWidth, int padding, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_maxWidth;
    int m_padding;
};
