/*
 * Builds a zip in memory in one pass: each entry's local header, name and compressed bytes go to
 * the output while its central directory record gathers in a second buffer, appended at the end
 * with the closing record. Sizes, counts and offsets are cut to 16 or 32 bits with no zip64 form,
 * so archives must stay within those ranges.
 */
#pragma once

// A zip of DEFLATE entries, as spreadsheet programs pack a workbook's parts;
// our own writer stores them.
#include "Formats/ZipArchive.h"

#include <QByteArray>
#include <QList>

#include <zlib.h>

namespace DeflatedZip {

// Low byte first, as zip wants: 0x04034B50 passed to put32 comes out as 50 4B 03 04.
inline void put16(QByteArray& out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
inline void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The data as a raw DEFLATE stream, at the given level of zlib's.
inline QByteArray rawDeflate(const QByteArray& data, int level = 6)
{
    z_stream stream{};
    // Negative window bits leave out zlib's header and checksum, since a zip entry holds the bare
    // stream and keeps its own CRC.
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the whole result, so a single Z_FINISH call can end the stream;
    // total_out then trims the buffer.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

inline QByteArray deflatedZip(const QList<ZipArchive::Entry>& entries)
{
    QByteArray out, directory;
    for (const auto& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const QByteArray packed = rawDeflate(entry.data);
        const quint32 crc = ZipArchive::crc32(entry.data);
        // Taken before the local header is appended, so it points at that header; the first entry
        // gets 0.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 8);
        put16(out, 0);
        put16(out, 0x5C21);
        put32(out, crc);
        put32(out, quint32(packed.size()));
        put32(out, quint32(entry.data.size()));
        put16(out, quint32(name.size()));
        put16(out, 0);
        out.append(name).append(packed);
        put32(directory, 0x02014B50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 8);
        put16(directory, 0);
        put16(directory, 0x5C21);
        put32(directory, crc);
        put32(directory, quint32(packed.size()));
        put32(directory, quint32(entry.data.size()));
        put16(directory, quint32(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory.append(name);
    }
    // Where the directory will start, so it has to be read before the append below.
    const quint32 offset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, offset);
    put16(out, 0);
    return out;
}

} // namespace DeflatedZip
