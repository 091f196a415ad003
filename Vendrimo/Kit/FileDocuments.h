#pragma once

#include "Model/FileWrite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class ReadControl;

// The text and bytes that the save and open panels hand over: a CSV file of
// tickets, an Excel workbook, a backup and a PDF report. Each reads and writes one regular
// file (read through RegularFile, so a pipe or a device chosen is refused at
// once); none of them picks a file name.

// Why a file could not be read.
enum class FileDocumentError {
    corruptFile, // gone or unreadable, or (for CSV) not UTF-8 text
    tooLarge,    // more bytes than the reader accepts
    notAFile,    // a folder, a device or a pipe, refused unread
};
// The sentence the user reads of a refused read of `path`.
QString description(FileDocumentError error, const QString& path);
// Where a save or open panel for one kind of file starts: the folder last
// chosen for that kind since the application started, else the home folder.
enum class PanelKind {
    ticketExport,
    backup,
    report,
};
QString startFolder(PanelKind kind);
void rememberFolder(PanelKind kind, const QString& chosenPath);

// The MIME type of Excel workbooks, for panels and drag and drop.
inline const QString excelWorkbookMimeType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

template <typename T>
using DocumentResult = std::variant<T, FileDocumentError>;

// What a write gives: nothing when the file was saved, else the sentence of
// saveFailure. A write that fails leaves nothing behind, and the user's old
// file as it was.
using SaveResult = std::optional<QString>;

struct CSVDocument {
    QString text;

    static QStringList nameFilters();
    static DocumentResult<CSVDocument> read(const QString& path);
    // The UTF-8 bytes of the text, without a byte-order mark.
    SaveResult write(const QString& path) const;
};

struct XLSXDocument {
    QByteArray data;

    static QStringList nameFilters();
    static DocumentResult<XLSXDocument> read(const QString& path);
    SaveResult write(const QString& path) const;
};

// A ticket file to import, CSV text or a workbook, as bytes; what they hold is
// the import's to decide. A file larger than any ticket file could be is
// refused unread.
struct TicketFileDocument {
    QByteArray data;

    // Given a control, the read reports its progress there (in the step the
    // caller began) and throws ReadStopped at the first piece after a stop.
    static DocumentResult<TicketFileDocument> read(const QString& path, ReadControl* control = nullptr);
};

struct BackupDocument {
    QByteArray data;

    static QStringList nameFilters();
    // A larger file is refused unread, so a wrong pick cannot exhaust memory.
    static DocumentResult<BackupDocument> read(const QString& path, qint64 maxBytes);
    SaveResult write(const QString& path) const;
};

struct PDFFileDocument {
    QByteArray data;

    static QStringList nameFilters();
    static DocumentResult<PDFFileDocument> read(const QString& path);
    SaveResult write(const QString& path) const;
};
