#pragma once

#include "Formats/XLSXReadError.h"
#include "Model/ReadBudget.h"
#include "Model/Text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <variant>

// Reads the cell values of a workbook's first sheet. Formulas, styles and
// number formats are not interpreted: a date arrives as its serial number. A
// text's escapes ("_x000D_", XLSXEscapes) are read as what they stand for.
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

// A sheet beyond these is refused: every row below the header becomes a
// ticket, and no import takes more rows, or more fields a row, than a ticket
// file may hold. Everything else a read keeps is bounded by its budget
// (firstSheetRows).
constexpr int maxColumns = 1024;
constexpr int maxRows = 100'000;

// What the XML of a part may ask of its parser. Workbook parts nest a dozen
// levels and carry a few dozen attributes on their widest element; a parser
// holds every open element and checks each attribute against the others of
// its element, so either unbounded costs memory or time out of all proportion
// to the bytes.
constexpr int maxNestingDepth = 64;
constexpr qint64 maxStartTagBytes = 64 * 1024;
constexpr int maxAttributes = 64;

// The longest text of a cell or a shared text: the longest any text of the
// application keeps. No spreadsheet program writes a cell of more than 32,767
// characters. No run of a part's XML between markup (a text, a comment, a
// character data section, a processing instruction) may be longer either:
// the parser holds a run whole, so a longer one is refused as it is read.
constexpr qint64 maxCellTextLength = Text::maxReadLength;

// What parsing a part holds besides what it hands out, at most: the piece of
// the part it has taken in and decoded, its open elements (maxNestingDepth
// tags of up to maxStartTagBytes), the run at hand (up to maxCellTextLength
// characters, each written as an escape "_xHHHH_" of seven at the most,
// which the parser keeps as it decodes them and again as it takes the run in
// anew with each piece; a character data section once more, as the parser
// gathers it), and the handler's copy of a cell's text as written and as it
// reads.
constexpr qint64 parserCost = 80 * ReadBudget::mebibyte;

struct CellPosition {
    int column; // zero-based
    int row;    // zero-based
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// The first sheet as a dense grid from A1: as many rows as the last used row,
// each as wide as the rightmost used column of the whole sheet.
//
// The read holds at most `budget` bytes, counted as ReadBudget counts them as
// it goes: the workbook's own bytes, the archive's entries and their names,
// each part it unpacks (by the size the archive declares, before it unpacks,
// so that a zip that lies about its sizes is cut at what it declared), each
// part's parser, the shared texts, the grid and its texts, and a copy of the
// text of every cell as a reader of the grid makes one (the ticket import
// writes the cells out as CSV): a shared text costs once as a text and once
// for every cell that names it.
// Throws XLSXReadError: tooLarge past the budget, notAWorkbook and noSheet
// for an archive without them, unsupported for a damaged part, XML or a sheet
// beyond the limits above, notUTF8 for a part in another encoding.
QList<Row> firstSheetRows(QByteArray workbook, qint64 budget);
// The same within ReadBudget::forFile of the workbook's size.
QList<Row> firstSheetRows(QByteArray workbook);

// The columns of a header row that a reader of the sheet takes values from,
// ascending; the others are left out of the rows below it.
using ColumnChoice = std::function<QList<qsizetype>(const Row& header)>;

// The first sheet as a reader that takes some of its columns sees it.
struct Sheet {
    // The first row that holds a value, at most `width` cells wide; empty
    // when no row holds one.
    Row header;
    // The columns the choice took of the header, ascending.
    QList<qsizetype> columns;
    // Every row below the header that holds a value, in sheet order, each a
    // cell for each of `columns`: a row whose values all stand in other
    // columns is there, with no cell.
    QList<Row> rows;
    // The columns from A to the rightmost used one of the whole sheet.
    qsizetype width = 0;
};

// The first sheet read as firstSheetRows reads it, but for the cells below
// the header of the columns `choose` leaves out: those are neither kept nor
// charged, beyond a separator in the copy of the row's texts a reader makes
// (the ticket import writes every row as wide as the sheet). A sheet whose
// rows come back above their header (which no spreadsheet program writes) is
// read again whole, and then narrowed, within the same budget. Throws as
// firstSheetRows does.
Sheet firstSheet(QByteArray workbook, const ColumnChoice& choose, qint64 budget);
// The same within ReadBudget::forFile of the workbook's size.
Sheet firstSheet(QByteArray workbook, const ColumnChoice& choose);
// The same within the guard's limit, looking at it between pieces and
// reporting there how far it has come; throws ReadStopped when its window
// asks the read to stop.
Sheet firstSheet(QByteArray workbook, const ColumnChoice& choose, ReadBudget::Guard& guard);

// One worksheet part read with the workbook's shared strings, within
// `budget` as firstSheetRows counts it (the part and the texts are the
// caller's). Throws XLSXReadError::unsupported for a damaged part, a sheet or
// XML beyond the limits or a shared-text index that names none of them,
// tooLarge past the budget, and notUTF8 for a part in another encoding than
// UTF-8 (by its byte-order mark, its first bytes or its declaration).
QList<Row> sheetRows(const QByteArray& sheetXml, const QStringList& sharedStrings, qint64 budget = ReadBudget::floor);

// The texts of a shared strings part, in order, within `budget` as
// firstSheetRows counts them. Throws XLSXReadError::unsupported for a damaged
// part, XML beyond the limits or a text longer than maxCellTextLength,
// tooLarge past the budget, and notUTF8 as sheetRows does.
QStringList sharedStrings(const QByteArray& xml, qint64 budget = ReadBudget::floor);

// A reference such as B7, $AA$10 or b7 as a zero-based position; none when it
// names no cell.
std::optional<CellPosition> cellPosition(QStringView reference);

} // namespace XLSXReader
