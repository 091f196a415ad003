#pragma once

#include "Board/CalendarDayCell.h"
#include "Board/TicketFilter.h"
#include "Kit/Clock.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class Epic;
class ModelContext;
class Project;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class Ticket;
struct ModelChange;

// The Calendar mode: one month of the user's calendar in whole weeks, each day
// listing as small pills the tickets due that day (those that pass the window's
// filter) and the days on which the project's epics start and are due. A click
// on a pill asks to open the ticket or the epic. The header names the month and
// steps a month back, to today's month, or a month on. It only reads.
class CalendarView : public QWidget {
    Q_OBJECT
public:
    CalendarView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent = nullptr,
                 Clock clock = {});

    // One pill's subject. Within a day: the epics' due days first, then their
    // start days, then the tickets, each kind in the order of its identifier
    // text ("d-", "s-" or "t-" and the upper-case UUID).
    struct Item {
        CalendarDayCell::PillKind kind = CalendarDayCell::PillKind::ticket;
        Ticket* ticket = nullptr;
        Epic* epic = nullptr;
        QString id;

        int rank() const;
    };
    // Every item of the project by its day in `calendar`: the filtered tickets
    // by their due day, every epic (unfiltered) by its due and start days.
    static std::map<QDate, std::vector<Item>> itemsByDay(const Project& project, const TicketFilter& filter,
                                                         const UserCalendar& calendar);
    // Open and due on a day before `today`; a ticket due today is not overdue.
    static bool isOverdue(const Ticket& ticket, QDate today, const UserCalendar& calendar);
    // The locale's short weekday names starting with the calendar's first weekday.
    static QStringList weekdaySymbols(const UserCalendar& calendar, const QLocale& locale = QLocale());
    // The full month name and the year: "October 2026".
    static QString monthTitle(QDate day, const QLocale& locale = QLocale());

    void setFilter(const TicketFilter& filter);
    // Where today is and in which calendar the month is laid out; tests pin them.
    void setClock(Clock clock);
    void setCalendar(const UserCalendar& calendar);

    // Moves `months` months on (back when negative); the day of the month stays
    // where the target month has it and becomes its last day otherwise.
    void step(int months);
    // The month of today.
    void showToday();
    Instant monthAnchor() const { return m_anchor; }

    QLabel* titleLabel() const { return m_title; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* todayButton() const { return m_today; }
    QPushButton* nextButton() const { return m_next; }
    QStringList weekdayTexts() const;
    // The cells of the month shown, week by week.
    std::vector<CalendarDayCell*> cells() const;
    CalendarDayCell* cell(QDate day) const;

signals:
    void openTicketRequested(Ticket* ticket);
    void openEpicRequested(Epic* epic);

private:
    // The shown project, while it is stored.
    Project* project() const;
    void modelChanged(const ModelChange& change);
    void refresh();
    void pillClicked(CalendarDayCell::PillKind kind, const QUuid& id);
    CalendarDayCell::Pill pillFor(const Item& item, QDate today) const;

    ModelContext& m_context;
    QUuid m_projectID;
    TicketFilter m_filter;
    Clock m_clock;
    UserCalendar m_calendar = UserCalendar::current();
    Instant m_anchor;

    QLabel* m_title;
    QPushButton* m_previous;
    QPushButton* m_today;
    QPushButton* m_next;
    std::vector<QLabel*> m_weekdays;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    std::vector<CalendarDayCell*> m_cells;
    std::size_t m_shownCells = 0;
};
