#pragma once

#include "Model/Text.h"
#include "Model/UserFacingError.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The reason a delimited text cannot be read at all. Equal when the case and
// the record are.
class CSVError : public UserFacingError {
public:
    enum class Kind { unterminatedQuote, tooManyRecords, tooManyFieldsInRecord, fieldTooLong };

    static CSVError unterminatedQuote();
    static CSVError tooManyRecords();
    // The record counts from 1, as a spreadsheet numbers its rows.
    static CSVError tooManyFieldsInRecord(qsizetype record);
    static CSVError fieldTooLong(qsizetype record);

    Kind kind() const { return m_kind; }
    // The record the case names; 0 for the others.
    qsizetype record() const { return m_record; }

    friend bool operator==(const CSVError& a, const CSVError& b)
    {
        return a.m_kind == b.m_kind && a.m_record == b.m_record;
    }
    friend size_t qHash(const CSVError& error, size_t seed = 0)
    {
        return qHashMulti(seed, static_cast<int>(error.m_kind), error.m_record);
    }

private:
    CSVError(Kind kind, QString sentence, qsizetype record = 0);

    Kind m_kind;
    qsizetype m_record;
};

// Delimited text: records of fields, separated by a delimiter and line ends,
// with double-quoted fields that may hold delimiters, quotes and line breaks.
// Neither side trims fields or knows about headers.
//
// The text is taken as user-perceived characters, by Unicode's rules over the
// whole text (CharacterBoundaries): a delimiter joined to its neighbour (a
// combining or spacing mark, a joiner or an emoji modifier after it, a
// prepended sign before it) is ordinary content, a control such as the tab
// always stands alone, and CR LF is one line end. A delimiter is one such
// character (",", ";", "\t", or any other).
//
// A double quote is syntax where a writer puts one, whatever joins it, and
// what joins it stays in the field: the first unit of a field opens quotes;
// inside them, two quotes in a row are one quote of the field, and a quote
// just before the delimiter, a line end or the end of the text closes them.
// Anywhere else a quote is taken as a whole character: joined to its
// neighbour it is content, whole inside quotes it closes them. So a field
// that any writer quoted, doubling its quotes, reads as written; a bare field
// whose first mark or last prepended sign joins the delimiter beside it does
// not, since that delimiter is content.
namespace CSV {

using Record = QStringList;
using Rows = QList<Record>;

// What one read may hold: every record becomes a ticket, and no ticket's
// text comes near a million characters. How many fields the records hold in
// all is no bound of the reader's: a reader that hands records on one at a
// time holds one record's, and its caller counts what it keeps.
constexpr qsizetype maxRecords = 100'000;
constexpr qsizetype maxFieldsPerRecord = 1024;
constexpr qsizetype maxFieldLength = Text::maxReadLength;

// Told, for a long text, how far a walk of it has come: the offset at hand,
// about every mebibyte of text, inside a record or between two. What it
// throws ends the walk.
using Watch = std::function<void(qsizetype at)>;

// The delimiter the first record uses outside quotes: ",", ";" or "\t",
// whichever occurs most (ties in that order); "," when none occurs. Quotes
// open and close where the reader's would were any of the three the
// delimiter, and a whole quote elsewhere opens or closes them too.
QString detectDelimiter(const QString& text, const Watch& watch = {});

// Reads every record. Byte-order marks at the start are dropped; LF, CR and
// CR LF end records; blank lines are skipped, but a line holding only "" is a
// record of one empty field. Throws CSVError when the text ends inside quotes
// or holds more than the limits above allow; every other text reads. An empty
// delimiter never splits a record. Every record is kept, as many fields as
// they hold: a file the user chose is read by the form below, whose caller
// counts what it keeps against a budget.
Rows parse(const QString& text, const QString& delimiter);
// The same read, handing each record to `take` as it ends rather than keeping
// them all, so that a reader that turns records into something else holds
// one record at a time. `take` may move from the record.
void parse(const QString& text, const QString& delimiter, const std::function<void(Record&)>& take,
           const Watch& watch = {});

// Writes the records, one per line, each ended by a line feed (no records give
// a single line feed). A field is quoted only when it holds a line end, a
// double quote or the delimiter, begins or ends with a space, begins with a
// byte-order mark, or would join a delimiter written beside it (it begins
// with a mark, a joiner or an emoji modifier, or ends with a prepended sign);
// every quote in it is doubled. The reader reads every text written back as
// it was, but a record of one empty field: that is a blank line.
QString encode(const Rows& records, const QString& delimiter);

} // namespace CSV
