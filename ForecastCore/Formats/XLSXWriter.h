#pragma once

#include "Model/Instant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// One cell of a sheet to write. Empty texts and `empty` write no element, so
// the cells after them keep their positions.
class SpreadsheetCell {
public:
    enum class Kind { text, heading, wrapped, number, dateTime, day, empty };

    static SpreadsheetCell text(QString value) { return SpreadsheetCell(Kind::text, std::move(value)); }
    // Bold on the header fill; written even when empty.
    static SpreadsheetCell heading(QString value) { return SpreadsheetCell(Kind::heading, std::move(value)); }
    // Top-aligned and wrapped, for long texts.
    static SpreadsheetCell wrapped(QString value) { return SpreadsheetCell(Kind::wrapped, std::move(value)); }
    static SpreadsheetCell number(double value) { return SpreadsheetCell(Kind::number, {}, value); }
    // A date with its time of day, in the writer's time zone.
    static SpreadsheetCell dateTime(Instant value)
    {
        return SpreadsheetCell(Kind::dateTime, {}, value.secondsSince1970);
    }
    // The calendar day of the instant in the writer's time zone.
    static SpreadsheetCell day(Instant value) { return SpreadsheetCell(Kind::day, {}, value.secondsSince1970); }
    static SpreadsheetCell empty() { return SpreadsheetCell(Kind::empty); }

    Kind kind() const { return m_kind; }
    const QString& textValue() const { return m_text; }
    double numberValue() const { return m_number; }
    Instant instantValue() const { return Instant(m_number); }

    friend bool operator==(const SpreadsheetCell&, const SpreadsheetCell&) = default;

private:
    explicit SpreadsheetCell(Kind kind, QString text = {}, double number = 0)
        : m_kind(kind), m_text(std::move(text)), m_number(number)
    {
    }

    Kind m_kind;
    QString m_text;
    double m_number;
};

// A data validation over one column, from row 2 down.
struct CellValidation {
    class Kind {
    public:
        enum class Type { list, listFromRange, hintOnly };

        // A drop-down of the given items.
        static Kind list(QStringList items) { return Kind(Type::list, std::move(items), {}); }
        // A drop-down fed by a range formula such as Lists!$A$2:$A$50.
        static Kind listFromRange(QString range) { return Kind(Type::listFromRange, {}, std::move(range)); }
        // No restriction, only the input message.
        static Kind hintOnly() { return Kind(Type::hintOnly, {}, {}); }

        Type type() const { return m_type; }
        const QStringList& items() const { return m_items; }
        const QString& range() const { return m_range; }

        friend bool operator==(const Kind&, const Kind&) = default;

    private:
        Kind(Type type, QStringList items, QString range)
            : m_type(type), m_items(std::move(items)), m_range(std::move(range))
        {
        }

        Type m_type;
        QStringList m_items;
        QString m_range;
    };

    int column; // zero-based: 0 is column A
    Kind kind;
    bool strict; // refuse a value outside the list, rather than only warn
    QString promptTitle;
    QString prompt;
    QString errorTitle;
    QString error;

    friend bool operator==(const CellValidation&, const CellValidation&) = default;
};

// One sheet to write: a frozen bold header in row 1, then the rows.
struct Spreadsheet {
    QString sheetName;
    QStringList header;
    QList<QList<SpreadsheetCell>> rows;
    QList<double> columnWidths; // in character widths; columns beyond the list get 14
    QList<CellValidation> validations;
    int validationRows; // how many rows from row 2 down the validations cover
    bool autoFilter;
    bool textColumns; // format every column and text cell as text
};

// Writes .xlsx workbooks: a fixed minimal package in a stored zip, every text
// an inline string, dates as serial numbers with a date format.
namespace XLSXWriter {

// The workbook of the sheets, in tab order. A list without sheets gives a
// workbook of one empty sheet, since a workbook needs at least one.
// Throws ZipArchive::TooLarge beyond the limits of the zip format.
QByteArray data(const QList<Spreadsheet>& sheets, const QTimeZone& timeZone);
QByteArray data(const Spreadsheet& sheet, const QTimeZone& timeZone);

// A valid tab name: without : \ / ? * [ ], at most 31 characters, never empty.
QString safeSheetName(const QString& name);
// Text safe in element text and double-quoted attributes; what XML would not
// give back as it was is written as an escape (XLSXEscapes).
QString escape(const QString& text);
// 0 is A, 25 is Z, 26 is AA; a negative index gives the empty text.
QString columnLetters(int index);
// An integer below 1e15 without a fraction, else the shortest round-trip text.
QString numberText(double value);
// The spreadsheet serial day (25569 is 1 January 1970) of the instant as a
// clock in the time zone shows it.
double serial(Instant instant, const QTimeZone& timeZone);

// A time zone's offsets from UTC, each kept for the span between the zone's
// changes around it, so that a sheet of many dates asks the zone once a span.
// An invalid zone is UTC.
class OffsetLookup {
public:
    explicit OffsetLookup(const QTimeZone& zone);

    // The offset in seconds at the instant (seconds since 1970 UTC).
    int seconds(double instant);
    // The instant at which a clock of the zone reads `local` (its seconds
    // since 1970 as if on a UTC clock): where the clock repeats an hour, the
    // first time it reads so; where it skips one, as far past the change as
    // the reading lies past it.
    double utcSeconds(double local);

private:
    QTimeZone m_zone;
    qint64 m_from = 1;
    qint64 m_to = 0;
    int m_offset = 0;
};

// The package parts, exposed for the tests.
QString contentTypes(int sheetCount);
QString rootRelationships();
QString workbook(const QList<Spreadsheet>& sheets);
QString workbookRelationships(int sheetCount);
QString styles();
QByteArray worksheet(const Spreadsheet& sheet, const QTimeZone& timeZone);
QString dataValidations(const Spreadsheet& sheet);

} // namespace XLSXWriter
