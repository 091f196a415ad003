#pragma once

// The fixtures of the board service tests, each an in-memory store of its own.

#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/PMError.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "StoreTestSupport.h"

// A store of its own in memory, and the board service over it.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { container = Persistence::makeContainer(true); }

    ModelContext& context() { return container->mainContext(); }
    BoardService service() { return BoardService(context()); }

    std::unique_ptr<ModelContainer> container;
};

// A store of its own (in memory unless a test opens a file) with a project on
// the standard board, made through the service.
class BoardServiceFixture : public StoreFixture {
protected:
    static constexpr Instant t0 = Instant(1'767'225'600); // 2026-01-01 00:00 UTC

    Project* standardProject(const QString& name = QStringLiteral("Web shop"))
    {
        return service().createProject(name, std::nullopt, t0, ColumnTemplate::standard());
    }

    static BoardColumn* column(const Project& project, const QString& name)
    {
        for (BoardColumn* c : project.columns())
            if (c->name() == name)
                return c;
        ADD_FAILURE() << "no column " << name.toStdString();
        return nullptr;
    }

    static QStringList columnNames(const Project& project)
    {
        QStringList names;
        for (const BoardColumn* c : project.sortedColumns())
            names.append(c->name());
        return names;
    }

    static std::vector<qint64> columnPositions(const Project& project)
    {
        std::vector<qint64> positions;
        for (const BoardColumn* c : project.sortedColumns())
            positions.push_back(c->position());
        return positions;
    }

    // Titles of the column's active cards, in position order.
    static QStringList cardTitles(const BoardColumn& column)
    {
        QStringList titles;
        for (const Ticket* t : column.activeTickets())
            titles.append(t->title());
        return titles;
    }

    static std::vector<qint64> cardPositions(const BoardColumn& column)
    {
        std::vector<qint64> positions;
        for (const Ticket* t : column.activeTickets())
            positions.push_back(t->position());
        return positions;
    }

    static std::vector<qint64> zeroTo(qint64 n)
    {
        std::vector<qint64> positions;
        for (qint64 i = 0; i < n; ++i)
            positions.push_back(i);
        return positions;
    }

    Ticket* card(Project& project, const QString& title, BoardColumn* in = nullptr, Instant at = t0)
    {
        return service().createTicket(project, title, QString(), TicketPriority::medium, in, nullptr, std::nullopt, {},
                                      at);
    }

    // Reopens the store on a file, so that another connection can hold its lock.
    QString openFileStore()
    {
        path = folder.filePath(QStringLiteral("Vendrimo.store"));
        container = Persistence::openContainer(path);
        context().setBusyTimeout(0);
        return path;
    }

    // Runs `action` while another connection holds the write lock: its save fails.
    void whileStoreLocked(const std::function<void()>& action) { ::whileStoreLocked(path, action); }

    QTemporaryDir folder;
    QString path;
};

// A store in memory with one project on a board of Backlog, Doing and Done,
// built straight through the model classes.
class PlanningFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        project = makeProject("Atlas");
        backlog = project->sortedColumns()[0];
        doing = project->sortedColumns()[1];
        done = project->sortedColumns()[2];
        context().save();
    }

    Project* makeProject(const char* name)
    {
        Project* made = context().insert(
            std::make_unique<Project>(QString::fromUtf8(name), QStringLiteral("ATL"), Instant(1'700'000'000)));
        const std::pair<const char*, ColumnType> columns[] = {
            {"Backlog", ColumnType::backlog}, {"Doing", ColumnType::inProgress}, {"Done", ColumnType::done}};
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
        if (number == 0)
            number = into->tickets().size() + 1;
        Ticket* ticket = context().insert(std::make_unique<Ticket>(number, QStringLiteral("T%1").arg(number), QString(),
                                                                   TicketPriority::medium, number, into->createdAt()));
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

    Project* project = nullptr;
    BoardColumn* backlog = nullptr;
    BoardColumn* doing = nullptr;
    BoardColumn* done = nullptr;
};

// The instant of a wall-clock time in a zone.
inline Instant at(const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), zone));
}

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
