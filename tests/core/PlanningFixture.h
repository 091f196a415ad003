/*
 * Gives planning tests a small board to work on and a way to check that a refused operation
 * changed nothing. SetUp builds and saves the project before each test; the helpers then insert
 * further objects into the same context without saving them. The context takes each object over,
 * and tests work with the plain pointer it returns.
 */
#pragma once

#include "BoardService.h"
#include "Models.h"
#include "PMError.h"
#include "Persistence.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <memory>

// A store in memory with one project on a board of Backlog, Doing and Done,
// built straight through the model classes.
class PlanningFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = Persistence::makeContainer(true);
        project = makeProject("Atlas");
        backlog = project->sortedColumns()[0];
        doing = project->sortedColumns()[1];
        done = project->sortedColumns()[2];
        // Starts each test with nothing pending; expectRefusal fails on any unsaved change,
        // whoever made it.
        context().save();
    }

    ModelContext& context() { return container->mainContext(); }
    BoardService service() { return BoardService(context()); }

    Project* makeProject(const char* name)
    {
        Project* made = context().insert(std::make_unique<Project>(QString::fromUtf8(name), QStringLiteral("ATL"),
                                                                   Instant(1'700'000'000)));
        const std::pair<const char*, ColumnType> columns[] = {
            {"Backlog", ColumnType::backlog}, {"Doing", ColumnType::inProgress}, {"Done", ColumnType::done}};
        // Positions run 0, 1, 2 in the order of the table, and SetUp picks the columns out of
        // sortedColumns() by that order.
        qint64 position = 0;
        for (const auto& [columnName, type] : columns) {
            BoardColumn* column = context().insert(
                std::make_unique<BoardColumn>(QString::fromUtf8(columnName), position++, type, std::nullopt));
            column->setProject(made);
        }
        return made;
    }

    Ticket* addTicket(BoardColumn* column, qint64 number = 0, Project* owner = nullptr)
    {
        Project* into = owner ? owner : project;
        // Zero asks for the next number by count: with two tickets in the project, the new one
        // gets 3 and the title "T3".
        if (number == 0)
            number = into->tickets().size() + 1;
        Ticket* ticket = context().insert(std::make_unique<Ticket>(number, QStringLiteral("T%1").arg(number),
                                                                   QString(), TicketPriority::medium, number,
                                                                   into->createdAt()));
        ticket->setProject(into);
        ticket->setColumn(column);
        return ticket;
    }

    Epic* addEpic(const char* name, Project* owner = nullptr)
    {
        Epic* epic = context().insert(std::make_unique<Epic>(QString::fromUtf8(name), std::nullopt, std::nullopt));
        epic->setProject(owner ? owner : project);
        return epic;
    }

    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
    BoardColumn* backlog = nullptr;
    BoardColumn* doing = nullptr;
    BoardColumn* done = nullptr;
};

// The instant of a wall-clock time in a zone.
inline Instant at(const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0)
{
    // The zone decides the instant: midnight on 1 January in a zone two hours ahead of UTC is
    // 22:00 UTC on 31 December.
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), zone));
}

// Runs `operation`, which must throw exactly `expected`, and checks that the
// refusal left nothing unsaved behind.
template <class Error>
void expectRefusal(ModelContext& context, const Error& expected, const std::function<void()>& operation)
{
    try {
        operation();
        ADD_FAILURE() << "expected the refusal: " << expected.sentence().toStdString();
    } catch (const Error& error) {
        EXPECT_EQ(error, expected) << error.sentence().toStdString();
    }
    // Save whatever the test has set up before calling this, since changes pending from earlier
    // would be blamed on the refusal.
    EXPECT_FALSE(context.hasChanges()) << "a refusal changed the model";
}
