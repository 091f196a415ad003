#include <QLocale>

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>

#include "ScreenshotSupport.h"

// The far-away run exists to catch a number written through the locale; it
// proves nothing unless its decimal-comma locale and its screenshot folder
// really arrive with its zone.
TEST(FarAwayRun, HasADecimalCommaAndItsScreenshotFolder)
{
    const char* zone = std::getenv("TZ");
    if (!zone || std::string_view(zone) != "Pacific/Kiritimati")
        GTEST_SKIP() << "not the far-away run";
    EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_TRUE(shotFolder().endsWith(QStringLiteral("screenshots-far-away"))) << shotFolder().toStdString();
}
