#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

class QIODevice;

// Writes a stored zip whose entries arrive in pieces, so that files far larger
// than memory can be archived: each entry's length is declared up front, its
// bytes are streamed, and its CRC-32 is written back into its header once
// they are all through (the device must allow seeking back). The result is
// byte for byte what ZipArchive::stored gives for the same entries.
class ZipStream {
public:
    // The record layout both writers share.
    static constexpr qint64 localHeaderSize = 30;    // plus the name
    static constexpr qint64 directoryEntrySize = 46; // plus the name
    static constexpr qint64 endRecordSize = 22;
    static constexpr qint64 maxEntries = 0xFFFF;
    static constexpr qint64 maxNameBytes = 0xFFFF;
    static constexpr qint64 max32 = 0xFFFFFFFF;

    static QByteArray localHeader(const QByteArray& name, quint32 crc, quint32 size);
    static QByteArray directoryEntry(const QByteArray& name, quint32 crc, quint32 size, quint32 offset);
    static QByteArray endRecord(quint16 entries, quint32 directorySize, quint32 directoryOffset);

    // Tracks what an archive would take, entry by entry, so that a caller can
    // leave out an entry the classic format has no room for before anything
    // is written, and knows the archive's length in advance.
    class Layout {
    public:
        // Adds the entry when it still fits the format; false (nothing added) when not.
        bool add(const QByteArray& utf8Name, qint64 size);
        qint64 entries() const { return m_entries; }
        qint64 archiveSize() const { return m_dataEnd + m_directorySize + endRecordSize; }

    private:
        qint64 m_entries = 0;
        qint64 m_dataEnd = 0;
        qint64 m_directorySize = 0;
    };

    explicit ZipStream(QIODevice& out);

    // Each returns false once the device refused a write or a seek; the
    // device's errorString() says why. The caller keeps names unique and
    // entries within Layout's limits.
    bool beginEntry(const QString& name, qint64 size);
    bool append(QByteArrayView bytes);
    // False also when fewer or more bytes came than were declared.
    bool endEntry();
    bool finish();

private:
    bool put(const QByteArray& bytes);

    QIODevice& m_out;
    qint64 m_origin = 0; // where the archive starts in the device
    QByteArray m_directory;
    quint16 m_count = 0;
    qint64 m_entryStart = 0;
    QByteArray m_name;
    qint64 m_declared = 0;
    qint64 m_written = 0;
    quint32 m_crc = 0;
};
