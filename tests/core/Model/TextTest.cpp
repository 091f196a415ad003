/*
 * Checks the text functions under the `Text` namespace against fixed inputs: trimming, tag
 * splitting, case mapping, comparison and sort keys, accent-blind search, grapheme clusters and
 * cutting a long text for display. Tests mostly walk a table of inputs and expected results and
 * stream the input or a label into the failure message, so that a failed row can be told from its
 * neighbours. Where two functions must agree, such as a sort key and its comparison, or splitting
 * and joining, one is checked against the other as well as or instead of a literal. The tests
 * share only the constants below, which none of them changes, so they can run in any order.
 */
#include "Model/Text.h"

#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The same letter twice: one UTF-16 unit here, and a base letter with a combining mark, two units,
// in the next constant. They are canonical equivalents, so a comparison of raw units would tell
// them apart where the tests want them equal.
const QString eAcuteComposed = QStringLiteral("\u00E9");
const QString eAcuteDecomposed = QStringLiteral("e\u0301");
// These three are each one character to a reader but several UTF-16 units: 4 for the emoji with
// its skin tone (two surrogate pairs), 8 for the family (three pairs and two joiners) and 4 for
// the flag. The limits in the cutting test are chosen from these sizes.
const QString thumbsUpDark = QStringLiteral("\U0001F44D\U0001F3FF");                 // emoji + skin tone
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // ZWJ sequence
const QString flagFR = QStringLiteral("\U0001F1EB\U0001F1F7");

// For functions that turn one text into one text; tests that also need a limit, a flag or a list
// declare their own row type.
struct Pair {
    QString input;
    QString expected;
};

} // namespace

TEST(Text, TrimmingRemovesWhiteSpaceAndLineBreaksOnlyAtTheEnds)
{
    // Spaces inside are kept as they are, both of them in "A  B". A text of nothing but white
    // space comes out empty; `QString` compares null and empty as equal, so which of the two it is
    // stays unchecked.
    const Pair cases[] = {
        {QStringLiteral("  Review \n"), QStringLiteral("Review")},
        {QStringLiteral("\t\r\nA  B\u2028"), QStringLiteral("A  B")},
        {QStringLiteral("\u00A0\u3000name\u0085\u000B\u000C\u2029"), QStringLiteral("name")},
        {QStringLiteral(" \u200B "), QStringLiteral("\u200B")}, // zero width space is not white space
        {QStringLiteral(" \n\t "), QString()},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(Text::trimmed(c.input), c.expected) << c.input.toStdString();
}

TEST(Text, HorizontalTrimmingKeepsLineBreaks)
{
    // In the third row the line breaks are the outermost characters, so trimming stops at once and
    // the spaces behind them stay too.
    const Pair cases[] = {
        {QStringLiteral(" \t12\u00A0"), QStringLiteral("12")},
        {QStringLiteral("\u2003 5,5 \u202F"), QStringLiteral("5,5")},
        {QStringLiteral("\n 12 \n"), QStringLiteral("\n 12 \n")},
        {QStringLiteral(" \t "), QString()},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(Text::trimmedHorizontal(c.input), c.expected) << c.input.toStdString();
}

TEST(Text, WordsSplitAtEveryWhiteSpaceCharacter)
{
    // The no-break space parts words as a plain one does, and a run of white space or a blank end
    // gives no empty word.
    EXPECT_EQ(Text::words(QStringLiteral("  Ana\u00A0Lucia\tde\nSouza ")),
              (QStringList{"Ana", "Lucia", "de", "Souza"}));
    EXPECT_TRUE(Text::words(QStringLiteral(" \n ")).isEmpty());
    // The words come back unit for unit: the decomposed letter isn't composed on the way, which an
    // exact `QStringList` comparison would show.
    EXPECT_EQ(Text::words(eAcuteDecomposed + " " + thumbsUpDark), (QStringList{eAcuteDecomposed, thumbsUpDark}));
}

TEST(Text, TagsSplitAtCommasTrimmedOfSpacesAndTabsOnly)
{
    // Order and repeats are kept, as the second "ui" shows: splitting doesn't remove duplicates.
    const struct {
        const char* what;
        QString line;
        QStringList tags;
    } cases[] = {
        {"joined as the field shows them", QStringLiteral("backend, design"), {"backend", "design"}},
        {"empty and blank pieces dropped", QStringLiteral(" ,ui, ,\t,Big data ,ui,"), {"ui", "Big data", "ui"}},
        {"no-break spaces trimmed, line breaks kept", QStringLiteral("\u00A0a\u00A0,\nb\n"), {"a", "\nb\n"}},
        {"a bar is part of a tag", QStringLiteral("a|b, c"), {"a|b", "c"}},
        {"nothing", QString(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::splitTags(c.line), c.tags) << c.what;
        EXPECT_EQ(Text::tagCount(c.line), c.tags.size()) << c.what;
        // Joining and splitting again must give the same list. That holds because a tag from
        // `splitTags` has no comma in it and no space or tab at its ends; a list with such tags
        // wouldn't survive the trip.
        EXPECT_EQ(Text::splitTags(Text::joinedTags(c.tags)), c.tags) << c.what;
    }

    // A limit keeps the first tags and says that more were named; blank
    // pieces after the last kept tag are not more.
    bool cut = false;
    // With a limit of 2, "a" and "b" are kept and the leftover "c" sets `cut`.
    EXPECT_EQ(Text::splitTags(u"a, b, c", 2, &cut), (QStringList{"a", "b"}));
    EXPECT_TRUE(cut);
    // `cut` is still true from the call before, so the check below also shows that the function
    // clears the flag itself and doesn't only set it.
    EXPECT_EQ(Text::splitTags(u"a, b, , ", 2, &cut), (QStringList{"a", "b"}));
    EXPECT_FALSE(cut);
}

// A ticket file's tags field is split at both exports' joints, and so never
// gives a tag holding a comma; each tag is trimmed as the editor trims it.
TEST(Text, FileTagsSplitAtBarsAndCommasTrimmedOfSpacesAndTabsOnly)
{
    // Bars and commas may be mixed in one field: "a|b, c" gives three tags here, while `splitTags`
    // gives "a|b" and "c" for the same text.
    const struct {
        const char* what;
        QString field;
        QStringList tags;
    } cases[] = {
        {"the CSV export's joint", QStringLiteral("a|b|c"), {"a", "b", "c"}},
        {"the workbook export's", QStringLiteral("a|b, c"), {"a", "b", "c"}},
        {"both, blank pieces dropped", QStringLiteral("|a,,b| ,\t|"), {"a", "b"}},
        {"line breaks kept, inner and at the ends",
         QStringLiteral("\r\n a\r\nb \n|\u00A0c\u2028, \u0085d"),
         {"\r\n a\r\nb \n", "c\u2028", "\u0085d"}},
        {"case, inner spaces and repeats kept",
         QStringLiteral("Big data|big data, Big data"),
         {"Big data", "big data", "Big data"}},
        {"nothing", QString(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::splitFileTags(c.field), c.tags) << c.what;
        // `replace` changes a string in place and the row is const, so it works on a copy. With
        // the bars turned into commas, the editor's splitter must find the same tags, so the two
        // trimming rules can't drift apart.
        EXPECT_EQ(Text::splitTags(QString(c.field).replace(u'|', u',')), c.tags)
            << c.what << ": the editor keeps the same tags";
    }

    bool cut = false;
    // The limit counts across both separators: "c" after the comma is one too many, while in the
    // second call only blank pieces follow "b" and the flag goes back to false.
    EXPECT_EQ(Text::splitFileTags(u"a|b,c", 2, &cut), (QStringList{"a", "b"}));
    EXPECT_TRUE(cut);
    EXPECT_EQ(Text::splitFileTags(u"a|b|, ", 2, &cut), (QStringList{"a", "b"}));
    EXPECT_FALSE(cut);
}

TEST(Text, CaseMappingsAreFullAndLocaleFree)
{
    // A result can be longer than its input: "straße" has 6 units and "STRASSE" 7, so a caller
    // can't carry positions over from one to the other.
    const Pair upper[] = {
        {QStringLiteral("straße"), QStringLiteral("STRASSE")},
        {QStringLiteral("ﬁx"), QStringLiteral("FIX")},
        {QStringLiteral("istanbul"), QStringLiteral("ISTANBUL")}, // no Turkish dotted I
        {eAcuteDecomposed, QStringLiteral("E\u0301")},
        {thumbsUpDark, thumbsUpDark},
    };
    for (const Pair& c : upper)
        EXPECT_EQ(Text::uppercased(c.input), c.expected) << c.input.toStdString();
    EXPECT_EQ(Text::lowercased(QStringLiteral("ISTANBUL")), QStringLiteral("istanbul"));
    EXPECT_EQ(Text::lowercased(QStringLiteral("\u0130")), QStringLiteral("i\u0307"));
}

TEST(Text, EqualityIgnoringCaseTreatsCanonicalEquivalentsAsEqual)
{
    struct Case {
        QString a;
        QString b;
        bool equal;
    };
    const Case cases[] = {
        {QStringLiteral("Review"), QStringLiteral("review"), true},
        {QStringLiteral("Caf") + eAcuteComposed, QStringLiteral("CAF") + QStringLiteral("E\u0301"), true},
        {QStringLiteral("Jose"), QStringLiteral("Jos") + eAcuteComposed, false}, // accents count
        {QStringLiteral("Straße"), QStringLiteral("STRASSE"), false},            // lower case, not folding
        {QStringLiteral("Straße"), QStringLiteral("straße"), true},
        {QStringLiteral("\u212B"), QStringLiteral("\u00E5"), true}, // Angstrom sign ≡ å
        {thumbsUpDark, thumbsUpDark, true},
        {QStringLiteral("\U0001F44D"), thumbsUpDark, false},
        {QStringLiteral("review "), QStringLiteral("review"), false}, // no trimming here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::equalIgnoringCase(c.a, c.b), c.equal) << c.a.toStdString() << " / " << c.b.toStdString();
        // Equal keys must mean equal texts and unequal keys unequal texts, so that a lookup by key
        // gives the same answer as `equalIgnoringCase`.
        EXPECT_EQ(Text::caselessKey(c.a) == Text::caselessKey(c.b), c.equal) << c.a.toStdString();
    }
    // Canonical equality looks past how a letter is composed but not past its case, unlike the
    // comparison above.
    EXPECT_TRUE(Text::canonicallyEqual(eAcuteComposed, eAcuteDecomposed));
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("A"), QStringLiteral("a")));
}

TEST(Text, ScalarOrderIsCaseSensitiveCanonicalAndByCodePoint)
{
    struct Case {
        QString smaller;
        QString larger;
    };
    // Digits count as plain characters here: "Sprint 10" comes before "Sprint 2" because '1' is
    // below '2'. Capitals come before small letters, and a text comes before any longer one that
    // starts with it.
    const Case cases[] = {
        {QStringLiteral("Zeta"), QStringLiteral("alpha")},
        {QStringLiteral("Beta"), QStringLiteral("alpha")},
        {QStringLiteral("Sprint 10"), QStringLiteral("Sprint 2")},
        {QStringLiteral("Sprint"), QStringLiteral("Sprint 1")},
        {QString(), QStringLiteral("A")},
        // U+FFFD is one UTF-16 unit above a surrogate, but its scalar is smaller.
        {QStringLiteral("\uFFFD"), QStringLiteral("\U0001F600")},
        {QStringLiteral("\uE000"), thumbsUpDark},
        {QStringLiteral("ez"), eAcuteDecomposed}, // é (U+00E9) once composed
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Text::scalarLess(c.smaller, c.larger))
            << c.smaller.toStdString() << " < " << c.larger.toStdString();
        // Asked the other way round the answer must be no; a comparison that said yes both ways
        // would break the strict ordering that `std::sort` requires.
        EXPECT_FALSE(Text::scalarLess(c.larger, c.smaller)) << c.larger.toStdString();
    }
    EXPECT_EQ(Text::scalarCompare(eAcuteComposed, eAcuteDecomposed), std::strong_ordering::equal);
}

TEST(Text, ScalarSortKeysOrderAsTheScalarComparison)
{
    // The list gathers texts around the surrogate range, where unit order and scalar order part:
    // U+D7FF lies just below it, U+E000 and U+FFFD above it, and U+10000 is the first scalar
    // written as a pair. Both forms of é are in it so that two different texts must give one key.
    const QStringList texts{"Zeta",   "alpha",       "Sprint 10", "Sprint 2",   "Sprint",       QString(),        "A",
                            "\uFFFD", "\U0001F600",  "\uE000",    thumbsUpDark, eAcuteComposed, eAcuteDecomposed, "ez",
                            "\uD7FF", "\U00010000x", "e\u0301z",  "\uFFFDa"};
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const QString keyA = Text::scalarSortKey(a);
            const QString keyB = Text::scalarSortKey(b);
            const std::strong_ordering byText = Text::scalarCompare(a, b);
            // `QString`'s `<` goes by UTF-16 units, by which U+1F600 (first unit D83D) would come
            // before U+FFFD. The key has to be built so that this plain comparison still gives
            // scalar order.
            EXPECT_EQ(keyA < keyB, byText < 0) << a.toStdString() << " vs " << b.toStdString();
            EXPECT_EQ(keyA == keyB, byText == 0) << a.toStdString() << " vs " << b.toStdString();
        }
    }
}

TEST(Text, LocalizedOrdersIgnoreCaseAndTheStandardOrderReadsNumbers)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale c(QLocale::C);
    for (const QLocale& locale : {english, c}) {
        QStringList names{"beta", "Alpha", "item 10", QString(), "Item 2", eAcuteComposed + "clair", "Zulu"};
        // The comparison returns a signed number, while the sort wants a yes or no for "comes
        // before", hence the test against zero.
        std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
            return Text::localizedStandardCompare(a, b, locale) < 0;
        });
        EXPECT_EQ(names,
                  (QStringList{QString(), "Alpha", "beta", eAcuteComposed + "clair", "Item 2", "item 10", "Zulu"}))
            << locale.name().toStdString();
        EXPECT_EQ(Text::localizedCompare(QStringLiteral("ALPHA"), QStringLiteral("alpha"), locale), 0);
        // Without the number reading of the standard order, '2' is compared with '1', so "item 2"
        // comes after "item 10", the reverse of the sorted list above.
        EXPECT_GT(Text::localizedCompare(QStringLiteral("item 2"), QStringLiteral("item 10"), locale), 0);
        EXPECT_LT(Text::localizedCompare(QStringLiteral("apple"), QStringLiteral("Banana"), locale), 0);
    }
    // Swedish sorts å after z; the user's locale decides.
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // The same two words are compared under two locales and must give opposite signs, which shows
    // that the locale passed in is really used.
    EXPECT_GT(Text::localizedCompare(QStringLiteral("\u00E5r"), QStringLiteral("zon"), swedish), 0);
    EXPECT_LT(Text::localizedCompare(QStringLiteral("\u00E5r"), QStringLiteral("zon"), english), 0);
}

TEST(Text, StandardSortKeysOrderAsTheStandardComparison)
{
    const QStringList texts{"beta", "Alpha", "item 10", QString(), "Item 2", eAcuteComposed + "clair",
                            "Zulu", "ALPHA", "item 02", "10",      "9"};
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            const int byKey = Text::localizedStandardSortKey(a).compare(Text::localizedStandardSortKey(b));
            const int byText = Text::localizedStandardCompare(a, b);
            // Only the sign of a comparison has a meaning, not its size, so both numbers are
            // brought down to -1, 0 or 1 first: 7 and 1 both become 1. No locale is named in
            // either call, so both sides must settle on the same one.
            EXPECT_EQ((byKey > 0) - (byKey < 0), (byText > 0) - (byText < 0))
                << a.toStdString() << " vs " << b.toStdString();
        }
    }
}

TEST(Text, SearchIgnoresCaseAndDiacritics)
{
    struct Case {
        QString haystack;
        QString needle;
        bool found;
    };
    // Matching isn't tied to whole characters as a reader sees them: the bare thumb is found in
    // the one with a skin tone. A line break isn't skipped, so "inlog" isn't found across
    // "login\nlogout", and an empty needle is found in any text, as the last row shows.
    const Case cases[] = {
        {QStringLiteral("Fix the caf") + eAcuteComposed + " menu", QStringLiteral("CAFE"), true},
        {QStringLiteral("cafe"), QStringLiteral("caf") + eAcuteDecomposed.mid(0), true},
        {QStringLiteral("CAF") + QStringLiteral("E\u0301"), QStringLiteral("caf") + eAcuteComposed, true},
        {QStringLiteral("Große Straße"), QStringLiteral("STRASSE"), true},
        {QStringLiteral("\u0130stanbul"), QStringLiteral("istan"), true},
        {QStringLiteral("na\u00EFve"), QStringLiteral("NAIVE"), true},
        {QStringLiteral("ship ") + thumbsUpDark, QStringLiteral("\U0001F44D"), true},
        {QStringLiteral("cafe"), QStringLiteral("cafes"), false},
        {QStringLiteral("login\nlogout"), QStringLiteral("inlog"), false},
        {QStringLiteral("anything"), QString(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text::containsIgnoringCaseAndAccents(c.haystack, c.needle), c.found)
            << c.haystack.toStdString() << " / " << c.needle.toStdString();
}

TEST(Text, ALongTextFoldsAsItsPiecesDo)
{
    // Pieces of every kind of character, so that a long text is cut in many places.
    const QStringList units = {
        QStringLiteral("Ärger mit der Straße, "), QStringLiteral("caf") + eAcuteDecomposed + QStringLiteral("\u0323 "),
        QStringLiteral("\u00E9\u00E9\u00E9"),     QStringLiteral("한국어 İstanbul "),
        thumbsUpDark + family + flagFR,           QStringLiteral("\U0001D400\U0001D165x"),
    };
    for (const QString& unit : units) {
        // Repeats the unit until the text just passes 20,000 UTF-16 units: for the three é that is
        // 20,000 / 3 + 1 = 6,667 times, or 20,001 units. Folding the whole must equal the folded
        // unit repeated, which a cut between a letter and its mark or inside a surrogate pair
        // could spoil. A new unit must not start with a combining mark, or it would join the end
        // of the copy before it.
        const QString text = unit.repeated(20'000 / unit.size() + 1);
        EXPECT_EQ(Text::foldedForSearch(text), Text::foldedForSearch(unit).repeated(20'000 / unit.size() + 1))
            << unit.toStdString();
    }
    const QString mixed = units.join(QString()).repeated(500);
    // The needle runs over three units, the end of the first, all of the second and the third, so
    // it is found only if the folded text has no gap or stray character where they meet.
    EXPECT_TRUE(Text::containsIgnoringCaseAndAccents(mixed, QStringLiteral("STRASSE, CAFE EEE")));
}

TEST(Text, GraphemesAreUserPerceivedCharacters)
{
    struct Case {
        QString text;
        QStringList clusters;
    };
    // Flag letters pair up from the left: two flags in a row give two clusters, and a third letter
    // after a full flag stands alone. A carriage return with its line feed is one cluster.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("ab"), {"a", "b"}},
        {QStringLiteral("caf") + eAcuteDecomposed, {"c", "a", "f", eAcuteDecomposed}},
        {QStringLiteral("a\r\nb"), {"a", "\r\n", "b"}},
        {thumbsUpDark + "x", {thumbsUpDark, "x"}},
        {family + flagFR + flagFR, {family, flagFR, flagFR}},
        {QStringLiteral("\U0001F467") + flagFR, {QStringLiteral("\U0001F467"), flagFR}},
        {flagFR + QStringLiteral("\U0001F1EB"), {flagFR, QStringLiteral("\U0001F1EB")}},
        {QStringLiteral("\"\u0301,"), {QStringLiteral("\"\u0301"), ","}},
        {QStringLiteral("ß"), {"ß"}},
        // By Unicode's rules whatever the script before: no break before a
        // spacing mark, an extender or a joiner, none after a prepended sign,
        // a control alone.
        {QStringLiteral(",\u0903"), {QStringLiteral(",\u0903")}},
        {QStringLiteral("a,\u0903"), {"a", QStringLiteral(",\u0903")}},
        {QStringLiteral("\u0416,\u093E;"), {QStringLiteral("\u0416"), QStringLiteral(",\u093E"), ";"}},
        {QStringLiteral(";\U0001F3FB\t\u200D"), {QStringLiteral(";\U0001F3FB"), "\t", QStringLiteral("\u200D")}},
        {QStringLiteral("\u0600,\U000110BD\"\u06DD\n"),
         {QStringLiteral("\u0600,"), QStringLiteral("\U000110BD\""), QStringLiteral("\u06DD"), "\n"}},
        {QStringLiteral("a\u00AD\u0301"), {"a", QStringLiteral("\u00AD"), QStringLiteral("\u0301")}},
        {QStringLiteral("\u1100\u1161\u11A8\uAC00\u11A8\u1161"),
         {QStringLiteral("\u1100\u1161\u11A8"), QStringLiteral("\uAC00\u11A8"), QStringLiteral("\u1161")}},
        {QStringLiteral("1\uFE0F\u20E3\U0001F467") + flagFR + QStringLiteral("\U0001F1EB,"),
         {QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("\U0001F467"), flagFR, QStringLiteral("\U0001F1EB"), ","}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::graphemes(c.text), c.clusters) << c.text.toStdString();
        EXPECT_EQ(Text::graphemeCount(c.text), c.clusters.size()) << c.text.toStdString();
    }
    // The first two clusters are 2 and 8 units long, so 10 units are kept for a count of 2. A
    // count past the end gives the whole text and a count of zero an empty one.
    EXPECT_EQ(Text::leftGraphemes(eAcuteDecomposed + family + "xyz", 2), eAcuteDecomposed + family);
    EXPECT_EQ(Text::leftGraphemes(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(Text::leftGraphemes(QStringLiteral("ab"), 0), QString());
}

TEST(Text, ScalarSumCountsScalarsNotCodeUnits)
{
    EXPECT_EQ(Text::scalarSum(QString()), 0u);
    EXPECT_EQ(Text::scalarSum(QStringLiteral("Ab")), 65u + 98u);
    // The surrogate pair adds its one scalar, not the sum of its two units.
    EXPECT_EQ(Text::scalarSum(QStringLiteral("\U0001F600")), 0x1F600u);
    // The text isn't composed first: this adds 0x65 + 0x301 = 0x366, not the 0xE9 of the composed
    // letter, so canonically equal texts can have different sums.
    EXPECT_EQ(Text::scalarSum(eAcuteDecomposed), 0x65u + 0x301u);
    // A lone surrogate counts as the replacement character, as in UCS-4.
    EXPECT_EQ(Text::scalarSum(QStringLiteral("a") + QChar(0xD800)), 0x61u + 0xFFFDu);
    // A low surrogate before a high one makes no pair, so both count as the replacement character.
    EXPECT_EQ(Text::scalarSum(QString(QChar(0xDC00)) + QChar(0xD800) + "b"), 2 * 0xFFFDu + 0x62u);
}

TEST(Text, ShownPartsAreCutOnACharacterBoundaryWithAnEllipsis)
{
    struct Case {
        QString text;
        qsizetype limit;
        QString leading; // what is kept before the ellipsis
    };
    const QString marks = QStringLiteral("a") + QString(8, QChar(0x0301)); // one cluster of nine units
    // Limits are in UTF-16 units, and the cut moves back to the last cluster that fits. With limit
    // 7, "a" and one flag take 1 + 4 = 5 units and the second flag would end at 9, so 5 are kept.
    // With limit 2, "a\r\nb" would be cut between the two line break characters, so only "a"
    // stays.
    const Case cases[] = {
        {QStringLiteral("abcdef"), 6, QStringLiteral("abcdef")},
        {QStringLiteral("abcdefg"), 6, QStringLiteral("abcdef")},
        {QStringLiteral("abcd") + eAcuteDecomposed + "x", 5, QStringLiteral("abcd")},
        {QStringLiteral("ab") + family + "x", 6, QStringLiteral("ab")},
        {QStringLiteral("ab") + family + "x", 10, QStringLiteral("ab") + family},
        {QStringLiteral("a") + flagFR + flagFR + "x", 7, QStringLiteral("a") + flagFR},
        {QStringLiteral("a\r\nb"), 2, QStringLiteral("a")},
        // A cluster longer than the limit is cut inside, but never inside a pair.
        {marks + "b", 4, marks.left(4)},
        {QStringLiteral("a\U000E0100\U000E0100\U000E0100"), 4, QStringLiteral("a\U000E0100")},
        {QStringLiteral("\U0001F600\U0001F600x"), 3, QStringLiteral("\U0001F600")},
        {QStringLiteral("ab\U0001F600"), 2, QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        // A text of exactly the limit isn't cut. The ellipsis comes on top of the kept part, so a
        // shown text can be one unit longer than the limit.
        const bool cut = c.text.size() > c.limit;
        EXPECT_EQ(Text::leadingPart(c.text, c.limit), c.leading) << c.text.toStdString() << " " << c.limit;
        EXPECT_EQ(Text::shownPart(c.text, c.limit), cut ? c.leading + QChar(0x2026) : c.text) << c.text.toStdString();
        EXPECT_EQ(Text::isCut(c.text, c.limit), cut);
    }

    // A text within the bound is the same text, not a copy.
    const QString title(Text::maxShownLength, u'x');
    // Compares the addresses of the characters, not the characters. Qt strings share their data
    // until one is changed, so equal addresses mean that no new text was built; the title has
    // exactly the longest length that is still shown whole.
    EXPECT_EQ(Text::shownPart(title).constData(), title.constData());
    // A text far longer than the bound is cut without reading the rest of it.
    const QString huge(5'000'000, u'y');
    // The extra unit is the ellipsis, which `leadingPart` in the next check doesn't add.
    EXPECT_EQ(Text::shownPart(huge).size(), Text::maxShownLength + 1);
    EXPECT_EQ(Text::leadingPart(huge, Text::maxReadLength).size(), Text::maxReadLength);

    // A form saved with the cut text untouched keeps the whole text; an edit of it is stored as edited.
    const QString stored = QStringLiteral("abcdefgh");
    // The field showed "abcd…" for a limit of 4; getting just that back counts as no edit, and the
    // stored eight letters are returned.
    EXPECT_EQ(Text::storedFromShown(Text::shownPart(stored, 4), stored, 4), stored);
    // Anything other than the shown text is taken literally, ellipsis included, and the hidden
    // "efgh" isn't put back.
    EXPECT_EQ(Text::storedFromShown(QStringLiteral("abcd\u2026!"), stored, 4), QStringLiteral("abcd\u2026!"));
    // "abcd" fits the limit and was shown whole, so the shorter text is an ordinary edit. In the
    // next check an emptied field likewise stores an empty text and doesn't bring the old one
    // back.
    EXPECT_EQ(Text::storedFromShown(QStringLiteral("abc"), QStringLiteral("abcd"), 4), QStringLiteral("abc"));
    EXPECT_EQ(Text::storedFromShown(QString(), stored, 4), QString());
}
