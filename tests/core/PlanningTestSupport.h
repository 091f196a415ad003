#pragma once

#include "BoardService.h"
#include "Models.h"
#include "PMError.h"
#include "Persistence.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// An in-memory store with one project of two columns, and the board service over
// it; tickets are made straight through the model classes.
class PlanningTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    Project* project = newProject(QStringLiteral("Web shop"));
    BoardColumn* todo = newColumn(*project, QStringLiteral("To Do"), 0, ColumnType::backlog);

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        return context.insert(std::make_unique<T>(std::forward<Args>(args)...));
    }

    Project* newProject(const QString& name)
    {
        return make<Project>(name, QStringLiteral("WEB"), Instant(1'700'000'000));
    }
    BoardColumn* newColumn(Project& owner, const QString& name, qint64 position, ColumnType type)
    {
        BoardColumn* column = make<BoardColumn>(name, position, type, std::nullopt);
        column->setProject(&owner);
        return column;
    }
    // A ticket in the first column of `owner`, or in no project at all.
    Ticket* newTicket(const QString& title, Project* owner = nullptr)
    {
        Project* into = owner ? owner : project;
        const qint64 number = into->nextTicketNumber();
        into->setNextTicketNumber(number + 1);
        Ticket* ticket = make<Ticket>(number, title, QString(), TicketPriority::medium, 0, Instant(1'700'000'100));
        ticket->setProject(into);
        if (into == project)
            ticket->setColumn(todo);
        return ticket;
    }
    Ticket* newLooseTicket(const QString& title)
    {
        return make<Ticket>(0, title, QString(), TicketPriority::medium, 0, Instant(1'700'000'100));
    }
};

// Runs `operation` and expects it to throw exactly `expected`.
inline void expectRefusal(const std::function<void()>& operation, const PMError& expected)
{
    try {
        operation();
        ADD_FAILURE() << "expected: " << expected.sentence().toStdString();
    } catch (const PMError& error) {
        EXPECT_EQ(error, expected) << "got: " << error.sentence().toStdString()
                                   << "\nexpected: " << expected.sentence().toStdString();
    }
}
