#pragma once

// A project with people and flagged tickets for the development pack tests,
// in a store file of its own so that saves can be made to fail.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <ostream>

#include "StoreFixture.h"

// Texts as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

struct DevPackFixture : StoreFixture {
    static constexpr Instant monday9March = Instant(1'773'014'400); // 2026-03-09 00:00 UTC
    QTemporaryDir linked;

    BoardColumn* columnNamed(const QString& name) const
    {
        for (BoardColumn* c : project->sortedColumns())
            if (c->name() == name)
                return c;
        return nullptr;
    }

    Person* person(const QString& name, const QString& email = QString())
    {
        Person* made = service.createPerson(name);
        if (!email.isEmpty())
            made->setEmail(email);
        context.save();
        return made;
    }

    Ticket* flagged(const QString& title, Person* assignee, const QString& columnName = QStringLiteral("Backlog"),
                    TicketPriority priority = TicketPriority::medium)
    {
        Ticket* ticket = service.createTicket(*project, title, QString(), priority, columnNamed(columnName), nullptr,
                                              std::nullopt, {}, now);
        service.setThisWeek(*ticket, true);
        if (assignee)
            service.setAssignee(*ticket, assignee);
        return ticket;
    }

    // A file of `size` bytes linked to the ticket through the service, as a user links it.
    QString linkFile(Ticket& ticket, const QString& name, qint64 size, char fill = 'x')
    {
        const QString path = linked.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, fill);
        for (qint64 left = size; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        file.close();
        service.addFileLink(ticket, path, now);
        return path;
    }
};
