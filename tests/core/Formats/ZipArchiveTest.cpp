/*
 * Pins the archive writer down to the byte, with the checksum, the record layout, the order of
 * entries and the limits of the 16-bit fields, and then checks how ZipReader unpacks a deflated
 * part. Expected sizes are sums of the fixed record lengths, 30 for a local header, 46 for a
 * directory record and 22 for the end record, plus names and data. le32() and le16() read single
 * fields where comparing whole records would hide the point.
 */
#include "Formats/ZipArchive.h"

#include "Formats/ZipReader.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <zlib.h>

#include "DeflatedZip.h"

namespace {

// Reads byte by byte, so neither the machine's byte order nor alignment matters. The bytes are
// taken as unsigned, because a signed char of 0x80 or more would spread its sign over the higher
// bits. Nothing checks the range: the four bytes from the offset must lie within the array.
quint32 le32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

} // namespace

TEST(ZipArchive, Crc32MatchesTheStandardCheckValues)
{
    // A single zero byte has a checksum other than 0, so leading zeros count. It is built with a
    // length because a plain literal would end at the zero.
    const struct {
        QByteArray data;
        quint32 crc;
    } cases[] = {
        {"", 0},
        {"abc", 0x352441C2},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {QByteArray(1, '\0'), 0xD202EF8D},
        {QByteArray(4, char(0xFF)), 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipArchive::crc32(c.data), c.crc) << c.data.toHex().constData();
}

TEST(ZipArchive, EmptyListIsTheBareEndRecord)
{
    const QByteArray archive = ZipArchive::stored({});
    // The four-byte signature and 18 zero bytes are the 22 of an end record with no entries.
    EXPECT_EQ(archive, QByteArray::fromHex("504B0506") + QByteArray(18, '\0'));
}

TEST(ZipArchive, OneEntryLaysOutHeadersDirectoryAndEndRecord)
{
    const QByteArray archive = ZipArchive::stored({{"a.txt", "abc"}});
    // 38 bytes for the local header, name and data, 51 for the directory record and 22 for the
    // end. A wrong total stops the test here, before the slices below are compared.
    ASSERT_EQ(archive.size(), 111);

    // Numbers are stored lowest byte first, so the checksum 352441C2 of "abc" appears as C2412435.
    // Both sizes are 3 because the data is stored uncompressed.
    const QByteArray local = QByteArray::fromHex("504B0304"
                                                 "1400"
                                                 "0008"
                                                 "0000"
                                                 "0000"
                                                 "215C"
                                                 "C2412435"
                                                 "03000000"
                                                 "03000000"
                                                 "0500"
                                                 "0000")
                             + "a.txt" + "abc";
    EXPECT_EQ(archive.left(38), local);

    const QByteArray central = QByteArray::fromHex("504B0102"
                                                   "1400"
                                                   "1400"
                                                   "0008"
                                                   "0000"
                                                   "0000"
                                                   "215C"
                                                   "C2412435"
                                                   "03000000"
                                                   "03000000"
                                                   "0500"
                                                   "0000"
                                                   "0000"
                                                   "0000"
                                                   "0000"
                                                   "00000000"
                                                   "00000000")
                               + "a.txt";
    EXPECT_EQ(archive.mid(38, 51), central);

    // One entry on this disk and in all, then the size of the directory, 0x33 or 51 bytes, and its
    // start, 0x26 or 38, right after the local part.
    const QByteArray end = QByteArray::fromHex("504B0506"
                                               "0000"
                                               "0000"
                                               "0100"
                                               "0100"
                                               "33000000"
                                               "26000000"
                                               "0000");
    EXPECT_EQ(archive.mid(89), end);
}

TEST(ZipArchive, EmptyDataAndNonAsciiNames)
{
    const QString name = QStringLiteral("Entwürfe/Übersicht é.txt");
    const QByteArray archive = ZipArchive::stored({{name, {}}});
    const QByteArray utf8 = name.toUtf8();
    // This flag bit tells readers that the name is UTF-8; without it they may read the accented
    // letters in another code page.
    EXPECT_EQ(le16(archive, 6) & 0x0800, 0x0800);
    EXPECT_EQ(le32(archive, 14), 0u); // CRC
    EXPECT_EQ(le32(archive, 18), 0u);
    EXPECT_EQ(le32(archive, 22), 0u);
    // The length counts UTF-8 bytes, not characters, and the accented letters take more than one
    // byte each.
    EXPECT_EQ(le16(archive, 26), utf8.size());
    EXPECT_EQ(archive.mid(30, utf8.size()), utf8);
    // 76 is one local header and one directory record, 30 and 46; the name stands in both, hence
    // twice.
    EXPECT_EQ(archive.size(), 76 + 2 * utf8.size() + 22);
}

TEST(ZipArchive, KeepsOrderIsRepeatableAndReadsBack)
{
    // The names are deliberately not in alphabetical order, so a writer that sorted them would be
    // caught.
    const QList<ZipArchive::Entry> entries{
        {"z/last.bin", QByteArray(1000, 'z')},
        {"a/first.txt", "first"},
        {"m.txt", ""},
    };
    const QByteArray archive = ZipArchive::stored(entries);
    EXPECT_EQ(archive, ZipArchive::stored(entries));
    EXPECT_EQ(archive.size(), 76 * 3 + 2 * (10 + 11 + 5) + 1005 + 22);

    // The local part and the directory both follow the caller's order.
    EXPECT_EQ(archive.mid(30, 10), "z/last.bin");
    // The directory's start is at byte 16 of the 22-byte end record, which is 6 bytes before the
    // end of the archive.
    const qsizetype directory = le32(archive, archive.size() - 6);
    EXPECT_EQ(archive.mid(directory + 46, 10), "z/last.bin");
    const qsizetype second = directory + 46 + 10;
    EXPECT_EQ(archive.mid(second + 46, 11), "a/first.txt");
    // Byte 42 of a directory record says where the entry's local header starts: here after the
    // first entry's header, name and data, at 1040.
    EXPECT_EQ(le32(archive, second + 42), 30u + 10 + 1000);

    const auto read = ZipReader::entries(archive);
    ASSERT_EQ(read.size(), 3);
    for (const auto& entry : entries)
        EXPECT_EQ(read.value(entry.name, ZipReader::Entry({}, 0, 0, 0, 0)).load(), entry.data);
}

TEST(ZipArchive, RefusesWhatTheFormatCannotHold)
{
    // The name's length is a 16-bit field, so 65535 bytes is the most it can hold. Each "n" is one
    // byte in UTF-8, so here characters and bytes agree.
    EXPECT_THROW(ZipArchive::stored({{QString(65536, u'n'), "x"}}), ZipArchive::TooLarge);
    EXPECT_NO_THROW(ZipArchive::stored({{QString(65535, u'n'), "x"}}));
    EXPECT_THROW(ZipArchive::stored(QList<ZipArchive::Entry>(65536, {"e", {}})), ZipArchive::TooLarge);
    // The number of entries has 16 bits as well; the largest one is read back from byte 10 of the
    // end record. The entries share one name, which the writer accepts.
    EXPECT_EQ(le16(ZipArchive::stored(QList<ZipArchive::Entry>(65535, {"e", {}})).right(22), 10), 65535);
}

// A reader that looks at the pieces as they unpack refuses a part in the piece
// that shows why, and is spared unpacking the rest of it.
TEST(ZipReader, APartUnpacksAPieceAtATimeForAReaderThatLooksAtThePieces)
{
    QByteArray original(5 * (1 << 20) + 123, Qt::Uninitialized);
    // Fills every byte of the uninitialized array. The shift every 4096 bytes makes blocks differ,
    // so a piece lost or swapped would show in the comparison.
    for (qsizetype i = 0; i < original.size(); ++i)
        original[i] = char('a' + (i * 7 + i / 4096) % 26);
    const QByteArray packed = DeflatedZip::rawDeflate(original, Z_BEST_SPEED);

    QByteArray seen;
    int pieces = 0;
    EXPECT_EQ(ZipReader::inflate(packed, original.size(),
                                 [&](QByteArrayView piece) {
                                     seen += piece;
                                     ++pieces;
                                 }),
              original);
    EXPECT_EQ(seen, original);
    // The part is a little longer than five times 1 << 20, so six is the least number of pieces if
    // none is larger than that.
    EXPECT_GE(pieces, 6);

    int calls = 0;
    // The reader's own exception must come out of inflate() with its type unchanged, and after a
    // single call.
    EXPECT_THROW(ZipReader::inflate(packed, original.size(),
                                    [&](QByteArrayView) {
                                        ++calls;
                                        throw std::runtime_error("refused");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);

    // A stream that ends early is refused whether or not the pieces are looked at.
    EXPECT_THROW(ZipReader::inflate(packed.first(packed.size() / 2), original.size(), [](QByteArrayView) {}),
                 XLSXReadError);
    EXPECT_THROW(ZipReader::inflate(packed.first(packed.size() / 2), original.size()), XLSXReadError);
}
