#include "Formats/ZipArchive.h"

#include <array>
#include <limits>

namespace ZipArchive {
namespace {

constexpr quint16 versionNeeded = 20;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint16 methodStored = 0;
constexpr quint16 fixedTime = 0x0000; // 00:00:00
constexpr quint16 fixedDate = 0x5C21; // 1 January 2026
constexpr qint64 maxField32 = std::numeric_limits<quint32>::max();
constexpr qint64 maxField16 = std::numeric_limits<quint16>::max();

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

void append16(QByteArray& out, quint16 value)
{
    const char bytes[2] = { char(value & 0xFF), char(value >> 8) };
    out.append(bytes, 2);
}

void append32(QByteArray& out, quint32 value)
{
    const char bytes[4] = { char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                            char(value >> 24) };
    out.append(bytes, 4);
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

quint32 crc32(QByteArrayView data)
{
    const auto& table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray stored(const QList<Entry>& entries)
{
    if (entries.size() > maxField16)
        throw TooLarge();

    QList<EncodedEntry> encoded;
    encoded.reserve(entries.size());
    qint64 total = 22;
    for (const Entry& entry : entries) {
        QByteArray name = entry.name.toUtf8();
        if (name.size() > maxField16 || entry.data.size() > maxField32)
            throw TooLarge();
        total += 76 + 2 * qint64(name.size()) + entry.data.size();
        encoded.append({ std::move(name), &entry.data });
    }
    // Every local header and the directory must start below 4 GiB; checking
    // the directory's offset covers all of them because they come before it.
    qint64 directoryOffset = 0;
    for (const EncodedEntry& entry : encoded)
        directoryOffset += 30 + entry.name.size() + entry.data->size();
    if (directoryOffset > maxField32 || total - directoryOffset - 22 > maxField32)
        throw TooLarge();

    QByteArray out;
    out.reserve(total);
    QByteArray directory;
    directory.reserve(total - directoryOffset);
    for (const EncodedEntry& entry : encoded) {
        const quint32 crc = crc32(*entry.data);
        const quint32 size = quint32(entry.data->size());
        const quint32 localOffset = quint32(out.size());

        append32(out, 0x04034B50);
        append16(out, versionNeeded);
        append16(out, utf8NameFlag);
        append16(out, methodStored);
        append16(out, fixedTime);
        append16(out, fixedDate);
        append32(out, crc);
        append32(out, size);
        append32(out, size);
        append16(out, quint16(entry.name.size()));
        append16(out, 0);
        out.append(entry.name);
        out.append(*entry.data);

        append32(directory, 0x02014B50);
        append16(directory, versionNeeded); // made by: MS-DOS attributes
        append16(directory, versionNeeded);
        append16(directory, utf8NameFlag);
        append16(directory, methodStored);
        append16(directory, fixedTime);
        append16(directory, fixedDate);
        append32(directory, crc);
        append32(directory, size);
        append32(directory, size);
        append16(directory, quint16(entry.name.size()));
        append16(directory, 0); // extra field
        append16(directory, 0); // comment
        append16(directory, 0); // disk
        append16(directory, 0); // internal attributes
        append32(directory, 0); // external attributes
        append32(directory, localOffset);
        directory.append(entry.name);
    }

    const quint32 offset = quint32(out.size());
    out.append(directory);
    append32(out, 0x06054B50);
    append16(out, 0);
    append16(out, 0);
    append16(out, quint16(encoded.size()));
    append16(out, quint16(encoded.size()));
    append32(out, quint32(directory.size()));
    append32(out, offset);
    append16(out, 0);
    return out;
}

} // namespace ZipArchive
