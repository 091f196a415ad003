#include "Formats/CSV.h"

#include "Model/CharacterBoundaries.h"
#include "Model/IntegerText.h"

#include <limits>

CSVError::CSVError(Kind kind, QString sentence, qsizetype record)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_record(record)
{
}

CSVError CSVError::unterminatedQuote()
{
    return CSVError(Kind::unterminatedQuote,
                    QStringLiteral("The file ends inside a quoted field. A closing quote is missing."));
}

CSVError CSVError::tooManyRecords()
{
    return CSVError(Kind::tooManyRecords, QStringLiteral("The file has more than 100,000 rows. Split it into "
                                                         "smaller files and import them one by one."));
}

CSVError CSVError::tooManyFieldsInRecord(qsizetype record)
{
    return CSVError(Kind::tooManyFieldsInRecord,
                    QStringLiteral("Row %1 of the file has more than 1,024 fields. Delete the columns the import "
                                   "does not need, and import it again.")
                        .arg(plainIntegerText(record)),
                    record);
}

CSVError CSVError::fieldTooLong(qsizetype record)
{
    return CSVError(Kind::fieldTooLong,
                    QStringLiteral("Row %1 of the file has a field longer than 1,000,000 characters. Shorten it "
                                   "to 1,000,000 characters or fewer, and import it again.")
                        .arg(plainIntegerText(record)),
                    record);
}

namespace CSV {

namespace {

constexpr char16_t quote = u'"';
constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';
constexpr qsizetype watchEvery = 1 << 20;

// Tells a watch every watchEvery units of a walk, at the cost of a comparison
// at each unit.
class Watched {
public:
    explicit Watched(const Watch& watch) : m_watch(watch), m_next(watch ? 0 : std::numeric_limits<qsizetype>::max()) {}

    void at(qsizetype i)
    {
        if (i < m_next)
            return;
        m_next = i + watchEvery;
        m_watch(i);
    }

private:
    const Watch& m_watch;
    qsizetype m_next;
};

// Answers whether a range of the text is one whole user-perceived character,
// as the whole text's boundaries have it. No unit below U+0300 extends a
// character, joins one or is prepended to the next, and a control stands
// alone, so an ASCII unit between such units is whole but for CR LF: for
// ordinary text the neighbours decide at once, without asking ICU.
class Characters {
public:
    explicit Characters(const QString& text) : m_text(text), m_boundaries(text) {}

    bool isWhole(qsizetype begin, qsizetype end)
    {
        if (end - begin == 1 && standsAlone(begin))
            return true;
        return m_boundaries.isBoundary(begin) && m_boundaries.isBoundary(end);
    }

    // Whether a quote stands alone, not joined to what stands beside it (a
    // mark after it, a prepended sign before it).
    bool isQuote(qsizetype i) { return m_text.at(i) == quote && isWhole(i, i + 1); }

private:
    bool standsAlone(qsizetype i) const
    {
        const char16_t unit = m_text.at(i).unicode();
        const bool plainBefore = i == 0 || m_text.at(i - 1).unicode() < 0x300;
        const bool plainAfter = i + 1 == m_text.size() || m_text.at(i + 1).unicode() < 0x300;
        return unit < 0x80 && unit != carriageReturn && unit != lineFeed && plainBefore && plainAfter;
    }

    const QString& m_text;
    CharacterBoundaries m_boundaries;
};

class DelimiterMatcher {
public:
    DelimiterMatcher(const QString& text, const QString& delimiter, Characters& characters)
        : m_text(text),
          m_delimiter(delimiter),
          m_characters(characters),
          m_first(delimiter.isEmpty() ? char16_t(0) : delimiter.at(0).unicode())
    {
    }

    // The length of the delimiter when one starts at i, else 0.
    qsizetype at(qsizetype i) const
    {
        if (m_delimiter.isEmpty() || m_text.at(i).unicode() != m_first)
            return 0;
        const qsizetype length = m_delimiter.size();
        if (length > 1 && QStringView(m_text).mid(i, length) != m_delimiter)
            return 0;
        if (length == 1 && m_first == u'\t')
            return 1; // a control character always stands alone
        return m_characters.isWhole(i, i + length) ? length : 0;
    }

private:
    const QString& m_text;
    const QString& m_delimiter;
    Characters& m_characters;
    char16_t m_first;
};

qsizetype lineEndLength(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (c == lineFeed)
        return 1;
    if (c == carriageReturn)
        return i + 1 < text.size() && text.at(i + 1) == lineFeed ? 2 : 1;
    return 0;
}

} // namespace

QString detectDelimiter(const QString& text, const Watch& watch)
{
    Watched watched(watch);
    static const QString candidates[] = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")};
    qsizetype counts[3] = {0, 0, 0};
    Characters characters(text);
    bool insideQuotes = false;
    // Where a field starts, were one of the candidates the delimiter: a quote
    // there opens, as the reader's does, whatever joins it.
    qsizetype fieldStart = 0;
    while (fieldStart < text.size() && text.at(fieldStart) == u'\uFEFF')
        ++fieldStart;
    // A first record that the reader refuses whichever delimiter it has (a
    // record of too many fields, a field too long even with every quote
    // doubled) is walked no further: the choice no longer matters.
    qsizetype lastCounted = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        watched.at(i);
        if (i - lastCounted > 2 * maxFieldLength + 2 || counts[0] >= maxFieldsPerRecord
            || counts[1] >= maxFieldsPerRecord || counts[2] >= maxFieldsPerRecord)
            break;
        const char16_t c = text.at(i).unicode();
        if (c == quote) {
            if (!insideQuotes) {
                insideQuotes = i == fieldStart || characters.isQuote(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == quote) {
                ++i; // a doubled quote leaves the quotes open
            } else {
                const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : lineFeed;
                const bool beforeSyntax =
                    next == u',' || next == u';' || next == u'\t' || next == lineFeed || next == carriageReturn;
                insideQuotes = !(beforeSyntax || characters.isQuote(i));
            }
            continue;
        }
        if (insideQuotes)
            continue;
        if (c == lineFeed || c == carriageReturn)
            break;
        if (c == u'\t') {
            ++counts[2];
            lastCounted = i;
            fieldStart = i + 1;
        } else if ((c == u',' || c == u';') && characters.isWhole(i, i + 1)) {
            ++counts[c == u',' ? 0 : 1];
            lastCounted = i;
            fieldStart = i + 1;
        }
    }
    int choice = 0;
    qsizetype best = 0;
    for (int candidate = 0; candidate < 3; ++candidate) {
        if (counts[candidate] > best) {
            best = counts[candidate];
            choice = candidate;
        }
    }
    return candidates[choice];
}

Rows parse(const QString& text, const QString& delimiter)
{
    Rows rows;
    parse(text, delimiter, [&](Record& record) { rows.append(std::move(record)); });
    return rows;
}

void parse(const QString& text, const QString& delimiter, const std::function<void(Record&)>& take, const Watch& watch)
{
    Watched watched(watch);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text.at(i) == u'\uFEFF')
        ++i;

    // A byte-order mark is a control: a character of its own, whatever follows.
    Characters characters(text);
    const DelimiterMatcher delimiterAt(text, delimiter, characters);

    qsizetype records = 0;
    Record record;
    QString field;
    bool insideQuotes = false;
    bool quoteOpened = false;
    bool fieldQuoted = false;
    // Ordinary characters are not copied one by one: the pending run
    // [runStart, i) joins the field whenever something special happens.
    qsizetype runStart = i;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            field.append(QStringView(text).mid(runStart, end - runStart));
    };
    auto endField = [&] {
        if (record.size() >= maxFieldsPerRecord)
            throw CSVError::tooManyFieldsInRecord(records + 1);
        record.append(field);
        field.clear();
        quoteOpened = false;
    };
    // Whether a quote ending before `at` stands where a quoted field ends.
    auto closesAfter = [&](qsizetype at) {
        return at == size || lineEndLength(text, at) > 0
               || (!delimiter.isEmpty() && QStringView(text).sliced(at).startsWith(delimiter));
    };
    auto endRecord = [&] {
        if (records >= maxRecords)
            throw CSVError::tooManyRecords();
        ++records;
        take(record);
    };

    for (;;) {
        // The field read so far is what it holds and the run not yet copied;
        // the quotes that open, close and escape count in neither. Checked
        // here, before any run is copied, the bound holds for every way a
        // field is built.
        if (field.size() + (i - runStart) > maxFieldLength)
            throw CSVError::fieldTooLong(records + 1);
        if (i >= size)
            break;
        watched.at(i);
        const char16_t c = text.at(i).unicode();
        if (insideQuotes) {
            // Where a quote stands decides what it is, whatever joins it: what
            // a writer doubles or puts before a delimiter or a line end is
            // syntax even beside a mark or a prepended sign, so that every
            // text written comes back. Elsewhere a joined quote is content.
            if (c == quote && i + 1 < size && text.at(i + 1) == quote) {
                flushRun(i);
                field.append(QChar(quote));
                i += 2;
                runStart = i;
            } else if (c == quote && (closesAfter(i + 1) || characters.isQuote(i))) {
                flushRun(i);
                insideQuotes = false;
                runStart = ++i;
            } else {
                ++i;
            }
            continue;
        }
        // A quote that begins a field opens it, a mark after it staying the
        // field's first character.
        if (c == quote && !quoteOpened && field.isEmpty() && runStart == i) {
            insideQuotes = quoteOpened = fieldQuoted = true;
            runStart = ++i;
            continue;
        }
        if (const qsizetype length = delimiterAt.at(i)) {
            flushRun(i);
            endField();
            fieldQuoted = false;
            i += length;
            runStart = i;
            continue;
        }
        if (const qsizetype length = lineEndLength(text, i)) {
            flushRun(i);
            if (record.isEmpty() && field.isEmpty() && !fieldQuoted) {
                quoteOpened = false; // a blank line
            } else {
                endField();
                endRecord();
            }
            record.clear();
            fieldQuoted = false;
            i += length;
            runStart = i;
            continue;
        }
        ++i;
    }

    if (insideQuotes)
        throw CSVError::unterminatedQuote();
    flushRun(size);
    if (!(field.isEmpty() && record.isEmpty() && !fieldQuoted)) {
        endField();
        endRecord();
    }
}

namespace {

// Whether the text begins (or ends) with a space that stands alone as a
// character, not one that carries a combining mark or follows a prepended sign.
bool startsWithLoneSpace(const QString& field)
{
    if (field.isEmpty() || field.front() != u' ')
        return false;
    return field.size() == 1 || field.at(1).unicode() < 0x300 || CharacterBoundaries(field).isBoundary(1);
}

bool endsWithLoneSpace(const QString& field)
{
    const qsizetype size = field.size();
    if (size == 0 || field.back() != u' ')
        return false;
    return size == 1 || field.at(size - 2).unicode() < 0x300 || CharacterBoundaries(field).isBoundary(size - 1);
}

// Whether the field, written bare between two delimiters, would join either
// of them into a character of its own (a mark first joins the delimiter
// before it, a prepended sign last the one after it), so that the reader
// would take that delimiter for content. Quoted, it stands beside quotes,
// which the reader takes by where they stand. No unit below U+0300 joins a
// neighbour but CR LF, and a field holding either is quoted anyway: ordinary
// fields need no look at their characters. (A delimiter that itself joins
// whatever stands beside it, a lone mark or prepended sign, never reads as
// one, quoted or not.)
bool joinsADelimiter(const QString& field, const QString& delimiter)
{
    if (delimiter.isEmpty() || (field.front().unicode() < 0x300 && field.back().unicode() < 0x300))
        return false;
    const QString between = delimiter + field + delimiter;
    CharacterBoundaries boundaries(between);
    return !boundaries.isBoundary(delimiter.size()) || !boundaries.isBoundary(delimiter.size() + field.size());
}

bool needsQuotes(const QString& field, const QString& delimiter, const QString& delimiterScalar)
{
    if (field.isEmpty())
        return false;
    for (const QChar unit : field) {
        const char16_t c = unit.unicode();
        if (c == lineFeed || c == carriageReturn || c == quote)
            return true;
    }
    if (!delimiterScalar.isEmpty() && field.contains(delimiterScalar))
        return true;
    // The reader drops byte-order marks at the start of a text, but not
    // inside quotes.
    if (field.front() == u'\uFEFF')
        return true;
    return startsWithLoneSpace(field) || endsWithLoneSpace(field) || joinsADelimiter(field, delimiter);
}

} // namespace

QString encode(const Rows& records, const QString& delimiter)
{
    QString delimiterScalar;
    if (!delimiter.isEmpty()) {
        const bool pair = delimiter.size() > 1 && delimiter.at(0).isHighSurrogate() && delimiter.at(1).isLowSurrogate();
        delimiterScalar = delimiter.left(pair ? 2 : 1);
    }
    QString out;
    qsizetype estimate = 1;
    for (const Record& record : records) {
        for (const QString& field : record)
            estimate += field.size() + delimiter.size() + 2;
        estimate += 1;
    }
    out.reserve(estimate);

    for (const Record& record : records) {
        for (qsizetype f = 0; f < record.size(); ++f) {
            if (f > 0)
                out.append(delimiter);
            const QString& field = record.at(f);
            if (needsQuotes(field, delimiter, delimiterScalar)) {
                out.append(QChar(quote));
                qsizetype runStart = 0;
                for (qsizetype i = 0; i < field.size(); ++i) {
                    if (field.at(i) == quote) {
                        out.append(QStringView(field).mid(runStart, i + 1 - runStart));
                        out.append(QChar(quote));
                        runStart = i + 1;
                    }
                }
                out.append(QStringView(field).mid(runStart));
                out.append(QChar(quote));
            } else {
                out.append(field);
            }
        }
        out.append(QChar(lineFeed));
    }
    if (records.isEmpty())
        out.append(QChar(lineFeed));
    return out;
}

} // namespace CSV
