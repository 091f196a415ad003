#pragma once

#include "Model/UserFacingError.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

// The reason a delimited text cannot be read at all.
class CSVError : public UserFacingError {
public:
    enum class Kind { unterminatedQuote };

    static CSVError unterminatedQuote();

    Kind kind() const { return m_kind; }

    friend bool operator==(const CSVError& a, const CSVError& b) { return a.m_kind == b.m_kind; }
    friend size_t qHash(const CSVError& error, size_t seed = 0) { return qHash(static_cast<int>(error.m_kind), seed); }

private:
    CSVError(Kind kind, QString sentence);

    Kind m_kind;
};

// Delimited text: records of fields, separated by a delimiter and line ends,
// with double-quoted fields that may hold delimiters, quotes and line breaks.
// Neither side trims fields or knows about headers.
//
// The text is taken as user-perceived characters: a quote or delimiter that
// carries a combining mark is ordinary content, and CR LF is one line end.
// A delimiter is one such character (",", ";", "\t", or any other).
namespace CSV {

using Record = QStringList;
using Rows = QList<Record>;

// The delimiter the first record uses outside quotes: ",", ";" or "\t",
// whichever occurs most (ties in that order); "," when none occurs.
QString detectDelimiter(const QString& text);

// Reads every record. Byte-order marks at the start are dropped; LF, CR and
// CR LF end records; blank lines are skipped, but a line holding only "" is a
// record of one empty field. Throws CSVError when the text ends inside quotes;
// every other text reads. An empty delimiter never splits a record.
Rows parse(const QString& text, const QString& delimiter);

// Writes the records, one per line, each ended by a line feed (no records give
// a single line feed). A field is quoted only when it holds a line end, a
// double quote or the delimiter, or begins or ends with a space.
QString encode(const Rows& records, const QString& delimiter);

} // namespace CSV
