#pragma once

#include <QtGlobal>

class Ticket;

// How many items one ticket may hold in each of its lists: far above any real
// ticket, so that no way in (the editor, the services, an import, a restore)
// can bring a list whose showing, storing or reading costs without bound. The
// same numbers hold on every way in; a store written before them, or by hand,
// may hold more, and is still read and shown in part.
namespace TicketBounds {

constexpr qsizetype maxChecklistItems = 1'000;
constexpr qsizetype maxTags = 1'000;
constexpr qsizetype maxLinks = 1'000;
constexpr qsizetype maxFileLinks = 1'000;

// What maxLinks bounds: the links of every kind that name the ticket, at
// either end.
qsizetype linkCount(const Ticket& ticket);

} // namespace TicketBounds
