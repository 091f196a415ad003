/*
 * Checks two limits of reading a ticket file: how many tags a row may bring, and which bytes are
 * taken as text at all. The first test writes one ticket as CSV and as a workbook and expects the
 * same rows and warnings from both. The second runs a table of byte sequences through the UTF-16
 * check and the reader, and expects of each either rows or one particular error.
 */
#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketFileError.h"
#include "Formats/TicketFileText.h"
#include "Formats/XLSXWriter.h"
#include "Model/TicketBounds.h"

#include <QStringEncoder>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "TestData.h"

namespace {

// The tags are distinct and in order, t0, t1 and so on, so a shorter list is the beginning of a
// longer one. That lets a test compare what was kept of tagsOf(1005) with tagsOf(1000) and notice
// a wrong tag or a wrong order, not just a wrong count.
QStringList tagsOf(qsizetype count)
{
    QStringList tags;
    for (qsizetype i = 0; i < count; ++i)
        tags.append(QStringLiteral("t%1").arg(i));
    return tags;
}

// A file of one ticket with these tags, as each way in reads it.
struct WayIn {
    const char* label;
    std::function<ParsedImport(const QStringList& tags)> read;
};

const WayIn waysIn[] = {
    {"CSV",
     [](const QStringList& tags) {
         // Neither the tags nor their separator holds a comma, a quote or a line break, so the
         // joined field needs no quoting.
         return TicketFileText::rows((QStringLiteral("title,tags\nTagged,") + tags.join(u'|') + u'\n').toUtf8(),
                                     QStringLiteral("tickets.csv"));
     }},
    {"workbook",
     [](const QStringList& tags) {
         // The members are set by position, so these values must follow the order in which
         // Spreadsheet declares them. The separator has spaces around it here and none in the CSV,
         // yet both must give the same tags.
         const Spreadsheet sheet{QStringLiteral("Tickets"),
                                 {QStringLiteral("title"), QStringLiteral("tags")},
                                 {{SpreadsheetCell::text(QStringLiteral("Tagged")),
                                   SpreadsheetCell::text(tags.join(QStringLiteral(" | ")))}},
                                 {},
                                 {},
                                 0,
                                 false,
                                 true};
         return TicketFileText::rows(XLSXWriter::data(sheet, QTimeZone(0)), QStringLiteral("tickets.xlsx"));
     }},
};

} // namespace

TEST(TicketFileBounds, ARowKeepsItsFirstTagsUpToTheBound)
{
    for (const WayIn& way : waysIn) {
        SCOPED_TRACE(way.label);
        const ParsedImport atBound = way.read(tagsOf(TicketBounds::maxTags));
        // Fatal, because the next line indexes the first row.
        ASSERT_EQ(atBound.rows.size(), 1);
        EXPECT_EQ(atBound.rows[0].tags, tagsOf(TicketBounds::maxTags));
        EXPECT_TRUE(atBound.issues.isEmpty());

        const ParsedImport past = way.read(tagsOf(TicketBounds::maxTags + 5));
        ASSERT_EQ(past.rows.size(), 1);
        EXPECT_EQ(past.rows[0].tags, tagsOf(TicketBounds::maxTags));
        // The header is row 1, so the ticket is row 2. Five tags too many, t1000 to t1004, give
        // one warning between them, and the row is still read. The sentence spells out 1000, so it
        // has to change along with the bound.
        EXPECT_EQ(past.issues, QList<ImportIssue>{warningOn(2, QStringLiteral("The row has more than 1000 tags; "
                                                                              "the first 1000 were kept."))});
    }
}

TEST(TicketFileBounds, OnlyUTF16IsCalledUTF16AndMarkedUTF32UTF32AndNULsOutsideUTF8AreNoText)
{
    const QString csv = QStringLiteral("title,tags\nCafé,ui\n");
    // Encoders made without the WriteBom flag put no mark before the text, so the cases below add
    // theirs by hand.
    QStringEncoder littleEndian(QStringEncoder::Utf16LE);
    QStringEncoder bigEndian(QStringEncoder::Utf16BE);
    QStringEncoder utf32(QStringEncoder::Utf32LE);
    QStringEncoder utf32Big(QStringEncoder::Utf32BE);
    const QByteArray utf16LE = littleEndian.encode(csv);
    const QByteArray utf16BE = bigEndian.encode(csv);
    const QByteArray utf32LE = utf32.encode(csv);
    const QByteArray utf32BE = utf32Big.encode(csv);
    // Letters whose code ends in 00 put a NUL on the other side of a few pairs.
    const QByteArray someOnTheOtherSide = littleEndian.encode(QStringLiteral("title\n\u0100\u0400\u4E00 plan\n"));

    // The first two outcomes both mean the bytes were accepted as text; noTitle is then refused
    // for its header. The other three each stand for the TicketFileError of that name.
    enum class Outcome { read, noTitle, utf16, utf32, notText };
    struct Case {
        const char* label;
        QByteArray bytes;
        Outcome outcome;
    };
    // A NUL in UTF-8 text is a character of it, as in a ticket that holds
    // one; near the start of bytes that are no UTF-8 it is a binary file's.
    const auto withNul = [](QByteArray bytes, qsizetype at) { return bytes.insert(at, '\0'); };
    // At 8 the NUL lands inside the header's "tags", after "ta", and leaves "title" whole, so the
    // UTF-8 case still has its title column.
    const QByteArray utf8 = csv.toUtf8();
    // The é becomes the single byte E9, and with a comma after it that is not valid UTF-8. Without
    // such a letter these bytes would equal the UTF-8 ones.
    const QByteArray windows1252 = csv.toLatin1();
    // The index of the last byte within the probe; a NUL at probeEnd + 1 is the first one outside
    // it. The paired cases hold the edge to the byte.
    const qsizetype probeEnd = TicketFileText::utf16ProbeLength - 1;
    const QByteArray longUTF8 = utf8 + QByteArray(TicketFileText::utf16ProbeLength, 'x') + '\n';
    const QByteArray long1252 = windows1252 + QByteArray(TicketFileText::utf16ProbeLength, 'x') + '\n';
    // Marks that contain NULs are given with their length, since a plain literal ends at its first
    // NUL: "\xFF\xFE\0\0" would shrink to the two bytes of UTF-16's mark and expect the wrong
    // outcome.
    const Case cases[] = {
        {"little-endian with its mark", "\xFF\xFE" + utf16LE, Outcome::utf16},
        {"big-endian with its mark", "\xFE\xFF" + utf16BE, Outcome::utf16},
        {"little-endian without a mark", utf16LE, Outcome::utf16},
        {"big-endian without a mark", utf16BE, Outcome::utf16},
        {"without a mark, a few NULs on the other side", someOnTheOtherSide, Outcome::utf16},
        {"the marks alone", "\xFF\xFE", Outcome::utf16},
        // UTF-32's little-endian mark begins with UTF-16's.
        {"UTF-32 little-endian with its mark", QByteArray("\xFF\xFE\0\0", 4) + utf32LE, Outcome::utf32},
        {"UTF-32 big-endian with its mark", QByteArray("\0\0\xFE\xFF", 4) + utf32BE, Outcome::utf32},
        {"UTF-32's little-endian mark alone", QByteArray("\xFF\xFE\0\0", 4), Outcome::utf32},
        {"UTF-16's mark before a NUL character", QByteArray("\xFF\xFE\0", 3), Outcome::utf16},
        {"a picture", testData(QStringLiteral("image/picture.png")), Outcome::notText},
        {"Windows-1252 with one NUL", withNul(windows1252, 8), Outcome::notText},
        {"Windows-1252 with a NUL as the last byte looked at", withNul(long1252, probeEnd), Outcome::notText},
        {"UTF-32 without a mark: NULs on both sides, no UTF-8", utf32LE, Outcome::notText},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, Outcome::read},
        {"UTF-8 with one NUL", withNul(utf8, 8), Outcome::read},
        {"UTF-8 with a NUL as the last byte looked at", withNul(longUTF8, probeEnd), Outcome::read},
        {"a NUL far into UTF-8 text", withNul(longUTF8, probeEnd + 1), Outcome::read},
        // Past the first bytes a NUL is only a character of the text.
        {"a NUL far into Windows-1252 text", withNul(long1252, probeEnd + 1), Outcome::read},
        // NULs alone, on both sides of the pairs, are neither UTF-16 nor
        // UTF-32 but UTF-8 text of NUL characters, whose first row names no
        // title column.
        {"a NUL alone", QByteArray(1, '\0'), Outcome::noTitle},
        {"NULs only", QByteArray(64, '\0'), Outcome::noTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Asked of every case, so it must also say no to UTF-32, whose little-endian mark starts
        // with the same two bytes.
        EXPECT_EQ(TicketFileText::looksLikeUTF16(c.bytes), c.outcome == Outcome::utf16);
        if (c.outcome == Outcome::read) {
            EXPECT_NO_THROW(TicketFileText::rows(c.bytes, QStringLiteral("tickets.csv")));
            continue;
        }
        if (c.outcome == Outcome::noTitle) {
            // The NULs must survive decoding: 64 of them give a string of 64 characters, not an
            // empty one.
            EXPECT_EQ(TicketFileText::text(c.bytes, QStringLiteral("tickets.csv")), QString::fromUtf8(c.bytes));
            try {
                TicketFileText::rows(c.bytes, QStringLiteral("tickets.csv"));
                // Reached only if nothing was thrown. An exception of another type passes the
                // catch and fails the test as well.
                ADD_FAILURE() << "read rows";
            } catch (const TicketCSVError& error) {
                EXPECT_EQ(error, TicketCSVError::missingTitleColumn());
            }
            continue;
        }
        try {
            TicketFileText::rows(c.bytes, QStringLiteral("tickets.csv"));
            ADD_FAILURE() << "read as text";
        } catch (const TicketFileError& error) {
            // Outcomes read and noTitle have already moved on to the next case, so the last branch
            // can only be notText.
            EXPECT_EQ(error, c.outcome == Outcome::utf16   ? TicketFileError::utf16()
                             : c.outcome == Outcome::utf32 ? TicketFileError::utf32()
                                                           : TicketFileError::notText());
        }
    }
    EXPECT_EQ(TicketFileError::utf16().sentence(), "The file is saved as UTF-16 text, which cannot be imported. Save "
                                                   "it again as CSV in UTF-8 and import that file.");
    EXPECT_EQ(TicketFileError::utf32().sentence(), "The file is saved as UTF-32 text, which cannot be imported. Save "
                                                   "it again as CSV in UTF-8 and import that file.");
    EXPECT_EQ(TicketFileError::notText().sentence(), "The file could not be read as text.");
}
