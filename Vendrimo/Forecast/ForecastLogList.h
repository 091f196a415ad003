#pragma once

#include "Forecast/ForecastLogRow.h"

#include <QUuid>
#include <QWidget>

#include <vector>

// The rows of the forecast log, newest first, painted by this one widget with
// a divider between rows: a log of a thousand entries costs one widget, and
// only the rows in view are drawn. A click on a row's trash mark asks to
// delete that entry.
class ForecastLogList : public QWidget {
    Q_OBJECT
public:
    explicit ForecastLogList(QWidget* parent = nullptr);

    void setRows(std::vector<ForecastLogRow> rows);
    const std::vector<ForecastLogRow>& rows() const { return m_rows; }
    // Where a row is drawn, in this widget's coordinates.
    QRect rowRect(std::size_t index) const;
    QRect deleteRect(std::size_t index) const;
    // The number of dividers drawn: one between each two rows.
    std::size_t dividerCount() const { return m_rows.empty() ? 0 : m_rows.size() - 1; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void deleteRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The row under a point, or none.
    std::optional<std::size_t> rowAt(int y) const;

    std::vector<ForecastLogRow> m_rows;
    std::vector<int> m_tops; // top of each row, then the total height
    std::optional<std::size_t> m_hoveredDelete;
};
