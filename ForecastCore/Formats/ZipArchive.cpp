/*
 * Packs named byte arrays into an uncompressed zip archive in memory and computes the CRC-32 that
 * its records carry. stored() first passes each entry to a ZipStream::Layout, which may refuse it,
 * and then writes the entries while collecting the directory that goes after them.
 */
#include "Formats/ZipArchive.h"

#include "Formats/ZipStream.h"

#include <array>

namespace ZipArchive {
namespace {

// Eight tables, so that the CRC takes eight bytes a step ("slicing by 8"):
// linked files of a pack run to gigabytes. Table 0 is the classic one.
using CrcTables = std::array<std::array<quint32, 256>, 8>;

const CrcTables& crcTables()
{
    // A function-local static is initialised exactly once, even when two
    // threads ask for it first at the same time.
    static const CrcTables tables = [] {
        CrcTables made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 value = n;
            for (int step = 0; step < 8; ++step)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            made[0][n] = value;
        }
        // Entry n of table k is the CRC step for byte n followed by k zero bytes, so each table is
        // derived from the one before.
        for (quint32 n = 0; n < 256; ++n)
            for (size_t k = 1; k < made.size(); ++k)
                made[k][n] = (made[k - 1][n] >> 8) ^ made[0][made[k - 1][n] & 0xFF];
        return made;
    }();
    return tables;
}

// The data pointer borrows from the list given to stored(), which must outlive the entry.
struct EncodedEntry {
    QByteArray name;
    const QByteArray* data;
};

} // namespace

TooLarge::TooLarge()
    : UserFacingError(QStringLiteral("The files are too large for one zip archive (at most 65,535 files and 4 GiB)."))
{
}

// Passing the result for one block as before continues the sum: crc32(b, crc32(a, 0)) equals the
// CRC of a followed by b.
quint32 crc32(QByteArrayView data, quint32 before)
{
    const auto& t = crcTables();
    quint32 crc = ~before;
    const auto* bytes = reinterpret_cast<const quint8*>(data.data());
    qsizetype left = data.size();
    for (; left >= 8; left -= 8, bytes += 8) {
        // Assembled byte by byte, so the result does not depend on the machine's byte order.
        const quint32 low =
            crc ^ (quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][bytes[4]]
              ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    }
    for (; left > 0; --left, ++bytes)
        crc = t[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray stored(const QList<Entry>& entries)
{
    ZipStream::Layout layout;
    QList<EncodedEntry> encoded;
    encoded.reserve(entries.size());
    for (const Entry& entry : entries) {
        QByteArray name = entry.name.toUtf8();
        if (!layout.add(name, entry.data.size()))
            throw TooLarge();
        encoded.append({std::move(name), &entry.data});
    }

    QByteArray out;
    out.reserve(layout.archiveSize());
    QByteArray directory;
    for (const EncodedEntry& entry : encoded) {
        const quint32 crc = crc32(*entry.data);
        const auto size = quint32(entry.data->size());
        // Must precede the appends to out, whose size is at this point the offset of the entry's
        // local header.
        directory.append(ZipStream::directoryEntry(entry.name, crc, size, quint32(out.size())));
        out.append(ZipStream::localHeader(entry.name, crc, size));
        out.append(*entry.data);
    }
    const auto offset = quint32(out.size());
    out.append(directory);
    out.append(ZipStream::endRecord(quint16(encoded.size()), quint32(directory.size()), offset));
    return out;
}

} // namespace ZipArchive
