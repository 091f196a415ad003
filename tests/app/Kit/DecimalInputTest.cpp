/*
 * Checks how typed decimals become numbers and how a chance becomes text and colour. Input that
 * cannot be read gives an empty optional, which the tables compare directly with the expected
 * value.
 */
#include "Kit/DecimalInput.h"

#include "Kit/Chance.h"

#include <gtest/gtest.h>
#include <optional>

TEST(DecimalInput, WhatIfPercentages)
{
    struct Case {
        const char16_t* text;
        std::optional<double> value;
    };
    // A comma or a point may separate decimals. The range leaves out -100 and includes 1000: -99.9
    // passes, 1000.01 does not. Spaces inside the number are refused.
    const Case cases[] = {
        {u"0", 0.0},
        {u"  12 ", 12.0},
        {u"\t12\u00A0", 12.0},
        {u"12,5", 12.5},
        {u"1000", 1000.0},
        {u"-99.9", -99.9},
        {u"+20", 20.0},
        {u"1e2", 100.0},
        {u"-100", std::nullopt},
        {u"1000.01", std::nullopt},
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"5%", std::nullopt},
        {u"1 000", std::nullopt},
        {u"12\n", std::nullopt}, // line breaks are not trimmed
        {u"1,2,3", std::nullopt},
        {u"nan", std::nullopt},
        {u"inf", std::nullopt},
        {u"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(DecimalInput::whatIfPercent(text), c.value);
    }
}

TEST(DecimalInput, TheEstimateIsReadWithoutTrimming)
{
    EXPECT_EQ(DecimalInput::readExact("7,5"), 7.5);
    EXPECT_EQ(DecimalInput::readExact("1500"), 1500.0); // the service judges the range
    EXPECT_EQ(DecimalInput::readExact("-2"), -2.0);
    // A single space at either end is enough to refuse the input here, while readTrimmed accepts
    // it.
    EXPECT_EQ(DecimalInput::readExact(" 7"), std::nullopt);
    EXPECT_EQ(DecimalInput::readExact("7 "), std::nullopt);
    EXPECT_EQ(DecimalInput::readExact("7 tickets"), std::nullopt);
    EXPECT_EQ(DecimalInput::readExact(""), std::nullopt);
    EXPECT_EQ(DecimalInput::readTrimmed(" 7 "), 7.0);
}

TEST(Chance, TextRoundsHalvesAwayWhileColourJudgesTheRawValue)
{
    struct Case {
        double percent;
        const char* text;
        NamedColour colour;
    };
    // The colour changes at 50 and 85 on the unrounded value, so 84.5 reads 85% but stays orange,
    // and 49.99 reads 50% but is red. 72.5 giving 73% rules out rounding halves to even.
    const Case cases[] = {
        {84.6, "85%", NamedColour::orange}, {84.5, "85%", NamedColour::orange}, {85.0, "85%", NamedColour::green},
        {50.0, "50%", NamedColour::orange}, {49.99, "50%", NamedColour::red},   {49.6, "50%", NamedColour::red},
        {72.5, "73%", NamedColour::orange}, {0, "0%", NamedColour::red},        {100, "100%", NamedColour::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(chanceText(c.percent), c.text);
        EXPECT_EQ(chanceColour(c.percent), c.colour);
    }
}
