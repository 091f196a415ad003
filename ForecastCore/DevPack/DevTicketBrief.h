#pragma once

#include "Model/Instant.h"
#include "Model/ModelEnums.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

class Ticket;

// One ticket as the developer reads it in a pack: a plain copy, made once,
// that does not follow later changes of the ticket.
struct DevTicketBrief {
    struct ChecklistLine {
        QString title;
        bool isDone = false;
        bool operator==(const ChecklistLine&) const = default;
    };
    struct CommentLine {
        QString body;
        Instant date; // the comment's creation; whoever shows it formats it
        bool operator==(const CommentLine&) const = default;
    };

    QUuid id;
    QString reference; // "WEB-12"
    QString title;
    QString details;
    TicketPriority priority = TicketPriority::medium;
    QString columnName; // empty without a column
    std::optional<QString> epicName;
    QStringList tags;
    std::optional<Instant> dueDate;
    bool isBlocked = false;               // flagged, or waiting on a blocker that is still open
    std::vector<ChecklistLine> checklist; // by position
    std::vector<CommentLine> comments;    // oldest first; empty unless asked for
    // "WEB-3 Title" of each other ticket (the title's shown part), in the
    // order the links are held.
    QStringList blockedBy; // every blocker, also finished ones
    QStringList blocks;
    QStringList related;   // both directions: a ticket linked both ways is listed twice
    QStringList fileNames; // as stored, oldest link first

    bool operator==(const DevTicketBrief&) const = default;
};

// The brief of `ticket`; its comments are read only when `includeComments`.
DevTicketBrief brief(const Ticket& ticket, bool includeComments);
