#include "Formats/TicketCSV.h"

#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
#include "Formats/TicketCSVError.h"
#include "Model/Text.h"

#include <QHash>

#include <array>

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

ParsedImport parse(const QString& text)
{
    const CSV::Rows records = CSV::parse(text, CSV::detectDelimiter(text));
    if (records.isEmpty())
        throw TicketCSVError::empty();

    ParsedImport result;
    const CSV::Record& header = records.front();
    std::array<qsizetype, fieldCount> columnOf;
    columnOf.fill(-1);
    for (qsizetype p = 0; p < header.size(); ++p) {
        const QString& cell = header.at(p);
        const QString key = headerKey(cell);
        if (key.isEmpty())
            continue;
        const auto alias = aliases().constFind(key);
        if (alias == aliases().constEnd()) {
            result.issues.append(
                warning(1, QStringLiteral("Column %1 is not recognised and was ignored.").arg(quoted(cell))));
            continue;
        }
        qsizetype& column = columnOf[static_cast<std::size_t>(*alias)];
        if (column >= 0) {
            result.issues.append(warning(
                1, QStringLiteral("Column %1 appears more than once; the first one is used.").arg(quoted(cell))));
            continue;
        }
        column = p;
    }
    if (columnOf[static_cast<std::size_t>(Field::title)] < 0)
        throw TicketCSVError::missingTitleColumn();

    for (qsizetype i = 1; i < records.size(); ++i) {
        const CSV::Record& record = records.at(i);
        const qsizetype row = i + 1;
        const auto value = [&](Field field) {
            const qsizetype column = columnOf[static_cast<std::size_t>(field)];
            return column >= 0 && column < record.size() ? Text::trimmed(record.at(column)) : QString();
        };

        if (record.size() > header.size())
            result.issues.append(warning(
                row, QStringLiteral("The record has more fields than the header; the extra fields were ignored.")));

        ImportedRow imported;
        imported.rowNumber = row;
        imported.title = value(Field::title);
        if (imported.title.isEmpty()) {
            result.issues.append(error(row, QStringLiteral("The title is empty. Row skipped.")));
            continue;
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
                result.issues.append(
                    error(row, QStringLiteral("%1 %2 is not a valid date. Use 2026-10-05 or "
                                              "2026-10-05T09:30:00Z. Row skipped.")
                                   .arg(headers().at(static_cast<qsizetype>(date.field)), quoted(text))));
                continue;
            }
            imported.*date.target = instant;
        }
        if (badDate)
            continue;

        const QString priority = value(Field::priority);
        if (!priority.isEmpty()) {
            imported.priority = parsePriority(priority);
            if (!imported.priority)
                result.issues.append(warning(
                    row, QStringLiteral("Priority %1 is not recognised; Medium was used.").arg(quoted(priority))));
        }

        for (const QString& piece : value(Field::tags).split(u'|')) {
            const QString tag = Text::trimmed(piece);
            if (!tag.isEmpty())
                imported.tags.append(tag);
        }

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
    return result;
}

} // namespace TicketCSV
