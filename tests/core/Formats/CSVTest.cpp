#include "Formats/CSV.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unicode/ubrk.h>
#include <vector>

#include "AwkwardTexts.h"
#include "CSVRecordsFixture.h"
#include "TestData.h"

namespace {

using Rows = CSV::Rows;

QString readFixture(const QString& name) { return QString::fromUtf8(testData(name)); }

std::string show(const QString& text) { return text.toUtf8().toStdString(); }

// The text with every unit past ASCII or below the space as an escape, cut
// to its first 200 units, for a message about an awkward text.
std::string escaped(const QString& text)
{
    std::string out;
    for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), 200); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit >= 0x20 && unit < 0x7F)
            out += char(unit);
        else
            out += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QChar(u'0')).toStdString();
    }
    if (text.size() > 200)
        out += "... (" + std::to_string(text.size()) + " units)";
    return out;
}

// A reader written from the rules alone, to compare the reader with: the text
// cut into its user-perceived characters by ICU's boundaries of the whole
// text, then read a character at a time. A delimiter counts only as a
// character of its own; a quote counts as syntax where it stands as syntax,
// with whatever joins it, and elsewhere only as a character of its own.
QStringList icuCharacters(const QString& text)
{
    QStringList characters;
    if (text.isEmpty())
        return characters;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator =
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    for (int32_t start = ubrk_first(iterator), end = ubrk_next(iterator); end != UBRK_DONE;
         start = end, end = ubrk_next(iterator))
        characters << text.mid(start, end - start);
    ubrk_close(iterator);
    return characters;
}

bool isLineEnd(const QString& character) { return character == u"\n" || character == u"\r" || character == u"\r\n"; }

// A character holding a quote: what is prepended to the quote, and the marks
// after it. A character holds at most one.
struct QuoteIn {
    QString before;
    QString after;
};

std::optional<QuoteIn> quoteIn(const QString& character)
{
    const qsizetype at = character.indexOf(u'"');
    if (at < 0)
        return std::nullopt;
    return QuoteIn{character.left(at), character.mid(at + 1)};
}

bool startsWithQuote(const QString& character)
{
    const auto quote = quoteIn(character);
    return quote && quote->before.isEmpty();
}

bool endsWithQuote(const QString& character)
{
    const auto quote = quoteIn(character);
    return quote && quote->after.isEmpty();
}

QString referenceDelimiter(const QString& text)
{
    const QString candidates[] = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")};
    qsizetype counts[3] = {0, 0, 0};
    const QStringList characters = icuCharacters(text);
    bool insideQuotes = false;
    qsizetype fieldStart = 0; // the character a field starts with, were a candidate the delimiter
    while (fieldStart < characters.size() && characters[fieldStart] == u"\uFEFF")
        ++fieldStart;
    for (qsizetype k = 0; k < characters.size(); ++k) {
        const QString& character = characters[k];
        const QString next = k + 1 < characters.size() ? characters[k + 1] : QString();
        if (insideQuotes) {
            if (endsWithQuote(character) && startsWithQuote(next))
                ++k;
            else if (character == u"\""
                     || (endsWithQuote(character)
                         && (next.isEmpty() || next.startsWith(u',') || next.startsWith(u';') || next.startsWith(u'\t')
                             || next.startsWith(u'\r') || next.startsWith(u'\n'))))
                insideQuotes = false;
        } else if (character == u"\"" || (k == fieldStart && startsWithQuote(character))) {
            insideQuotes = true;
        } else {
            if (isLineEnd(character))
                break;
            for (int c = 0; c < 3; ++c) {
                if (character == candidates[c]) {
                    ++counts[c];
                    fieldStart = k + 1;
                }
            }
            if (*std::max_element(counts, counts + 3) >= CSV::maxFieldsPerRecord)
                break;
        }
    }
    const auto most = std::max_element(counts, counts + 3);
    return *most > 0 ? candidates[most - counts] : candidates[0];
}

// The records, or nothing when the text ends inside quotes.
std::optional<Rows> referenceParse(const QString& text, const QString& delimiter)
{
    const QStringList characters = icuCharacters(text);
    Rows rows;
    CSV::Record record;
    QString field;
    bool insideQuotes = false;
    bool quoteOpened = false;
    bool fieldQuoted = false;
    qsizetype k = 0;
    qsizetype end = 0; // where the character at hand ends in the text
    while (k < characters.size() && characters[k] == u"\uFEFF")
        end += characters[k++].size();
    for (; k < characters.size(); ++k) {
        const QString& character = characters[k];
        end += character.size();
        const QStringView rest = QStringView(text).sliced(end);
        const std::optional<QuoteIn> quote = quoteIn(character);
        if (insideQuotes) {
            if (!quote) {
                field += character;
            } else if (endsWithQuote(character) && k + 1 < characters.size() && startsWithQuote(characters[k + 1])) {
                field += quote->before + u'"' + quoteIn(characters[k + 1])->after;
                end += characters[++k].size();
            } else if (endsWithQuote(character)
                       && (rest.isEmpty() || rest.startsWith(u'\n') || rest.startsWith(u'\r')
                           || (!delimiter.isEmpty() && rest.startsWith(delimiter)))) {
                field += quote->before;
                insideQuotes = false;
            } else if (character == u"\"") {
                insideQuotes = false;
            } else {
                field += character;
            }
        } else if (startsWithQuote(character) && !quoteOpened && field.isEmpty()) {
            insideQuotes = quoteOpened = fieldQuoted = true;
            field += quote->after;
        } else if (character == delimiter) {
            record << field;
            field.clear();
            quoteOpened = fieldQuoted = false;
        } else if (isLineEnd(character)) {
            if (!record.isEmpty() || !field.isEmpty() || fieldQuoted)
                rows << (record << field);
            record.clear();
            field.clear();
            quoteOpened = fieldQuoted = false;
        } else {
            field += character;
        }
    }
    if (insideQuotes)
        return std::nullopt;
    if (!record.isEmpty() || !field.isEmpty() || fieldQuoted)
        rows << (record << field);
    return rows;
}

std::optional<Rows> parsed(const QString& text, const QString& delimiter)
{
    try {
        return CSV::parse(text, delimiter);
    } catch (const CSVError& error) {
        EXPECT_EQ(error, CSVError::unterminatedQuote()) << escaped(text);
        return std::nullopt;
    }
}

} // namespace

TEST(CSV, DetectsTheDelimiterOfTheFirstRecordOutsideQuotes)
{
    struct Case {
        QString text;
        QString delimiter;
    };
    const Case cases[] = {
        {QString(), ","},
        {QStringLiteral("\n\r\n"), ","},
        {QStringLiteral("\uFEFF"), ","},
        {QStringLiteral("title"), ","},
        {QStringLiteral("a;b;c\n1,2,3,4"), ";"},
        {QStringLiteral("a,b;c;d,e"), ","}, // tie goes to the comma
        {QStringLiteral("a,b\tc\td"), "\t"},
        {QStringLiteral("a,b;c\td,e;f\tg"), ","},
        {QStringLiteral("\"x,y,z,w\";b;c"), ";"}, // commas inside quotes do not count
        {QStringLiteral("\uFEFFa;b\r\nc,d,e,f"), ";"},
        {QStringLiteral("a,\u0301;b"), ";"}, // a comma carrying an accent is no comma
        {QStringLiteral("\"a\u0301\";b,c,d"), ","},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSV::detectDelimiter(c.text), c.delimiter) << show(c.text);
}

// The walk for the delimiter tells its watch about every mebibyte of a first
// record however long, and ends where the watch throws.
TEST(CSV, TheWalkForTheDelimiterIsWatchedThroughALongFirstRecord)
{
    // Three fields of nearly the longest a field may be, made in place.
    QString text = QStringLiteral("title");
    text.reserve(3 * CSV::maxFieldLength + 16);
    for (int field = 0; field < 3; ++field) {
        text += u',';
        text.resize(text.size() + CSV::maxFieldLength - 1, u'x');
    }
    text += QStringLiteral("\nrow\n");
    const qsizetype recordEnd = text.indexOf(u'\n');
    std::vector<qsizetype> seen;
    EXPECT_EQ(CSV::detectDelimiter(text, [&](qsizetype at) { seen.push_back(at); }), ",");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i] - seen[i - 1], 1 << 20) << "at " << seen[i];
    EXPECT_GT(seen.back(), recordEnd - (1 << 20));
    EXPECT_LE(seen.back(), recordEnd);

    struct Stopped {};
    std::size_t told = 0;
    EXPECT_THROW(CSV::detectDelimiter(text,
                                      [&](qsizetype) {
                                          if (++told == 3)
                                              throw Stopped();
                                      }),
                 Stopped);
    EXPECT_EQ(told, 3u);
}

TEST(CSV, ParsesRecordsFieldsQuotesAndLineEnds)
{
    struct Case {
        QString text;
        QString delimiter;
        Rows rows;
    };
    const QString e = QStringLiteral("e\u0301");
    const Case cases[] = {
        {QString(), ",", {}},
        {QStringLiteral("\r\n\n\r"), ",", {}},
        {QStringLiteral("\uFEFF\uFEFF"), ",", {}},
        {QStringLiteral("x,y\r\n1,2\r\n"), ",", {{"x", "y"}, {"1", "2"}}},
        {QStringLiteral("x,y\n1,2\n"), ",", {{"x", "y"}, {"1", "2"}}},
        {QStringLiteral("x,y\r1,2\r"), ",", {{"x", "y"}, {"1", "2"}}},
        {QStringLiteral("x,y\n\n\n1,2"), ",", {{"x", "y"}, {"1", "2"}}},
        {QStringLiteral("\uFEFFa;b\na\uFEFF"), ";", {{"a", "b"}, {QStringLiteral("a\uFEFF")}}},
        {QStringLiteral(","), ",", {{"", ""}}},
        {QStringLiteral("a,"), ",", {{"a", ""}}},
        {QStringLiteral(";;;\n"), ";", {{"", "", "", ""}}},
        {QStringLiteral("\"\"\n"), ",", {{""}}},
        {QStringLiteral("\"line\nbreak, \"\"quoted\"\"\",z"), ",", {{"line\nbreak, \"quoted\"", "z"}}},
        {QStringLiteral("\"a\r\nb\"\r\n"), ",", {{"a\r\nb"}}},
        {QStringLiteral("\"ab\"cd\"e"), ",", {{"abcd\"e"}}}, // text after a closing quote joins the field
        {QStringLiteral("ab\"c"), ",", {{"ab\"c"}}},
        {QStringLiteral(" \"x\" ,y"), ",", {{" \"x\" ", "y"}}}, // no trimming; the quotes are literal
        {QStringLiteral("\"\"\"\"x"), ",", {{"\"x"}}},
        {QStringLiteral("a\tb,c"), "\t", {{"a", "b,c"}}},
        {QStringLiteral("a|b"), "|", {{"a", "b"}}},
        {QStringLiteral("a,b"), QString(), {{"a,b"}}},
        // Whole characters: a delimiter carrying a mark is content, but a
        // quote that begins a field opens it, and its mark is the field's.
        {QStringLiteral("\"\u0301a,b\",c"), ",", {{QStringLiteral("\u0301a,b"), "c"}}},
        {QStringLiteral("a,\u0301b,c"), ",", {{QStringLiteral("a,\u0301b"), "c"}}},
        {QStringLiteral("caf") + e + "," + e, ",", {{QStringLiteral("caf") + e, e}}},
        {QStringLiteral("\U0001F44D;\U0001F1EB\U0001F1F7"),
         ";",
         {{QStringLiteral("\U0001F44D"), QStringLiteral("\U0001F1EB\U0001F1F7")}}},
        {QStringLiteral("a\U0001F600b\U0001F600c"), QStringLiteral("\U0001F600"), {{"a", "b", "c"}}},
        {QStringLiteral("a") + e + "b" + e + "\u0301c", e, {{"a", QStringLiteral("b") + e + "\u0301c"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSV::parse(c.text, c.delimiter), c.rows) << show(c.text);
}

// Marks beside the quotes and delimiters of a long text read as in a short
// one wherever they fall, however far from where a character last started
// afresh.
TEST(CSV, MarksBesideQuotesAndDelimitersReadAlikeThroughALongText)
{
    const QString e = QStringLiteral("e\u0301");
    const QString letters = QString(40'000, QChar(0x416)) + "\u0301"; // no unit below U+0300 in it
    QString text;
    Rows expected;
    for (int n = 0; text.size() < 400'000; ++n) {
        const QString filler(n % 97, u'x');
        text += QStringLiteral("caf") + e + "," + filler + "a,\u0301b,\"\u0301q\"\u0301r\"" + e + ",\"" + e + ",\"\""
                + e + "\"\n";
        expected.append({QStringLiteral("caf") + e, filler + "a,\u0301b", "\u0301q\"\u0301r" + e, e + ",\"" + e});
        if (n % 50 == 0) {
            text += letters + "," + letters + "\n";
            expected.append({letters, letters});
        }
    }
    // A record of emoji and commas, some carrying a mark, in which no
    // character starts afresh by a look at its neighbours for hundreds of
    // kibibytes.
    const QString smile = QStringLiteral("\U0001F600");
    QStringList fields{QString()};
    for (int n = 0; n < 400; ++n) {
        const QString run = smile.repeated(200 + n % 13);
        const QString joint = n % 7 == 3 ? QStringLiteral(",\u0301") : QStringLiteral(",");
        text += run + joint;
        fields.back() += run;
        if (joint.size() == 1)
            fields.append(QString());
        else
            fields.back() += joint;
    }
    text += u'\n';
    expected.append(fields);
    EXPECT_EQ(CSV::detectDelimiter(text), ",");
    EXPECT_EQ(CSV::parse(text, ","), expected);
}

// The reader and a reader written from the rules alone (above) read random
// awkward texts alike: every record and field, the refusal of a text that
// ends inside quotes, and the delimiter found.
TEST(CSV, ReadsDelimitersAsWholeCharactersAndQuotesByWhereTheyStand)
{
    AwkwardTexts texts(20261218);
    const QString delimiters[] = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")};
    int compared = 0;
    int differing = 0;
    for (int n = 0; n < 3000; ++n) {
        const QString text = n % 250 == 0 ? texts.longText() : texts.shortText();
        bool differs = false;
        if (CSV::detectDelimiter(text) != referenceDelimiter(text)) {
            differs = true;
            ADD_FAILURE() << "the delimiter of " << escaped(text);
        }
        for (const QString& delimiter : delimiters) {
            if (parsed(text, delimiter) != referenceParse(text, delimiter)) {
                differs = true;
                ADD_FAILURE() << "the records of " << escaped(text) << " by " << escaped(delimiter);
            }
        }
        ++compared;
        differing += differs ? 1 : 0;
        if (differing == 20)
            break;
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
}

// Where a delimiter, or a quote where no writer puts one, directly carries a
// mark, a joiner or a prepended sign, whatever script stands before it.
TEST(CSV, AJoinedDelimiterIsContentAndSoIsAJoinedQuoteWhereNoWriterPutsOne)
{
    struct Case {
        QString text;
        QString delimiter;
        Rows rows;
        bool endsInsideQuotes = false;
    };
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    const Case cases[] = {
        // A spacing mark joins the comma or quote before it.
        {QStringLiteral("title,description\nTask,\u0903x\n"),
         ",",
         {{"title", "description"}, {QStringLiteral("Task,\u0903x")}}},
        {QStringLiteral("title\n\"a\"\u0903b\"\n"), ",", {{"title"}, {QStringLiteral("a\"\u0903b")}}},
        {QStringLiteral("a,\u0903"), ",", {{QStringLiteral("a,\u0903")}}},
        {QStringLiteral("\"a,\u0903\""), ",", {{QStringLiteral("a,\u0903")}}},
        // So do a joiner, a skin tone and an emoji's variation selector.
        {QStringLiteral("a,\u200Db;c"), ",", {{QStringLiteral("a,\u200Db;c")}}},
        {QStringLiteral("a;\U0001F3FBb;c"), ";", {{QStringLiteral("a;\U0001F3FBb"), "c"}}},
        {QStringLiteral("1\uFE0F\u20E3;;\uFE0F"), ";", {{QStringLiteral("1\uFE0F\u20E3"), QStringLiteral(";\uFE0F")}}},
        // A prepended sign joins the comma or quote after it, not a tab.
        {QStringLiteral("a\u0600,b"), ",", {{QStringLiteral("a\u0600,b")}}},
        {QStringLiteral("x,\U000110BD\"y\""), ",", {{"x", QStringLiteral("\U000110BD\"y\"")}}},
        {QStringLiteral("a\u06DD\tb"), "\t", {{QStringLiteral("a\u06DD"), "b"}}},
        // A control stands alone: a mark after it, a tab or line end before one.
        {QStringLiteral("a,\u00AD\t\u0903\n\u0301b"),
         "\t",
         {{QStringLiteral("a,\u00AD"), QStringLiteral("\u0903")}, {QStringLiteral("\u0301b")}}},
        {QStringLiteral("a,\u00AD,\u0903"), ",", {{"a", QStringLiteral("\u00AD,\u0903")}}},
        // Jamo, Indic letters and flags end before a comma and never join one.
        {QStringLiteral("\u1100,\u1161,\uAC00,\u11A8"),
         ",",
         {{QStringLiteral("\u1100"), QStringLiteral("\u1161"), QStringLiteral("\uAC00"), QStringLiteral("\u11A8")}}},
        {QStringLiteral("\u0915\u094D,\u0937"), ",", {{QStringLiteral("\u0915\u094D"), QStringLiteral("\u0937")}}},
        {flag + QStringLiteral("\U0001F1EB,") + flag, ",", {{flag + QStringLiteral("\U0001F1EB"), flag}}},
        // A quote inside quotes that carries a mark closes nothing, nor
        // does one after a prepended sign, but before a delimiter.
        {QStringLiteral("\"a\"\u0301,b"), ",", {}, true},
        {QStringLiteral("\"a\u0600\"b\",c"), ",", {{QStringLiteral("a\u0600\"b"), "c"}}},
    };
    for (const Case& c : cases) {
        const std::optional<Rows> expected = c.endsInsideQuotes ? std::nullopt : std::optional(c.rows);
        EXPECT_EQ(parsed(c.text, c.delimiter), expected) << escaped(c.text);
        EXPECT_EQ(referenceParse(c.text, c.delimiter), expected) << escaped(c.text);
    }

    const struct {
        QString text;
        QString delimiter;
    } detections[] = {
        {QStringLiteral("a,\u0903;b"), ";"},
        {QStringLiteral("a\u0600,b;c"), ";"},
        {QStringLiteral("\u0416,\u093E;b\t;"), ";"},
        {QStringLiteral("a\"\u0903;b;c,d"), ";"}, // a quote carrying a mark inside a field opens nothing
        {QStringLiteral("a\u0600\tb,\u200Dc"), "\t"},
    };
    for (const auto& d : detections)
        EXPECT_EQ(CSV::detectDelimiter(d.text), d.delimiter) << escaped(d.text);
}

// A quote where a writer puts one (a field's first unit; inside quotes, one
// of two in a row, or the last before a delimiter, a line end or the end of
// the text) is syntax whatever joins it, and what joins it stays with the
// field: so a field a writer quoted reads as it meant, whatever the field
// begins or ends with.
TEST(CSV, AQuoteWhereAWriterPutsOneIsSyntaxWhateverJoinsIt)
{
    struct Case {
        QString text;
        QString delimiter;
        Rows rows;
        bool endsInsideQuotes = false;
    };
    const Case cases[] = {
        // An opening quote that a mark, a spacing mark, a joiner, an emoji's
        // variation selector or a skin tone joins.
        {QStringLiteral("x,\"\u093E\",y"), ",", {{"x", QStringLiteral("\u093E"), "y"}}},
        {QStringLiteral("\"\u0301accent first, then text\"\n"),
         ",",
         {{QStringLiteral("\u0301accent first, then text")}}},
        {QStringLiteral("\"\u200D;\";\"\uFE0F\n\";\"\U0001F3FB\"\"\""),
         ";",
         {{QStringLiteral("\u200D;"), QStringLiteral("\uFE0F\n"), QStringLiteral("\U0001F3FB\"")}}},
        // A closing quote joined to a prepended sign before the delimiter,
        // a line end or the end of the text.
        {QStringLiteral("\"Budget, Q1 \u0600\",x\r\n\"\u06DD\"\n\"a\u0605\""),
         ",",
         {{QStringLiteral("Budget, Q1 \u0600"), "x"}, {QStringLiteral("\u06DD")}, {QStringLiteral("a\u0605")}}},
        {QStringLiteral("\"\U000110BD\"\t\"\u0600\"\"\""),
         "\t",
         {{QStringLiteral("\U000110BD"), QStringLiteral("\u0600\"")}}},
        // A doubled quote whose second quote a mark joins, or whose first a
        // prepended sign joins.
        {QStringLiteral("\"Er sagte \"\"\u0301hallo\"\"\",\"x\"\"\u0301y\"\n"),
         ",",
         {{QStringLiteral("Er sagte \"\u0301hallo\""), QStringLiteral("x\"\u0301y")}}},
        {QStringLiteral("\"Emoji \"\"\uFE0F quote\";\"Mid\"\"\u200Dzwj\";\"a\"\"\u0903\""),
         ";",
         {{QStringLiteral("Emoji \"\uFE0F quote"), QStringLiteral("Mid\"\u200Dzwj"), QStringLiteral("a\"\u0903")}}},
        {QStringLiteral("\"\u0600\"\"x\""), ",", {{QStringLiteral("\u0600\"x")}}},
        // Read before as content where a mark joined the quote; now it opens.
        {QStringLiteral("title\n\"\u0903\n"), ",", {}, true},
        {QStringLiteral("\"\u0301a,b"), ",", {}, true},
        // A field that begins with a prepended sign does not begin with a quote.
        {QStringLiteral("\u0600\"a,b\""), ",", {{QStringLiteral("\u0600\"a"), "b\""}}},
    };
    for (const Case& c : cases) {
        const std::optional<Rows> expected = c.endsInsideQuotes ? std::nullopt : std::optional(c.rows);
        EXPECT_EQ(parsed(c.text, c.delimiter), expected) << escaped(c.text);
        EXPECT_EQ(referenceParse(c.text, c.delimiter), expected) << escaped(c.text);
    }

    // The walk for the delimiter opens and closes quotes where the reader does.
    const struct {
        QString text;
        QString delimiter;
    } detections[] = {
        {QStringLiteral("\"\u0903,a,b\";c"), ";"},
        {QStringLiteral("\uFEFF\"\u0301,,\";x"), ";"},
        {QStringLiteral("\"x\u0600\";y;z,w"), ";"},
        {QStringLiteral("\"a\"\"\u0301,b,c\";d"), ";"},
        {QStringLiteral("a;\"\u200D,,\"\t\"x\u0605\"\t;\t"), "\t"},
    };
    for (const auto& d : detections) {
        EXPECT_EQ(CSV::detectDelimiter(d.text), d.delimiter) << escaped(d.text);
        EXPECT_EQ(referenceDelimiter(d.text), d.delimiter) << escaped(d.text);
    }
}

TEST(CSV, AnOpenQuoteAtTheEndFailsTheWholeRead)
{
    for (const QString& text :
         {QStringLiteral("a,b\n1,2\n\"open,3\n"), QStringLiteral("\""), QStringLiteral("\"a\"\"")}) {
        try {
            CSV::parse(text, QStringLiteral(","));
            ADD_FAILURE() << show(text);
        } catch (const CSVError& error) {
            EXPECT_EQ(error, CSVError::unterminatedQuote());
            EXPECT_EQ(error.sentence(),
                      QStringLiteral("The file ends inside a quoted field. A closing quote is missing."));
        }
    }
}

TEST(CSV, RefusesTextsBeyondTheLimitsBeforeCopyingThem)
{
    const QString comma = QStringLiteral(",");
    const QString mebibyte(1 << 20, u'x');
    const auto longField = [](int row) {
        return QStringLiteral("Row %1 of the file has a field longer than 1,000,000 characters. Shorten it to "
                              "1,000,000 characters or fewer, and import it again.")
            .arg(row);
    };
    const struct {
        const char* what;
        QString text;
        CSVError error;
        QString sentence;
    } cases[] = {
        {"one line of a million fields", QString(1'000'000, u','), CSVError::tooManyFieldsInRecord(1),
         "Row 1 of the file has more than 1,024 fields. Delete the columns the import does not need, and import it "
         "again."},
        {"a field of four mebibytes", QStringLiteral("title\n") + mebibyte.repeated(4), CSVError::fieldTooLong(2),
         longField(2)},
        {"a quoted field of doubled quotes", QStringLiteral("a\nb\n\"") + QString(2'000'002, u'"') + u'"',
         CSVError::fieldTooLong(3), longField(3)},
        {"a long field at the end of the text", QStringLiteral("title\n") + QString(1'000'001, u'x'),
         CSVError::fieldTooLong(2), longField(2)},
        {"a million records", QStringLiteral("x\n").repeated(1'000'000), CSVError::tooManyRecords(),
         "The file has more than 100,000 rows. Split it into smaller files and import them one by one."},
    };
    for (const auto& c : cases) {
        try {
            CSV::parse(c.text, comma);
            ADD_FAILURE() << c.what;
        } catch (const CSVError& error) {
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_EQ(error.sentence(), c.sentence) << c.what;
        }
    }

    // At the limits the text reads; blank lines are no records.
    const Rows widest = CSV::parse(QString(CSV::maxFieldsPerRecord - 1, u',') + u'\n', comma);
    ASSERT_EQ(widest.size(), 1);
    EXPECT_EQ(widest[0].size(), CSV::maxFieldsPerRecord);
    const Rows longest = CSV::parse(u'"' + QString(CSV::maxFieldLength - 1, u'x') + QStringLiteral("\"\"\""), comma);
    EXPECT_EQ(longest[0][0].size(), CSV::maxFieldLength);
    EXPECT_EQ(CSV::parse(QStringLiteral("x\n\n").repeated(CSV::maxRecords), comma).size(), CSV::maxRecords);
    // How many fields the records hold in all is no limit of the reader's.
    const Rows wideAndMany = CSV::parse((QString(1023, u',') + u'\n').repeated(2048), comma);
    ASSERT_EQ(wideAndMany.size(), 2048);
    EXPECT_EQ(wideAndMany.last().size(), CSV::maxFieldsPerRecord);
}

// The bound is kept however the field is built: each form reads at the
// limit and is refused one character past it, as the second record, whose
// first field it is.
TEST(CSV, EveryWayAFieldIsBuiltKeepsTheLengthBound)
{
    const QString comma = QStringLiteral(",");
    const auto x = [](qsizetype n) { return QString(n, u'x'); };
    const auto quoted = [](const QString& content) { return u'"' + content + u'"'; };
    const struct {
        const char* what;
        std::function<QString(qsizetype)> field; // the text of a field of that length, and what follows it
    } cases[] = {
        {"unquoted, before a delimiter", [&](qsizetype n) { return x(n) + ",b"; }},
        {"unquoted, before a line end", [&](qsizetype n) { return x(n) + "\r\nb"; }},
        {"unquoted, at the end of the text", [&](qsizetype n) { return x(n); }},
        {"unquoted, holding a quote", [&](qsizetype n) { return u'a' + x(n - 2) + u'"'; }},
        {"quoted, before a delimiter", [&](qsizetype n) { return quoted(x(n)) + ",b"; }},
        {"quoted, before a line end", [&](qsizetype n) { return quoted(x(n)) + "\nb"; }},
        {"quoted, at the end of the text", [&](qsizetype n) { return quoted(x(n)); }},
        {"quoted, holding line ends", [&](qsizetype n) { return quoted(QString(n, u'\n')); }},
        {"only doubled quotes", [&](qsizetype n) { return quoted(QString(2 * n, u'"')); }},
        {"a doubled quote first", [&](qsizetype n) { return quoted("\"\"" + x(n - 1)); }},
        {"a doubled quote last", [&](qsizetype n) { return quoted(x(n - 1) + "\"\""); }},
        {"a doubled quote last, before a delimiter", [&](qsizetype n) { return quoted(x(n - 1) + "\"\"") + ",b"; }},
        {"text after the closing quote", [&](qsizetype n) { return quoted(x(n / 2)) + x(n - n / 2); }},
        {"text after the closing quote, at a delimiter", [&](qsizetype n) { return quoted(x(n - 1)) + "y,b"; }},
    };
    for (const auto& c : cases) {
        const Rows rows = CSV::parse(QStringLiteral("title\n") + c.field(CSV::maxFieldLength), comma);
        ASSERT_GE(rows.size(), 2) << c.what;
        EXPECT_EQ(rows[1][0].size(), CSV::maxFieldLength) << c.what;
        try {
            CSV::parse(QStringLiteral("title\n") + c.field(CSV::maxFieldLength + 1), comma);
            ADD_FAILURE() << c.what;
        } catch (const CSVError& error) {
            EXPECT_EQ(error, CSVError::fieldTooLong(2)) << c.what;
        }
    }
}

TEST(CSV, EncodesQuotingOnlyWhereNeeded)
{
    struct Case {
        Rows rows;
        QString delimiter;
        QString text;
    };
    const Case cases[] = {
        {{}, ",", "\n"},
        {{{""}}, ",", "\n"},
        {{{"a", "b"}, {"c,d", "e"}}, ",", "a,b\n\"c,d\",e\n"},
        {{{"say \"hi\"", "x\ry", "x\ny"}}, ",", "\"say \"\"hi\"\"\",\"x\ry\",\"x\ny\"\n"},
        {{{" lead", "trail ", " ", "in side"}}, ",", "\" lead\",\"trail \",\" \",in side\n"},
        {{{"tab\t", "\ttab", "a;b"}}, ",", "tab\t,\ttab,a;b\n"},
        {{{"a;b", "a,b"}}, ";", "\"a;b\";a,b\n"},
        {{{"a\tb", "c"}}, "\t", "\"a\tb\"\tc\n"},
        {{{QStringLiteral(" \u0301x")}}, ",", QStringLiteral(" \u0301x\n")}, // the space carries a mark
        // A field whose first character would join the delimiter before it,
        // or whose last the one after it, is quoted; marks and prepended
        // signs elsewhere are not.
        {{{QStringLiteral("\u0301x"), QStringLiteral("\u0903"), QStringLiteral("\u200Dz"), QStringLiteral("\uFE0F"),
           QStringLiteral("\U0001F3FBa"), QStringLiteral("y\u0600"), QStringLiteral("\U000110BD")}},
         ",",
         QStringLiteral("\"\u0301x\",\"\u0903\",\"\u200Dz\",\"\uFE0F\",\"\U0001F3FBa\",\"y\u0600\",\"\U000110BD\"\n")},
        {{{QStringLiteral("e\u0301"), QStringLiteral("\u0600x"), QStringLiteral("\U0001F1EB\U0001F1F7"),
           QStringLiteral("\u1100\u1161")}},
         ";",
         QStringLiteral("e\u0301;\u0600x;\U0001F1EB\U0001F1F7;\u1100\u1161\n")},
        {{{QStringLiteral("Er sagte \"\u0301hallo\""), QStringLiteral("Budget, Q1 \u0600")}},
         ",",
         QStringLiteral("\"Er sagte \"\"\u0301hallo\"\"\",\"Budget, Q1 \u0600\"\n")},
        // A joiner last joins an emoji delimiter after it.
        {{{QStringLiteral("\U0001F468\u200D"), QStringLiteral("\U0001F468")}},
         QStringLiteral("\U0001F600"),
         QStringLiteral("\"\U0001F468\u200D\"\U0001F600\U0001F468\n")},
        // The reader drops byte-order marks at the start of a text.
        {{{QStringLiteral("\uFEFFa"), QStringLiteral("a\uFEFF")}}, ",", QStringLiteral("\"\uFEFFa\",a\uFEFF\n")},
        {{{"a", "b"}, {"c"}}, ",", "a,b\nc\n"}, // no padding
        {{{QStringLiteral("x\U0001F600y"), "z"}},
         QStringLiteral("\U0001F600"),
         QStringLiteral("\"x\U0001F600y\"\U0001F600z\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSV::encode(c.rows, c.delimiter), c.text) << show(c.text);
}

TEST(CSV, WrittenTextReadsBackToTheSameRecords)
{
    const Rows rows = {
        {"title", "description", "tags"},
        {"Fix \"login\"", "line one\nline two\r\nline three", " padded "},
        {"", "a,b;c\td", QStringLiteral("caf\u00E9, e\u0301, \U0001F44D\U0001F3FF")},
        {"\"\"", "\r", "last"},
    };
    for (const QString& delimiter : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")}) {
        const QString text = CSV::encode(rows, delimiter);
        EXPECT_EQ(CSV::detectDelimiter(text), delimiter);
        EXPECT_EQ(CSV::parse(text, delimiter), rows) << show(text);
    }
}

// Random awkward texts, in every place of a record, written with each
// delimiter read back as they were, by the reader and by the reference
// reader; and a first record written with the delimiter in every field is
// found to use it, whatever else its fields hold.
TEST(CSV, EveryTextWrittenReadsBackAsItWas)
{
    AwkwardTexts texts(20270107);
    const QString delimiters[] = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")};
    int failures = 0;
    for (int n = 0; n < 1500 && failures < 10; ++n) {
        const QString& delimiter = delimiters[n % 3];
        Rows rows;
        for (int r = 1 + texts.pick(4); r > 0; --r) {
            CSV::Record record;
            for (int f = 1 + texts.pick(4); f > 0; --f)
                record << (texts.pick(8) == 0 ? QString() : texts.shortText());
            rows << record;
        }
        if (n % 250 == 0)
            rows[0][0] = texts.longText();
        // A record of one empty field is a blank line.
        Rows expected;
        for (const CSV::Record& record : rows)
            if (record != CSV::Record{QString()})
                expected << record;
        const QString text = CSV::encode(rows, delimiter);
        if (parsed(text, delimiter) != expected || referenceParse(text, delimiter) != expected) {
            ++failures;
            ADD_FAILURE() << "written by " << escaped(delimiter) << " as " << escaped(text);
        }

        CSV::Record header;
        for (int f = 2 + texts.pick(3); f > 0; --f)
            header << texts.shortText() + delimiter + texts.shortText();
        const QString headed = CSV::encode({header}, delimiter) + text;
        if (CSV::detectDelimiter(headed) != delimiter || referenceDelimiter(headed) != delimiter) {
            ++failures;
            ADD_FAILURE() << "the delimiter of " << escaped(headed);
        }
    }
    EXPECT_EQ(failures, 0);
}

// A semicolon-separated sheet saved by a spreadsheet program, with quoted
// cells holding line breaks, blank lines, delimiters and doubled quotes; read
// as written, with a byte-order mark in front and with CR LF line ends.
TEST(CSV, ReadsASpreadsheetExport)
{
    const QString written = readFixture(QStringLiteral("csv/spreadsheet-semicolon.csv"));
    const Rows expected = {
        {"title", "description", "column", "priority", "tags", "created_at"},
        {"Login page", "First line\nSecond line", "Backlog", "High", "ui;web", "2026-10-05"},
        {"Say \"hello\"", QStringLiteral("Caf\u00E9 cr\u00E8me, \U0001F44D"), "In Progress", "Low", "",
         "2026-10-05T09:30:00Z"},
        {"Multi", "A\n\nB; with semicolon", "Done", "", "x", ""},
        {" Leading space", "Trailing space ", "Backlog", "Medium", "a,b", "2026-10-06 08:00"},
    };
    QString crlf = written;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    Rows expectedCRLF = expected;
    for (CSV::Record& record : expectedCRLF)
        for (QString& field : record)
            field.replace(u'\n', QStringLiteral("\r\n")); // line breaks inside quotes are kept as written
    for (const QString& text : {written, QChar(0xFEFF) + written}) {
        EXPECT_EQ(CSV::detectDelimiter(text), QStringLiteral(";"));
        EXPECT_EQ(CSV::parse(text, QStringLiteral(";")), expected);
    }
    EXPECT_EQ(CSV::parse(QChar(0xFEFF) + crlf, QStringLiteral(";")), expectedCRLF);
}

// Python's csv module reads what we write as the same records.
TEST(CSV, WriterMatchesPythonsReader)
{
    const Rows rows = {
        {"title", "description", "tags"},
        {"Fix \"login\"", "line one\nline two", " padded "},
        {"", "a,b;c\td", QStringLiteral("caf\u00E9 \U0001F44D")},
        {"trailing, comma,", "\"", "x"},
    };
    const QString written = CSV::encode(rows, QStringLiteral(","));
    EXPECT_EQ(written, readFixture(QStringLiteral("csv/encoded-comma.csv")));
    // tools/csv_fixtures.py read that file with csv.reader and wrote the
    // records it found, one field per line, escaped as Python literals.
    EXPECT_EQ(recordsText(rows).toStdString(),
              testData(QStringLiteral("csv/encoded-comma.python-records.txt")).toStdString());
}

// Files Python's csv module wrote, quoting as it does by default and quoting
// every field, of records whose quotes and commas stand beside marks,
// joiners and prepended signs, read as the records it wrote; and what our
// writer writes of them Python reads as the same records.
TEST(CSV, PythonsCsvModuleAndOursReadEachOther)
{
    Rows all;
    for (const QString& name : {QStringLiteral("python-minimal"), QStringLiteral("python-all")}) {
        const Rows written = recordsFixture(QStringLiteral("csv/%1.records.txt").arg(name));
        ASSERT_GE(written.size(), 8) << show(name);
        const QString text = readFixture(QStringLiteral("csv/%1.csv").arg(name));
        EXPECT_EQ(CSV::detectDelimiter(text), QStringLiteral(",")) << show(name);
        EXPECT_EQ(recordsText(CSV::parse(text, QStringLiteral(","))).toStdString(), recordsText(written).toStdString())
            << show(name);
        all += written;
    }
    // tools/csv_fixtures.py read our writer's text of them with csv.reader.
    EXPECT_EQ(CSV::encode(all, QStringLiteral(",")), readFixture(QStringLiteral("csv/awkward-encoded.csv")));
    EXPECT_EQ(testData(QStringLiteral("csv/awkward-encoded.python-records.txt")).toStdString(),
              recordsText(all).toStdString());
}
