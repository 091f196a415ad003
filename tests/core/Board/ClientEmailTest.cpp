/*
 * Checks the two functions that take an address as typed: isValid allows white space around it but
 * none inside, and same compares two addresses regardless of case and surrounding space.
 */
#include "Board/ClientEmail.h"

#include <gtest/gtest.h>

TEST(ClientEmail, AcceptsAddressesOfAnyScriptAfterTrimming)
{
    for (const char* address : {"mira@example.com", "  mira@example.com\n", "Mira.Tallow@Example.COM", "a@b..c",
                                "мира@пример.рф", "用户@例子.广告", "a+b@x.y", "a\"b@x.y"})
        EXPECT_TRUE(ClientEmail::isValid(QString::fromUtf8(address))) << address;
}

TEST(ClientEmail, RefusesMalformedAddresses)
{
    for (const char* address : {"", "   ", "mira tallow@example.com", "mira.example.com", "@example.com",
                                "mira@exa@mple.com", "mira@example", "mira@.example.com", "mira@example.com.", "mira@"})
        EXPECT_FALSE(ClientEmail::isValid(QString::fromUtf8(address))) << address;
}

TEST(ClientEmail, RefusesWhiteSpaceAndControlCharactersInside)
{
    // Anything that could end a mail header line or hide in one.
    const QString inside[] = {"\t", "\n", "\r\n", "\u00A0", "\u2028", "\u3000", QString(QChar(0)), "\x1b", "\u0085"};
    // Each character is tried in the domain and in the name before the @, away from the ends,
    // where trimming could remove it.
    for (const QString& character : inside) {
        EXPECT_FALSE(ClientEmail::isValid("mira@exam" + character + "ple.com")) << character.toStdString();
        EXPECT_FALSE(ClientEmail::isValid("mi" + character + "ra@example.com")) << character.toStdString();
    }
    EXPECT_FALSE(ClientEmail::isValid("mira@example.com\nBcc: eve@example.com"));
}

TEST(ClientEmail, SameAddressIgnoresCaseAndSurroundingSpace)
{
    EXPECT_TRUE(ClientEmail::same("Mira@Example.com", "mira@example.com"));
    EXPECT_TRUE(ClientEmail::same(" mira@example.com\n", "mira@example.com"));
    // The single character É must match an e followed by a combining accent, so folding case alone
    // is not enough.
    EXPECT_TRUE(ClientEmail::same("ÉLAN@x.fr", "e\u0301lan@x.fr"));
    EXPECT_FALSE(ClientEmail::same("mira@example.com", "mira@example.org"));
    // Two blank addresses are not the same address, so missing ones never match each other.
    EXPECT_FALSE(ClientEmail::same("", ""));
    EXPECT_FALSE(ClientEmail::same("  ", "  "));
    EXPECT_FALSE(ClientEmail::same("", "mira@example.com"));
}
