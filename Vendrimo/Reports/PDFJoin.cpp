#include "Reports/PDFJoin.h"

#include <QLibrary>
#include <qpdf/qpdf-c.h>

#include <functional>
#include <memory>

namespace {

// qpdf is opened when a document is first asked of it, not when the
// application starts: it and the libraries it brings (TLS, big numbers,
// JPEG) are a sixth of those the process would otherwise load before its
// first frame, for the weekly pack and the odd report without pages. Its C
// interface is the one a library opened by name can be called through; the
// object outlives the documents it makes.
class Qpdf {
public:
    Qpdf() : m_library(QStringLiteral(VENDRIMO_QPDF_LIBRARY))
    {
        // Unloading and loading again on every pack would cost what the
        // first load does.
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        m_loaded = m_library.load() && resolve(init, "qpdf_init") && resolve(cleanup, "qpdf_cleanup")
                   && resolve(silenceErrors, "qpdf_silence_errors")
                   && resolve(suppressWarnings, "qpdf_set_suppress_warnings") && resolve(hasError, "qpdf_has_error")
                   && resolve(takeError, "qpdf_get_error") && resolve(emptyPDF, "qpdf_empty_pdf")
                   && resolve(readMemory, "qpdf_read_memory") && resolve(numberOfPages, "qpdf_get_num_pages")
                   && resolve(page, "qpdf_get_page_n") && resolve(addPage, "qpdf_add_page")
                   && resolve(setStaticID, "qpdf_set_static_ID") && resolve(initWriteMemory, "qpdf_init_write_memory")
                   && resolve(write, "qpdf_write") && resolve(bufferLength, "qpdf_get_buffer_length")
                   && resolve(buffer, "qpdf_get_buffer");
    }

    bool isLoaded() const { return m_loaded; }

    // A document of qpdf's own, freed with its holder.
    using Document = std::unique_ptr<_qpdf_data, std::function<void(qpdf_data)>>;
    Document document() const
    {
        Document made(init(), [this](qpdf_data data) {
            // An error left unasked for would be printed on the way out.
            if (hasError(data))
                takeError(data);
            cleanup(&data);
        });
        silenceErrors(made.get());
        suppressWarnings(made.get(), QPDF_TRUE);
        return made;
    }

    // The document written to memory; none when qpdf fails.
    std::optional<QByteArray> written(qpdf_data document, bool staticID = false) const
    {
        if (initWriteMemory(document) & QPDF_ERRORS)
            return std::nullopt;
        // The writer exists from here on, and takes its settings now.
        if (staticID)
            setStaticID(document, QPDF_TRUE);
        if (write(document) & QPDF_ERRORS || hasError(document))
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(buffer(document)), qsizetype(bufferLength(document)));
    }

    decltype(&qpdf_init) init = nullptr;
    decltype(&qpdf_cleanup) cleanup = nullptr;
    decltype(&qpdf_silence_errors) silenceErrors = nullptr;
    decltype(&qpdf_set_suppress_warnings) suppressWarnings = nullptr;
    decltype(&qpdf_has_error) hasError = nullptr;
    decltype(&qpdf_get_error) takeError = nullptr;
    decltype(&qpdf_empty_pdf) emptyPDF = nullptr;
    decltype(&qpdf_read_memory) readMemory = nullptr;
    decltype(&qpdf_get_num_pages) numberOfPages = nullptr;
    decltype(&qpdf_get_page_n) page = nullptr;
    decltype(&qpdf_add_page) addPage = nullptr;
    decltype(&qpdf_set_static_ID) setStaticID = nullptr;
    decltype(&qpdf_init_write_memory) initWriteMemory = nullptr;
    decltype(&qpdf_write) write = nullptr;
    decltype(&qpdf_get_buffer_length) bufferLength = nullptr;
    decltype(&qpdf_get_buffer) buffer = nullptr;

private:
    template <class Function>
    bool resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(m_library.resolve(name));
        return function != nullptr;
    }

    QLibrary m_library;
    bool m_loaded = false;
};

} // namespace

std::optional<QByteArray> joinPDFs(const std::vector<QByteArray>& documents)
{
    const Qpdf qpdf;
    if (!qpdf.isLoaded())
        return std::nullopt;
    const Qpdf::Document joined = qpdf.document();
    if (qpdf.emptyPDF(joined.get()) & QPDF_ERRORS)
        return std::nullopt;
    // The sources must outlive the writing: their pages are copied from them
    // only when the joined document is written.
    std::vector<Qpdf::Document> sources;
    sources.reserve(documents.size());
    for (const QByteArray& document : documents) {
        Qpdf::Document source = qpdf.document();
        if (qpdf.readMemory(source.get(), "report", document.constData(),
                            static_cast<unsigned long long>(document.size()), nullptr)
            & QPDF_ERRORS)
            return std::nullopt;
        const int pages = qpdf.numberOfPages(source.get());
        if (pages < 0)
            return std::nullopt;
        for (int i = 0; i < pages; ++i)
            if (qpdf.addPage(joined.get(), source.get(), qpdf.page(source.get(), std::size_t(i)), QPDF_FALSE)
                & QPDF_ERRORS)
                return std::nullopt;
        sources.push_back(std::move(source));
    }
    return qpdf.written(joined.get());
}

std::optional<QByteArray> pdfWithoutPages()
{
    const Qpdf qpdf;
    if (!qpdf.isLoaded())
        return std::nullopt;
    const Qpdf::Document document = qpdf.document();
    if (qpdf.emptyPDF(document.get()) & QPDF_ERRORS)
        return std::nullopt;
    return qpdf.written(document.get(), true);
}
