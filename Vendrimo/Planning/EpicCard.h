#pragma once

#include "Board/EpicProgress.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QColor>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class Epic;

// The card of one epic in the Epics view: a bar in the epic's colour, the
// name with a "Late" mark and the dates, the details in two lines at most, a
// progress bar and the counts of its tickets. The whole card is painted by
// this one widget from a copy of what it shows, taken by setEpic, so a view
// can hand cards from epic to epic and none ever reads a deleted epic. A
// click anywhere on it (or Return while it has the focus) asks to edit it.
class EpicCard : public QWidget {
    Q_OBJECT
public:
    explicit EpicCard(QWidget* parent = nullptr);

    // Shows another epic, or the same one after it changed; lateness is
    // judged at `now`.
    void setEpic(const Epic& epic, Instant now);
    const QUuid& epicID() const { return m_epicID; }

    // "Start → Due", "From Start", "Due Due" or "No dates", each day as the
    // locale writes it briefly.
    static QString datesText(const std::optional<Instant>& start, const std::optional<Instant>& due,
                             const UserCalendar& calendar = UserCalendar::current(), const QLocale& locale = QLocale());
    // "3 of 10 done (30%)", "5 not started", "2 in progress" and, only with
    // blocked tickets, "1 blocked".
    static QStringList countTexts(const EpicProgress& progress);

    // What is drawn, for tests.
    const QString& name() const { return m_name; }
    const QString& dates() const { return m_dates; }
    bool isLate() const { return m_late; }
    const EpicProgress& progress() const { return m_progress; }
    const QColor& colour() const { return m_colour; }
    QStringList detailLines() const;
    QStringList countsAsDrawn() const { return countTexts(m_progress); }
    QColor datesColour() const;
    enum class Part { colourBar, name, lateMark, dates, details, progressBar, counts, blockedCount };
    QRect partRect(Part part) const;
    // Where each count is drawn, whole: a count that would run past the card
    // starts a line of its own.
    std::vector<QRect> countRects() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void clicked(const QUuid& epicID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Layout;
    Layout layout(int width) const;

    QUuid m_epicID;
    QString m_name;
    QString m_details;
    QString m_dates;
    bool m_late = false;
    EpicProgress m_progress;
    QColor m_colour;
    bool m_pressed = false;
};
