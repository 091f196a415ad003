#include "Model/CharacterBoundaries.h"

#include "Model/Text.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace {

// Unicode's own cases for its rules, as Debian's unicode-data ships them
// (scripts/install-deps).
const char* const conformanceFile = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";

struct ConformanceCase {
    QString text;
    std::vector<bool> boundaries; // one per UTF-16 offset 0..size()
    QString line;
};

// Each line is a text of scalars in hex, with "÷" where a character starts
// or ends and "×" where none does.
std::vector<ConformanceCase> readConformanceCases(QString* version)
{
    QFile file(QString::fromLatin1(conformanceFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<ConformanceCase> cases;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    *version = lines.value(0).section(u'-', 1).section(QStringLiteral(".txt"), 0, 0);
    for (const QString& line : lines) {
        const QString rule = line.section(u'#', 0, 0).trimmed();
        if (rule.isEmpty())
            continue;
        ConformanceCase c;
        c.line = rule;
        for (const QString& token : rule.split(u' ', Qt::SkipEmptyParts)) {
            if (token == QStringLiteral("\u00F7") || token == QStringLiteral("\u00D7")) {
                c.boundaries.push_back(token == QStringLiteral("\u00F7"));
                continue;
            }
            const char32_t scalar = token.toUInt(nullptr, 16);
            c.text += QString::fromUcs4(&scalar, 1);
            if (c.text.size() > qsizetype(c.boundaries.size()))
                c.boundaries.push_back(false); // between the halves of a pair
        }
        cases.push_back(c);
    }
    return cases;
}

} // namespace

TEST(CharacterBoundaries, AgreeWithUnicodesOwnCases)
{
    QString version;
    const std::vector<ConformanceCase> cases = readConformanceCases(&version);
    ASSERT_GT(cases.size(), 500u) << conformanceFile;
    UVersionInfo icu;
    u_getUnicodeVersion(icu);
    ASSERT_EQ(version, QStringLiteral("%1.%2.%3").arg(icu[0]).arg(icu[1]).arg(icu[2]))
        << "ICU and the conformance file follow different versions of Unicode";
    for (const ConformanceCase& c : cases) {
        ASSERT_EQ(c.boundaries.size(), std::size_t(c.text.size()) + 1) << c.line.toStdString();
        CharacterBoundaries boundaries(c.text);
        QStringList clusters;
        qsizetype start = 0;
        for (qsizetype at = 0; at <= c.text.size(); ++at) {
            EXPECT_EQ(boundaries.isBoundary(at), c.boundaries[std::size_t(at)]) << c.line.toStdString() << " at " << at;
            if (at > 0 && c.boundaries[std::size_t(at)]) {
                clusters << c.text.mid(start, at - start);
                start = at;
            }
        }
        EXPECT_EQ(Text::graphemes(c.text), clusters) << c.line.toStdString();
        EXPECT_EQ(Text::graphemeCount(c.text), clusters.size()) << c.line.toStdString();
    }
}

TEST(CharacterBoundaries, AnswerAnyOffsetAsTheWholeTextHasIt)
{
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    const QString text =
        QStringLiteral("a\U0001F600") + QStringLiteral("\U0001F1EB") + flag.repeated(60'000) + "\u0301";
    CharacterBoundaries boundaries(text);
    // Outside the text and inside a pair there is none; at both ends there is.
    EXPECT_FALSE(boundaries.isBoundary(-1));
    EXPECT_FALSE(boundaries.isBoundary(text.size() + 1));
    EXPECT_TRUE(boundaries.isBoundary(0));
    EXPECT_TRUE(boundaries.isBoundary(text.size()));
    EXPECT_FALSE(boundaries.isBoundary(2));
    EXPECT_EQ(boundaries.following(-5), 0);
    EXPECT_EQ(boundaries.following(text.size()), text.size());
    EXPECT_EQ(boundaries.preceding(0), 0);
    EXPECT_EQ(boundaries.preceding(2), 1);
    EXPECT_EQ(boundaries.following(1), 3);
    EXPECT_EQ(boundaries.preceding(text.size() + 3), text.size());
    // The run of regional indicators pairs from its start, wherever and in
    // whatever order it is asked; the mark joins its last, lone one.
    const qsizetype run = 3;
    for (const qsizetype pairs : {59'999, 40'000, 17, 30'001, 0, 59'998}) {
        const qsizetype at = run + 4 * pairs;
        EXPECT_TRUE(boundaries.isBoundary(at)) << at;
        EXPECT_FALSE(boundaries.isBoundary(at + 2)) << at;
        EXPECT_EQ(boundaries.following(at + 1), at + 4) << at;
        EXPECT_EQ(boundaries.preceding(at + 3), at) << at;
    }
    EXPECT_FALSE(boundaries.isBoundary(text.size() - 1));
    EXPECT_EQ(Text::graphemeCount(text), 2 + 60'000 + 1);
    EXPECT_EQ(Text::graphemes(text).constLast(), QStringLiteral("\U0001F1F7\u0301"));

    CharacterBoundaries none{QStringView()};
    EXPECT_TRUE(none.isBoundary(0));
    EXPECT_EQ(none.following(0), 0);
    EXPECT_EQ(none.preceding(0), 0);
}

// Nothing after an offset decides whether a character starts there, so the
// start of a text answers as the whole does (what Text::leadingPart relies on).
TEST(CharacterBoundaries, TheStartOfATextAnswersAsTheWholeDoes)
{
    const QString mixed =
        QStringLiteral("cafe\u0301, \"\U0001F468\u200D\U0001F469\U0001F1EB\U0001F1F7\U0001F1EB\"\r\n"
                       "\U0001F44D\U0001F3FFx\u0600,\U0001F467\U0001F1EB\U0001F1F7\u0416\u0301;\n\u0301a"
                       "\u1100\u1161\u11A8\u0915\u094D\u0937\u093F,\u0903\U000110BD1\uFE0F\u20E3");
    CharacterBoundaries whole(mixed);
    for (qsizetype to = 1; to < mixed.size(); ++to) {
        if (mixed.at(to).isLowSurrogate())
            continue;
        CharacterBoundaries start(QStringView(mixed).first(to));
        for (qsizetype at = 0; at < to; ++at)
            EXPECT_EQ(start.isBoundary(at), whole.isBoundary(at)) << "up to " << to << " at " << at;
    }
}
