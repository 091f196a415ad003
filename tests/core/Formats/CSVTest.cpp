#include "Formats/CSV.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <unicode/ubrk.h>
#include <vector>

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
// text, then read a character at a time, so a quote or delimiter counts only
// as a character of its own.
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

QString referenceDelimiter(const QString& text)
{
    const QString candidates[] = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")};
    qsizetype counts[3] = {0, 0, 0};
    bool insideQuotes = false;
    for (const QString& character : icuCharacters(text)) {
        if (character == u"\"") {
            insideQuotes = !insideQuotes;
        } else if (!insideQuotes) {
            if (isLineEnd(character))
                break;
            for (int c = 0; c < 3; ++c)
                counts[c] += character == candidates[c] ? 1 : 0;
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
    while (k < characters.size() && characters[k] == u"\uFEFF")
        ++k;
    for (; k < characters.size(); ++k) {
        const QString& character = characters[k];
        if (insideQuotes) {
            if (character != u"\"")
                field += character;
            else if (k + 1 < characters.size() && characters[k + 1] == u"\"")
                field += characters[k++];
            else
                insideQuotes = false;
        } else if (character == u"\"" && !quoteOpened && field.isEmpty()) {
            insideQuotes = quoteOpened = fieldQuoted = true;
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

// Random texts of what tells a whole character from a part of one, beside
// delimiters, quotes and line ends.
class AwkwardTexts {
public:
    explicit AwkwardTexts(unsigned seed) : m_random(seed) {}

    QString shortText()
    {
        QString text = pick(8) == 0 ? QStringLiteral("\uFEFF") : QString();
        const int length = 1 + pick(24);
        for (int n = 0; n < length; ++n)
            text += piece();
        return text;
    }

    // Longer than a window of 64 Ki units that an older reader cut the text
    // into: awkward pieces at both ends of runs in which a character never
    // starts afresh by a look at its neighbours.
    QString longText()
    {
        static const QString runs[] = {
            QString(70'000, QChar(0x416)),                       // Cyrillic letters
            QStringLiteral("\U0001F1EB").repeated(35'001),       // an odd run of regional indicators
            QStringLiteral("\u0915\u093E").repeated(34'000),     // Devanagari letters and spacing marks
            u'a' + QString(70'000, QChar(0x301)),                // one character longer than a window
            QStringLiteral("\U0001F468\u200D").repeated(17'600), // a joined sequence of emoji
        };
        QString text = shortText();
        for (int n = 0; n < 2; ++n)
            text += runs[pick(std::size(runs))] + shortText();
        return text;
    }

private:
    QString piece()
    {
        static const QString marks[] = {
            QStringLiteral("\u0301"),        QStringLiteral("\u0903"),     QStringLiteral("\u093E"),
            QStringLiteral("\u200D"),        QStringLiteral("\u0600"),     QStringLiteral("\u0605"),
            QStringLiteral("\u06DD"),        QStringLiteral("\U000110BD"), QStringLiteral("\u1100"),
            QStringLiteral("\u1161"),        QStringLiteral("\u11A8"),     QStringLiteral("\uAC00"),
            QStringLiteral("\uAC01"),        QStringLiteral("\u094D"),     QStringLiteral("\u0915"),
            QStringLiteral("\u0937"),        QStringLiteral("\U0001F1EB"), QStringLiteral("\U0001F1F7"),
            QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("\uFE0F"),     QStringLiteral("\u20E3"),
            QStringLiteral("\U0001F467"),    QStringLiteral("\U0001F3FB"), QStringLiteral("\u00AD"),
            QStringLiteral("\u000B"),        QStringLiteral("\uFEFF"),     QString(QChar(0xD83C)),
            QString(QChar(0xDDEB)),
        };
        static const QString joints[] = {QStringLiteral(","),   QStringLiteral(";"),  QStringLiteral("\t"),
                                         QStringLiteral("\""),  QStringLiteral("\r"), QStringLiteral("\n"),
                                         QStringLiteral("\r\n")};
        static const QString plain[] = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\u0416"),
                                        QStringLiteral("\u00E9"), QStringLiteral("x1")};
        const int kind = pick(20);
        if (kind < 9)
            return marks[pick(std::size(marks))];
        if (kind < 17)
            return joints[pick(kind < 15 ? 4 : std::size(joints))];
        return plain[pick(std::size(plain))];
    }

    int pick(std::size_t count) { return int(m_random() % count); }

    std::mt19937 m_random;
};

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
        // Whole characters: a quote or delimiter carrying a mark is content.
        {QStringLiteral("\"\u0301a,b"), ",", {{QStringLiteral("\"\u0301a"), "b"}}},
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
        text +=
            QStringLiteral("caf") + e + "," + filler + "a,\u0301b,\"\u0301q\"" + e + ",\"" + e + ",\"\"" + e + "\"\n";
        expected.append({QStringLiteral("caf") + e, filler + "a,\u0301b", "\"\u0301q\"" + e, e + ",\"" + e});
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
TEST(CSV, ReadsQuotesAndDelimitersAsWholeCharactersOfTheWholeText)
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

// Where a quote or delimiter directly carries a mark, a joiner or a prepended
// sign, whatever script stands before it.
TEST(CSV, AQuoteOrDelimiterJoinedToItsNeighbourIsContent)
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
        {QStringLiteral("title\n\"\u0903\n"), ",", {{"title"}, {QStringLiteral("\"\u0903")}}},
        {QStringLiteral("a,\u0903"), ",", {{QStringLiteral("a,\u0903")}}},
        {QStringLiteral("\"a,\u0903\""), ",", {{QStringLiteral("a,\u0903")}}},
        {QStringLiteral("x,\"\u093E\",y"), ",", {{"x", QStringLiteral("\"\u093E\""), "y"}}},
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
        // A closing quote that carries a mark closes nothing,
        {QStringLiteral("\"a\"\u0301,b"), ",", {}, true},
        // nor does one doubled into a quote that carries one: the first closes.
        {QStringLiteral("\"a\"\"\u0903\""), ",", {{QStringLiteral("a\"\u0903\"")}}},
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
        {QStringLiteral("\"\u0903,a,b;c"), ","}, // a quote carrying a mark opens nothing
        {QStringLiteral("a\u0600\tb,\u200Dc"), "\t"},
    };
    for (const auto& d : detections)
        EXPECT_EQ(CSV::detectDelimiter(d.text), d.delimiter) << escaped(d.text);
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
        {{{"a", "b"}, {"c"}}, ",", "a,b\nc\n"},                              // no padding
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
    const QString pythonRead = readFixture(QStringLiteral("csv/encoded-comma.python-records.txt"));
    QStringList lines;
    for (const CSV::Record& record : rows) {
        lines << QStringLiteral("record %1").arg(record.size());
        for (const QString& field : record)
            lines << QString::fromUtf8(field.toUtf8().toPercentEncoding());
    }
    EXPECT_EQ(lines.join(u'\n') + u'\n', pythonRead);
}
