#include "Reports/PDFJoin.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

std::optional<QByteArray> joinPDFs(const std::vector<QByteArray>& documents)
{
    try {
        QPDF joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper joinedPages(joined);
        // The sources must outlive the writer: their pages are copied from them
        // only when the joined document is written.
        std::vector<std::unique_ptr<QPDF>> sources;
        sources.reserve(documents.size());
        for (const QByteArray& document : documents) {
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            source->processMemoryFile("report", document.constData(), static_cast<size_t>(document.size()));
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
                joinedPages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        QPDFWriter writer(joined);
        writer.setOutputMemory();
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
