#pragma once

#include "Formats/XLSXReadError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <functional>

// Reads the entries of a zip archive held in memory, unpacking one only when
// asked. Enough of the format for workbooks: stored and DEFLATE entries, no
// zip64, no encryption.
namespace ZipReader {

// How many times its packed size a DEFLATE part may unpack to.
constexpr qint64 maxExpansion = 1000;

// One entry as the central directory describes it. Holds the archive's bytes
// shared, not copied.
class Entry {
public:
    Entry(QByteArray archive, qint64 localHeaderOffset, qint64 compressedSize, int method, qint64 uncompressedSize)
        : m_archive(std::move(archive)),
          m_localHeaderOffset(localHeaderOffset),
          m_compressedSize(compressedSize),
          m_method(method),
          m_uncompressedSize(uncompressedSize)
    {
    }

    // The unpacked bytes. Throws XLSXReadError: notAWorkbook when the entry
    // lies outside the archive, unsupported for another method than stored or
    // DEFLATE, for a part beyond maxExpansion, or for data that does not
    // unpack to the declared size. What it allocates is loadCost(): a caller
    // reading a file it did not write weighs that against its budget first.
    QByteArray load() const;

    // The bytes load() gives, with its checks and refusals, without copying
    // those of a stored entry: they are then the archive's own, valid while
    // this entry (which holds the archive) lives. A reader of a large stored
    // part spares a copy of it. `onPiece`, when given, sees the unpacked bytes
    // of a packed entry a piece at a time as they come: a reader that refuses
    // what a piece shows (by throwing) is spared unpacking the rest.
    QByteArray loadInPlace(const std::function<void(QByteArrayView piece)>& onPiece = {}) const;

    // The most a load can give, as the central directory declares it: a
    // stream that would unpack to more is cut there.
    qint64 unpackedSize() const { return m_method == 0 ? m_compressedSize : m_uncompressedSize; }

    // What loadInPlace() allocates, as the central directory declares it:
    // nothing for a stored entry, whose bytes are the archive's, else the
    // block of its unpacked size.
    qint64 loadCost() const;

private:
    QByteArray m_archive;
    qint64 m_localHeaderOffset;
    qint64 m_compressedSize;
    int m_method;
    qint64 m_uncompressedSize;
};

// The entries by name from the central directory; a later entry of the same
// name replaces an earlier one. Each entry is passed to `charge`, as what
// holding it and its name costs, before it is held: a reader of a file it did
// not write counts them against its budget, and a charge that throws ends the
// read. `progress`, when given, is told as the walk starts and then about
// every mebibyte of the directory how many of its `total` bytes are read; a
// directory of many long names takes seconds, and what it throws ends the
// walk. Throws XLSXReadError::notAWorkbook when the bytes are no zip archive.
QHash<QString, Entry> entries(const QByteArray& archive, const std::function<void(qint64 bytes)>& charge = {},
                              const std::function<void(qint64 done, qint64 total)>& progress = {});

// Raw DEFLATE data unpacked to exactly the expected size; data that would
// unpack to more is cut there. Throws XLSXReadError::unsupported when the
// stream is damaged or ends early. `onPiece`, when given, is handed each
// piece as it is unpacked, before the next; what it throws ends the unpacking.
QByteArray inflate(QByteArrayView data, qint64 expectedSize,
                   const std::function<void(QByteArrayView piece)>& onPiece = {});

} // namespace ZipReader
