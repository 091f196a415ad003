#include <QLocale>

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>

// The far-away run exists to catch a number written through the locale; it
// proves nothing unless its decimal-comma locale really arrives with its zone.
TEST(FarAwayRun, HasADecimalComma)
{
    const char* zone = std::getenv("TZ");
    if (!zone || std::string_view(zone) != "Pacific/Kiritimati")
        GTEST_SKIP() << "not the far-away run";
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}
