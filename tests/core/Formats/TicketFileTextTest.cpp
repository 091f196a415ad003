#include "Formats/TicketFileText.h"

#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketFileError.h"
#include "Formats/TicketXLSX.h"
#include "Formats/XLSXReadError.h"
#include "Formats/ZipArchive.h"
#include "Model/ReadControl.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "LargeTicketFiles.h"
#include "TestData.h"

TEST(TicketFileText, Windows1252AgreesWithAnIndependentCodecOnEveryByte)
{
    // tools/windows1252_fixtures.sh: one line per byte, "80 20AC" or "81 -".
    const QList<QByteArray> lines = testData("csv/windows-1252.table.txt").trimmed().split('\n');
    ASSERT_EQ(lines.size(), 256);
    for (int byte = 0; byte < 256; ++byte) {
        const QList<QByteArray> fields = lines[byte].split(' ');
        ASSERT_EQ(fields.size(), 2);
        ASSERT_EQ(fields[0].toInt(nullptr, 16), byte);
        const char single = static_cast<char>(byte);
        const std::optional<QString> decoded = TicketFileText::decodeWindows1252(QByteArrayView(&single, 1));
        if (fields[1] == "-") {
            EXPECT_FALSE(decoded) << "byte " << byte;
        } else {
            ASSERT_TRUE(decoded) << "byte " << byte;
            ASSERT_EQ(decoded->size(), 1);
            EXPECT_EQ(decoded->at(0).unicode(), fields[1].toUInt(nullptr, 16)) << "byte " << byte;
        }
    }
}

TEST(TicketFileText, DecodingTriesUTF8ThenWindows1252)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"ASCII", "title\nA", QStringLiteral("title\nA")},
        {"UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC", QStringLiteral("Café €")},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFtitle", QStringLiteral("title")},
        {"Windows-1252", "Caf\xE9 \x80 \x93q\x94", QStringLiteral("Café € “q”")},
        // A multi-byte sequence cut at the end of the file is not UTF-8.
        {"truncated UTF-8", "Caf\xC3", QStringLiteral("CafÃ")},
        // Forms a lenient decoder would take are not UTF-8 either.
        {"an encoded surrogate", "a\xED\xA0\x80", QStringLiteral("aí\u00A0€")},
        {"an overlong slash", "\xC0\xAF", QStringLiteral("À¯")},
        {"past U+10FFFF", "\xF4\xA0\x80\x80", QStringLiteral("ô\u00A0€€")},
        {"an undefined byte", "title\nA\x81", std::nullopt},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x8D\x90", 18), std::nullopt},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicketFileText::decode(c.bytes), c.text) << c.label;
}

// The check and the decode go a piece of about a mebibyte at a time, each
// ended at a character's start: an honest UTF-8 text whose characters of two,
// three or four bytes stand across the pieces' edges, at each of their bytes,
// reads as UTF-8, whole. After none, one, two or three letters, a run of
// characters of one length has the first edge at each byte of a character
// in turn, whatever the pieces' size.
TEST(TicketFileText, CharactersAcrossThePiecesEdgesReadAsUTF8)
{
    for (const QString& character :
         {QStringLiteral("\u00E9"), QStringLiteral("\u20AC"), QStringLiteral("\U0001F600")}) {
        const QByteArray encoded = character.toUtf8();
        for (qsizetype letters = 0; letters < encoded.size(); ++letters) {
            SCOPED_TRACE(testing::Message() << encoded.size() << " bytes after " << letters << " letters");
            const QByteArray bytes =
                "title\n" + QByteArray(letters, 'x') + encoded.repeated((3 << 20) / encoded.size());
            const std::optional<QString> decoded = TicketFileText::decode(bytes);
            ASSERT_TRUE(decoded);
            EXPECT_TRUE(*decoded == QString::fromUtf8(bytes)) << "not read as UTF-8";
        }
    }
}

TEST(TicketFileText, AWindows1252FileMadeByIconvReadsAsTickets)
{
    const QString text = TicketFileText::text(testData("csv/windows-1252.csv"), QStringLiteral("export.csv"));
    const ParsedImport parsed = TicketCSV::parse(text);
    ASSERT_EQ(parsed.rows.size(), 2);
    EXPECT_TRUE(parsed.issues.isEmpty());
    EXPECT_EQ(parsed.rows[0].title, QStringLiteral("Café crème"));
    EXPECT_EQ(parsed.rows[0].details, QStringLiteral("Naïve “quotes” € 5"));
    EXPECT_EQ(parsed.rows[0].epicName, QStringLiteral("Été"));
    EXPECT_EQ(parsed.rows[1].title, QStringLiteral("Résumé – über"));
}

TEST(TicketFileText, WorkbooksAreKnownByTheirNameInAnyCase)
{
    for (const char* name : {"tickets.xlsx", "TICKETS.XLSX", "a.b.XlSx", ".xlsx"})
        EXPECT_TRUE(TicketFileText::isWorkbookName(QString::fromLatin1(name))) << name;
    for (const char* name : {"tickets.csv", "tickets.xlsx.csv", "tickets.xls", "xlsx", "tickets.xlsx "})
        EXPECT_FALSE(TicketFileText::isWorkbookName(QString::fromLatin1(name))) << name;

    const QByteArray workbook = ZipArchive::stored({
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>title</t></is></c></row>"
         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>From the sheet</t></is></c></row>"
         "</sheetData></worksheet>"},
    });
    EXPECT_EQ(TicketFileText::text(workbook, QStringLiteral("PLAN.XLSX")), TicketXLSX::csv(workbook));
}

TEST(TicketFileText, RefusalsCarryTheirSentences)
{
    try {
        TicketFileText::text(QByteArray("title\n\x8F"), QStringLiteral("tickets.csv"));
        ADD_FAILURE() << "read an undefined byte";
    } catch (const TicketFileError& error) {
        EXPECT_EQ(error, TicketFileError::notText());
        EXPECT_EQ(error.sentence(), "The file could not be read as text.");
    }
    // Text named as a workbook goes to the workbook reader, which refuses it.
    EXPECT_THROW(TicketFileText::text(QByteArray("title\nA\n"), QStringLiteral("tickets.XLSX")), XLSXReadError);
}

// A read of a large file, workbook or text, tells its window how far it has
// come, moving on as it goes, and ends as soon as the window asks, keeping
// nothing; left alone it reads to the end, which it reports.
TEST(TicketFileText, AReadSaysHowFarItHasComeAndStopsWhenItsWindowAsks)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"export.xlsx", LargeTicketFiles::ownExport(20'000, 200)},
        {"tracker.csv", LargeTicketFiles::trackerCSV(20'000, 40).toUtf8()},
    };
    for (const auto& file : files) {
        ReadControl control;
        // Asked to stop once it says it has come past 0.3, as its window
        // would on seeing that; asked from the read's own thread, so that the
        // stop comes there however the machine shares its time out.
        double stoppedAt = -1;
        control.setWatcher([&](double fraction) {
            if (stoppedAt < 0 && fraction >= 0.3) {
                stoppedAt = fraction;
                control.stop();
            }
        });
        EXPECT_THROW(TicketFileText::rows(file.bytes, QString::fromLatin1(file.name), QTimeZone::utc(), &control),
                     ReadStopped)
            << file.name;
        EXPECT_GE(stoppedAt, 0.3) << file.name;
        EXPECT_LT(control.fraction(), 1.0) << file.name;

        ReadControl unstopped;
        EXPECT_EQ(
            TicketFileText::rows(file.bytes, QString::fromLatin1(file.name), QTimeZone::utc(), &unstopped).rows.size(),
            20'000)
            << file.name;
        EXPECT_EQ(unstopped.fraction(), 1.0) << file.name;
    }
}
