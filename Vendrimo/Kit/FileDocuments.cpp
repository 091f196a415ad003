/*
 * Carries file contents between the disk and the document structs, and turns what goes wrong on
 * the way into a FileDocumentError or a sentence for the user. Reads pass through readRegularFile,
 * which folds the refusals of RegularFile into that enum; bytesDocument then wraps the bytes as
 * they are, while CSVDocument decodes them first. Writes end in writeRegularFile. The only state
 * is the last folder of each panel kind, which rememberFolder sets on the application object and
 * startFolder reads back.
 */
#include "Kit/FileDocuments.h"

#include "Formats/TicketFileText.h"
#include "Model/ReadControl.h"
#include "Model/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>
#include <optional>

namespace {

// The bound of a read that keeps none of its own.
constexpr qint64 unbounded = std::numeric_limits<qint64>::max() / 2;

// Without `maxBytes` the bound is half the largest qint64, far above the size of a real file, so
// in practice only callers with a bound of their own get tooLarge.
DocumentResult<QByteArray> readRegularFile(const QString& path, std::optional<qint64> maxBytes = std::nullopt,
                                           ReadControl* control = nullptr)
{
    auto bytes = RegularFile::read(path, maxBytes.value_or(unbounded), control);
    if (const auto* failure = std::get_if<RegularFile::Failure>(&bytes)) {
        switch (failure->refusal) {
        case RegularFile::Refusal::notAFile:
            return FileDocumentError::notAFile;
        case RegularFile::Refusal::tooLarge:
            return FileDocumentError::tooLarge;
        // A missing or unreadable file leaves the switch and becomes corruptFile, so callers
        // cannot tell it from one with bad content.
        case RegularFile::Refusal::missing:
        case RegularFile::Refusal::unreadable:
            break;
        }
        return FileDocumentError::corruptFile;
    }
    return std::get<QByteArray>(std::move(bytes));
}

SaveResult writeRegularFile(const QString& path, const QByteArray& bytes)
{
    // writeWholeFile gives a reason only when it fails. The result keeps that sense: nullopt is a
    // saved file, a string is the sentence to show.
    if (const auto reason = writeWholeFile(path, bytes))
        return saveFailure(path, *reason);
    return std::nullopt;
}

// `Document` must be an aggregate whose first member takes a QByteArray. CSVDocument holds decoded
// text, so it has a read of its own.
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

// Only the notAFile sentence uses `path`; the other two are fixed.
QString description(FileDocumentError error, const QString& path)
{
    switch (error) {
    case FileDocumentError::notAFile:
        return RegularFile::unreadable(path, RegularFile::reason({RegularFile::Refusal::notAFile, 0}));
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

// One property name for each kind, so that a folder chosen for a backup does not move the panel
// for reports.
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
    // A folder deleted since it was chosen fails isDir, and the panel starts in the home folder
    // instead.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberFolder(PanelKind kind, const QString& chosenPath)
{
    // Expects the path of a file and keeps the folder around it: "/data/out/may.csv" leaves
    // "/data/out". A folder passed without a trailing slash would leave its parent.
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
    // Bytes that are not UTF-8 decode to replacement characters rather than stopping the decoder,
    // so without this check damaged text would pass as a good document.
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
    // ReadStopped is not caught on this path, so a caller that passes a control must be ready for
    // it.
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
