#pragma once

#include "DevPack/DevTicketBrief.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

// The rows of one pack's box, painted by one widget: each brief's reference,
// its title on one line, how many checklist items, comments and files the
// pack carries for it, and its priority. Built once per plan, so a week of
// hundreds of tickets costs one widget per pack.
class DevPackTicketRows : public QWidget {
    Q_OBJECT
public:
    explicit DevPackTicketRows(std::vector<DevTicketBrief> briefs, QWidget* parent = nullptr);

    enum class Count { checklist, comments, files };
    static int count(const DevTicketBrief& brief, Count which);
    static QString symbol(Count which);
    static QString toolTip(Count which);

    // The reference column's least width; a wider code widens it.
    static constexpr int referenceWidth = 70;
    static constexpr int spacing = 8;

    int rowCount() const { return int(m_briefs.size()); }
    int rowHeight() const;
    // Where a row's count label stands, for tool tips and tests.
    QRect countRect(int row, Count which) const;
    // The code and the title as drawn in a row, each cut to its room.
    QString shownReference(int row) const;
    QString shownTitle(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int countWidth() const;
    int referenceColumn() const;
    void measure();
    int priorityWidth() const;
    QRect titleRect(int row) const;

    std::vector<DevTicketBrief> m_briefs;
    int m_widestCount = 0;
    int m_widestReference = referenceWidth;
};
