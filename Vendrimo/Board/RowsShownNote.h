#pragma once

#include "Kit/WrappingLabel.h"

#include <QWidget>

#include <algorithm>

class QLabel;
class QPushButton;

// Under a section of the ticket editor whose list is longer than it lays out:
// "Showing the first 50 of 2500 links." and "Show more", which lays out a
// page more. The rows shown never pass `ceiling`, the most a ticket may hold,
// so a store written by hand with far more items still costs one bounded set
// of rows; the note tells how many there are. A list read from its end (the
// comments, whose newest matter most) shows its latest rows instead.
class RowsShownNote : public QWidget {
    Q_OBJECT
public:
    static constexpr qsizetype pageSize = 50;
    enum class Shown { first, latest };

    // `items` names what is counted, in the plural ("links").
    RowsShownNote(QString items, qsizetype ceiling, Shown shown = Shown::first, QWidget* parent = nullptr);

    // How many rows a list of `total` items lays out now.
    qsizetype shownOf(qsizetype total) const { return std::min(total, m_limit); }
    // Shows or hides the note for a list of `total` items.
    void showFor(qsizetype total);

    // "Showing the first 50 of 2500 links." or "Showing the latest 50 of 2500 comments."
    static QString sentence(Shown which, qsizetype shown, qsizetype total, const QString& items);

    WrappingLabel* label() const { return m_label; }
    QPushButton* moreButton() const { return m_more; }

signals:
    // "Show more" raised the limit: the section lays out its rows again.
    void moreShown();

private:
    QString m_items;
    Shown m_shown;
    qsizetype m_ceiling;
    qsizetype m_limit;
    WrappingLabel* m_label;
    QPushButton* m_more;
};
