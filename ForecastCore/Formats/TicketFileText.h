#pragma once

// From the bytes of a file the user chose to the text the ticket CSV reader
// takes: a workbook's first sheet as CSV, anything else decoded as UTF-8 or,
// failing that, as Windows-1252, the encoding spreadsheets of that system
// still save "CSV" in.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

struct ParsedImport;
class ReadControl;

namespace TicketFileText {

// The largest file read at all; no ticket file comes near it, and a file read
// whole beyond it could exhaust memory.
constexpr qint64 maxFileSize = 256LL * 1024 * 1024;

// A name ending in ".xlsx", in any letter case.
bool isWorkbookName(const QString& fileName);

// How far a decode has come: `done` of its `total` units, told between
// pieces of about a mebibyte. What it throws ends the decode.
using DecodeProgress = std::function<void(qint64 done, qint64 total)>;

// Strict UTF-8 (a leading byte-order mark is dropped), else Windows-1252; no
// value when neither reads the bytes. A NUL is a character of UTF-8 text, as
// of any ticket's text; near the start of bytes that are no UTF-8 it marks a
// binary file, which Windows-1252 would read as garbage. Checked and decoded
// a piece at a time, each told to `progress` when given.
std::optional<QString> decode(const QByteArray& bytes, const DecodeProgress& progress = {});

// Windows-1252 by its own table. The five bytes that encoding leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give no value, so that a binary
// file is refused rather than shown as a preview of garbage.
std::optional<QString> decodeWindows1252(QByteArrayView bytes, const DecodeProgress& progress = {});

// How many of a text file's first bytes are looked at for NULs.
constexpr qsizetype utf16ProbeLength = 1024;

// Whether the bytes start with UTF-32's byte-order mark: FF FE 00 00 or
// 00 00 FE FF.
bool hasUTF32Mark(QByteArrayView bytes);

// Whether the bytes are text saved as UTF-16: a byte-order mark FF FE or
// FE FF that is not UTF-32's, or, among the first utf16ProbeLength bytes,
// a NUL in at least every other byte pair on one side of the pairs and not on
// the other, as the high byte of the ASCII letters such a text is mostly made
// of. A few NULs, or NULs on both sides, are a picture or another binary
// file, not UTF-16.
bool looksLikeUTF16(QByteArrayView bytes);

// Whether the first utf16ProbeLength bytes hold a NUL, which no text in
// Windows-1252 does.
bool hasNulNearStart(QByteArrayView bytes);

// The CSV text of a file named `fileName`. Throws the workbook reader's
// XLSXReadError or TicketCSVError::empty for a workbook,
// TicketFileError::utf16 for UTF-16 text and utf32 for UTF-32 text with its
// mark (before decoding anything), and TicketFileError::notText for bytes
// that are no text (bytes neither encoding reads, as decode says). The bytes
// are let go of once decoded: a caller that moves them in holds the file only
// once.
// A workbook's dates are read as a clock in `timeZone` shows them
// (TicketXLSX::csv).
QString text(QByteArray bytes, const QString& fileName, const QTimeZone& timeZone = QTimeZone::utc());

// The rows of a chosen ticket file: its text, read by TicketCSV::parse within
// the budget of the file's size. Throws what either throws, and ReadStopped
// once `control` (when given) is told to stop; it reports its progress there.
ParsedImport rows(QByteArray bytes, const QString& fileName, const QTimeZone& timeZone = QTimeZone::utc(),
                  ReadControl* control = nullptr);

} // namespace TicketFileText
