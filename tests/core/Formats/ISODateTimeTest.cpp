/*
 * Pins down which date texts ISODateTime::parse takes, which it refuses, and what
 * ISODateTime::format writes. Two table-driven tests cover reading, one covers writing, and the
 * last sends written text back through the reader. Expected instants are seconds since 1970 in
 * UTC, mostly built as a sum on top of one shared midnight.
 */
#include "Formats/ISODateTime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// 2026-10-05 00:00:00 UTC
constexpr double day = 1'791'158'400.0;

} // namespace

TEST(ISODateTime, ReadsTheAcceptedForms)
{
    struct Case {
        QString text;
        double seconds;
    };
    // An offset is taken away from the written time: 09:30 at -0530 is 15:00 UTC, and midnight at
    // +01:00 lands on the day before, day - 3600. Text without a zone counts as UTC. In the row of
    // nines the fraction's nearest double is 1.0, and -23:59 adds 86,340 seconds.
    const Case cases[] = {
        {"2026-10-05", day},
        {" 2026-10-05\n", day},
        {"\t2026-10-05T09:30:00Z\r\n", day + 9 * 3600 + 30 * 60},
        {"2026-10-05T09:30:00Z", day + 9 * 3600 + 30 * 60},
        {"2026-10-05t09:30:00z", day + 9 * 3600 + 30 * 60},
        {"2026-10-05 09:30", day + 9 * 3600 + 30 * 60},
        {"2026-10-05T09:30Z", day + 9 * 3600 + 30 * 60},
        {"2026-10-05T09:30:07", day + 9 * 3600 + 30 * 60 + 7},
        {"2026-10-05T09:30:00.250Z", day + 9 * 3600 + 30 * 60 + 0.25},
        {"2026-10-05T09:30:00,5", day + 9 * 3600 + 30 * 60 + 0.5},
        {"2026-10-05T09:30:00.5+01:00", day + 8 * 3600 + 30 * 60 + 0.5},
        {"2026-10-05T09:30:00+02:00", day + 7 * 3600 + 30 * 60},
        {"2026-10-05T09:30-0530", day + 15 * 3600},
        {"2026-10-05T09:30:00+02", day + 7 * 3600 + 30 * 60},
        {"2026-10-05T00:00:00+01:00", day - 3600},
        {"2026-10-05T23:59:59.999999999999999999999-23:59", day + 86'399 + 86'340 + 1.0},
        {"2024-02-29", 1'709'164'800.0},
        {"1969-12-31T23:59:59Z", -1.0},
        {"0001-01-01", -62'135'596'800.0},
    };
    for (const Case& c : cases) {
        const auto instant = ISODateTime::parse(c.text);
        ASSERT_TRUE(instant.has_value()) << c.text.toStdString();
        // Exact equality is fine here because the fractions used, 0.25 and 0.5, have exact binary
        // forms.
        EXPECT_EQ(instant->secondsSince1970, c.seconds) << c.text.toStdString();
    }
    // Many fraction digits are one decimal number, not a sum of rounded terms.
    EXPECT_EQ(ISODateTime::parse("1970-01-01T00:00:00.1234567890123456789")->secondsSince1970, 0.1234567890123456789);
}

TEST(ISODateTime, RefusesEverythingElse)
{
    // A fraction needs seconds before it, a zone needs a time before it, and every number needs
    // its full count of digits. Hour 24, second 60 and an offset of 24 hours are out of range, and
    // trailing text spoils an otherwise good date.
    const QString refused[] = {
        "2026-02-30",
        "2025-02-29",
        "2026-13-01",
        "2026-10-32",
        "2026-04-31",
        "2026-00-10",
        "2026-10-05T24:00",
        "2026-10-05T09:60",
        "2026-10-05T09:30:60",
        "2026-10-05T9:30",
        "2026-10-05T09",
        "2026-10-05T09:",
        "2026-10-05T",
        "2026-10-05Z",
        "2026-10-05X09:30",
        "2026-10-05T09:30:00.",
        "2026-10-05T09:30:00.Z",
        "2026-10-05T09:30.5",
        "2026-10-05T09:30:0",
        "2026-10-05T09:30:00+2",
        "2026-10-05T09:30:00+24:00",
        "2026-10-05T09:30:00+01:60",
        "2026-10-05T09:30:00+01:",
        "2026-10-05T09:30:00Zx",
        "2026-10-05T09:30:00Z x",
        "2026-10-05T09:30:00+01:00x",
        "2026-10-05T09:30:00+0100 x",
        "2026-10-05T09:30:00 Z",
        "05/10/2026",
        "2026-1-5",
        "",
        "   ",
        "2026-10-0",
        // Characters carrying marks and non-ASCII digits are not digits.
        QStringLiteral("2026-10-05T09:3\u03010"),
        QStringLiteral("2026-10-0\u0301"),
        QStringLiteral("\uFF12026-10-05"),
        QStringLiteral("2026-10-05\u0301"),
    };
    for (const QString& text : refused)
        EXPECT_FALSE(ISODateTime::parse(text).has_value()) << text.toStdString();
}

TEST(ISODateTime, WritesUTCSecondsRoundedDown)
{
    struct Case {
        double seconds;
        QString text;
    };
    // Rounding goes towards the past, not towards zero: -0.5 becomes -1, the last second of 1969,
    // where plain truncation would give 1970. Years past 9999 simply grow a fifth digit.
    const Case cases[] = {
        {day + 9 * 3600 + 30 * 60 + 0.999, "2026-10-05T09:30:00Z"},
        {-0.5, "1969-12-31T23:59:59Z"},
        {0.0, "1970-01-01T00:00:00Z"},
        {-86'400.0, "1969-12-31T00:00:00Z"},
        {day + 86'399, "2026-10-05T23:59:59Z"},
        {-62'135'596'800.0, "0001-01-01T00:00:00Z"},
        {253'402'300'799.0, "9999-12-31T23:59:59Z"},
        {253'402'300'800.0, "10000-01-01T00:00:00Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ISODateTime::format(Instant(c.seconds)), c.text) << c.seconds;
    // NaN, infinity and values beyond a signed 64-bit integer (about 9.22e18) have no date, so the
    // text is empty.
    for (const double outside : {std::nan(""), std::numeric_limits<double>::infinity(), -1e19, 1e19})
        EXPECT_EQ(ISODateTime::format(Instant(outside)), QString()) << outside;
}

TEST(ISODateTime, WrittenTextReadsBackAsTheSecond)
{
    for (const double seconds : {day + 12.75, -0.5, -1'000'000.25, 4'102'444'800.999, -62'135'596'800.0}) {
        const auto back = ISODateTime::parse(ISODateTime::format(Instant(seconds)));
        ASSERT_TRUE(back.has_value()) << seconds;
        // The fraction is lost in writing, so -1,000,000.25 comes back as -1,000,001.
        EXPECT_EQ(back->secondsSince1970, std::floor(seconds)) << seconds;
    }
}
