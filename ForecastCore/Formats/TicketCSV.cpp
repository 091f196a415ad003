#include "Formats/TicketCSV.h"

#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketImport.h"
#include "Model/IntegerText.h"
#include "Model/ReadBudget.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>

namespace TicketCSV {

namespace {

// The columns in the order of headers().
enum class Field {
    title,
    description,
    column,
    priority,
    epic,
    tags,
    createdAt,
    startedAt,
    completedAt,
    archivedAt,
    dueDate,
    assignee,
    blocked
};
constexpr int fieldCount = 13;

const QHash<QString, Field>& aliases()
{
    static const QHash<QString, Field> table{
        {QStringLiteral("title"), Field::title},
        {QStringLiteral("summary"), Field::title},
        {QStringLiteral("description"), Field::description},
        {QStringLiteral("details"), Field::description},
        {QStringLiteral("column"), Field::column},
        {QStringLiteral("status"), Field::column},
        {QStringLiteral("list"), Field::column},
        {QStringLiteral("priority"), Field::priority},
        {QStringLiteral("epic"), Field::epic},
        {QStringLiteral("tags"), Field::tags},
        {QStringLiteral("labels"), Field::tags},
        {QStringLiteral("created_at"), Field::createdAt},
        {QStringLiteral("created"), Field::createdAt},
        {QStringLiteral("started_at"), Field::startedAt},
        {QStringLiteral("started"), Field::startedAt},
        {QStringLiteral("completed_at"), Field::completedAt},
        {QStringLiteral("completed"), Field::completedAt},
        {QStringLiteral("done_at"), Field::completedAt},
        {QStringLiteral("archived_at"), Field::archivedAt},
        {QStringLiteral("archived"), Field::archivedAt},
        {QStringLiteral("due_date"), Field::dueDate},
        {QStringLiteral("due"), Field::dueDate},
        {QStringLiteral("assignee"), Field::assignee},
        {QStringLiteral("assigned_to"), Field::assignee},
        {QStringLiteral("owner"), Field::assignee},
        {QStringLiteral("blocked"), Field::blocked},
    };
    return table;
}

std::optional<TicketPriority> parsePriority(const QString& text)
{
    static const QHash<QString, TicketPriority> words{
        {QStringLiteral("low"), TicketPriority::low},         {QStringLiteral("lowest"), TicketPriority::low},
        {QStringLiteral("medium"), TicketPriority::medium},   {QStringLiteral("med"), TicketPriority::medium},
        {QStringLiteral("normal"), TicketPriority::medium},   {QStringLiteral("high"), TicketPriority::high},
        {QStringLiteral("urgent"), TicketPriority::urgent},   {QStringLiteral("highest"), TicketPriority::urgent},
        {QStringLiteral("critical"), TicketPriority::urgent},
    };
    const auto found = words.constFind(Text::lowercased(text));
    if (found == words.constEnd())
        return std::nullopt;
    return *found;
}

bool isYesWord(const QString& lowered)
{
    return lowered == u"yes" || lowered == u"y" || lowered == u"true" || lowered == u"1" || lowered == u"x";
}

bool isNoWord(const QString& lowered)
{
    return lowered.isEmpty() || lowered == u"no" || lowered == u"n" || lowered == u"false" || lowered == u"0";
}

QString headerKey(const QString& cell)
{
    QString key = Text::lowercased(Text::trimmed(cell));
    key.replace(u' ', u'_');
    key.replace(u'-', u'_');
    return key;
}

ImportIssue warning(qsizetype row, const QString& message) { return {row, message, false}; }
ImportIssue error(qsizetype row, const QString& message) { return {row, message, true}; }

QString quoted(const QString& text) { return u'"' + text + u'"'; }

struct Columns {
    std::array<qsizetype, fieldCount> of; // -1 where the header has no such column
    qsizetype headerSize = 0;
};

// Where each field stands in the records, from the header; none when the
// header names no title column.
std::optional<Columns> readHeader(const CSV::Record& header, QList<ImportIssue>& issues)
{
    Columns columns;
    columns.headerSize = header.size();
    columns.of.fill(-1);
    for (qsizetype p = 0; p < header.size(); ++p) {
        const QString& cell = header.at(p);
        const QString key = headerKey(cell);
        if (key.isEmpty())
            continue;
        const auto alias = aliases().constFind(key);
        if (alias == aliases().constEnd()) {
            issues.append(warning(1, QStringLiteral("Column %1 is not recognised and was ignored.").arg(quoted(cell))));
            continue;
        }
        qsizetype& column = columns.of[static_cast<std::size_t>(*alias)];
        if (column >= 0) {
            issues.append(warning(
                1, QStringLiteral("Column %1 appears more than once; the first one is used.").arg(quoted(cell))));
            continue;
        }
        column = p;
    }
    if (columns.of[static_cast<std::size_t>(Field::title)] < 0)
        return std::nullopt;
    return columns;
}

// The tags of the last few distinct tags fields read, so that rows naming one
// text (a workbook's shared string, a column filled down) hold one list of
// tags between them, as their tickets then do, rather than a copy each.
class TagSplits {
public:
    struct Split {
        QStringList tags;
        bool cut = false; // the field named more than TicketBounds::maxTags tags
    };

    // The tags of a tags field.
    const Split& of(const QString& field)
    {
        m_lastWasHeld = false;
        if (field.isEmpty())
            return m_none;
        const std::size_t hash = qHash(field);
        for (const Entry& entry : m_entries) {
            if (entry.hash == hash && entry.field == field) {
                m_lastWasHeld = true;
                return entry.split;
            }
        }
        Entry entry{field, hash, split(field)};
        m_fieldsCost += ReadBudget::textCost(field);
        if (m_entries.size() < capacity) {
            m_entries.append(std::move(entry));
            return m_entries.constLast().split;
        }
        Entry& oldest = m_entries[m_oldest];
        m_fieldsCost -= ReadBudget::textCost(oldest.field);
        oldest = std::move(entry);
        m_oldest = (m_oldest + 1) % capacity;
        return oldest.split;
    }

    // Whether the tags last handed out are a list an earlier row holds.
    bool lastWasHeld() const { return m_lastWasHeld; }

    // What the fields kept to compare with hold.
    qint64 fieldsCost() const { return m_fieldsCost; }

private:
    static constexpr qsizetype capacity = 16;

    struct Entry {
        QString field;
        std::size_t hash = 0;
        Split split;
    };

    static Split split(const QString& field)
    {
        Split result;
        result.tags = Text::splitFileTags(field, TicketBounds::maxTags, &result.cut);
        return result;
    }

    QList<Entry> m_entries;
    qsizetype m_oldest = 0;
    qint64 m_fieldsCost = 0;
    bool m_lastWasHeld = false;
    const Split m_none;
};

// Turns one record below the header into a row of the result, or into the
// issue that leaves it out.
void readRecord(const CSV::Record& record, qsizetype row, const Columns& columns, TagSplits& tagSplits,
                ParsedImport& result)
{
    const auto raw = [&](Field field) {
        const qsizetype column = columns.of[static_cast<std::size_t>(field)];
        return column >= 0 && column < record.size() ? record.at(column) : QString();
    };
    const auto value = [&](Field field) { return Text::trimmed(raw(field)); };

    if (record.size() > columns.headerSize)
        result.issues.append(
            warning(row, QStringLiteral("The record has more fields than the header; the extra fields were ignored.")));

    ImportedRow imported;
    imported.rowNumber = row;
    imported.title = value(Field::title);
    if (imported.title.isEmpty()) {
        result.issues.append(error(row, QStringLiteral("The title is empty. Row skipped.")));
        return;
    }

    struct DateField {
        Field field;
        std::optional<Instant> ImportedRow::*target;
    };
    static constexpr std::array<DateField, 5> dates{{
        {Field::createdAt, &ImportedRow::createdAt},
        {Field::startedAt, &ImportedRow::startedAt},
        {Field::completedAt, &ImportedRow::completedAt},
        {Field::archivedAt, &ImportedRow::archivedAt},
        {Field::dueDate, &ImportedRow::dueDate},
    }};
    bool badDate = false;
    for (const DateField& date : dates) {
        const QString text = value(date.field);
        if (text.isEmpty())
            continue;
        const std::optional<Instant> instant = ISODateTime::parse(text);
        if (!instant) {
            badDate = true;
            result.issues.append(error(row, QStringLiteral("%1 %2 is not a valid date. Use 2026-10-05 or "
                                                           "2026-10-05T09:30:00Z. Row skipped.")
                                                .arg(headers().at(static_cast<qsizetype>(date.field)), quoted(text))));
            continue;
        }
        imported.*date.target = instant;
    }
    if (badDate)
        return;

    const QString priority = value(Field::priority);
    if (!priority.isEmpty()) {
        imported.priority = parsePriority(priority);
        if (!imported.priority)
            result.issues.append(
                warning(row, QStringLiteral("Priority %1 is not recognised; Medium was used.").arg(quoted(priority))));
    }

    // Each tag is trimmed as the editor trims it, the field as a whole not
    // otherwise, so that a tag kept with a line break at its end comes back.
    const TagSplits::Split& tags = tagSplits.of(raw(Field::tags));
    imported.tags = tags.tags;
    if (tags.cut)
        result.issues.append(warning(row, QStringLiteral("The row has more than %1 tags; the first %1 were kept.")
                                              .arg(plainIntegerText(TicketBounds::maxTags))));

    const QString blocked = Text::lowercased(value(Field::blocked));
    imported.blocked = isYesWord(blocked);
    if (!imported.blocked && !isNoWord(blocked))
        result.issues.append(warning(row, QStringLiteral("Blocked %1 is not recognised; use Yes or leave it empty. "
                                                         "The ticket was not flagged.")
                                              .arg(quoted(blocked))));

    imported.details = value(Field::description);
    imported.columnName = value(Field::column);
    imported.epicName = value(Field::epic);
    imported.assigneeName = value(Field::assignee);
    result.rows.append(std::move(imported));
}

// The memory a read holds, counted as it goes: the text, every row and issue
// kept, and the record at hand, each text and list as the allocator hands out
// its block (ReadBudget), so that a file of short values is refused before it
// outgrows its budget. A list of tags that rows share is charged once, with
// the first row that holds it. Each row is charged too with what importing it
// will hold beside it, so that no file is read that its import could not hold.
class ReadCost {
public:
    ReadCost(const QString& text, ReadBudget::Guard& guard)
        : m_guard(guard), m_budget(guard.limit()), m_held(ReadBudget::textCost(text)), m_textLength(text.size())
    {
    }

    // Adds what the result and the tags gained since the last call, which
    // read at most one record, and that record; throws
    // TicketCSVError::tooLarge past the budget.
    void count(const ParsedImport& result, const TagSplits& tagSplits, const CSV::Record& record)
    {
        for (; m_rows < result.rows.size(); ++m_rows)
            m_held += rowCost(result.rows.at(m_rows), !tagSplits.lastWasHeld());
        for (; m_issues < result.issues.size(); ++m_issues)
            m_held += ReadBudget::textCost(result.issues.at(m_issues).message);
        const qint64 lists = ReadBudget::arrayCost(result.rows.capacity(), sizeof(ImportedRow))
                             + ReadBudget::arrayCost(result.issues.capacity(), sizeof(ImportIssue));
        if (m_held + lists + tagSplits.fieldsCost() + ReadBudget::listCost(record) > m_budget)
            throw TicketCSVError::tooLarge();
    }

    // Every mebibyte or so of the text, inside a record or between two: the
    // guard's stop and measure, and how far the read has come.
    void look(qsizetype at)
    {
        if (m_guard.exceeded())
            throw TicketCSVError::tooLarge();
        m_guard.report(at, m_textLength);
    }

private:
    static qint64 rowCost(const ImportedRow& row, bool withTags)
    {
        using ReadBudget::textCost;
        return textCost(row.title) + textCost(row.details) + textCost(row.columnName) + textCost(row.epicName)
               + textCost(row.assigneeName) + (withTags ? ReadBudget::listCost(row.tags) : 0) + importCostPerRow;
    }

    ReadBudget::Guard& m_guard;
    qint64 m_budget;
    qint64 m_held;
    qint64 m_textLength;
    qsizetype m_rows = 0;
    qsizetype m_issues = 0;
};

} // namespace

const QStringList& headers()
{
    static const QStringList names{
        QStringLiteral("title"),       QStringLiteral("description"), QStringLiteral("column"),
        QStringLiteral("priority"),    QStringLiteral("epic"),        QStringLiteral("tags"),
        QStringLiteral("created_at"),  QStringLiteral("started_at"),  QStringLiteral("completed_at"),
        QStringLiteral("archived_at"), QStringLiteral("due_date"),    QStringLiteral("assignee"),
        QStringLiteral("blocked"),
    };
    return names;
}

QList<qsizetype> columnsRead(const QStringList& header)
{
    QList<ImportIssue> issues;
    const std::optional<Columns> columns = readHeader(header, issues);
    QList<qsizetype> read;
    if (!columns)
        return read;
    for (const qsizetype column : columns->of) {
        if (column >= 0)
            read.append(column);
    }
    std::sort(read.begin(), read.end());
    return read;
}

ParsedImport parse(const QString& text) { return parse(text, text.size()); }

ParsedImport parse(const QString& text, qint64 fileBytes)
{
    return parseWithin(text, ReadBudget::forFile(std::max(fileBytes, static_cast<qint64>(text.size()))));
}

ParsedImport parseWithin(const QString& text, qint64 budget)
{
    ReadBudget::Guard guard(budget, ReadBudget::textCost(text));
    return parseWithin(text, guard);
}

ParsedImport parseWithin(const QString& text, ReadBudget::Guard& guard)
{
    ReadCost cost(text, guard);
    TagSplits tagSplits;
    ParsedImport result;
    qsizetype row = 0;
    std::optional<Columns> columns;
    // The delimiter is found by a walk of the first record, which may be the
    // whole text: watched as the read is, though the bar tells the read alone.
    const QString delimiter = CSV::detectDelimiter(text, [&guard](qsizetype) {
        if (guard.exceeded())
            throw TicketCSVError::tooLarge();
    });
    CSV::parse(
        text, delimiter,
        [&](CSV::Record& record) {
            ++row;
            // Without a title column the rest of the text is only checked, so
            // that a file that cannot be read at all says so first.
            if (row == 1) {
                columns = readHeader(record, result.issues);
                cost.count(result, tagSplits, record);
            } else if (columns) {
                readRecord(record, row, *columns, tagSplits, result);
                cost.count(result, tagSplits, record);
            }
        },
        [&cost](qsizetype at) { cost.look(at); });
    if (row == 0)
        throw TicketCSVError::empty();
    if (!columns)
        throw TicketCSVError::missingTitleColumn();
    return result;
}

} // namespace TicketCSV
