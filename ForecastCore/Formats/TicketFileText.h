#pragma once

// From the bytes of a file the user chose to the text the ticket CSV reader
// takes: a workbook's first sheet as CSV, anything else decoded as UTF-8 or,
// failing that, as Windows-1252, the encoding spreadsheets of that system
// still save "CSV" in.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace TicketFileText {

// The largest file read at all; no ticket file comes near it, and a file read
// whole beyond it could exhaust memory. The workbook reader caps each of its
// parts at the same size.
constexpr qint64 maxFileSize = 256LL * 1024 * 1024;

// A name ending in ".xlsx", in any letter case.
bool isWorkbookName(const QString& fileName);

// Strict UTF-8 (a leading byte-order mark is dropped), else Windows-1252; no
// value when neither reads the bytes.
std::optional<QString> decode(const QByteArray& bytes);

// Windows-1252 by its own table. The five bytes that encoding leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give no value, so that a binary
// file is refused rather than shown as a preview of garbage.
std::optional<QString> decodeWindows1252(QByteArrayView bytes);

// The CSV text of a file named `fileName`. Throws the workbook reader's
// XLSXReadError or TicketCSVError::empty for a workbook, and
// TicketFileError::notText for bytes that are no text.
QString text(const QByteArray& bytes, const QString& fileName);

} // namespace TicketFileText
