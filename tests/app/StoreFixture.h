#pragma once

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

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

    Ticket* add(const QString& title, int position = 0)
    {
        return service.createTicket(*project, title, QString(), TicketPriority::medium, column(position), nullptr,
                                    std::nullopt, {}, now);
    }
};
