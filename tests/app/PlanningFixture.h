#pragma once

#include "Kit/ErrorAlert.h"
#include "Model/UserCalendar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "BoardFixture.h"

// The board fixture with the epics, iterations and dated instants that the
// planning views' tests build again and again.
struct PlanningFixture : BoardFixture {
    UserCalendar calendar = UserCalendar::current();

    // The start of a day of the user's calendar.
    Instant day(int year, int month, int dayOfMonth) const
    {
        return calendar.startOfDay(QDate(year, month, dayOfMonth));
    }
    Instant daysFromToday(int days) const { return calendar.startOfDay(calendar.dayOf(Instant::now()).addDays(days)); }

    Epic* epic(const QString& name, std::optional<Instant> due = std::nullopt)
    {
        return service.createEpic(*project, name, std::nullopt, due);
    }
    Iteration* iteration(const QString& name, Instant start, Instant end)
    {
        return service.createIteration(*project, name, QString(), start, end);
    }
    Iteration* iteration(const QString& name) { return iteration(name, daysFromToday(0), daysFromToday(13)); }
    Ticket* ticket(const QString& title, BoardColumn* column, Epic* epic = nullptr, Iteration* iteration = nullptr,
                   TicketPriority priority = TicketPriority::medium)
    {
        Ticket* made = service.createTicket(*project, title, QString(), priority, column, epic, std::nullopt, {}, now);
        if (iteration)
            service.setIteration(*made, iteration);
        return made;
    }
};

// Presses the button of a message box whose text is `text`; false when it has none.
inline bool pressMessageButton(QMessageBox* box, const QString& text)
{
    if (!box)
        return false;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text) {
            button->click();
            QApplication::processEvents();
            return true;
        }
    return false;
}

// The sentence an error alert shows now, or "" when none; closes the alert.
inline QString takeAlert(ErrorAlert* alert)
{
    const QString sentence = alert->pending().value_or(QString());
    if (alert->alert())
        alert->alert()->done(0);
    QApplication::processEvents();
    return sentence;
}
