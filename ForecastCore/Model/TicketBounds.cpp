/*
 * Sums both directions, so the limit covers them together, not each alone.
 */
#include "Model/TicketBounds.h"

#include "Model/Models.h"

namespace TicketBounds {

qsizetype linkCount(const Ticket& ticket) { return ticket.outgoingLinks().size() + ticket.incomingLinks().size(); }

} // namespace TicketBounds
