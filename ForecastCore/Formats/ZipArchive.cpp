#include "Formats/ZipArchive.h"

#include "Formats/ZipStream.h"

#include <array>

namespace ZipArchive {
namespace {

const std::array<quint32, 256>& crcTable()
{
    // A function-local static is initialised exactly once, even when two
    // threads ask for it first at the same time.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 value = n;
            for (int step = 0; step < 8; ++step)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[n] = value;
        }
        return entries;
    }();
    return table;
}

struct EncodedEntry {
    QByteArray name;
    const QByteArray* data;
};

} // namespace

TooLarge::TooLarge()
    : UserFacingError(QStringLiteral("The files are too large for one zip archive (at most 65,535 files and 4 GiB)."))
{
}

quint32 crc32(QByteArrayView data, quint32 before)
{
    const auto& table = crcTable();
    quint32 crc = ~before;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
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
