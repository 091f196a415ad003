#pragma once

#include <QString>

#include <array>
#include <optional>

// The small enumerations that the model stores as raw integers or texts. Each
// has an exact conversion from its raw value, which yields nothing for anything
// else (for decoding files), and a reader of stored values that never fails and
// falls back to a fixed case (for reading the store, which must always open).

// ---- Ticket priority: stored as 0 to 3, ordered low < medium < high < urgent.

enum class TicketPriority { low = 0, medium = 1, high = 2, urgent = 3 };

inline constexpr std::array<TicketPriority, 4> allTicketPriorities = {TicketPriority::low, TicketPriority::medium,
                                                                      TicketPriority::high, TicketPriority::urgent};

qint64 rawValue(TicketPriority priority);
std::optional<TicketPriority> ticketPriorityFromRawValue(qint64 raw);
// Any stored value outside 0 to 3 reads as medium.
TicketPriority ticketPriorityFromStored(qint64 stored);
// "Low", "Medium", "High", "Urgent".
QString label(TicketPriority priority);

// ---- Ticket link kind: a blocked_by link runs from the blocked ticket to its blocker.

enum class LinkKind { blockedBy, relatedTo };

inline constexpr std::array<LinkKind, 2> allLinkKinds = {LinkKind::blockedBy, LinkKind::relatedTo};

// "blocked_by", "related_to".
QString rawValue(LinkKind kind);
std::optional<LinkKind> linkKindFromRawValue(const QString& text);
// Only the exact text "blocked_by" blocks; every other text reads as related_to,
// so a damaged link can never hold a ticket back.
LinkKind linkKindFromStored(const QString& stored);

// ---- Forecast kind of a logged forecast.

enum class ForecastKind { when, byDate };

inline constexpr std::array<ForecastKind, 2> allForecastKinds = {ForecastKind::when, ForecastKind::byDate};

// "when", "by_date".
QString rawValue(ForecastKind kind);
std::optional<ForecastKind> forecastKindFromRawValue(const QString& text);
// Only the exact text "by_date" reads as byDate; every other text as when.
ForecastKind forecastKindFromStored(const QString& stored);

// ---- Iteration state: derived from the start and close times, never stored.

enum class IterationState { planned, active, closed };

inline constexpr std::array<IterationState, 3> allIterationStates = {IterationState::planned, IterationState::active,
                                                                     IterationState::closed};

// "planned", "active", "closed".
QString rawValue(IterationState state);
std::optional<IterationState> iterationStateFromRawValue(const QString& text);
// "Planned", "Active", "Closed".
QString label(IterationState state);
