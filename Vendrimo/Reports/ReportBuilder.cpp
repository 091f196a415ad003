#include "Reports/ReportBuilder.h"

#include "Board/ProjectRecipients.h"
#include "Model/Models.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// Qt cannot finish a document it never drew a page into, so a document
// without pages is written by qpdf.
std::optional<QByteArray> emptyDocument()
{
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setStaticID(true);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

namespace ReportBuilder {

std::optional<QByteArray> render(const std::vector<ReportFrame>& pages)
{
    if (pages.empty())
        return emptyDocument();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QPdfWriter writer(&buffer);
    // Exactly 595 × 842 points: the named A4 size is 595.28 × 841.89.
    writer.setPageSize(QPageSize(ReportFrame::pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Vendrimo"));

    QPainter painter;
    if (!painter.begin(&writer))
        return std::nullopt;
    // Pages of one document normally share one branding; decode its logo once.
    std::optional<QByteArray> decodedFrom;
    QImage logo;
    for (size_t i = 0; i < pages.size(); ++i) {
        const ReportFrame& page = pages[i];
        if (i > 0 && !writer.newPage()) {
            painter.end();
            return std::nullopt;
        }
        if (page.meta().branding.logoPNG != decodedFrom) {
            decodedFrom = page.meta().branding.logoPNG;
            logo = ReportFrame::decodeLogo(page.meta().branding);
        }
        page.paint(painter, logo);
    }
    if (!painter.end())
        return std::nullopt;
    buffer.close();
    return bytes;
}

QString preparedFor(const Project& project, ReportAudience audience)
{
    switch (audience) {
    case ReportAudience::customer: {
        const QString client = ProjectRecipients::clientLine(project);
        return client.isEmpty() ? QString() : QStringLiteral("Prepared for ") + client;
    }
    case ReportAudience::inHouse:
        if (project.internalName().isEmpty())
            return QStringLiteral("Internal use only");
        return QStringLiteral("Internal: for ") + project.internalName();
    }
    return {};
}

} // namespace ReportBuilder
