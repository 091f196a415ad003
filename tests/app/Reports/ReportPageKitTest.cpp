/*
 * Checks the sizing rules of the small parts drawn on a report page without drawing a page: the
 * value on a tile, the split of a row into tiles, the filled length of a bar and the size of a
 * status pill. Text is measured through ReportText at the font size the part settles on, so the
 * limits are held against real text widths. No test depends on another.
 */
#include "Kit/ProgressBar.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Kit/StatTile.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(StatTile, ValueShrinksToSixtyPercentThenIsCut)
{
    const double width = 120; // 104 points inside the padding
    const StatTile fits{"REMAINING", "17", "tickets", ReportColours::blue()};
    EXPECT_EQ(fits.valueFit(width).points, 18);
    EXPECT_EQ(fits.valueFit(width).text, "17");

    const StatTile shrinks{"85% LIKELY BY", "30 Sept 2026", "2026", ReportColours::orange()};
    const auto shrunk = shrinks.valueFit(width);
    // Without this the checks below would prove little: in a narrow font the text might already
    // fit at 18 points.
    ASSERT_GT(ReportText::width(ReportText::font(18, true), shrinks.value), 104);
    EXPECT_LT(shrunk.points, 18);
    EXPECT_GE(shrunk.points, 18 * 0.6);
    EXPECT_EQ(shrunk.text, shrinks.value);
    EXPECT_LE(ReportText::width(ReportText::font(shrunk.points, true), shrunk.text), 104);

    const StatTile cut{"TICKETS DONE", "123456789012345678", "of 40", ReportColours::green()};
    const auto fit = cut.valueFit(width);
    // The floor is 10.8 points; text still too wide there is cut and ends in an ellipsis.
    EXPECT_DOUBLE_EQ(fit.points, 18 * 0.6);
    EXPECT_TRUE(fit.text.endsWith(QChar(0x2026))) << fit.text.toStdString();
    EXPECT_LE(ReportText::width(ReportText::font(fit.points, true), fit.text), 104);
}

TEST(StatTile, TilesInARowShareItsWidthEqually)
{
    const auto rects = StatTile::rowRects(QRectF(36, 100, 523, 0), 4, 8);
    ASSERT_EQ(rects.size(), 4u);
    for (const QRectF& rect : rects) {
        // Three gaps of 8 leave 499 of the 523 points, so each tile is 124.75 wide and the second
        // starts at 168.75.
        EXPECT_DOUBLE_EQ(rect.width(), (523 - 3 * 8) / 4.0);
        EXPECT_DOUBLE_EQ(rect.height(), StatTile::height());
    }
    EXPECT_DOUBLE_EQ(rects[0].left(), 36);
    EXPECT_DOUBLE_EQ(rects[3].right(), 36 + 523);
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 8);
    EXPECT_TRUE(StatTile::rowRects(QRectF(0, 0, 100, 0), 0).empty());
}

TEST(ProgressBar, FillIsTheShareHeldToTheTrack)
{
    struct Case {
        double fraction;
        double fill;
    };
    // NaN has no order against other numbers, so a clamp's result depends on how it is written;
    // the bar must come out empty.
    const Case cases[] = {{0.5, 65}, {1.7, 130}, {1, 130}, {0, 0}, {-0.2, 0}, {std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ProgressBar::fillWidth(c.fraction, 130), c.fill) << c.fraction;
}

TEST(StatusCapsule, IsAsWideAsItsTextAndTwelvePoints)
{
    for (const char* text : {"Late", "On track", "No date"}) {
        const Capsule pill = ReportText::statusCapsule(QString::fromLatin1(text), ReportColours::red());
        const QSizeF size = ReportText::statusCapsuleSize(pill);
        EXPECT_DOUBLE_EQ(size.width(), ReportText::width(ReportText::font(8, true), pill.text) + 12);
        EXPECT_DOUBLE_EQ(size.height(), ReportText::lineHeight(ReportText::font(8, true)) + 4);
    }
}
