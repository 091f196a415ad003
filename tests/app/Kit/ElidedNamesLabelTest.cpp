#include "Kit/ElidedNamesLabel.h"

#include "Kit/Appearance.h"
#include "Kit/NamedText.h"
#include "Kit/ViewHelpers.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

const QChar ellipsis(0x2026);

} // namespace

// Whatever the names, the lines stay within the room: the words around a
// name stay whole while the names alone can give way, and only words that
// overflow by themselves see the sentence's end cut.
TEST(ElidedNamesLabel, NamesGiveWayBeforeTheWordsAroundThem)
{
    const QFont font = fontFor(TextStyle::caption);
    const QFontMetrics metrics(font);
    const int width = 400;
    const QString longName = QStringLiteral("Payments platform rebuild ").repeated(400);
    const QString oneWord(200'000, u'W');
    struct Case {
        const char* what;
        NamedText text;
        QString start;
        QString end;
        bool cut;
    };
    const std::vector<Case> cases{
        {"short names", NamedText().words("Finishes last: ").name("API").words("."), "Finishes last: API.",
         "Finishes last: API.", false},
        {"a long name between words", NamedText().words("Finishes last: ").name(longName).words("."),
         "Finishes last: Payments", "\u2026.", true},
        {"one endless word",
         NamedText().name(oneWord).words(" is planned to start 5 days before ").name("API").words(" is due."), "WWW",
         "\u2026 is planned to start 5 days before API is due.", true},
        {"two long names",
         NamedText().name(longName).words(" is planned to start 5 days before ").name(oneWord).words(" is due."),
         "Payments", "\u2026 is due.", true},
        // Too many names for the lines even cut short: the end goes.
        {"a thousand names",
         [&] {
             NamedText many;
             many.words(QStringLiteral("At risk, 85% date after the due date: "));
             for (int i = 0; i < 1000; ++i)
                 many.name(longName).words(QStringLiteral(" (+3 days), "));
             return many;
         }(),
         "At risk, 85% date after the due date: Pay", "\u2026", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = ElidedNamesLabel::fittedLines(c.text, font, width, 2);
        ASSERT_GE(lines.size(), 1);
        EXPECT_LE(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        // A line ends where a space was.
        const QString shown = lines.join(u' ');
        EXPECT_TRUE(shown.startsWith(c.start)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.end)) << shown.toStdString();
        EXPECT_EQ(shown.contains(ellipsis), c.cut);
    }
    // One line when asked for one; a line break in a name is a space.
    const QStringList one = ElidedNamesLabel::fittedLines(
        NamedText().words("Finishes last: ").name(QStringLiteral("Mobile\napp ").repeated(100)).words("."), font, width,
        1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one.front().startsWith("Finishes last: Mobile app Mobile")) << one.front().toStdString();
    EXPECT_TRUE(one.front().endsWith("\u2026."));
}

// The label is as tall as the lines it draws at its width.
TEST(ElidedNamesLabel, HeightFollowsTheLinesAtTheWidth)
{
    ElidedNamesLabel label;
    label.setFont(fontFor(TextStyle::body));
    const int line = label.fontMetrics().lineSpacing();
    label.setName(QStringLiteral("Sprint 1"));
    EXPECT_EQ(label.heightForWidth(300), line);
    label.setName(QStringLiteral("Checkout and payments ").repeated(500));
    EXPECT_EQ(label.heightForWidth(300), 2 * line);
    EXPECT_EQ(label.text(), QStringLiteral("Checkout and payments ").repeated(500));
    label.resize(300, label.heightForWidth(300));
    EXPECT_EQ(label.shownLines(), ElidedNamesLabel::fittedLines(label.namedText(), label.font(), 300, 2));
    ElidedNamesLabel three(3);
    three.setFont(label.font());
    three.setName(label.text());
    EXPECT_EQ(three.heightForWidth(300), 3 * line);
}

// The alert's sentences name what they quote; however long a word of a name,
// the sentence breaks only at its spaces, the quotes and full stop on the
// name's line, and a name that fits is left whole.
TEST(FittedSentence, QuotedNamesGiveWayAndNoLineBreaksAName)
{
    struct Parse {
        QString sentence;
        NamedText text;
    };
    for (const Parse& c : {
             Parse{"An epic named \"Payments\" already exists.",
                   NamedText().words("An epic named \"").name("Payments").words("\" already exists.")},
             Parse{"Could not save \u201C/tmp/a \"b\".json\u201D. Permission denied.",
                   NamedText()
                       .words("Could not save \u201C")
                       .name("/tmp/a \"b\".json")
                       .words("\u201D. Permission denied.")},
             Parse{"\"A\" blocks \"B\"", NamedText().words("\"").name("A").words("\" blocks \"").name("B").words("\"")},
             Parse{"Say \"hi", NamedText().words("Say \"hi")},
         }) {
        EXPECT_EQ(quotedNames(c.sentence).parts, c.text.parts) << c.sentence.toStdString();
        EXPECT_EQ(quotedNames(c.sentence).text(), c.sentence);
    }

    const QFont font = fontFor(TextStyle::body);
    const QFontMetrics metrics(font);
    const int width = 300;
    for (const QString& name : {QString(300, u'n'), QStringLiteral("/home/robin/") + QString(600, u'f') + ".json",
                                QStringLiteral("Payments ") + QString(300, u'p') + QStringLiteral(" rebuild")}) {
        const QString sentence = QStringLiteral("A column named \"%1\". Choose another name.").arg(name);
        const QString shown = fittedSentence(quotedNames(sentence), font, width, 6, LongNameWord::cutAtTheLine);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026\". Choose another name."))) << shown.toStdString();
        const QStringList lines = wrappedLines(shown, font, width, 100, WrapOverflow::restOfText);
        // A path may break after a slash; nothing else breaks but at a space.
        if (!name.contains(u'/')) {
            EXPECT_EQ(lines.join(u' '), shown);
        }
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
    const QString fits = QStringLiteral("A column named \"Review\". Choose another name.");
    EXPECT_EQ(fittedSentence(quotedNames(fits), font, width, 6, LongNameWord::cutAtTheLine), fits);
}
