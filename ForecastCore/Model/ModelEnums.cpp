/*
 * Turns the model's enumerations into raw numbers or texts and back. The text decoders share one
 * search that encodes each listed case with rawValue and compares, so the spellings they accept
 * are exactly the ones written. The stored-value readers instead settle on a fixed case when
 * nothing fits.
 */
#include "Model/ModelEnums.h"

namespace {

// A case missing from the array is never found, even if rawValue can write it. The comparison is
// case-sensitive.
template <typename Enum, std::size_t N>
std::optional<Enum> matchRawValue(const std::array<Enum, N>& cases, const QString& text)
{
    for (Enum value : cases) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}

} // namespace

qint64 rawValue(TicketPriority priority) { return static_cast<qint64>(priority); }

std::optional<TicketPriority> ticketPriorityFromRawValue(qint64 raw)
{
    // Checked before the cast, so that no number without an enumerator becomes a priority: 3 gives
    // urgent, 4 gives nothing, which ticketPriorityFromStored turns into medium. A new priority
    // needs a wider bound here.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<TicketPriority>(raw);
}

TicketPriority ticketPriorityFromStored(qint64 stored)
{
    return ticketPriorityFromRawValue(stored).value_or(TicketPriority::medium);
}

QString label(TicketPriority priority)
{
    switch (priority) {
    case TicketPriority::low:
        return QStringLiteral("Low");
    case TicketPriority::medium:
        return QStringLiteral("Medium");
    case TicketPriority::high:
        return QStringLiteral("High");
    case TicketPriority::urgent:
        return QStringLiteral("Urgent");
    }
    return QStringLiteral("Medium");
}

QString rawValue(LinkKind kind)
{
    // A further kind would also be written as "related_to" and so be lost on reading.
    return kind == LinkKind::blockedBy ? QStringLiteral("blocked_by") : QStringLiteral("related_to");
}

std::optional<LinkKind> linkKindFromRawValue(const QString& text) { return matchRawValue(allLinkKinds, text); }

LinkKind linkKindFromStored(const QString& stored)
{
    return stored == rawValue(LinkKind::blockedBy) ? LinkKind::blockedBy : LinkKind::relatedTo;
}

QString rawValue(ForecastKind kind)
{
    return kind == ForecastKind::byDate ? QStringLiteral("by_date") : QStringLiteral("when");
}

std::optional<ForecastKind> forecastKindFromRawValue(const QString& text)
{
    return matchRawValue(allForecastKinds, text);
}

ForecastKind forecastKindFromStored(const QString& stored)
{
    return stored == rawValue(ForecastKind::byDate) ? ForecastKind::byDate : ForecastKind::when;
}

QString rawValue(IterationState state)
{
    switch (state) {
    case IterationState::planned:
        return QStringLiteral("planned");
    case IterationState::active:
        return QStringLiteral("active");
    case IterationState::closed:
        return QStringLiteral("closed");
    }
    // Reached only by a value that is no enumerator.
    return QStringLiteral("planned");
}

std::optional<IterationState> iterationStateFromRawValue(const QString& text)
{
    return matchRawValue(allIterationStates, text);
}

// Display text only: iterationStateFromRawValue accepts "active" but not "Active".
QString label(IterationState state)
{
    switch (state) {
    case IterationState::planned:
        return QStringLiteral("Planned");
    case IterationState::active:
        return QStringLiteral("Active");
    case IterationState::closed:
        return QStringLiteral("Closed");
    }
    return QStringLiteral("Planned");
}
