#pragma once

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/ColumnView.h"
#include "Board/TicketCard.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A project in memory with a Backlog, an In Progress column (limit 3) and a
// Done column, and the few moves the board's tests make again and again.
struct BoardFixture {
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    Instant now = Instant::now();
    Project* project = service.createProject(QStringLiteral("Mobile app"), QStringLiteral("MOB"), now,
                                             {{QStringLiteral("Backlog"), ColumnType::backlog, std::nullopt},
                                              {QStringLiteral("In Progress"), ColumnType::inProgress, 3},
                                              {QStringLiteral("Done"), ColumnType::done, std::nullopt}});
    BoardColumn* backlog = project->sortedColumns()[0];
    BoardColumn* inProgress = project->sortedColumns()[1];
    BoardColumn* done = project->sortedColumns()[2];

    Ticket* add(const QString& title, BoardColumn* column = nullptr, Project* in = nullptr)
    {
        Project* target = in ? in : project;
        return service.createTicket(*target, title, QString(), TicketPriority::medium, column ? column : nullptr,
                                    nullptr, std::nullopt, {}, now);
    }

    // `count` tickets in the backlog made in one step, each then given to
    // `then`, saved once: a list of thousands without thousands of saves.
    std::vector<Ticket*> addMany(int count, const std::function<void(Ticket&)>& then = {})
    {
        std::vector<Ticket*> made;
        ModelOperation operation(context);
        for (int i = 0; i < count; ++i) {
            made.push_back(add(QStringLiteral("Ticket %1").arg(i + 1)));
            if (then)
                then(*made.back());
        }
        operation.commit();
        return made;
    }

    static QStringList titles(const std::vector<Ticket*>& tickets)
    {
        QStringList result;
        for (const Ticket* ticket : tickets)
            result << ticket->title();
        return result;
    }
};

// Drags `ticket` over `column` and drops it at `position` (column
// coordinates) as the platform would; true when the column accepted it.
inline bool dropOnColumn(ColumnView* column, const QMimeData* mime, const QPoint& position)
{
    QDragEnterEvent enter(position, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(column, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(position, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(column, &move);
    QDropEvent drop(QPointF(position), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(column, &drop);
    return drop.isAccepted();
}

inline bool dropTicket(ColumnView* column, const Ticket* ticket, const QPoint& position)
{
    std::unique_ptr<QMimeData> mime(TicketDragItem{ticket->id()}.toMimeData());
    return dropOnColumn(column, mime.get(), position);
}

// The middle of the card of `ticket` in column coordinates.
inline QPoint cardCentre(ColumnView* column, Ticket* ticket)
{
    TicketCard* card = column->showCard(ticket);
    return card ? card->mapTo(column, card->rect().center()) : QPoint();
}

// Free space of the column: its header, beside the name.
inline QPoint freeSpace(ColumnView* column) { return column->nameLabel()->geometry().center(); }
