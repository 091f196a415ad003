/*
 * Tests how the files linked to tickets end up in one zip archive, and the name and zip helpers
 * beneath that. The fixture writes real files to a temporary folder and links them to tickets in
 * an in-memory store. devPackFiles() then sorts those links into included files, missing files and
 * folders, and writeZip() writes the archive from the result. The two steps are separate, so a
 * file can change on disk between them, and one test relies on that. Written bytes are compared
 * with ZipArchive::stored(), and in one test also read by Python and unzip.
 */
#include "DevPack/DevPackFiles.h"

#include "DevPack/SafeFileName.h"
#include "Formats/ZipArchive.h"
#include "Formats/ZipStream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include "BoardServiceTestSupport.h"
#include "XLSXPrinters.h" // QString as text in failures

namespace {

// An empty optional from writeZip() means success. A failure is only recorded here, so the caller
// still gets whatever bytes were written and its own comparison fails too.
QByteArray zipOf(const DevPackFiles& files)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(files.writeZip(buffer), std::nullopt);
    return bytes;
}

// What an independent reader makes of the archive: Python's zipfile lists the
// names in order and checks every CRC; unzip tests the whole file.
void expectReadersAccept(const QByteArray& zip, const QStringList& names)
{
    // The folder is deleted when this helper returns, so both processes must have finished by
    // then.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pack.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip);
    // Closing flushes the bytes to disk before another process opens the file.
    file.close();

    QProcess python;
    // testzip() returns the first damaged entry or None, so a bad CRC trips the assert. Python
    // then exits with a nonzero code and its traceback goes to standard error, which the check
    // below prints.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sys, zipfile\n"
                                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                                            "assert z.testzip() is None\n"
                                                            "print('\\n'.join(z.namelist()))\n"),
                                             path});
    // The wait also returns false when the program could not be started. The skip leaves this
    // helper at once, so unzip is not tried either.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Trimming removes the newline that print adds at the end. The rest must match name for name,
    // in archive order.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), names.join(u'\n'));

    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    // Unlike python3, a missing unzip fails the test instead of skipping it.
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

class DevPackFilesTest : public BoardServiceFixture {
protected:
    // The key is given outright, so tests can expect references such as WEB-1 and WEB-2, numbered
    // in the order the tickets are made.
    void SetUp() override
    {
        BoardServiceFixture::SetUp();
        project =
            service().createProject(QStringLiteral("Web shop"), QStringLiteral("WEB"), t0, ColumnTemplate::standard());
    }

    // Writes a real file below the test's folder and returns its path. Subfolders are created on
    // the way, which lets two files share a base name, as in "one/Spec.pdf" and "three/Spec.pdf".
    // Calling it again with the same name overwrites the file. The bytes are flushed when `out` is
    // destroyed on return, so the file is complete before anyone links it.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Links through the service, then renames the link on the model if asked. Only a null name
    // keeps the one the service chose; a blank text such as "   " is set as it stands, which the
    // naming tests depend on.
    TicketFileLink* link(Ticket& ticket, const QString& path, const QString& name = QString())
    {
        TicketFileLink* made = service().addFileLink(ticket, path, t0);
        if (!name.isNull())
            made->setName(name);
        return made;
    }

    // A link to a folder, as a restore or an earlier version leaves one: the
    // service links no folder.
    void linkFolder(Ticket& ticket, const QString& path)
    {
        // Inserted straight into the context and saved here, since the service cannot be used to
        // make it.
        auto* made = context().insert(std::make_unique<TicketFileLink>(QFileInfo(path).fileName(), path, t0));
        made->setTicket(&ticket);
        context().save();
    }

    // Keeps the order and the repeats of its arguments, so a test can hand over a list that is
    // unsorted or names a ticket twice.
    static std::vector<QUuid> ids(std::initializer_list<const Ticket*> tickets)
    {
        std::vector<QUuid> list;
        for (const Ticket* ticket : tickets)
            list.push_back(ticket->id());
        return list;
    }

    // Holds the linked files and lives as long as the test, so their paths stay valid until the
    // archive is written.
    QTemporaryDir files;
    Project* project = nullptr;
};

} // namespace

// Each of slash, backslash, colon and NUL becomes a hyphen. Spaces, tabs and no-break spaces are
// trimmed at the ends, but line breaks stay. A name that is then empty, "." or ".." becomes
// "file", while "..." is kept, because it is an ordinary name on disk.
TEST(SafeFileName, MakesAnyTextOneUsableName)
{
    const struct {
        QString text;
        QString name;
    } cases[] = {
        {"a/b:c.txt", "a-b-c.txt"},
        {"back\\slash", "back-slash"},
        {QString("nul") + QChar(0) + "in", "nul-in"},
        {"  \t padded\u00A0 ", "padded"},
        {"   ", "file"},
        {".", "file"},
        {"..", "file"},
        {"../..", "..-.."},
        {"...", "..."},
        {"line\nbreak\n", "line\nbreak\n"},
        // A separator that a mark follows still separates on the disk and in a zip.
        {"/\u0301", "-\u0301"},
        {"a\\\u0301b:\u0903c", "a-\u0301b-\u0903c"},
        {"Acme/Web - tickets for Ann Lee", "Acme-Web - tickets for Ann Lee"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeFileName(c.text), c.name) << c.text.toStdString();
}

TEST(ZipStream, WritesTheSameBytesAsTheInMemoryArchive)
{
    // The first entry is 3,145,735 bytes, not a multiple of the 1000-byte pieces used below, so
    // its last piece has 735 bytes. The empty entry gets no append at all, only a begin and an
    // end.
    const QList<ZipArchive::Entry> entries = {
        {"A-1/spec.pdf", QByteArray(3 * 1024 * 1024 + 7, 'x')}, {"A-1/empty", {}}, {"B-2/é.txt", "hello"}};
    QByteArray streamed("prefix"); // the archive need not start at the device's beginning
    QBuffer buffer(&streamed);
    // Append makes the first write land after the six bytes already in the array instead of over
    // them.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    ZipStream zip(buffer);
    ZipStream::Layout layout;
    for (const auto& entry : entries) {
        // The layout sees only names and sizes, never data, and is fed in step with the stream so
        // that its predicted size can be compared at the end. It takes the name as UTF-8, where
        // "é" counts as two bytes.
        ASSERT_TRUE(layout.add(entry.name.toUtf8(), entry.data.size()));
        ASSERT_TRUE(zip.beginEntry(entry.name, entry.data.size()));
        for (qsizetype at = 0; at < entry.data.size(); at += 1000)
            ASSERT_TRUE(
                zip.append(QByteArrayView(entry.data).sliced(at, std::min<qsizetype>(1000, entry.data.size() - at))));
        ASSERT_TRUE(zip.endEntry());
    }
    ASSERT_TRUE(zip.finish());
    // With the prefix cut off, the bytes must equal an archive built on its own, so the offsets
    // stored inside it have to count from the archive's start and not from the device's.
    EXPECT_EQ(streamed.mid(6), ZipArchive::stored(entries));
    EXPECT_EQ(layout.archiveSize(), streamed.size() - 6);

    // Five bytes are declared and three are given, and it is endEntry() that reports the
    // difference, not append().
    ASSERT_TRUE(zip.beginEntry(QStringLiteral("short"), 5));
    ASSERT_TRUE(zip.append("abc"));
    EXPECT_FALSE(zip.endEntry()) << "fewer bytes than declared";
}

TEST(ZipStream, CrcOfPiecesEqualsTheBitByBitCrcOfTheWhole)
{
    // A plain CRC-32 used as the reference: it starts from all ones, takes one bit at a time with
    // the reflected polynomial and inverts the result.
    const auto bitwise = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : data) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return ~crc;
    };
    // Gives 41 different byte values, starting 11, 84, 157, 230, 47, so a swapped or dropped byte
    // changes the checksum.
    QByteArray data;
    for (int i = 0; i < 41; ++i)
        data.append(char((i * 73 + 11) & 0xFF));
    // Tries each length from 0 to 41 with each cut, so pieces of all those sizes occur on both
    // sides. The second argument of crc32() carries the checksum of the bytes before the cut. A
    // cut at 0 or at the full length shows that an empty piece changes nothing.
    for (qsizetype length = 0; length <= data.size(); ++length) {
        const QByteArray whole = data.left(length);
        for (qsizetype cut = 0; cut <= length; ++cut)
            ASSERT_EQ(ZipArchive::crc32(whole.mid(cut), ZipArchive::crc32(whole.left(cut))), bitwise(whole))
                << "length " << length << " cut at " << cut;
    }
}

TEST(ZipStream, LayoutRefusesWhatTheClassicFormatCannotHold)
{
    ZipStream::Layout layout;
    // Sizes are 32-bit fields in the classic format, and 4 GiB is one more than such a field can
    // hold. The name below fails likewise, as its 70,000 bytes exceed the 65,535 of a 16-bit
    // length.
    EXPECT_FALSE(layout.add("big", qint64(4) * 1024 * 1024 * 1024));
    EXPECT_FALSE(layout.add(QByteArray(70000, 'n'), 1));
    EXPECT_TRUE(layout.add("a", ZipStream::max32 - 100));
    // The first entry leaves 100 bytes below the limit even before headers are counted, so 200
    // more cannot fit.
    EXPECT_FALSE(layout.add("b", 200)) << "would start past 4 GiB";
    // Four adds were tried and one was accepted: a refused entry leaves the count as it was.
    EXPECT_EQ(layout.entries(), 1);
}

TEST_F(DevPackFilesTest, NoLinksGiveNoArchive)
{
    Ticket* ticket = card(*project, QStringLiteral("Plain"));
    // An empty selection and a ticket without links must give the same result, with every list
    // empty and both sizes zero.
    for (const auto& list : {std::vector<QUuid>{}, ids({ticket})}) {
        const DevPackFiles result = devPackFiles(*project, list);
        EXPECT_FALSE(result.hasZip());
        EXPECT_EQ(result.zipSize(), 0);
        EXPECT_TRUE(result.included().isEmpty() && result.missing().isEmpty() && result.folders().isEmpty());
        EXPECT_EQ(result.totalBytes(), 0);
    }
}

TEST_F(DevPackFilesTest, ArchivesEachTicketsFilesInItsFolderUnderUniqueSafeNames)
{
    Ticket* first = card(*project, QStringLiteral("First"));   // WEB-1
    Ticket* second = card(*project, QStringLiteral("Second")); // WEB-2
    Ticket* other = card(*project, QStringLiteral("Other"));   // WEB-3

    // This one file is linked from two tickets, one of them in another project, so a leak from
    // there would show up as an extra entry.
    const QString spec = file(QStringLiteral("one/Spec.pdf"), "%PDF spec");
    // The links are added in the order the entries are expected. "Spec.pdf" and "spec.PDF" collide
    // because case is ignored, and the counter goes before the extension: "spec 2.PDF". The names
    // "   " and "." both turn into "file", so the second becomes "file 2". The folder is not
    // archived but still takes its name, which leaves "designs 2" for the file.
    link(*second, spec);
    link(*second, file(QStringLiteral("two/spec.PDF"), "other spec"));
    link(*second, file(QStringLiteral("a.txt"), "abc"), QStringLiteral("a/b:c.txt"));
    link(*second, file(QStringLiteral("blank"), "1"), QStringLiteral("   "));
    link(*second, file(QStringLiteral("dot"), "2"), QStringLiteral("."));
    link(*second, file(QStringLiteral("empty.txt"), QByteArray()));
    QDir().mkpath(files.filePath(QStringLiteral("designs")));
    linkFolder(*second, files.filePath(QStringLiteral("designs")));
    link(*second, file(QStringLiteral("again/designs"), "a file named like the folder"));
    link(*first, file(QStringLiteral("three/Spec.pdf"), "first's spec"));
    context().save();

    // Given out of order, repeated, with another project's ticket: by number all the same.
    Project* elsewhere = standardProject(QStringLiteral("Elsewhere"));
    Ticket* foreign = card(*elsewhere, QStringLiteral("Foreign"));
    link(*foreign, spec);
    const DevPackFiles result = devPackFiles(*project, ids({second, first, second, foreign, other}));

    const QStringList included = {"WEB-1/Spec.pdf", "WEB-2/Spec.pdf", "WEB-2/spec 2.PDF", "WEB-2/a-b-c.txt",
                                  "WEB-2/file",     "WEB-2/file 2",   "WEB-2/empty.txt",  "WEB-2/designs 2"};
    EXPECT_EQ(result.included(), included);
    EXPECT_EQ(result.folders(), QStringList({"WEB-2/designs"}));
    EXPECT_TRUE(result.missing().isEmpty());
    // The sizes follow the order of the included names and add up to 64 bytes. The folder adds
    // nothing.
    EXPECT_EQ(result.totalBytes(), 12 + 9 + 10 + 3 + 1 + 1 + 0 + 28);

    const QByteArray zip = zipOf(result);
    // The size is known before anything is written and must match the result to the byte.
    EXPECT_EQ(zip.size(), result.zipSize());
    EXPECT_EQ(zip, ZipArchive::stored({{"WEB-1/Spec.pdf", "first's spec"},
                                       {"WEB-2/Spec.pdf", "%PDF spec"},
                                       {"WEB-2/spec 2.PDF", "other spec"},
                                       {"WEB-2/a-b-c.txt", "abc"},
                                       {"WEB-2/file", "1"},
                                       {"WEB-2/file 2", "2"},
                                       {"WEB-2/empty.txt", ""},
                                       {"WEB-2/designs 2", "a file named like the folder"}}));
    // The comparison above uses the project's own archive builder, so outside readers catch a
    // mistake that both writers might share.
    expectReadersAccept(zip, included);
}

TEST_F(DevPackFilesTest, CounterComesFromTheBaseNeverFromTheLastCandidate)
{
    // All four links lead to the same file, so only the names differ. The third "notes" tries
    // "notes 2", finds it taken and goes on to "notes 3"; counting from the last candidate would
    // give "notes 2 2". That name belongs to the fourth link, whose base is "notes 2" itself.
    Ticket* ticket = card(*project, QStringLiteral("Notes"));
    for (const char* name : {"notes", "notes", "notes", "notes 2"})
        link(*ticket, file(QStringLiteral("n"), "x"), QString::fromUtf8(name));
    const DevPackFiles result = devPackFiles(*project, ids({ticket}));
    EXPECT_EQ(result.included(), QStringList({"WEB-1/notes", "WEB-1/notes 2", "WEB-1/notes 3", "WEB-1/notes 2 2"}));
}

TEST_F(DevPackFilesTest, LeavesOutWhatCannotOrMayNotBeRead)
{
    Ticket* ticket = card(*project, QStringLiteral("Risky"));
    // The file has to exist while it is linked and go only afterwards, so that the link is a once
    // valid one.
    const QString deleted = file(QStringLiteral("deleted.txt"), "gone soon");
    link(*ticket, deleted);
    QFile::remove(deleted);

    TicketFileLink* unsigned_ = link(*ticket, file(QStringLiteral("unsigned.txt"), "no token"));
    unsigned_->setBookmark(std::nullopt); // restored from another computer, or never signed

    // A file swapped for a FIFO after it was linked: opening it for reading would block.
    const QString fifo = file(QStringLiteral("pipe"), "was a file");
    link(*ticket, fifo);
    // mkfifo() fails if the name exists, so the file must be removed first.
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // A token that does not verify here.
    TicketFileLink* forged = link(*ticket, file(QStringLiteral("forged.txt"), "forged"));
    // Flipping the lowest bit of the last byte keeps the token's length and changes only its
    // content.
    QByteArray token = *forged->bookmark();
    token[token.size() - 1] = char(token.back() ^ 1);
    forged->setBookmark(token);

    const QString kept = file(QStringLiteral("kept.txt"), "kept");
    TicketFileLink* stale = link(*ticket, kept, QStringLiteral("kept.txt"));
    stale->setPath(QStringLiteral("/moved/elsewhere/kept.txt")); // the token still leads to it
    context().save();

    const DevPackFiles result = devPackFiles(*project, ids({ticket}));
    // Files left out are listed by the names they would have had in the archive, in link order,
    // and do not stop the readable one from being packed.
    EXPECT_EQ(result.missing(),
              QStringList({"WEB-1/deleted.txt", "WEB-1/unsigned.txt", "WEB-1/pipe", "WEB-1/forged.txt"}));
    EXPECT_EQ(result.included(), QStringList({"WEB-1/kept.txt"}));
    EXPECT_EQ(zipOf(result), ZipArchive::stored({{"WEB-1/kept.txt", "kept"}}));
}

TEST_F(DevPackFilesTest, OnlyLeftOutFilesGiveNoArchive)
{
    Ticket* ticket = card(*project, QStringLiteral("Nothing readable"));
    // The temporary folder's own name is random, so the check at the end counts the folders
    // instead of naming them.
    linkFolder(*ticket, files.path());
    // Nothing exists at this path, yet the link is made, and it is reported under the last part of
    // the path, "file".
    link(*ticket, files.filePath(QStringLiteral("no/such/file")));
    const DevPackFiles result = devPackFiles(*project, ids({ticket}));
    EXPECT_FALSE(result.hasZip());
    EXPECT_EQ(result.zipSize(), 0);
    EXPECT_TRUE(result.included().isEmpty());
    EXPECT_EQ(result.totalBytes(), 0);
    EXPECT_EQ(result.missing(), QStringList({"WEB-1/file"}));
    EXPECT_EQ(result.folders().size(), 1);
}

TEST_F(DevPackFilesTest, ARestoredKeyCannotLeadOutOfTheTicketsFolder)
{
    // Set on the model directly, so the key reaches the archive names unchecked by the service.
    project->setKey(QStringLiteral("../.."));
    Ticket* ticket = card(*project, QStringLiteral("Key"));
    link(*ticket, file(QStringLiteral("x.txt"), "x"), QStringLiteral("../../x.txt"));
    const DevPackFiles result = devPackFiles(*project, ids({ticket}));
    // The ticket's folder and the file name are made safe separately, so the only slash left is
    // the one that joins them.
    EXPECT_EQ(result.included(), QStringList({"..-..-1/..-..-x.txt"}));
}

TEST_F(DevPackFilesTest, AFileChangedAfterTheLookFailsTheWriteNamingIt)
{
    Ticket* ticket = card(*project, QStringLiteral("Changing"));
    const QString path = file(QStringLiteral("draft.txt"), "first version");
    link(*ticket, path);
    // The look happens here, while the file has 13 bytes. The append below makes it 22 before the
    // archive is written.
    const DevPackFiles result = devPackFiles(*project, ids({ticket}));
    ASSERT_TRUE(result.hasZip());

    QFile grown(path);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write(" and more");
    grown.close();

    // Written by hand because zipOf() expects success, and this write has to fail.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const auto failure = result.writeZip(buffer);
    ASSERT_TRUE(failure);
    // The message names the resolved path, which can differ from the linked one when the temporary
    // folder is reached through a symbolic link.
    EXPECT_EQ(*failure, DevPackFiles::changedFile(QFileInfo(path).canonicalFilePath()));
    EXPECT_TRUE(failure->contains(QStringLiteral("draft.txt")));
}
