#include "Kit/FileDocuments.h"

#include "Formats/TicketFileText.h"
#include "Model/ReadControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

// What one read of the file asks for: small enough that a stop asked for
// between two is seen within a few milliseconds, whatever the disk.
constexpr qint64 pieceBytes = 1024 * 1024;

// The whole file, or one byte past the cap. The buffer is what the file
// measured (and one byte to see it grew since): asking Qt for the cap at once
// would reserve twice the cap for as long as the bytes are kept.
std::optional<QByteArray> readUpTo(QFile& file, qint64 measured, qint64 maxBytes, ReadControl* control)
{
    QByteArray bytes(std::min(measured, maxBytes) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (control) {
            control->throwIfStopped();
            control->report(filled, measured);
        }
        const qint64 got = file.read(bytes.data() + filled, std::min<qint64>(bytes.size() - filled, pieceBytes));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += qsizetype(got);
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                break;
            bytes.resize(qsizetype(std::min(2 * qint64(filled), maxBytes + 1)));
        }
    }
    bytes.truncate(filled);
    return bytes;
}

DocumentResult<QByteArray> readRegularFile(const QString& path, std::optional<qint64> maxBytes = std::nullopt,
                                           ReadControl* control = nullptr)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return FileDocumentError::corruptFile;
    if (maxBytes && info.size() > *maxBytes)
        return FileDocumentError::tooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileDocumentError::corruptFile;
    std::optional<QByteArray> bytes = maxBytes ? readUpTo(file, info.size(), *maxBytes, control) : file.readAll();
    if (!bytes || file.error() != QFileDevice::NoError)
        return FileDocumentError::corruptFile;
    if (maxBytes && bytes->size() > *maxBytes)
        return FileDocumentError::tooLarge;
    return *std::move(bytes);
}

SaveResult writeRegularFile(const QString& path, const QByteArray& bytes)
{
    if (const auto reason = writeWholeFile(path, bytes))
        return saveFailure(path, *reason);
    return std::nullopt;
}

template <typename Document>
DocumentResult<Document> bytesDocument(const QString& path, std::optional<qint64> maxBytes = std::nullopt,
                                       ReadControl* control = nullptr)
{
    auto bytes = readRegularFile(path, maxBytes, control);
    if (auto* error = std::get_if<FileDocumentError>(&bytes))
        return *error;
    return Document{std::get<QByteArray>(std::move(bytes))};
}

} // namespace

QString description(FileDocumentError error)
{
    switch (error) {
    case FileDocumentError::corruptFile:
        return QStringLiteral("The file couldn\u2019t be opened because it isn\u2019t in the correct format.");
    case FileDocumentError::tooLarge:
        // Shown for a ticket file alone: a backup past its bound says so in
        // a sentence of its own.
        return QStringLiteral("The file is too large to be opened. Split its rows into smaller files and import "
                              "them one by one.");
    }
    return {};
}

namespace {

const char* folderProperty(PanelKind kind)
{
    switch (kind) {
    case PanelKind::ticketExport:
        return "vendrimo.lastFolder.ticketExport";
    case PanelKind::backup:
        return "vendrimo.lastFolder.backup";
    case PanelKind::report:
        return "vendrimo.lastFolder.report";
    }
    return "vendrimo.lastFolder";
}

} // namespace

// Kept on the application object: the folders last used live as long as the
// application, and nothing of them is stored.
QString startFolder(PanelKind kind)
{
    const QString folder = qApp ? qApp->property(folderProperty(kind)).toString() : QString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberFolder(PanelKind kind, const QString& chosenPath)
{
    if (qApp)
        qApp->setProperty(folderProperty(kind), QFileInfo(chosenPath).absolutePath());
}

QStringList CSVDocument::nameFilters() { return {QStringLiteral("CSV files (*.csv)")}; }

DocumentResult<CSVDocument> CSVDocument::read(const QString& path)
{
    auto bytes = readRegularFile(path);
    if (auto* error = std::get_if<FileDocumentError>(&bytes))
        return *error;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(std::get<QByteArray>(bytes));
    if (decoder.hasError())
        return FileDocumentError::corruptFile;
    return CSVDocument{std::move(text)};
}

SaveResult CSVDocument::write(const QString& path) const { return writeRegularFile(path, text.toUtf8()); }

QStringList XLSXDocument::nameFilters() { return {QStringLiteral("Excel workbooks (*.xlsx)")}; }

DocumentResult<XLSXDocument> XLSXDocument::read(const QString& path) { return bytesDocument<XLSXDocument>(path); }

SaveResult XLSXDocument::write(const QString& path) const { return writeRegularFile(path, data); }

DocumentResult<TicketFileDocument> TicketFileDocument::read(const QString& path, ReadControl* control)
{
    return bytesDocument<TicketFileDocument>(path, TicketFileText::maxFileSize, control);
}

QStringList BackupDocument::nameFilters() { return {QStringLiteral("JSON files (*.json)")}; }

DocumentResult<BackupDocument> BackupDocument::read(const QString& path, qint64 maxBytes)
{
    return bytesDocument<BackupDocument>(path, maxBytes);
}

SaveResult BackupDocument::write(const QString& path) const { return writeRegularFile(path, data); }

QStringList PDFFileDocument::nameFilters() { return {QStringLiteral("PDF documents (*.pdf)")}; }

DocumentResult<PDFFileDocument> PDFFileDocument::read(const QString& path)
{
    return bytesDocument<PDFFileDocument>(path);
}

SaveResult PDFFileDocument::write(const QString& path) const { return writeRegularFile(path, data); }
