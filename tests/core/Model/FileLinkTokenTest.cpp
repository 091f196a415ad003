/*
 * Checks that a linked file is read only while its token still matches the file that was picked.
 * FileLinkToken::make signs a path with a key kept on disk, TicketFileLink carries the token as
 * its bookmark, and withAccess hands a body a LinkedFile that is granted or not. The key file at
 * FileLinkToken::keyPath() is state the tests share: a missing key is made by the next make, and
 * removing it voids the tokens made before. Tests that need a missing or damaged key therefore set
 * that up first.
 */
#include "Model/FileLinkToken.h"

#include "Model/FileWrite.h"
#include "Model/Models.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

#include "DiskLimits.h"

namespace {

class FileLinkTokenTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Creates or overwrites a file in the test's folder and returns its path. The bytes are
    // flushed when the QFile is destroyed on return, so callers can read or link the file at once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Builds a link as picking a file would, with its token made from the file as it is now. Later
    // changes to the file leave the token as it was, which the replacement case relies on.
    static std::unique_ptr<TicketFileLink> linkTo(const QString& path)
    {
        auto link = std::make_unique<TicketFileLink>(QFileInfo(path).fileName(), path, Instant(0));
        link->setBookmark(FileLinkToken::make(path));
        return link;
    }
};

} // namespace

TEST_F(FileLinkTokenTest, APickedFileIsReadThroughItsVerifiedToken)
{
    const QString path = write(QStringLiteral("brief.txt"), "hello");
    const auto link = linkTo(path);
    ASSERT_TRUE(link->bookmark().has_value());
    const QByteArray& token = *link->bookmark();
    const QByteArray canonical = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    EXPECT_TRUE(token.startsWith("VDFT\x01"));
    // Magic, version byte, two 8-byte fields and a 4-byte field make 25 bytes, so the path starts
    // at offset 25 and 32 bytes follow it.
    EXPECT_EQ(token.size(), 4 + 1 + 8 + 8 + 4 + canonical.size() + 32);
    EXPECT_EQ(token.mid(25, canonical.size()), canonical);

    const auto bytes = link->withAccess([](const LinkedFile& file) {
        EXPECT_TRUE(file.isGranted());
        return file.read();
    });
    EXPECT_EQ(bytes, QByteArray("hello"));
    EXPECT_TRUE(link->isReachable());
    // The key was made along with the token at the latest, so the file exists here; neither group
    // nor others may read it.
    EXPECT_EQ(QFile(FileLinkToken::keyPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(FileLinkTokenTest, WhatTheTokenDoesNotCoverFallsBackToThePathAndIsNotRead)
{
    const QString path = write(QStringLiteral("brief.txt"), "secret");
    // True only when access is both ungranted and unreadable. The body still runs in that case, so
    // a caller can use the path alone.
    const auto unread = [](const TicketFileLink& link) {
        return link.withAccess([](const LinkedFile& file) { return !file.isGranted() && !file.read(); });
    };

    TicketFileLink noToken(QStringLiteral("brief.txt"), path, Instant(0));
    EXPECT_TRUE(unread(noToken));
    EXPECT_EQ(noToken.withAccess([](const LinkedFile& f) { return f.path(); }), path);
    EXPECT_TRUE(noToken.isReachable());

    const auto tampered = linkTo(path);
    QByteArray bytes = *tampered->bookmark();
    // The last 32 bytes follow the path, so size - 40 is the eighth byte from the path's end: the
    // "r" of "brief.txt", which the flip turns into "s".
    bytes[bytes.size() - 40] = static_cast<char>(bytes[bytes.size() - 40] ^ 1); // one bit of the path
    tampered->setBookmark(bytes);
    EXPECT_TRUE(unread(*tampered));
    const auto truncated = linkTo(path);
    // Thirty bytes keep the 25 before the path and only five of the path itself, so the stored
    // length no longer fits.
    truncated->setBookmark(truncated->bookmark()->left(30));
    EXPECT_TRUE(unread(*truncated));

    // Another file put in its place is not the file the user picked.
    const auto replaced = linkTo(path);
    const QString other = write(QStringLiteral("other.txt"), "swapped");
    // QFile::rename does not overwrite, so the old file has to go first. The path then names a
    // different file with different content.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_TRUE(unread(*replaced));
    EXPECT_TRUE(replaced->isReachable()); // something is there, though

    const auto gone = linkTo(write(QStringLiteral("gone->txt"), "x"));
    QFile::remove(gone->path());
    EXPECT_FALSE(gone->isReachable());

    // Nothing at the path, a folder or a link to one gets no token, and a
    // symbolic link names its target.
    EXPECT_FALSE(FileLinkToken::make(dir.filePath(QStringLiteral("nothing.txt"))).has_value());
    EXPECT_FALSE(FileLinkToken::make(dir.path()).has_value());
    const QString folderLink = dir.filePath(QStringLiteral("folder alias"));
    ASSERT_TRUE(QFile::link(dir.path(), folderLink));
    EXPECT_FALSE(FileLinkToken::make(folderLink).has_value());
    const QString symlink = dir.filePath(QStringLiteral("alias"));
    const QString target = write(QStringLiteral("target.txt"), "t");
    ASSERT_TRUE(QFile::link(target, symlink));
    EXPECT_EQ(FileLinkToken::resolve(*FileLinkToken::make(symlink)), QFileInfo(target).canonicalFilePath());
}

TEST_F(FileLinkTokenTest, ATokenOfAnotherInstallationGrantsNothing)
{
    const QString path = write(QStringLiteral("brief.txt"), "x");
    const auto token = FileLinkToken::make(path);
    ASSERT_TRUE(token.has_value());
    // The next make creates a fresh key, which stands in for another installation: the old token
    // fails although its file is unchanged, while a new token for the same file resolves.
    ASSERT_TRUE(QFile::remove(FileLinkToken::keyPath()));
    EXPECT_FALSE(FileLinkToken::resolve(*token).has_value());
    EXPECT_TRUE(FileLinkToken::resolve(*FileLinkToken::make(path)).has_value());
}

TEST_F(FileLinkTokenTest, TheBodyRunsOnceAndItsErrorPassesThrough)
{
    const auto link = linkTo(write(QStringLiteral("brief.txt"), "x"));
    int runs = 0;
    // The int return type is spelled out because the body only throws and would otherwise be
    // deduced as void. A retry after the throw would raise the count to 2.
    EXPECT_THROW(link->withAccess([&](const LinkedFile&) -> int {
        ++runs;
        throw std::runtime_error("body failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(runs, 1);
}

// The key is written whole through the one writer or not at all: a failure to
// make it says why, leaves nothing that a later link would take for a key,
// and the next link after it makes the key.
TEST_F(FileLinkTokenTest, AKeyThatCannotBeSavedSaysWhyAndLeavesNothing)
{
    const QString path = write(QStringLiteral("brief.txt"), "x");
    const QString keyFolder = QFileInfo(FileLinkToken::keyPath()).absolutePath();
    // Gives the sentence of the KeyError, or an empty string if make does not throw, so an
    // unexpected success fails the comparison with the expected sentence.
    const auto refusal = [&] {
        try {
            FileLinkToken::make(path);
        } catch (const FileLinkToken::KeyError& error) {
            return error.sentence();
        }
        return QString();
    };
    const auto expected = [](const QString& folder, const QString& reason) {
        return QStringLiteral("The file could not be linked. ") + saveFailure(folder + "/file-link.key", reason);
    };
    // An existing key would simply be used, and no write would meet the limit.
    QFile::remove(FileLinkToken::keyPath());
    {
        // The limit lasts for this block only, so the make after it can write the whole key.
        FileSizeLimit limit(16); // less than the key
        EXPECT_EQ(refusal(), expected(keyFolder, fileTooLarge()));
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also
    // show.
    EXPECT_EQ(QDir(keyFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(FileLinkToken::resolve(*FileLinkToken::make(path)).has_value());

    SmallFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a file system of its own is not allowed here";
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Moves the key's folder onto the small disk, where no key exists yet, so the next make has to
    // write one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
    // The folder is made while there is still room, so the refusal below comes from writing the
    // key and not from creating its folder.
    ASSERT_TRUE(QDir().mkpath(disk.filePath(QStringLiteral("Vendrimo"))));
    disk.fill(0);
    EXPECT_EQ(refusal(), expected(disk.filePath(QStringLiteral("Vendrimo")), noSpaceLeft()));
    EXPECT_EQ(QDir(disk.filePath(QStringLiteral("Vendrimo"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Removing the filler frees the space again, and the same call that was refused now succeeds.
    QFile::remove(disk.filePath(QStringLiteral("filler")));
    EXPECT_TRUE(FileLinkToken::make(path).has_value());
    qputenv("XDG_DATA_HOME", dataHome);
}

// A key file that is there but cannot serve is never replaced: every token
// made under it would be lost with it.
TEST_F(FileLinkTokenTest, AKeyThatCannotBeReadSaysSoAndIsKept)
{
    const QString path = write(QStringLiteral("brief.txt"), "x");
    QFile::remove(FileLinkToken::keyPath());
    // The folder may not exist yet if no earlier test has made a key.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FileLinkToken::keyPath()).absolutePath()));
    {
        QFile damaged(FileLinkToken::keyPath());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("short");
    }
    const QFileInfo key(FileLinkToken::keyPath());
    try {
        FileLinkToken::make(path);
        ADD_FAILURE() << "a damaged key signed a token";
    } catch (const FileLinkToken::KeyError& error) {
        EXPECT_EQ(
            error.sentence(),
            QString::fromUtf8("The file could not be linked. \u201Cfile-link.key\u201D in the folder \u201C%1\u201D "
                              "could not be read. It is damaged; remove it and link the file again.")
                .arg(key.absolutePath()));
    }
    QFile kept(key.filePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "short");
    kept.close();
    // Later tests in the same process use this path, and a damaged key left here would make each
    // of their make calls throw.
    ASSERT_TRUE(QFile::remove(key.filePath()));
}
