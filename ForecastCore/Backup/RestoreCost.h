#pragma once

// What a restore will hold of a backup's records. It grows with the records,
// not with the file: a one-letter tag is a few bytes of a file and a text of
// its own, a tiny ticket a few hundred bytes and a record, a model object and
// the lookups that find it. It is counted one way for the decoder, which
// refuses a file before its records cost more than their budget, and for
// Back up, which refuses beforehand a store whose backup a restore would
// refuse. Texts and lists are counted as ReadBudget counts them, as the
// records keep them (texts cut at longestText, a ticket's lists at their
// bounds).

#include "Backup/Backup.h"
#include "Backup/RecordMembers.h"
#include "Model/ReadBudget.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Backup {

// The length of `text` as the records keep it.
qsizetype keptLength(const QString& text);

// What a member holds besides its record: a text or token its characters, as
// the decoder keeps them (squeezed to their length). A number, flag or
// identifier lives in its record, and a list's elements are counted as they
// come.
template <class T>
qint64 heapCost(const T&)
{
    return 0;
}
inline qint64 heapCost(const QString& text) { return ReadBudget::textCost(keptLength(text)); }
inline qint64 heapCost(const QByteArray& bytes) { return ReadBudget::bytesCost(bytes.size()); }
template <class T>
qint64 heapCost(const std::optional<T>& value)
{
    return value ? heapCost(*value) : 0;
}

// What the restore makes of a record: the model object, its place in the
// context's tables, its relationships, the restore's lookups and its row in
// the save. Measured on files of a few hundred thousand tiny records of each
// kind, a little above what they took.
template <class Record>
constexpr qint64 modelCost = 0;
template <>
constexpr qint64 modelCost<PersonRecord> = 400;
template <>
constexpr qint64 modelCost<ColumnRecord> = 400;
template <>
constexpr qint64 modelCost<EpicRecord> = 400;
template <>
constexpr qint64 modelCost<EventRecord> = 220;
template <>
constexpr qint64 modelCost<CommentRecord> = 230;
template <>
constexpr qint64 modelCost<ChecklistRecord> = 230;
template <>
constexpr qint64 modelCost<FileLinkRecord> = 250;
template <>
constexpr qint64 modelCost<TicketRecord> = 500;
template <>
constexpr qint64 modelCost<IterationRecord> = 400;
template <>
constexpr qint64 modelCost<EpicDependencyRecord> = 250;
template <>
constexpr qint64 modelCost<MilestoneRecord> = 400;
template <>
constexpr qint64 modelCost<ForecastRecordData> = 600;
template <>
constexpr qint64 modelCost<ProjectRecord> = 1000;
template <>
constexpr qint64 modelCost<LinkRecord> = 250;

// A record of a list: its entry in the list and what the restore makes of it.
template <class Record>
constexpr qint64 recordCost = ReadBudget::entryCost<Record> + modelCost<Record>;

// What the decoder charges for the records of `file` as it reads them back
// from its backup: every record and member it keeps.
qint64 restoreCost(const File& file);

} // namespace Backup
