#include "Backup/Backup.h"
#include "Formats/CSV.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketFileText.h"
#include "Formats/TicketXLSX.h"
#include "Formats/XLSXReadError.h"
#include "Formats/XLSXReader.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"
#include "Model/ModelContext.h"
#include "Model/Persistence.h"
#include "Model/ReadBudget.h"
#include "Model/ReadControl.h"
#include "Model/ThreadHeap.h"
#include "Model/UserFacingError.h"

#include <QTimeZone>

#include <atomic>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "HeapCountSupport.h"
#include "LargeTicketFiles.h"

namespace {

using ReadBudget::mebibyte;

// Memory the heap hands out and nobody uses: it counts as held for the thread
// that took it, at next to no cost to the machine. One byte is written, so
// that the compiler keeps the allocation.
std::unique_ptr<char[]> ballast(qint64 bytes)
{
    std::unique_ptr<char[]> block(new char[std::size_t(bytes)]);
    static_cast<volatile char*>(block.get())[0] = 1;
    return block;
}

// The sentence a read ended with, or nothing when it read whole.
QString refusalOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const UserFacingError& error) {
        return error.sentence();
    }
    return {};
}

// What one reader reads through a guard of its caller's, and the sentence it
// refuses a file too large with.
struct Reader {
    const char* name;
    std::function<void(ReadBudget::Guard&)> read;
    QString tooLarge;
};

QByteArray workbookOfTickets() { return LargeTicketFiles::ownExport(20'000, 130); }

// A workbook whose rows all hold the same long shared text: the sheet keeps
// it once, the CSV made of the sheet once a row.
QByteArray workbookOfOneLongText()
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray strings = "<sst " + ns
                               + "><si><t>title</t></si><si><t>description</t></si><si><t>Same ticket</t></si><si><t>"
                               + LargeTicketFiles::ownText(1, "Description", 4'000).toUtf8() + "</t></si></sst>";
    QByteArray sheet =
        "<worksheet " + ns
        + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    for (int n = 2; n <= 20'001; ++n) {
        const QByteArray r = QByteArray::number(n);
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>2</v></c><c r=\"B" + r
                 + "\" t=\"s\"><v>3</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    return ZipArchive::stored({
        {"xl/workbook.xml", XLSXWriter::workbook({Spreadsheet{"T", {}, {}, {}, {}, 0, false, false}}).toUtf8()},
        {"xl/_rels/workbook.xml.rels", XLSXWriter::workbookRelationships(1).toUtf8()},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml", sheet},
    });
}

QByteArray backupOfTickets()
{
    const auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    const Instant created(1'767'603'600);
    Project* project = context.insert(std::make_unique<Project>("Team", "TEAM", created));
    for (qint64 n = 1; n <= 5'000; ++n) {
        Ticket* ticket = context.insert(std::make_unique<Ticket>(n, LargeTicketFiles::ownText(n, "Title", 45),
                                                                 LargeTicketFiles::ownText(n, "Description", 400),
                                                                 TicketPriority::medium, n, created));
        ticket->setProject(project);
    }
    context.save();
    return Backup::makeBackup(context, created);
}

// The columns the workbook-to-CSV step reads of a sheet.
QList<qsizetype> ticketColumns(const XLSXReader::Row& header)
{
    QStringList texts;
    for (const auto& cell : header)
        texts.append(cell && cell->isText() ? cell->textValue() : QString());
    return TicketCSV::columnsRead(texts);
}

std::vector<Reader> readers()
{
    const QByteArray workbook = workbookOfTickets();
    const QString text = LargeTicketFiles::trackerCSV(20'000, 20);
    const QByteArray backup = backupOfTickets();
    return {
        {"workbook", [workbook](ReadBudget::Guard& guard) { XLSXReader::firstSheet(workbook, ticketColumns, guard); },
         XLSXReadError::tooLarge().sentence()},
        {"workbook to CSV", [workbook](ReadBudget::Guard& guard) { TicketXLSX::csv(workbook, QTimeZone(0), guard); },
         XLSXReadError::tooLarge().sentence()},
        {"CSV", [text](ReadBudget::Guard& guard) { TicketCSV::parseWithin(text, guard); },
         TicketCSVError::tooLarge().sentence()},
        {"backup",
         [backup](ReadBudget::Guard& guard) {
             Backup::decodeWithin(backup, Backup::recordBudget(backup.size()), guard);
         },
         Backup::BackupError::tooManyRecords().sentence()},
    };
}

// What a read takes at its looks, alone on its thread.
qint64 peakOf(const std::function<void(ReadBudget::Guard&)>& read)
{
    ReadBudget::Guard guard(ReadBudget::floor, 0);
    read(guard);
    return guard.peak();
}

} // namespace

// Each reader looks at its guard as it goes, so a holding that no count of a
// reader's charges (here a block the reading thread took once the read began)
// refuses the file as soon as the read and it together pass the limit, while
// the same read without it reads whole.
TEST(ReadersGuard, EachReaderIsRefusedForAHoldingItsCountDoesNotCharge)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED();
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        const qint64 peak = peakOf(reader.read);
        ASSERT_GT(peak, 4 * mebibyte);
        ReadBudget::Guard guard(ReadBudget::floor, 0);
        const auto held = ballast(ReadBudget::floor - peak / 2);
        EXPECT_EQ(refusalOf([&] { reader.read(guard); }).toStdString(), reader.tooLarge.toStdString());
    }
}

// The workbook-to-CSV step looks on its own, after the sheet is read: with a
// holding that leaves room for reading the sheet but not for the text made of
// it, the step refuses the file.
TEST(ReadersGuard, TheWorkbookToCSVStepLooksAfterTheSheetIsRead)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED();
    const QByteArray workbook = workbookOfOneLongText();
    const qint64 sheetPeak =
        peakOf([&](ReadBudget::Guard& guard) { XLSXReader::firstSheet(workbook, ticketColumns, guard); });
    const qint64 wholePeak = peakOf([&](ReadBudget::Guard& guard) { TicketXLSX::csv(workbook, QTimeZone(0), guard); });
    ASSERT_GT(wholePeak, 2 * sheetPeak) << "the text should outgrow the sheet it is made of";

    ReadBudget::Guard guard(ReadBudget::floor, 0);
    const auto held = ballast(ReadBudget::floor - (sheetPeak + wholePeak) / 2);
    EXPECT_EQ(refusalOf([&] { TicketXLSX::csv(workbook, QTimeZone(0), guard); }).toStdString(),
              XLSXReadError::tooLarge().sentence().toStdString());
}

// The read's measure is its own thread's. A read that holds some 70 % of its
// budget (the file it was given among it) goes through while another thread
// takes and gives back several hundred megabytes; one that holds past its
// budget is refused however much another thread gives back meanwhile. The
// count of what the reader keeps stays far below the budget in both.
TEST(ReadersGuard, WhatOtherThreadsTakeOrGiveBackIsNoneOfTheReads)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED();
    const QString text = LargeTicketFiles::trackerCSV(40'000, 20);
    const auto read = [&](ReadBudget::Guard& guard) { TicketCSV::parseWithin(text, guard); };
    const qint64 peak = peakOf(read);
    ASSERT_GT(peak, 8 * mebibyte);

    constexpr qint64 churned = 400 * mebibyte;
    // Runs `beside` on this thread once the read on its own has begun.
    const auto readBeside = [&](qint64 heldBefore, const std::function<void(std::atomic<bool> & done)>& beside) {
        std::atomic<bool> begun = false;
        std::atomic<bool> done = false;
        QString refusal;
        std::thread reading([&] {
            ReadBudget::Guard guard(ReadBudget::floor, heldBefore);
            begun = true;
            refusal = refusalOf([&] { read(guard); });
            done = true;
        });
        while (!begun)
            std::this_thread::yield();
        beside(done);
        reading.join();
        return refusal;
    };

    // Takes blocks and gives back the oldest, holding several hundred
    // megabytes at any time, until the read ends.
    qint64 taken = 0;
    const QString honest = readBeside(ReadBudget::floor * 7 / 10 - peak, [&](std::atomic<bool>& done) {
        std::deque<std::unique_ptr<char[]>> blocks;
        while (!done || taken < 2 * churned) {
            blocks.push_back(ballast(mebibyte));
            taken += mebibyte;
            if (qint64(blocks.size()) * mebibyte > churned)
                blocks.pop_front();
        }
    });
    EXPECT_EQ(honest.toStdString(), "");

    // Held before the read and given back during it: none of it makes room
    // for the read.
    std::vector<std::unique_ptr<char[]>> heldBefore;
    for (qint64 held = 0; held < churned; held += mebibyte)
        heldBefore.push_back(ballast(mebibyte));
    const QString tooLarge = readBeside(ReadBudget::floor - peak / 2, [&](std::atomic<bool>&) { heldBefore.clear(); });
    EXPECT_EQ(tooLarge.toStdString(), TicketCSVError::tooLarge().sentence().toStdString());
}

// A ticket file's read counts the file it was given as held until it lets it
// go: with a holding that leaves room for what the read takes but not for the
// file beside it, the read is refused.
TEST(ReadersGuard, ATicketFilesReadCountsTheFileItWasGiven)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED();
    const QByteArray file = LargeTicketFiles::trackerCSV(90'000, 40).toUtf8();
    const qint64 limit = ReadBudget::forFile(file.size());

    // What the read takes beyond the file, at each step it reports, taken
    // on its own thread (this one).
    const auto readWith = [&](const std::function<void(qint64 taken)>& atEachStep) {
        ReadControl control;
        const qint64 before = ThreadHeap::held();
        control.setWatcher([&](double) { atEachStep(ThreadHeap::held() - before); });
        return refusalOf(
            [&] { TicketFileText::rows(QByteArray(file.constData(), file.size()), "t.csv", {}, &control); });
    };
    qint64 most = 0;
    ASSERT_EQ(readWith([&](qint64 taken) { most = std::max(most, taken); }).toStdString(), "");
    const qint64 fileCost = ReadBudget::bytesCost(file.size());

    // Taken as the read begins, on its thread: the read's guard, which began
    // with the file already given, sees the most the read takes beside the
    // file only if it counts the file too.
    std::unique_ptr<char[]> held;
    const QString refusal = readWith([&](qint64) {
        if (!held)
            held = ballast(limit - most + fileCost / 2);
    });
    EXPECT_EQ(refusal.toStdString(), TicketCSVError::tooLarge().sentence().toStdString());
}
