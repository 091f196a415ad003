#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Turns a picked image file into the small PNG that reports carry.
namespace LogoImport {

// The largest side, in pixels, of a stored logo.
inline constexpr int maxDimension = 600;
// Larger files are refused before they are read: no logo needs more.
inline constexpr qint64 maxFileBytes = 32 * 1024 * 1024;
// Decoding refuses images whose full size would need more memory than this.
inline constexpr int allocationLimitMiB = 256;
// The largest colour profile a stored logo keeps; real ones of the kind the
// decoder reads take a few kilobytes.
inline constexpr qsizetype maxProfileBytes = 1024 * 1024;

// The image within the decoding limits, scaled down (never up) so that its
// longer side is at most maxDimension and turned as its orientation says; a
// null image when the bytes are no readable image or too large to decode.
QImage image(const QByteArray& bytes, int maxDimension);

// The image scaled down (never up) so that its longer side is at most
// maxDimension, turned as its orientation says, as PNG bytes of its pixels and
// colour profile only; nothing when the bytes are no readable image or too
// large to decode.
std::optional<QByteArray> pngData(const QByteArray& bytes, int maxDimension);

// The whole content of a regular file of at most maxFileBytes; nothing for a
// folder, a device, a pipe, a missing or an unreadable file, none of which is
// waited for.
std::optional<QByteArray> readImageFile(const QString& path);

} // namespace LogoImport
