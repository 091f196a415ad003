#pragma once

#include <QColor>
#include <QDate>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <vector>

// One day of the calendar's month grid, painted whole: the day number (on the
// accent capsule when it is today), up to three pills and "+N more" below.
// A pill copies what it shows, so the cell never reads a model object; a
// click hands back the pill's kind and identifier. Its text is drawn in its
// colour made just dark enough to read on the pill's fill (4.5 : 1), so a
// pale epic colour still names its epic through the stripe or border.
class CalendarDayCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxPills = 3;
    static constexpr int minimumHeight = 112;
    static constexpr int pillHeight = 18;
    static constexpr int padding = 5;
    static constexpr int spacing = 3;

    enum class PillKind { ticket, epicDue, epicStart };
    struct Pill {
        PillKind kind = PillKind::ticket;
        QUuid id;          // the ticket's or the epic's
        QString text;      // the title, the epic's name, or "Starts: " and the name (their shown parts)
        QString help;      // the tool tip
        QColor textColour; // as meant; pillInk() is what is drawn
        QColor barColour;  // the epic's colour: a ticket's stripe, an epic's border
        bool struckThrough = false;
        bool blocked = false;
    };

    explicit CalendarDayCell(QWidget* parent = nullptr);

    // `itemCount` may exceed the pills given: the rest are counted in "+N more".
    void setDay(QDate day, bool inMonth, bool isToday, std::vector<Pill> pills, qsizetype itemCount);

    QDate day() const { return m_day; }
    bool isInMonth() const { return m_inMonth; }
    bool isToday() const { return m_today; }
    const std::vector<Pill>& pills() const { return m_pills; }
    QString dayNumberText() const;
    // "+2 more" for a day of five items, empty for three or fewer.
    QString moreText() const;
    QRect dayNumberRect() const;
    QRect pillRect(std::size_t index) const;
    QColor dayNumberColour() const;
    // The colours a pill is drawn in: what lies under its text, and its text.
    QColor pillFill(std::size_t index) const;
    QColor pillInk(std::size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pillClicked(CalendarDayCell::PillKind kind, const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor background() const;
    int pillAt(const QPoint& point) const;

    QDate m_day;
    bool m_inMonth = true;
    bool m_today = false;
    std::vector<Pill> m_pills;
    qsizetype m_itemCount = 0;
};
