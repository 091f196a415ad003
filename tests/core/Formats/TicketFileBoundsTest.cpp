#include "Formats/TicketCSV.h"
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

namespace {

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
         return TicketFileText::rows((QStringLiteral("title,tags\nTagged,") + tags.join(u'|') + u'\n').toUtf8(),
                                     QStringLiteral("tickets.csv"));
     }},
    {"workbook",
     [](const QStringList& tags) {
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
        ASSERT_EQ(atBound.rows.size(), 1);
        EXPECT_EQ(atBound.rows[0].tags, tagsOf(TicketBounds::maxTags));
        EXPECT_TRUE(atBound.issues.isEmpty());

        const ParsedImport past = way.read(tagsOf(TicketBounds::maxTags + 5));
        ASSERT_EQ(past.rows.size(), 1);
        EXPECT_EQ(past.rows[0].tags, tagsOf(TicketBounds::maxTags));
        EXPECT_EQ(past.issues, QList<ImportIssue>{warningOn(2, QStringLiteral("The row has more than 1000 tags; "
                                                                              "the first 1000 were kept."))});
    }
}

TEST(TicketFileBounds, UTF16TextIsRefusedBeforeItIsDecoded)
{
    const QString csv = QStringLiteral("title,tags\nCafé,ui\n");
    QStringEncoder littleEndian(QStringEncoder::Utf16LE);
    QStringEncoder bigEndian(QStringEncoder::Utf16BE);
    const QByteArray utf16LE = littleEndian.encode(csv);
    const QByteArray utf16BE = bigEndian.encode(csv);
    ASSERT_TRUE(utf16LE.contains('\0'));

    struct Case {
        const char* label;
        QByteArray bytes;
        bool refused;
    };
    const QByteArray late = QByteArray(TicketFileText::utf16ProbeLength, 'x').prepend("title\n") + '\0' + "\n";
    const Case cases[] = {
        {"little-endian with its mark", "\xFF\xFE" + utf16LE, true},
        {"big-endian with its mark", "\xFE\xFF" + utf16BE, true},
        {"little-endian without a mark", utf16LE, true},
        {"big-endian without a mark", utf16BE, true},
        {"the marks alone", "\xFF\xFE", true},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + csv.toUtf8(), false},
        // Past the first bytes a NUL is only a character of the text.
        {"a NUL far into UTF-8 text", late, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.refused) {
            EXPECT_FALSE(TicketFileText::looksLikeUTF16(c.bytes));
            EXPECT_NO_THROW(TicketFileText::rows(c.bytes, QStringLiteral("tickets.csv")));
            continue;
        }
        EXPECT_TRUE(TicketFileText::looksLikeUTF16(c.bytes));
        try {
            TicketFileText::rows(c.bytes, QStringLiteral("tickets.csv"));
            ADD_FAILURE() << "read UTF-16 text";
        } catch (const TicketFileError& error) {
            EXPECT_EQ(error, TicketFileError::utf16());
            EXPECT_EQ(error.sentence(), "The file is saved as UTF-16 text, which cannot be imported. Save it again "
                                        "as CSV in UTF-8 and import that file.");
        }
    }
}
