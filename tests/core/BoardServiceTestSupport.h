#pragma once

#include "BoardError.h"
#include "BoardService.h"
#include "Persistence.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>

// A store of its own (in memory unless a test opens a file) with a project on
// the standard board, made through the service.
class BoardServiceFixture : public ::testing::Test {
protected:
    static constexpr Instant t0 = Instant(1'767'225'600); // 2026-01-01 00:00 UTC

    void SetUp() override { container = Persistence::makeContainer(true); }

    ModelContext& context() { return container->mainContext(); }
    BoardService service() { return BoardService(context()); }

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

    // Runs `action`, which must refuse with `expected` and leave nothing unsaved.
    void expectRefusal(const BoardError& expected, const std::function<void()>& action)
    {
        try {
            action();
            ADD_FAILURE() << "no refusal; expected: " << expected.what();
        } catch (const BoardError& error) {
            EXPECT_EQ(error, expected) << error.what();
            EXPECT_EQ(error.sentence(), expected.sentence());
        }
        EXPECT_FALSE(context().hasChanges()) << "a refusal changed the model";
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
    void whileStoreLocked(const std::function<void()>& action)
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        action();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    std::unique_ptr<ModelContainer> container;
    QTemporaryDir folder;
    QString path;
};
