/*
 * Reads and writes CSV, workbook and backup files as whole documents held in memory. All three
 * types go through the same two helpers, one for reading bytes and one for replacing a file, and
 * differ only in what they make of the bytes: CSV is decoded as UTF-8 text, while the other two
 * keep the bytes untouched. A read returns either the document or an error in one result; a write
 * returns an error or nothing.
 */
#include "FileDocuments.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

DocumentResult<QByteArray> readRegularFile(const QString& path)
{
    // A folder or a missing path is turned away before anything is opened.
    if (!QFileInfo(path).isFile())
        return FileDocumentError::corruptFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileDocumentError::corruptFile;
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got and has no failure value of its own, so only error() tells
    // a broken read from a short or empty file.
    if (file.error() != QFileDevice::NoError)
        return FileDocumentError::corruptFile;
    return bytes;
}

// Written beside the target and moved into place, so a failed write never
// leaves half a file where the user's old one was.
std::optional<FileDocumentError> writeRegularFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The order matters: commit() runs only once every byte has been accepted. If an earlier step
    // fails, the file object goes away uncommitted and the target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return FileDocumentError::writeFailed;
    return std::nullopt;
}

// Document must be constructible in braces from a QByteArray alone; the contents are not checked
// here.
template <typename Document>
DocumentResult<Document> bytesDocument(const QString& path)
{
    auto bytes = readRegularFile(path);
    if (auto* error = std::get_if<FileDocumentError>(&bytes))
        return *error;
    return Document { std::get<QByteArray>(std::move(bytes)) };
}

} // namespace

QString description(FileDocumentError error)
{
    switch (error) {
    case FileDocumentError::corruptFile:
        return QStringLiteral("The file couldn\u2019t be opened because it isn\u2019t in the correct format.");
    case FileDocumentError::writeFailed:
        return QStringLiteral("The file couldn\u2019t be saved.");
    }
    return {};
}

QStringList CSVDocument::nameFilters() { return { QStringLiteral("CSV files (*.csv)") }; }

DocumentResult<CSVDocument> CSVDocument::read(const QString& path)
{
    auto bytes = readRegularFile(path);
    if (auto* error = std::get_if<FileDocumentError>(&bytes))
        return *error;
    // The decoder is used instead of QString::fromUtf8() because it reports invalid bytes, which
    // would otherwise turn silently into replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(std::get<QByteArray>(bytes));
    if (decoder.hasError())
        return FileDocumentError::corruptFile;
    return CSVDocument { std::move(text) };
}

std::optional<FileDocumentError> CSVDocument::write(const QString& path) const
{
    return writeRegularFile(path, text.toUtf8());
}

QStringList XLSXDocument::nameFilters() { return { QStringLiteral("Excel workbooks (*.xlsx)") }; }

DocumentResult<XLSXDocument> XLSXDocument::read(const QString& path) { return bytesDocument<XLSXDocument>(path); }

std::optional<FileDocumentError> XLSXDocument::write(const QString& path) const
{
    return writeRegularFile(path, data);
}

QStringList BackupDocument::nameFilters() { return { QStringLiteral("JSON files (*.json)") }; }

DocumentResult<BackupDocument> BackupDocument::read(const QString& path)
{
    return bytesDocument<BackupDocument>(path);
}

std::optional<FileDocumentError> BackupDocument::write(const QString& path) const
{
    return writeRegularFile(path, data);
}
