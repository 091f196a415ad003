/*
 * Pairs each kind of refusal with the sentence shown to the user; of is the one place where the
 * two are joined.
 */
#include "Forecast/ForecastServiceError.h"

namespace {

QString sentenceOf(ForecastServiceError::Kind kind)
{
    using Kind = ForecastServiceError::Kind;
    switch (kind) {
    case Kind::targetNotInFuture:
        return QStringLiteral("Choose a date after today.");
    case Kind::horizonTooFar:
        return QStringLiteral("That date is more than ten years away.");
    case Kind::invalidEstimate:
        return QStringLiteral("The weekly estimate must be a number from 0 to 1000.");
    case Kind::missingTarget:
        return QStringLiteral("A date is needed for this forecast.");
    case Kind::invalidShare:
        return QStringLiteral("The share of capacity must be above 0 and at most 100 per cent.");
    }
    // Reached only by a value outside the enum. With no default label in the switch, compilers can
    // warn when a new kind lacks its sentence.
    return {};
}

} // namespace

ForecastServiceError::ForecastServiceError(Kind kind, QString sentence)
    : UserFacingError(std::move(sentence)), m_kind(kind)
{
}

ForecastServiceError ForecastServiceError::of(Kind kind) { return {kind, sentenceOf(kind)}; }
