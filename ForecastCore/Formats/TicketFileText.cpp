#include "Formats/TicketFileText.h"

#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketFileError.h"
#include "Formats/TicketXLSX.h"
#include "Model/ReadBudget.h"
#include "Model/ReadControl.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace TicketFileText {
namespace {

// 0x80 to 0x9F, where Windows-1252 departs from Latin-1; 0 marks the bytes it
// leaves undefined.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

bool isWorkbookName(const QString& fileName) { return fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive); }

namespace {

constexpr qsizetype pieceSize = 1 << 20;

// Where the piece that starts at `from` ends: about a mebibyte on, moved back
// to the start of a character. Four continuation bytes in a row are no UTF-8,
// so a piece ends within three bytes of its size or the text is invalid.
qsizetype pieceEnd(QByteArrayView bytes, qsizetype from)
{
    qsizetype end = std::min(bytes.size(), from + pieceSize);
    const auto continues = [&](qsizetype at) { return at < bytes.size() && (uchar(bytes[at]) & 0xC0) == 0x80; };
    for (int back = 0; back < 3 && end > from + 1 && continues(end); ++back)
        --end;
    return end;
}

} // namespace

std::optional<QString> decodeWindows1252(QByteArrayView bytes, const DecodeProgress& progress)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype from = 0; from < bytes.size(); from += pieceSize) {
        if (progress)
            progress(from, bytes.size());
        for (const char c : bytes.sliced(from, std::min(pieceSize, bytes.size() - from))) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 && byte <= 0x9F) {
                const char16_t mapped = highControls[byte - 0x80];
                if (mapped == 0)
                    return std::nullopt;
                *out++ = mapped;
            } else {
                *out++ = byte;
            }
        }
    }
    return text;
}

std::optional<QString> decode(const QByteArray& bytes, const DecodeProgress& progress)
{
    // Checked before either decoding, so that a file of hundreds of megabytes
    // is never held as two texts at once. A sequence cut off at the end of
    // the file counts as invalid. The check is told as the first half of the
    // work, the decoding as the second.
    const qint64 size = bytes.size();
    const auto told = [&](qint64 done) {
        if (progress)
            progress(done, 2 * size);
    };
    const DecodeProgress decoding = [&](qint64 done, qint64) { told(size + done); };
    for (qsizetype from = 0; from < bytes.size();) {
        told(from);
        const qsizetype end = pieceEnd(bytes, from);
        if (!QByteArrayView(bytes).sliced(from, end - from).isValidUtf8())
            return hasNulNearStart(bytes) ? std::nullopt : decodeWindows1252(bytes, decoding);
        from = end;
    }
    // A piece at a time into one text, whose room the bytes bound: UTF-8
    // never gives more units than it has bytes. Each piece ends at a
    // character's start, and the decoder drops a byte-order mark at the
    // text's start alone.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype from = 0; from < bytes.size();) {
        decoding(from, size);
        const qsizetype end = pieceEnd(bytes, from);
        out = decoder.appendToBuffer(out, QByteArrayView(bytes).sliced(from, end - from));
        from = end;
    }
    text.truncate(out - text.constData());
    return text;
}

bool hasUTF32Mark(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4));
}

bool looksLikeUTF16(QByteArrayView bytes)
{
    // UTF-32's little-endian mark starts as UTF-16's does.
    if (hasUTF32Mark(bytes))
        return false;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    const qsizetype pairs = std::min(bytes.size(), utf16ProbeLength) / 2;
    std::array<qsizetype, 2> nuls = {0, 0}; // in the pairs' first bytes (big-endian), their second (little)
    for (qsizetype pair = 0; pair < pairs; ++pair) {
        nuls[0] += bytes[2 * pair] == '\0';
        nuls[1] += bytes[2 * pair + 1] == '\0';
    }
    const auto dense = [pairs](qsizetype count) { return pairs > 0 && 2 * count >= pairs; };
    return dense(nuls[0]) != dense(nuls[1]);
}

bool hasNulNearStart(QByteArrayView bytes)
{
    return bytes.first(std::min(bytes.size(), utf16ProbeLength)).contains('\0');
}

namespace {

QString textWithin(QByteArray bytes, const QString& fileName, const QTimeZone& timeZone, ReadBudget::Guard& guard)
{
    if (isWorkbookName(fileName))
        return TicketXLSX::csv(std::move(bytes), timeZone, guard);
    // Refused at once: decoded as 8-bit text, such a file would cost twice its
    // size to end in a sentence about a missing title column.
    if (hasUTF32Mark(bytes))
        throw TicketFileError::utf32();
    if (looksLikeUTF16(bytes))
        throw TicketFileError::utf16();
    std::optional<QString> decoded = decode(bytes, [&](qint64 done, qint64 total) {
        if (guard.exceeded())
            throw TicketCSVError::tooLarge();
        guard.report(done, total);
    });
    if (!decoded)
        throw TicketFileError::notText();
    return std::move(*decoded);
}

} // namespace

QString text(QByteArray bytes, const QString& fileName, const QTimeZone& timeZone)
{
    ReadBudget::Guard guard(ReadBudget::forFile(bytes.size()), ReadBudget::bytesCost(bytes.size()));
    return textWithin(std::move(bytes), fileName, timeZone, guard);
}

ParsedImport rows(QByteArray bytes, const QString& fileName, const QTimeZone& timeZone, ReadControl* control)
{
    const qint64 fileBytes = bytes.size();
    ReadBudget::Guard guard(ReadBudget::forFile(fileBytes), ReadBudget::bytesCost(fileBytes), control);
    if (guard.exceeded())
        throw TicketCSVError::tooLarge();
    // A workbook's sheet is most of its read; a text file's decoding is quick.
    const double textShare = isWorkbookName(fileName) ? 0.8 : 0.1;
    const QString csv = [&] {
        const ReadBudget::Guard::Step step(guard, 0, textShare);
        return textWithin(std::exchange(bytes, QByteArray()), fileName, timeZone, guard);
    }();
    ParsedImport parsed = [&] {
        const ReadBudget::Guard::Step step(guard, textShare, 1);
        return TicketCSV::parseWithin(csv, guard);
    }();
    guard.report(1, 1);
    return parsed;
}

} // namespace TicketFileText
