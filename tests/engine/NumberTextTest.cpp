/*
 * Checks the conversions between numbers and text through tables of exact strings, random doubles
 * and a comparison with snprintf. The formatting tests fix how many digits appear and how ties
 * round, and the parsing tests fix which texts are refused and what out-of-range input gives. The
 * random generators have constant seeds, so a failing value comes back on the next run. The tests
 * share the process locale: one sets its numeric part to "C" before using snprintf as a reference,
 * and the last switches to a decimal comma and puts the previous locale back when it ends.
 */
#include "NumberText.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(NumberText, PythonRepr)
{
    struct Case {
        double value;
        const char* text;
    };
    // The rows bracket both switches to exponent form: 0.0001 stays positional while 0.00001
    // becomes "1e-05", and 1e15 stays positional while 1e16 becomes "1e+16". Positional whole
    // numbers carry ".0", exponent forms do not, and negative zero keeps its sign.
    const Case cases[] = {
        {5.0, "5.0"},
        {12.0, "12.0"},
        {7.0, "7.0"},
        {5.5, "5.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {5.0 * 1.1, "5.5"},
        {3.0 * 1.1, "3.3000000000000003"},
        {0.0005, "0.0005"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.000025, "2.5e-05"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-3.25, "-3.25"},
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {1.2345678901234568e17, "1.2345678901234568e+17"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {123456.789, "123456.789"},
        {0.005, "0.005"},
        {infinity, "inf"},
        {-infinity, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::pythonRepr(c.value), c.text) << c.text;
}

TEST(NumberText, ShortestRoundTrips)
{
    // Unlike pythonRepr, whole numbers get no ".0" here. The changes to exponent form checked
    // below fall on the same values.
    EXPECT_EQ(NumberText::shortest(5.0), "5");
    EXPECT_EQ(NumberText::shortest(0.1), "0.1");
    EXPECT_EQ(NumberText::shortest(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(NumberText::shortest(-2.5), "-2.5");
    EXPECT_EQ(NumberText::shortest(1e-5), "1e-05");
    EXPECT_EQ(NumberText::shortest(1e16), "1e+16");

    // Random bit patterns, rather than a uniform range of values, reach every exponent, including
    // tiny subnormals and numbers near DBL_MAX.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        double value;
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        // An exponent field of all ones means infinity or NaN, about one pattern in 2048. NaN has
        // to be left out because it never equals itself, so the comparison below would fail on it.
        if (!std::isfinite(value))
            continue;
        // The comparison is exact, with no tolerance. A refused text fails as well, since an empty
        // optional does not equal a number.
        ASSERT_EQ(NumberText::parseDouble(NumberText::shortest(value)), value);
        ASSERT_EQ(NumberText::parseDouble(NumberText::pythonRepr(value)), value);
    }
}

TEST(NumberText, FixedRoundsTheExactBinaryValueTiesToEven)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Rounding depends on the stored binary value, not on the decimal literal: 0.25 is exactly
    // halfway and goes to the even "0.2", while 0.05 is stored slightly above halfway and goes up
    // to "0.1". 9.96 shows a carry that adds a digit before the point, and -0.04 keeps its sign
    // although the digits round to zero.
    const Case cases[] = {
        {0.125, 2, "0.12"}, // exact tie: to even
        {0.375, 2, "0.38"}, // exact tie: to even
        {2.675, 2, "2.67"}, // 2.67499999... in binary
        {1.005, 2, "1.00"}, // 1.00499999...
        {0.06999999999999999, 2, "0.07"},
        {33.333333333333336, 2, "33.33"},
        {66.66666666666667, 2, "66.67"},
        {100.0, 2, "100.00"},
        {9.94, 1, "9.9"},
        {9.96, 1, "10.0"},
        {0.05, 1, "0.1"}, // 0.05000000000000000277
        {0.25, 1, "0.2"},
        {0.35, 1, "0.3"}, // 0.34999999999999997780
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {12.6, 0, "13"},
        {-0.04, 1, "-0.0"},
        {-1.25, 1, "-1.2"},
        {1e21, 1, "1000000000000000000000.0"},
        {infinity, 1, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::fixed(c.value, c.decimals), c.text) << c.text;
}

TEST(NumberText, FixedAndGeneralMatchTheCLibrary)
{
    // The C library in the "C" locale is the reference for printf's rounding.
    std::setlocale(LC_NUMERIC, "C");
    std::mt19937_64 random(11);
    // These are powers of ten, so values run from 1e-8 to 1e8 in size. That takes %g through both
    // its forms, as it uses an exponent below 1e-4 and from 1e6 upwards.
    std::uniform_real_distribution<double> magnitude(-8, 8);
    char expected[512];
    for (int i = 0; i < 20000; ++i) {
        const double value = std::pow(10.0, magnitude(random)) * (random() % 2 ? 1 : -1);
        // Values on a grid of eighths land on exact ties.
        const double tie = static_cast<double>(static_cast<int64_t>(random() % 100000) - 50000) / 8.0;
        // The tie value lies between -6250 and 6249.875. An eighth such as 0.125 is halfway at two
        // decimals, 0.25 at one and 0.5 at none; at three decimals every eighth is exact.
        for (double v : {value, tie}) {
            const int decimals = static_cast<int>(random() % 4);
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            ASSERT_EQ(NumberText::fixed(v, decimals), expected) << v;
            std::snprintf(expected, sizeof expected, "%g", v);
            ASSERT_EQ(NumberText::general(v), expected) << v;
        }
    }
}

TEST(NumberText, General)
{
    // Six significant digits are kept and trailing zeros dropped, so 0.30000000000000004 rounds to
    // 0.300000 and prints as "0.3". 1234567 needs seven digits before the point, so it takes an
    // exponent.
    EXPECT_EQ(NumberText::general(20.0), "20");
    EXPECT_EQ(NumberText::general(-12.5), "-12.5");
    EXPECT_EQ(NumberText::general(0.1 + 0.2), "0.3");
    EXPECT_EQ(NumberText::general(1234567.0), "1.23457e+06");
    EXPECT_EQ(NumberText::general(0.00001), "1e-05");
}

TEST(NumberText, RoundHalfAwayFromZero)
{
    struct Case {
        double value;
        double rounded;
    };
    // Two rows defeat the shortcut of adding 0.5 and taking the floor. 0.49999999999999994 is the
    // largest double below one half, and the sum would round to 1. 4503599627370497 is 2^52 + 1,
    // where doubles are 1 apart, so the sum would round to the even neighbour ending in 498.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {0.5, 1},
        {-0.5, -1},
        {0.49999999999999994, 0},
        {72.5, 73},
        {84.49, 84},
        {0.0, 0},
        {4503599627370497.0, 4503599627370497.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::roundHalfAwayFromZero(c.value), c.rounded) << c.value;
}

TEST(NumberText, ParseDouble)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // The whole text must be a number: surrounding spaces, a comma or a second sign give no value.
    // Being out of range is no refusal, though: too large gives a signed infinity and too small
    // gives zero. The rows with 400 zeros reach those ranges without an exponent, through their
    // digits alone.
    const Case cases[] = {
        {"5", 5.0},
        {"5.0", 5.0},
        {"-0.25", -0.25},
        {"+12.5", 12.5},
        {"1e-05", 1e-05},
        {"2.5E3", 2500.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"0.30000000000000004", 0.1 + 0.2},
        {"1e400", infinity},
        {"-1e400", -infinity},
        {"1e-400", 0.0},
        {"0." + std::string(400, '0') + "1", 0.0},
        {"1" + std::string(400, '0'), infinity},
        {"inf", infinity},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0,2", std::nullopt},
        {"1,000", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::parseDouble(c.text), c.value) << c.text;
    // Kept out of the table because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(*NumberText::parseDouble("nan")));
}

TEST(NumberText, Integers)
{
    EXPECT_EQ(NumberText::integer(0), "0");
    EXPECT_EQ(NumberText::integer(-42), "-42");
    // The magnitude of INT64_MIN is one more than INT64_MAX, so negating it first and printing the
    // digits would overflow.
    EXPECT_EQ(NumberText::integer(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(NumberText::parseInteger("+17"), 17);
    EXPECT_EQ(NumberText::parseInteger("-17"), -17);
    // One above INT64_MAX: the result is no value, not a wrapped or clamped one.
    EXPECT_EQ(NumberText::parseInteger("9223372036854775808"), std::nullopt);
    EXPECT_EQ(NumberText::parseInteger("1.0"), std::nullopt);
    EXPECT_EQ(NumberText::parseInteger("+-1"), std::nullopt);
    EXPECT_EQ(NumberText::parseInteger(""), std::nullopt);
}

TEST(NumberText, GroupedIntegers)
{
    // The sign must not count as a digit, or -999 would become "-,999". Likewise 100000 has
    // exactly two full groups and must not start with a comma.
    const struct {
        int64_t value;
        const char* plain;
        const char* grouped;
    } cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1000", "1,000"},
        {-999, "-999", "-999"},
        {-1000, "-1000", "-1,000"},
        {100000, "100000", "100,000"},
        {1000000, "1000000", "1,000,000"},
        {INT64_MAX, "9223372036854775807", "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9223372036854775808", "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::integer(c.value), c.plain);
        EXPECT_EQ(NumberText::groupedInteger(c.value), c.grouped);
    }
}

TEST(NumberText, IgnoresTheProcessLocale)
{
    // The destructor restores the locale on each way out, including the early returns made by
    // FAIL, GTEST_SKIP and ASSERT_EQ. The name is copied into a string because a later setlocale
    // call may overwrite the buffer it returned.
    struct RestoreLocale {
        std::string saved = std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C";
        ~RestoreLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    } restore;
    // setlocale returns null and changes nothing when a name is unknown, so the second spelling is
    // tried only after the first fails.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE")) {
        // The install script provides one; under CI its absence is a fault of
        // the set-up, not a reason to skip.
        if (std::getenv("CI"))
            FAIL() << "no locale with a decimal comma installed (scripts/install-deps installs locales-all)";
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // Without a comma in force the checks below would pass and prove nothing about the locale.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    EXPECT_EQ(NumberText::fixed(0.2, 1), "0.2");
    EXPECT_EQ(NumberText::pythonRepr(5.5), "5.5");
    // A parser that followed the locale would stop at the point and read 0.
    EXPECT_EQ(NumberText::parseDouble("0.2"), 0.2);
}

} // namespace
