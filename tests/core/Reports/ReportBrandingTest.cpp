/*
 * Checks the details a report carries about who prepared it: the line built from them, the fixed
 * credit, the JSON form and equality. Trimming belongs to the prepared-by line alone, so the
 * stored texts, their JSON and comparisons keep each space. A logo is optional, and an empty one
 * is not the same as none.
 */
#include "Reports/ReportBranding.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

ReportBranding branding(const QString& preparedBy, const QString& organisation, const QString& contact = {},
                        std::optional<QByteArray> logo = std::nullopt)
{
    return ReportBranding{preparedBy, organisation, contact, std::move(logo)};
}

} // namespace

TEST(ReportBranding, PreparedByLine)
{
    struct Case {
        const char* name;
        QString preparedBy;
        QString organisation;
        std::optional<QString> line;
    };
    // White space is cut from both ends, including the no-break space and the Unicode line and
    // paragraph separators, but kept inside a name. A text that is blank after trimming counts as
    // absent, and its comma goes with it.
    const Case cases[] = {
        {"both empty", "", "", std::nullopt},
        {"only blanks and line breaks", "  \n", "\t \r\n ", std::nullopt},
        {"only a business", "", "Acme Ltd", QString("Prepared by Acme Ltd")},
        {"only a person", "Ada Lovelace", "", QString("Prepared by Ada Lovelace")},
        {"both, trimmed", "  Ada Lovelace\n", "\tAcme Ltd  ", QString("Prepared by Ada Lovelace, Acme Ltd")},
        {"blank person, padded business", " ", "  Acme  ", QString("Prepared by Acme")},
        {"inner spaces stay", "Ada  Lovelace", "", QString("Prepared by Ada  Lovelace")},
        {"no-break space and line separator", QString::fromUtf8("\u00a0Ada\u2028"), QString::fromUtf8("\u2029"),
         QString("Prepared by Ada")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The contact and logo are filled in for each case to show that they never reach the line.
        EXPECT_EQ(branding(c.preparedBy, c.organisation, "ada@example.com", QByteArray("x")).preparedByLine(), c.line);
    }
}

TEST(ReportBranding, CreditLineIsFixed) { EXPECT_EQ(ReportBranding::creditLine, "Created with Vendrimo"); }

TEST(ReportBranding, JsonWithoutLogoHoldsExactlyTheThreeTexts)
{
    const ReportBranding record = branding("Ada", "Acme", "ada@example.com");
    const QByteArray json = record.toJson();
    // Compares exact text: compact form, keys in alphabetical order, and no logo key at all when
    // there is no logo.
    EXPECT_EQ(json, R"({"contact":"ada@example.com","organisation":"Acme","preparedBy":"Ada"})");
    EXPECT_EQ(ReportBranding::fromJson(json), record);
}

TEST(ReportBranding, JsonRoundTripKeepsLogoBytesAndUntrimmedTexts)
{
    // The length is given because the bytes include a zero, at which a plain C string would end
    // and lose the last two bytes.
    QByteArray logo("\x89PNG\r\n\x1a\n\0\xff", 10);
    const ReportBranding record = branding("  Zoë\n", "Ünïcode & \"quotes\"", "", logo);
    const QByteArray json = record.toJson();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.value("logoPNG").toString(), "iVBORw0KGgoA/w==");
    EXPECT_EQ(ReportBranding::fromJson(json), record);
}

TEST(ReportBranding, DecodingAcceptsAndRefuses)
{
    struct Case {
        const char* json;
        bool decodes;
        bool hasLogo;
    };
    // The three texts must be present and be strings, while unknown keys are ignored. A null or
    // missing logo means none, and an empty string means a logo of no bytes. Base64 is read
    // strictly: missing padding, padding in the middle or a line break refuses the whole record.
    const Case cases[] = {
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":null})", true, false},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","extra":1})", true, false},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":"AAEC"})", true, true},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":""})", true, true},
        {R"({"preparedBy":"A","organisation":"B"})", false, false},
        {R"({"preparedBy":"A","organisation":"B","contact":null})", false, false},
        {R"({"preparedBy":"A","organisation":"B","contact":7})", false, false},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":"not base64!"})", false, false},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":"AAE"})", false, false},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":"AA==AA=="})", false, false},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":"AA\nEC"})", false, false},
        {R"({"preparedBy":"A","organisation":"B","contact":"C","logoPNG":5})", false, false},
        {R"(["A","B","C"])", false, false},
        {"not json", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto decoded = ReportBranding::fromJson(c.json);
        // Stops the test if the result is not as expected. The check below still needs its own
        // condition, because a refused text leaves no record to look into.
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (decoded) {
            EXPECT_EQ(decoded->logoPNG.has_value(), c.hasLogo);
        }
    }
}

TEST(ReportBranding, Equality)
{
    const QByteArray logo("\x01\x02\x03", 3);
    QByteArray otherLogo = logo;
    // Writing to the copy detaches it from the shared data, so the first logo keeps its last byte
    // and the two differ.
    otherLogo[2] = '\x04';
    EXPECT_EQ(branding("A", "B", "C", logo), branding("A", "B", "C", logo));
    EXPECT_NE(branding("A", "B", "C", logo), branding("A", "B", "C", otherLogo));
    EXPECT_NE(branding("A", "B", "C", logo), branding("A", "B", "C"));
    // A trailing space makes two records unequal, although it would be trimmed from the
    // prepared-by line.
    EXPECT_NE(branding("A", "B", "C"), branding("A", "B", "C "));
    // A precomposed and a combined accent are one text to the reader.
    EXPECT_EQ(branding(QString::fromUtf8("Zo\xc3\xab"), "", ""), branding(QString::fromUtf8("Zoe\xcc\x88"), "", ""));
}
