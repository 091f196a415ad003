#include "Model/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "DiskLimits.h"
#include "FileRights.h"

namespace {

mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 0777;
}

// What `step` gives, run as a user without root's rights over file modes. It
// runs on a thread of its own that gives them up for good: asked whether a
// file may be written, the system otherwise lets root take back what
// WithoutFileRights set aside, and the save file asks.
template <class Step>
auto asUser(Step step)
{
    decltype(step()) result{};
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct rights[2]{};
        if (::syscall(SYS_capget, &header, rights) == 0) {
            for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                rights[right / 32].effective &= ~(std::uint32_t(1) << (right % 32));
                rights[right / 32].permitted &= ~(std::uint32_t(1) << (right % 32));
            }
            EXPECT_EQ(::syscall(SYS_capset, &header, rights), 0);
        }
        result = step();
    }).join();
    return result;
}

} // namespace

// The content goes in at the device's position, so a writer that seeks back
// to complete a header (the zip) is written as it meant; the old file is
// replaced only by the whole new one.
TEST(FileWrite, WritesTheWholeContentWhereTheWriterPutsIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pack.zip");
    writeOldFile(path);
    const QByteArray body(100'000, 'b');
    const auto failure = writeWholeFile(path, [&](QIODevice& out) -> std::optional<QString> {
        if (out.write("HEAD????") != 8 || out.write(body) != body.size())
            return out.errorString();
        const qint64 end = out.pos();
        if (!out.seek(4) || out.write("done") != 4 || !out.seek(end) || out.write("TAIL") != 4)
            return out.errorString();
        return std::nullopt;
    });
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(readWholeFile(path), "HEADdone" + body + "TAIL");
    EXPECT_EQ(entriesLessFiller(folder.path()), QStringList({"pack.zip"}));

    // A mail attachment is for this user's eyes only.
    const QString attachment = folder.filePath("report.pdf");
    EXPECT_EQ(writeWholeFile(attachment, QByteArray("%PDF"), FileAccess::ownerOnly), std::nullopt);
    EXPECT_EQ(modeOf(attachment), 0600u);
    EXPECT_EQ(readWholeFile(attachment), "%PDF");
}

// A file that must not replace another (a key others may have signed with)
// takes its name only while the name is free, and leaves nothing beside it.
TEST(FileWrite, AKeptFileIsNeverReplaced)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("file-link.key");
    EXPECT_EQ(writeWholeFile(path, QByteArray("first"), FileAccess::ownerOnly, ExistingFile::kept), std::nullopt);
    EXPECT_EQ(readWholeFile(path), "first");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(writeWholeFile(path, QByteArray("second"), FileAccess::ownerOnly, ExistingFile::kept),
              QString::fromLocal8Bit(std::strerror(EEXIST)));
    EXPECT_EQ(readWholeFile(path), "first");
    EXPECT_EQ(entriesLessFiller(folder.path()), QStringList({"file-link.key"}));
}

// A writer that gives up says why; its part of a file goes, the old one stays.
TEST(FileWrite, AWriterThatGivesUpLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pack.zip");
    writeOldFile(path);
    const auto failure = writeWholeFile(path, [](QIODevice& out) -> std::optional<QString> {
        out.write(QByteArray(50'000, 'x'));
        return QStringLiteral("The file could not be read for the pack.");
    });
    EXPECT_EQ(failure, QStringLiteral("The file could not be read for the pack."));
    EXPECT_EQ(readWholeFile(path), "old file");
    EXPECT_EQ(entriesLessFiller(folder.path()), QStringList({"pack.zip"}));
}

// A full disk, a disk with a little room left and a file-size limit each
// give the system's own reason, never "Unknown error.", and leave the old
// file whole and nothing beside it, whatever access the new file asks for.
TEST(FileWrite, AWriteThatCannotGoOnSaysTheSystemsReason)
{
    const QByteArray bytes(10'000, 'x');
    SmallFileSystem disk(QStringLiteral("128k"));
    for (const DiskLimit limit : {DiskLimit::fileSize, DiskLimit::fullDisk, DiskLimit::fourKiBLeft}) {
        SCOPED_TRACE(int(limit));
        if (limit != DiskLimit::fileSize && !disk.isMounted())
            GTEST_SKIP() << "mounting a file system of its own is not allowed here";
        QTemporaryDir folder;
        const QString into = limit == DiskLimit::fileSize ? folder.path() : disk.path();
        for (const FileAccess access : {FileAccess::usual, FileAccess::ownerOnly}) {
            const QString path = QDir(into).filePath(QStringLiteral("file.bin"));
            writeOldFile(path);
            std::optional<QString> failure;
            {
                const ImposedLimit imposed(limit, disk);
                failure = writeWholeFile(path, bytes, access);
            }
            EXPECT_EQ(failure, reasonFor(limit));
            EXPECT_EQ(readWholeFile(path), "old file");
            EXPECT_EQ(entriesLessFiller(into), QStringList({QStringLiteral("file.bin")}));
            QFile::remove(path);
        }
    }
}

// A file that cannot be opened for writing is named by the system's reason,
// as every other failure is, never by Qt's text with the whole path, and what
// is there stays: a folder in the file's place, a folder the user may not
// write in, a read-only file, and a file or folder on a disk mounted
// read-only.
TEST(FileWrite, AFileThatCannotBeOpenedSaysTheSystemsReason)
{
    QTemporaryDir folder;
    const QString directory = folder.filePath(QStringLiteral("pack.zip"));
    ASSERT_TRUE(QDir().mkdir(directory));
    EXPECT_EQ(writeWholeFile(directory, QByteArray("x")), systemReason(EISDIR));
    EXPECT_TRUE(QFileInfo(directory).isDir());

    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    writeOldFile(locked + QStringLiteral("/file.bin"));
    {
        const ModeFor readOnly(locked, 0500);
        const WithoutFileRights user;
        for (const QString& name : {QStringLiteral("file.bin"), QStringLiteral("new.bin")})
            EXPECT_EQ(writeWholeFile(locked + u'/' + name, QByteArray("x")), systemReason(EACCES))
                << name.toStdString();
    }
    EXPECT_EQ(readWholeFile(locked + QStringLiteral("/file.bin")), "old file");
    EXPECT_EQ(entriesLessFiller(locked), QStringList({QStringLiteral("file.bin")}));

    // A read-only file in a folder the user may write in is the file's own
    // refusal, and is not replaced.
    const QString readOnly = folder.filePath(QStringLiteral("read-only.bin"));
    writeOldFile(readOnly);
    {
        const ModeFor mode(readOnly, 0400);
        EXPECT_EQ(asUser([&] { return writeWholeFile(readOnly, QByteArray("x")); }), systemReason(EACCES));
    }
    EXPECT_EQ(readWholeFile(readOnly), "old file");

    // Root writes a file of any mode, but nothing on a read-only disk.
    SmallFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a file system of its own is not allowed here";
    writeOldFile(disk.filePath(QStringLiteral("file.bin")));
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    for (const QString& name : {QStringLiteral("file.bin"), QStringLiteral("new.bin")})
        EXPECT_EQ(writeWholeFile(disk.filePath(name), QByteArray("x")), systemReason(EROFS)) << name.toStdString();
    EXPECT_EQ(readWholeFile(disk.filePath(QStringLiteral("file.bin"))), "old file");
    EXPECT_EQ(disk.entries(), QStringList({QStringLiteral("file.bin")}));
}

TEST(FileWrite, TheFilesSavedBeforeAFailureAreNamed)
{
    EXPECT_EQ(savedBefore({}), QString());
    EXPECT_EQ(savedBefore({"a.pdf"}), QString::fromUtf8(" Saved before it: \u201Ca.pdf\u201D."));
    EXPECT_EQ(savedBefore({"a.pdf", "a - files.zip"}),
              QString::fromUtf8(" Saved before it: \u201Ca.pdf\u201D and \u201Ca - files.zip\u201D."));
    EXPECT_EQ(
        savedBefore({"a.pdf", "a - files.zip", "b.pdf"}),
        QString::fromUtf8(" Saved before it: \u201Ca.pdf\u201D, \u201Ca - files.zip\u201D and \u201Cb.pdf\u201D."));
}
