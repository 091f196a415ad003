/*
 * Checks how file documents are read and written against real files in a temporary folder. A read
 * hands back either the document or a FileDocumentError, so the tests look at which one is held
 * before taking it out; a stopped read throws instead. A write hands back a SaveResult that tests
 * false on success and otherwise compares equal to the sentence for the user. The last test puts a
 * limit on the disk around each write, then looks at the folder once the limit is lifted.
 */
#include "Kit/FileDocuments.h"

#include "Formats/TicketFileText.h"
#include "Model/FileWrite.h"
#include "Model/ReadControl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "DeviceInPlace.h"
#include "DiskLimits.h"
#include "FifoInPlace.h"
#include "TestData.h"

TEST(CSVDocument, ReadsUtf8AndRefusesOtherBytes)
{
    QTemporaryDir dir;
    const auto utf8 = CSVDocument::read(writtenFile(dir, "ok.csv", "title\nCaf\xc3\xa9\n"));
    // The assertion ends the test here on a refusal; std::get on the wrong alternative would
    // throw.
    ASSERT_TRUE(std::holds_alternative<CSVDocument>(utf8));
    EXPECT_EQ(std::get<CSVDocument>(utf8).text, QString::fromUtf8("title\nCaf\xc3\xa9\n"));

    // "Café" in Latin-1: the lone 0xE9 is no UTF-8.
    const auto latin1 = CSVDocument::read(writtenFile(dir, "latin1.csv", "title\nCaf\xe9\n"));
    ASSERT_TRUE(std::holds_alternative<FileDocumentError>(latin1));
    EXPECT_EQ(std::get<FileDocumentError>(latin1), FileDocumentError::corruptFile);

    // A folder and a missing file must both come back as an error value. Which error is left open
    // here; the ticket file test below tells them apart.
    for (const QString& path : {dir.path(), dir.filePath("missing.csv")}) {
        EXPECT_TRUE(std::holds_alternative<FileDocumentError>(CSVDocument::read(path)));
        EXPECT_TRUE(std::holds_alternative<FileDocumentError>(BackupDocument::read(path, 1024)));
    }
}

TEST(FileDocuments, BackupReadStopsAtItsCap)
{
    QTemporaryDir dir;
    const QString path = writtenFile(dir, "backup.json", "0123456789");
    // The cap is inclusive: ten bytes pass a cap of 10 and are refused at 9, rather than cut to
    // nine.
    EXPECT_EQ(std::get<BackupDocument>(BackupDocument::read(path, 10)).data, "0123456789");
    const auto tooLarge = BackupDocument::read(path, 9);
    ASSERT_TRUE(std::holds_alternative<FileDocumentError>(tooLarge));
    EXPECT_EQ(std::get<FileDocumentError>(tooLarge), FileDocumentError::tooLarge);
}

TEST(FileDocuments, ACappedReadHoldsNoMoreThanTheFile)
{
    QTemporaryDir dir;
    const QByteArray content(100'000, 'x');
    const QString path = writtenFile(dir, "backup.json", content);
    // The cap is 512 MiB for a file of 100,000 bytes, so a buffer reserved by the cap would fail
    // the capacity check below, which allows 100,001.
    const auto read = BackupDocument::read(path, 512LL * 1024 * 1024);
    ASSERT_TRUE(std::holds_alternative<BackupDocument>(read));
    const QByteArray& data = std::get<BackupDocument>(read).data;
    EXPECT_EQ(data, content);
    // Not the cap: a restore keeps these bytes while the whole store is built.
    EXPECT_LE(data.capacity(), content.size() + 1);
}

// Read in pieces for a window that waits: its share of the progress, a stop
// between pieces, and the same refusals as a read that nobody watches.
TEST(FileDocuments, ATicketFileReadReportsItsProgressAndStops)
{
    QTemporaryDir dir;
    // 5,242,887 bytes, an odd count, so pieces of any even size end in a short one. The differing
    // last byte shows that the tail arrived, and in its place.
    QByteArray content(5 * 1024 * 1024 + 7, 'x');
    content[content.size() - 1] = 'y';
    const QString path = writtenFile(dir, "team.xlsx", content);

    ReadControl control;
    // The read is given a quarter of the whole progress, so a finished read leaves the fraction at
    // 0.25, not 1.
    control.beginStep(0, 0.25);
    const auto read = TicketFileDocument::read(path, &control);
    ASSERT_TRUE(std::holds_alternative<TicketFileDocument>(read));
    EXPECT_EQ(std::get<TicketFileDocument>(read).data, content);
    EXPECT_DOUBLE_EQ(control.fraction(), 0.25);

    ReadControl stopped;
    // Stopped before the read begins: it must throw without reporting any progress.
    stopped.stop();
    EXPECT_THROW(TicketFileDocument::read(path, &stopped), ReadStopped);
    EXPECT_EQ(stopped.fraction(), 0.0);

    QFile large(dir.filePath("huge.csv"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(TicketFileText::maxFileSize + 1)); // sparse: costs no disk
    large.close();
    struct Case {
        QString path;
        FileDocumentError error;
    };
    // Opening a pipe for reading normally blocks until a writer comes, so the refusal has to come
    // without waiting; waited() is checked after the loop.
    const FifoInPlace fifo(dir.filePath("pipe.csv"));
    ASSERT_TRUE(fifo.made());
    const DeviceInPlace device(dir.filePath("zero.csv"));
    ASSERT_TRUE(device.made());
    for (const Case& c :
         {Case{large.fileName(), FileDocumentError::tooLarge}, Case{dir.path(), FileDocumentError::notAFile},
          Case{fifo.path(), FileDocumentError::notAFile}, Case{device.path(), FileDocumentError::notAFile},
          Case{dir.filePath("missing.csv"), FileDocumentError::corruptFile}}) {
        ReadControl watched;
        const auto refused = TicketFileDocument::read(c.path, &watched);
        ASSERT_TRUE(std::holds_alternative<FileDocumentError>(refused)) << c.path.toStdString();
        EXPECT_EQ(std::get<FileDocumentError>(refused), c.error) << c.path.toStdString();
        // The same path without a control must give the same error.
        EXPECT_EQ(std::get<FileDocumentError>(TicketFileDocument::read(c.path)), c.error);
    }
    EXPECT_FALSE(fifo.waited()) << "a read waited on the pipe";
}

TEST(FileDocuments, WriteExactlyTheirContent)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("tickets.csv");
    EXPECT_FALSE(CSVDocument{QString::fromUtf8("title\nZo\xc3\xab\n")}.write(csv));
    EXPECT_EQ(readWholeFile(csv), "title\nZo\xc3\xab\n"); // no byte-order mark

    // The length is given because of the zero byte: without it the array would end there and hold
    // 4 bytes instead of 6.
    const QByteArray bytes("PK\x03\x04\0\xff", 6);
    const QString xlsx = dir.filePath("tickets.xlsx");
    EXPECT_FALSE(XLSXDocument{bytes}.write(xlsx));
    EXPECT_EQ(std::get<XLSXDocument>(XLSXDocument::read(xlsx)).data, bytes);

    // The reason is the failed step's own; nothing is made on the way.
    const SaveResult missingFolder = BackupDocument{"{}"}.write(dir.filePath("no/such/folder/backup.json"));
    EXPECT_EQ(missingFolder, QString::fromUtf8("\u201Cbackup.json\u201D couldn\u2019t be saved in the folder "
                                               "\u201C%1\u201D. %2.")
                                 .arg(dir.filePath("no/such/folder"), systemReason(ENOENT)));
    // Looks for the topmost of the three missing folders, so it covers those below it too.
    EXPECT_FALSE(QDir(dir.filePath("no")).exists());
}

// Every document the save panels write meets a full disk, a disk with a
// little room left and a file-size limit with the system's own reason, never
// "Unknown error.", and leaves the user's old file whole and nothing beside it.
TEST(FileDocuments, EveryDocumentThatCannotBeWrittenSaysTheSystemsReason)
{
    // More than the 4,096 bytes that fourKiBLeft leaves, so the content cannot fit there.
    const QByteArray bytes(10'000, 'x');
    const struct {
        const char* name;
        std::function<SaveResult(const QString&)> write;
    } documents[] = {
        {"tickets.csv", [&](const QString& path) { return CSVDocument{QString::fromLatin1(bytes)}.write(path); }},
        {"tickets.xlsx", [&](const QString& path) { return XLSXDocument{bytes}.write(path); }},
        {"backup.json", [&](const QString& path) { return BackupDocument{bytes}.write(path); }},
        {"report.pdf", [&](const QString& path) { return PDFFileDocument{bytes}.write(path); }},
    };
    SmallFileSystem disk(QStringLiteral("128k"));
    // The file-size limit comes first because it needs no mounted disk: the skip below ends the
    // whole test, and by then this case has run.
    for (const DiskLimit limit : {DiskLimit::fileSize, DiskLimit::fullDisk, DiskLimit::fourKiBLeft}) {
        SCOPED_TRACE(int(limit));
        if (limit != DiskLimit::fileSize && !disk.isMounted())
            GTEST_SKIP() << "mounting a file system of its own is not allowed here";
        QTemporaryDir folder;
        const QString into = limit == DiskLimit::fileSize ? folder.path() : disk.path();
        for (const auto& document : documents) {
            SCOPED_TRACE(document.name);
            const QString path = QDir(into).filePath(QString::fromLatin1(document.name));
            // Written before the limit is imposed, so that there is an old file to lose.
            writeOldFile(path);
            SaveResult failure;
            {
                // The limit lasts only for this block; the checks after it read the folder without
                // it.
                const ImposedLimit imposed(limit, disk);
                failure = document.write(path);
            }
            EXPECT_EQ(failure, saveFailure(path, reasonFor(limit)));
            EXPECT_EQ(readWholeFile(path), "old file");
            // A temporary file left behind by the failed write would show up here as a second
            // entry.
            EXPECT_EQ(entriesLessFiller(into), QStringList({QString::fromLatin1(document.name)}));
            // The small disk is shared by all documents and limits, so a file left on it would
            // break the next listing.
            QFile::remove(path);
        }
    }
}
