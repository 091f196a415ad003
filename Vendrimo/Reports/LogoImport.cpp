#include "Reports/LogoImport.h"

#include "Model/RegularFile.h"
#include "Reports/ReportBranding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

namespace LogoImport {

QImage image(const QByteArray& bytes, int maxDimension)
{
    if (bytes.isEmpty() || maxDimension <= 0)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMiB);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);

    // Ask the decoder for the small size directly where it can (JPEG decodes
    // at a fraction of the size), so a large photo never sits in memory whole.
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        const int longer = std::max(full.width(), full.height());
        if (longer > maxDimension) {
            const double scale = double(maxDimension) / longer;
            reader.setScaledSize(QSize(std::max(1, int(std::lround(full.width() * scale))),
                                       std::max(1, int(std::lround(full.height() * scale)))));
        }
    }

    QImage image = reader.read();
    // Readers that cannot tell their size in advance are scaled afterwards.
    if (!image.isNull() && std::max(image.width(), image.height()) > maxDimension)
        image = image.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

namespace {

// The image's pixels and the colours they mean, nothing else: the notes a file
// carries (text chunks, comments, of any length) would ride along into the
// settings file and every report. A colour profile larger than any of the
// kind the decoder reads (tables it does not use) is replaced by the pixels'
// colours in sRGB.
QImage pixelsOnly(QImage image)
{
    if (image.colorSpace().iccProfile().size() > maxProfileBytes)
        image.convertToColorSpace(QColorSpace::SRgb);
    QImage pixels(image.size(), image.format());
    pixels.setColorTable(image.colorTable());
    pixels.setColorSpace(image.colorSpace());
    const auto lineBytes = size_t(std::min(pixels.bytesPerLine(), image.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.scanLine(y), image.constScanLine(y), lineBytes);
    return pixels;
}

} // namespace

std::optional<QByteArray> pngData(const QByteArray& bytes, int maxDimension)
{
    const QImage image = LogoImport::image(bytes, maxDimension);
    if (image.isNull())
        return std::nullopt;

    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    if (!writer.write(pixelsOnly(image)))
        return std::nullopt;
    // The settings file's bound is reckoned from this.
    if (png.size() > ReportBranding::maxLogoBytes)
        return std::nullopt;
    return png;
}

std::optional<QByteArray> readImageFile(const QString& path)
{
    auto bytes = RegularFile::read(path, maxFileBytes);
    if (auto* read = std::get_if<QByteArray>(&bytes))
        return std::move(*read);
    return std::nullopt;
}

} // namespace LogoImport
