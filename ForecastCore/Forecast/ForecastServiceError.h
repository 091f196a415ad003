/*
 * Defines the error thrown when a forecast request is refused. Callers use the named factories,
 * which go through of to attach the sentence, and can then branch on kind.
 */
#pragma once

#include "Model/UserFacingError.h"

#include <QHashFunctions>

// Refusals of the forecast service: targets, horizons, the cold-start
// estimate and the share of capacity. Equal when the case is equal.
class ForecastServiceError : public UserFacingError {
public:
    enum class Kind {
        targetNotInFuture,
        horizonTooFar,
        invalidEstimate,
        missingTarget,
        invalidShare,
    };

    static ForecastServiceError of(Kind kind);

    static ForecastServiceError targetNotInFuture() { return of(Kind::targetNotInFuture); }
    static ForecastServiceError horizonTooFar() { return of(Kind::horizonTooFar); }
    static ForecastServiceError invalidEstimate() { return of(Kind::invalidEstimate); }
    static ForecastServiceError missingTarget() { return of(Kind::missingTarget); }
    static ForecastServiceError invalidShare() { return of(Kind::invalidShare); }

    Kind kind() const { return m_kind; }

    friend bool operator==(const ForecastServiceError& a, const ForecastServiceError& b)
    {
        return a.m_kind == b.m_kind;
    }

private:
    // Private, so outside code cannot pair a kind with another sentence; this is why comparing
    // kinds alone is enough for equality.
    ForecastServiceError(Kind kind, QString sentence);

    Kind m_kind;
};

// Hashes the same field that equality compares, so equal errors hash alike for a given seed, as
// QHash and QSet require.
inline size_t qHash(const ForecastServiceError& error, size_t seed = 0)
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}
