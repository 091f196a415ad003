#pragma once

#include "Formats/XLSXReadError.h"
#include "Model/Text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <variant>

// Reads the cell values of a workbook's first sheet. Formulas, styles and
// number formats are not interpreted: a date arrives as its serial number.
namespace XLSXReader {

class Cell {
public:
    static Cell text(QString value) { return Cell(std::move(value)); }
    static Cell number(double value) { return Cell(value); }

    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isNumber() const { return std::holds_alternative<double>(m_value); }
    // The empty text for a number, and 0 for a text.
    QString textValue() const { return isText() ? std::get<QString>(m_value) : QString(); }
    double numberValue() const { return isNumber() ? std::get<double>(m_value) : 0.0; }

    friend bool operator==(const Cell&, const Cell&) = default;

private:
    explicit Cell(QString value) : m_value(std::move(value)) {}
    explicit Cell(double value) : m_value(value) {}

    std::variant<QString, double> m_value;
};

// Absent where the sheet has no value.
using Row = QList<std::optional<Cell>>;

// A sheet beyond these is refused rather than laid out in memory: every cell
// of the grid, filled or not, takes memory and time. A ticket sheet has a few
// dozen columns; a project of 50,000 tickets fills under a million cells, and
// every row below the header becomes a ticket.
constexpr int maxColumns = 1024;
constexpr int maxRows = 100'000;
constexpr qint64 maxCells = 2'000'000;
// A grid beyond the floor must hold a value in at least one of so many cells:
// a few values far apart are a stray entry or a trap, not a table.
constexpr qint64 sparseGridFloor = 1'000'000;
constexpr qint64 maxCellsPerValue = 10;

// What one read may unpack, its workbook part, relationships, shared strings
// and sheet together, counted before anything unpacks. Packed size says
// little of the work: filler beside a little of anything else passes any
// ratio. Our own sheet of 50,000 tickets is about 36 MB.
constexpr qint64 maxUnpackedBytes = 96LL * 1024 * 1024;
// Each shared text costs memory even when empty and never used.
constexpr qint64 maxSharedStrings = 1'000'000;

// What the XML of a part may ask of its parser. Workbook parts nest a dozen
// levels and carry a few dozen attributes on their widest element; a parser
// holds every open element and checks each attribute against the others of
// its element, so either unbounded costs memory or time out of all proportion
// to the bytes.
constexpr int maxNestingDepth = 64;
constexpr qint64 maxStartTagBytes = 64 * 1024;
constexpr int maxAttributes = 64;

// The text that cells may hold. A shared text is stored once but becomes the
// text of every cell that names it, so the sheet's cells are counted, not its
// parts. No spreadsheet program writes a cell of more than 32,767
// characters; 50,000 tickets with long descriptions hold a few million.
constexpr qint64 maxCellTextLength = Text::maxReadLength;
constexpr qint64 maxSheetTextLength = 32'000'000;

struct CellPosition {
    int column; // zero-based
    int row;    // zero-based
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// The first sheet as a dense grid from A1: as many rows as the last used row,
// each as wide as the rightmost used column of the whole sheet. Throws
// XLSXReadError, unsupported when the parts it needs would unpack to more
// than maxUnpackedBytes, notUTF8 when one of them is in another encoding.
QList<Row> firstSheetRows(const QByteArray& workbook);

// One worksheet part read with the workbook's shared strings. Throws
// XLSXReadError::unsupported for a damaged part, a sheet or XML beyond the
// limits or a shared-text index that names none of them, and notUTF8 for a
// part in another encoding than UTF-8 (by its byte-order mark, its first
// bytes or its declaration).
QList<Row> sheetRows(const QByteArray& sheetXml, const QStringList& sharedStrings);

// The texts of a shared strings part, in order. Throws
// XLSXReadError::unsupported for a damaged part, XML beyond the limits, more
// than maxSharedStrings or one longer than maxCellTextLength, and notUTF8 as
// sheetRows does.
QStringList sharedStrings(const QByteArray& xml);

// A reference such as B7, $AA$10 or b7 as a zero-based position; none when it
// names no cell.
std::optional<CellPosition> cellPosition(QStringView reference);

} // namespace XLSXReader
