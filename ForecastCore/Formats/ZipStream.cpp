/*
 * Writes a stored zip to a device front to back: beginEntry, append as often as needed and
 * endEntry for each entry, then finish once. Headers go out with a zero CRC that endEntry
 * overwrites, while the directory records gather in memory until finish writes them behind the
 * last entry's bytes. Offsets count from where the device stood at construction, so an archive may
 * start partway into it. Layout does the same arithmetic without writing anything.
 */
#include "Formats/ZipStream.h"

#include "Formats/ZipArchive.h"

#include <QIODevice>

namespace {

constexpr quint16 versionNeeded = 20;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint16 methodStored = 0;
constexpr quint16 fixedTime = 0x0000; // 00:00:00
// Packed as (year - 1980) << 9 | month << 5 | day: 46 << 9 is 0x5C00, plus 0x20 and 1.
constexpr quint16 fixedDate = 0x5C21; // 1 January 2026
// The signature and five 16-bit fields come first: 4 + 5 * 2. It must move with any change to
// localHeader's field order.
constexpr qsizetype crcOffset = 14;   // within a local header

// Low byte first by shifting, whatever the host's byte order: 0x5C21 goes out as 21 5C.
void append16(QByteArray& out, quint16 value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    out.append(bytes, 2);
}

void append32(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char(value >> 24)};
    out.append(bytes, 4);
}

} // namespace

QByteArray ZipStream::localHeader(const QByteArray& name, quint32 crc, quint32 size)
{
    QByteArray out;
    out.reserve(localHeaderSize + name.size());
    append32(out, 0x04034B50);
    append16(out, versionNeeded);
    append16(out, utf8NameFlag);
    append16(out, methodStored);
    append16(out, fixedTime);
    append16(out, fixedDate);
    append32(out, crc);
    // Packed and unpacked size, equal because the data is stored.
    append32(out, size);
    append32(out, size);
    append16(out, quint16(name.size()));
    append16(out, 0);
    out.append(name);
    return out;
}

QByteArray ZipStream::directoryEntry(const QByteArray& name, quint32 crc, quint32 size, quint32 offset)
{
    QByteArray out;
    out.reserve(directoryEntrySize + name.size());
    append32(out, 0x02014B50);
    append16(out, versionNeeded); // made by: MS-DOS attributes
    append16(out, versionNeeded);
    append16(out, utf8NameFlag);
    append16(out, methodStored);
    append16(out, fixedTime);
    append16(out, fixedDate);
    append32(out, crc);
    append32(out, size);
    append32(out, size);
    append16(out, quint16(name.size()));
    append16(out, 0); // extra field
    append16(out, 0); // comment
    append16(out, 0); // disk
    append16(out, 0); // internal attributes
    append32(out, 0); // external attributes
    append32(out, offset);
    out.append(name);
    return out;
}

QByteArray ZipStream::endRecord(quint16 entries, quint32 directorySize, quint32 directoryOffset)
{
    QByteArray out;
    out.reserve(endRecordSize);
    append32(out, 0x06054B50);
    append16(out, 0);
    append16(out, 0);
    append16(out, entries);
    append16(out, entries);
    append32(out, directorySize);
    append32(out, directoryOffset);
    append16(out, 0);
    return out;
}

bool ZipStream::Layout::add(const QByteArray& utf8Name, qint64 size)
{
    // A 5-byte name with 100 bytes of data in an empty layout gives 30 + 5 + 100 = 135 here and 46
    // + 5 = 51 below, so archiveSize() is 135 + 51 + 22 = 208. The members change only after the
    // checks, so a refused entry leaves the totals intact.
    const qint64 dataEnd = m_dataEnd + localHeaderSize + utf8Name.size() + size;
    const qint64 directorySize = m_directorySize + directoryEntrySize + utf8Name.size();
    // Every header starts below 4 GiB when the directory does, as it comes after them.
    if (m_entries + 1 > maxEntries || utf8Name.size() > maxNameBytes || size < 0 || size > max32 || dataEnd > max32
        || directorySize > max32)
        return false;
    ++m_entries;
    m_dataEnd = dataEnd;
    m_directorySize = directorySize;
    return true;
}

ZipStream::ZipStream(QIODevice& out) : m_out(out), m_origin(out.pos()) {}

bool ZipStream::put(const QByteArray& bytes) { return m_out.write(bytes) == bytes.size(); }

bool ZipStream::beginEntry(const QString& name, qint64 size)
{
    // Taken before the header is written, since the directory record must point at the header, not
    // at the data.
    m_entryStart = m_out.pos() - m_origin;
    m_name = name.toUtf8();
    m_declared = size;
    m_written = 0;
    m_crc = 0;
    return put(localHeader(m_name, 0, quint32(size)));
}

bool ZipStream::append(QByteArrayView bytes)
{
    m_crc = ZipArchive::crc32(bytes, m_crc);
    m_written += bytes.size();
    // The count is compared before the write, so a piece that overruns the declared size never
    // reaches the device; m_written stays too high, and endEntry then fails as well.
    return m_written <= m_declared && m_out.write(bytes.data(), bytes.size()) == bytes.size();
}

bool ZipStream::endEntry()
{
    if (m_written != m_declared)
        return false;
    // Without the seek back to this position the next header would overwrite the entry's data.
    const qint64 end = m_out.pos();
    QByteArray crc;
    append32(crc, m_crc);
    if (!m_out.seek(m_origin + m_entryStart + crcOffset) || !put(crc) || !m_out.seek(end))
        return false;
    m_directory.append(directoryEntry(m_name, m_crc, quint32(m_declared), quint32(m_entryStart)));
    ++m_count;
    return true;
}

bool ZipStream::finish()
{
    // Read before the directory is written, as the end record needs the place where it starts.
    const auto offset = quint32(m_out.pos() - m_origin);
    return put(m_directory) && put(endRecord(m_count, quint32(m_directory.size()), offset));
}
