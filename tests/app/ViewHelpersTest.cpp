/*
 * Checks the small helpers that turn stored text into colours and icons, and the drag payload that
 * carries a ticket's id. The colour tests pin exact values, including what comes out for empty or
 * malformed input, so a change to a palette's order or to the way a name picks its entry shows up
 * here. The drag tests go from id to JSON and MIME data and back, then feed in payloads that must
 * yield nothing. Each test builds its own input and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <QMimeData>

#include "ViewHelpers.h"

TEST(ColorFromHex, ReadsOnlySixHexDigitsBetweenHashes)
{
    struct Case {
        const char* text;
        std::optional<QRgb> rgb;
    };
    // Hashes are dropped at the ends only: "##3B82f6#" reads as 3B82F6, while "3B#2F6" is refused.
    // " 3B82F", "+3B82F" and "0x3B82" are six characters long too, so a length check followed by a
    // lenient number parser would let them through.
    const Case cases[] = {
        { "3B82F6", qRgb(0x3B, 0x82, 0xF6) },
        { "#3b82f6", qRgb(0x3B, 0x82, 0xF6) },
        { "##3B82f6#", qRgb(0x3B, 0x82, 0xF6) },
        { "000000", qRgb(0, 0, 0) },
        { "#FFFFFF", qRgb(255, 255, 255) },
        { "", std::nullopt },
        { "#", std::nullopt },
        { "FFF", std::nullopt },
        { "FF00FF80", std::nullopt },
        { "3B#2F6", std::nullopt },
        { "GGGGGG", std::nullopt },
        { " 3B82F", std::nullopt },
        { "+3B82F", std::nullopt },
        { "red", std::nullopt },
        { "0x3B82", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto colour = colorFromHex(QString::fromUtf8(c.text));
        // An assertion rather than an expectation: past it both sides hold a value or neither
        // does, which the dereference of the expected colour relies on.
        ASSERT_EQ(colour.has_value(), c.rgb.has_value());
        if (colour) {
            EXPECT_EQ(colour->rgba(), *c.rgb);
            EXPECT_EQ(colour->alpha(), 255);
        }
    }
}

TEST(EpicSwatch, OwnColourFirstThenThePaletteEntryOfTheName)
{
    EXPECT_EQ(epicSwatch(QString("EF4444"), "Anything"), QColor(0xEF, 0x44, 0x44));
    // "A" is 65, and 65 mod 9 = 2: Green.
    EXPECT_EQ(epicSwatch(std::nullopt, "A"), QColor(0x22, 0xC5, 0x5E));
    EXPECT_EQ(epicSwatch(QString("not a colour"), "A"), QColor(0x22, 0xC5, 0x5E));
    // An empty name sums to 0 and so takes the first entry, blue.
    EXPECT_EQ(epicSwatch(std::nullopt, ""), QColor(0x3B, 0x82, 0xF6));
    // "#12" is too short to be a colour, so the name decides, as it does with no colour at all.
    EXPECT_EQ(epicSwatch(std::nullopt, "Checkout redesign"), epicSwatch(QString("#12"), "Checkout redesign"));
    EXPECT_EQ(EpicPalette::colours().size(), 9u);
    EXPECT_EQ(EpicPalette::colours()[8].name, "Grey");
}

TEST(PersonBadgeColour, SumsUnicodeScalarsNotUtf16Units)
{
    const QColor blue(0x00, 0x7A, 0xFF);
    const QColor indigo(0x58, 0x56, 0xD6);
    EXPECT_EQ(personBadgeColour(""), blue);
    // U+1F600 is 128512, and 128512 mod 7 = 6: indigo. Its two UTF-16 units
    // would sum to a multiple of 7 and give blue.
    EXPECT_EQ(personBadgeColour(QString::fromUcs4(U"\U0001F600")), indigo);
    EXPECT_EQ(personBadgeColour("Ada"), personBadgeColour("Ada"));
}

TEST(SymbolIcons, DrawInTheAskedColour)
{
    const QPixmap pixmap = symbolPixmap("lightbulb", QColor(255, 0, 0), 24, 1);
    ASSERT_FALSE(pixmap.isNull());
    const QImage image = pixmap.toImage();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y) {
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed edges are only partly opaque, so one fully opaque red pixel is enough and
            // ends both loops.
            red = c.alpha() == 255 && c.red() == 255 && c.green() == 0;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(symbolPixmap("no.such.symbol", Qt::black, 24, 1).isNull());
}

TEST(TicketDragItem, RoundTripsAsUpperCaseJson)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a7e-9b0d-4c3e-8a51-0d2f4b6c8e9a"));
    const TicketDragItem item { id };
    EXPECT_EQ(item.toJson(), R"({"id":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})");
    EXPECT_EQ(TicketDragItem::fromJson(item.toJson()), item);

    // The caller owns the MIME data, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(item.toMimeData());
    EXPECT_EQ(TicketDragItem::fromMimeData(mime.get()), item);
}

TEST(TicketDragItem, RefusesPayloadsThatAreNotOneOfOurCards)
{
    // QUuid itself parses an id in braces, so the second payload is refused for its form, not its
    // value.
    const char* refused[] = {
        R"({"ticket":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})",
        R"({"id":"{6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A}"})",
        R"({"id":"6F1C2A7E9B0D4C3E8A510D2F4B6C8E9A"})",
        R"({"id":"not a uuid at all, but 36 chars lon"})",
        R"({"id":42})",
        R"(["6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"])",
        "",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(TicketDragItem::fromJson(json));
    }
    // Lower case and extra keys are fine.
    EXPECT_TRUE(TicketDragItem::fromJson(R"({"id":"6f1c2a7e-9b0d-4c3e-8a51-0d2f4b6c8e9a","x":1})"));

    // The same JSON dropped as plain text or generic JSON from another program.
    QMimeData foreign;
    foreign.setText(R"({"id":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})");
    foreign.setData("application/json", R"({"id":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})");
    // The id is well formed in both formats, so acceptance has to hang on the format the data
    // comes under.
    EXPECT_FALSE(TicketDragItem::fromMimeData(&foreign));
    EXPECT_FALSE(TicketDragItem::fromMimeData(nullptr));
}
