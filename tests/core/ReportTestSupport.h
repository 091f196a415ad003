#pragma once

#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/UserCalendar.h"

#include <QTimeZone>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "ForecastTestSupport.h"
#include "XLSXPrinters.h" // readable QString in failure output

// An in-memory store with one project keyed WEB and three columns, one of each
// type; tickets and the rest are made straight through the model classes.
class ReportTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Project* project = make<Project>(QStringLiteral("Web shop"), QStringLiteral("WEB"), at(2026, 1, 1));
    BoardColumn* backlog = newColumn(QStringLiteral("Backlog"), 0, ColumnType::backlog);
    BoardColumn* doing = newColumn(QStringLiteral("Doing"), 1, ColumnType::inProgress);
    BoardColumn* done = newColumn(QStringLiteral("Done"), 2, ColumnType::done);
    UserCalendar utc{QTimeZone("UTC"), Qt::Monday};

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        return context.insert(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // An instant given as a UTC day and time.
    static Instant at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
    {
        return Instant(static_cast<double>(CivilDate(year, month, day).daysSinceEpoch()) * 86'400.0 + hour * 3600.0
                       + minute * 60.0 + second);
    }

    BoardColumn* newColumn(const QString& name, qint64 position, ColumnType type)
    {
        BoardColumn* column = make<BoardColumn>(name, position, type, std::nullopt);
        column->setProject(project);
        return column;
    }
    // The next-numbered ticket of the project, created at `created`, in `column` (none: no column).
    Ticket* newTicket(BoardColumn* column, Instant created = at(2026, 1, 2), const QString& title = {})
    {
        const qint64 number = project->nextTicketNumber();
        project->setNextTicketNumber(number + 1);
        Ticket* ticket = make<Ticket>(number, title.isEmpty() ? QStringLiteral("Ticket %1").arg(number) : title,
                                      QString(), TicketPriority::medium, 0, created);
        ticket->setProject(project);
        ticket->setColumn(column);
        return ticket;
    }
    Ticket* finishedTicket(Instant completed, Instant created = at(2026, 1, 2))
    {
        Ticket* ticket = newTicket(done, created);
        ticket->setStartedAt(created);
        ticket->setCompletedAt(completed);
        return ticket;
    }
    void blockOn(Ticket* blocked, Ticket* blocker, LinkKind kind = LinkKind::blockedBy)
    {
        TicketLink* link = make<TicketLink>(kind, Instant(0));
        link->setSource(blocked);
        link->setTarget(blocker);
    }
    Person* newPerson(const QString& name) { return make<Person>(name, std::nullopt); }
    // A logged forecast of the project with its texts as stored; the rest is set afterwards.
    ForecastRecord* newRecord(const QString& kindRaw, const QString& asOfDay, const QStringList& resultDays,
                              qint64 backlog = 10, Instant runAt = at(2026, 3, 1))
    {
        ForecastRecord* record = make<ForecastRecord>(
            ForecastRecordValues{.runAt = runAt, .asOf = CivilDate(2026, 1, 1), .backlog = backlog});
        record->setKindRaw(kindRaw);
        record->setAsOfDay(asOfDay);
        record->setResultDays(resultDays);
        record->setProject(project);
        return record;
    }
    Epic* newEpic(const QString& name, std::optional<Instant> due = std::nullopt)
    {
        Epic* epic = make<Epic>(name, std::nullopt, due);
        epic->setProject(project);
        return epic;
    }
};
