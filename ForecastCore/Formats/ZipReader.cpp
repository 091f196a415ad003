#include "Formats/ZipReader.h"

#include "Model/ReadBudget.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <zlib.h>

namespace ZipReader {
namespace {

constexpr qint64 endRecordSize = 22;
constexpr qint64 maxCommentLength = 65535;
constexpr qint64 directoryHeaderSize = 46;
constexpr qint64 localHeaderSize = 30;
constexpr qint64 progressEvery = qint64(1) << 20;

quint32 read16(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 read32(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

bool fits(const QByteArray& bytes, qint64 at, qint64 length)
{
    return at >= 0 && length >= 0 && at <= bytes.size() && length <= bytes.size() - at;
}

XLSXReadError damaged()
{
    return XLSXReadError::unsupported(QStringLiteral("a compressed part could not be unpacked"));
}

} // namespace

QByteArray Entry::loadInPlace(const std::function<void(QByteArrayView)>& onPiece) const
{
    if (!fits(m_archive, m_localHeaderOffset, localHeaderSize) || read32(m_archive, m_localHeaderOffset) != 0x04034B50)
        throw XLSXReadError::notAWorkbook();
    const qint64 dataOffset = m_localHeaderOffset + localHeaderSize + read16(m_archive, m_localHeaderOffset + 26)
                              + read16(m_archive, m_localHeaderOffset + 28);
    if (!fits(m_archive, dataOffset, m_compressedSize))
        throw XLSXReadError::notAWorkbook();
    if (m_method != 0 && m_method != 8)
        throw XLSXReadError::unsupported(QStringLiteral("compression method ") + QString::number(m_method));
    // Spreadsheet XML packs ten to a hundred times; near DEFLATE's limit of
    // about 1,032 a part is padding made to cost memory and time, not a sheet.
    if (m_method == 8 && m_uncompressedSize > maxExpansion * m_compressedSize)
        throw XLSXReadError::unsupported(
            QStringLiteral("a part would unpack to more than 1,000 times its packed size"));
    if (m_method == 0)
        return QByteArray::fromRawData(m_archive.constData() + dataOffset, m_compressedSize);
    return inflate(QByteArrayView(m_archive.constData() + dataOffset, m_compressedSize), m_uncompressedSize, onPiece);
}

qint64 Entry::loadCost() const { return m_method == 0 ? 0 : ReadBudget::bytesCost(m_uncompressedSize); }

QByteArray Entry::load() const
{
    QByteArray bytes = loadInPlace();
    bytes.detach(); // a stored entry's bytes become a copy of their own
    return bytes;
}

QHash<QString, Entry> entries(const QByteArray& archive, const std::function<void(qint64)>& charge,
                              const std::function<void(qint64, qint64)>& progress)
{
    const qint64 n = archive.size();
    if (n < endRecordSize)
        throw XLSXReadError::notAWorkbook();

    qint64 endRecord = -1;
    const qint64 lowest = std::max<qint64>(0, n - endRecordSize - maxCommentLength);
    for (qint64 p = n - endRecordSize; p >= lowest; --p) {
        if (read32(archive, p) == 0x06054B50) {
            endRecord = p;
            break;
        }
    }
    if (endRecord < 0)
        throw XLSXReadError::notAWorkbook();

    const quint32 count = read16(archive, endRecord + 10);
    qint64 at = read32(archive, endRecord + 16);
    // The bytes from the directory's start to its end record, whatever sizes
    // the record states.
    const qint64 total = std::max<qint64>(0, endRecord - at);
    const qint64 first = at;
    qint64 nextProgress = at;
    // Not reserved for the count the record states: the names in the bytes
    // are what is held, each charged as it is read.
    QHash<QString, Entry> result;
    for (quint32 i = 0; i < count; ++i) {
        if (progress && at >= nextProgress) {
            progress(std::clamp<qint64>(at - first, 0, total), total);
            nextProgress = at + progressEvery;
        }
        if (!fits(archive, at, directoryHeaderSize) || read32(archive, at) != 0x02014B50)
            throw XLSXReadError::notAWorkbook();
        const int method = int(read16(archive, at + 10));
        const qint64 compressedSize = read32(archive, at + 20);
        const qint64 uncompressedSize = read32(archive, at + 24);
        const qint64 nameLength = read16(archive, at + 28);
        const qint64 extraLength = read16(archive, at + 30);
        const qint64 commentLength = read16(archive, at + 32);
        const qint64 localHeaderOffset = read32(archive, at + 42);
        if (!fits(archive, at + directoryHeaderSize, nameLength))
            throw XLSXReadError::notAWorkbook();
        // A name decodes to at most a unit for each of its bytes.
        if (charge)
            charge(ReadBudget::textCost(nameLength) + ReadBudget::entryCost<std::pair<QString, Entry>>);
        const QString name = QString::fromUtf8(archive.constData() + at + directoryHeaderSize, nameLength);
        result.insert(name, Entry(archive, localHeaderOffset, compressedSize, method, uncompressedSize));
        at += directoryHeaderSize + nameLength + extraLength + commentLength;
    }
    if (progress)
        progress(total, total);
    return result;
}

QByteArray inflate(QByteArrayView data, qint64 expectedSize, const std::function<void(QByteArrayView)>& onPiece)
{
    if (expectedSize <= 0)
        return {};
    if (expectedSize > std::numeric_limits<uInt>::max() || data.size() > std::numeric_limits<uInt>::max())
        throw damaged();

    QByteArray out(expectedSize, Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) // negative: raw DEFLATE, no zlib header
        throw damaged();
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ended(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    // Unpacked a piece at a time only for a reader that looks at the pieces:
    // one call is quickest otherwise.
    const qint64 pieceSize = onPiece ? qint64(1) << 20 : expectedSize;
    qint64 produced = 0;
    int status = Z_OK;
    while (produced < expectedSize && status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = uInt(std::min(pieceSize, expectedSize - produced));
        status = ::inflate(&stream, Z_NO_FLUSH);
        const qint64 now = qint64(stream.total_out);
        if (onPiece && now > produced)
            onPiece(QByteArrayView(out.constData() + produced, now - produced));
        produced = now;
    }
    // A full buffer is accepted even when the stream would go on; anything
    // else (damage, or a stream that ends early) is refused.
    if (produced != expectedSize || (status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK))
        throw damaged();
    return out;
}

} // namespace ZipReader
