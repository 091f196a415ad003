#pragma once

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

#include "StoreLock.h"

// A project in a store file of its own, for windows whose saves must fail:
// the context waits for no lock, so a save under whileStoreLocked fails at once.
struct StoreFixture {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Vendrimo.store"));
    std::unique_ptr<ModelContainer> container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    Instant now = Instant::now();
    Project* project =
        service.createProject(QStringLiteral("Atlas"), QStringLiteral("ATL"), now, ColumnTemplate::standard());

    StoreFixture() { context.setBusyTimeout(0); }

    BoardColumn* column(int position) const { return project->sortedColumns()[static_cast<size_t>(position)]; }

    // Runs SQL on the store file through a connection of its own, as another
    // program would: a trigger that refuses some writes makes a save fail part-way.
    void sql(const char* statement) const
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close(other);
    }
    // The one text in the store file that `query` selects.
    QString storedText(const char* query) const
    {
        sqlite3* other = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(other, query, -1, &statement, nullptr);
        QString text;
        if (sqlite3_step(statement) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(other);
        return text;
    }

    Ticket* add(const QString& title, int position = 0)
    {
        return service.createTicket(*project, title, QString(), TicketPriority::medium, column(position), nullptr,
                                    std::nullopt, {}, now);
    }
};
