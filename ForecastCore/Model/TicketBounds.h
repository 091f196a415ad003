#pragma once

#include <QtGlobal>

// How many items one ticket may hold in each of its lists: far above any real
// ticket, so that no way in (the editor, the services, an import, a restore)
// can bring a list whose showing, storing or reading costs without bound. The
// same numbers hold on every way in; a store written before them, or by hand,
// may hold more, and is still read and shown in part.
namespace TicketBounds {

constexpr qsizetype maxChecklistItems = 1'000;
constexpr qsizetype maxTags = 1'000;
// Links of every kind that name the ticket at either end.
constexpr qsizetype maxLinks = 1'000;
constexpr qsizetype maxFileLinks = 1'000;

} // namespace TicketBounds
