/*
 * Checks Instant's conversion to and from QDateTime, its ordering and its arithmetic.
 */
#include "Model/Instant.h"

#include <gtest/gtest.h>

TEST(Instant, RoundTripsThroughDateTimeAtMillisecondPrecision)
{
    const Instant moment(1'790'000'000.1234);
    const QDateTime dateTime = moment.toDateTime();
    EXPECT_EQ(dateTime.timeSpec(), Qt::UTC);
    // The fraction .1234 becomes 123 ms; the remaining 0.4 ms is lost.
    EXPECT_EQ(dateTime.toMSecsSinceEpoch(), 1'790'000'000'123);
    EXPECT_DOUBLE_EQ(Instant::fromDateTime(dateTime).secondsSince1970, 1'790'000'000.123);
    EXPECT_LT(Instant(1.0), Instant(1.5));
    EXPECT_EQ(Instant(2.0).addingSeconds(0.5), Instant(2.5));
}
