#include "Model/FileLinkToken.h"

#include "Model/Models.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class FileLinkTokenTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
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
    EXPECT_EQ(token.size(), 4 + 1 + 8 + 8 + 4 + canonical.size() + 32);
    EXPECT_EQ(token.mid(25, canonical.size()), canonical);

    const auto bytes = link->withAccess([](const LinkedFile& file) {
        EXPECT_TRUE(file.isGranted());
        return file.read();
    });
    EXPECT_EQ(bytes, QByteArray("hello"));
    EXPECT_TRUE(link->isReachable());
    EXPECT_EQ(QFile(FileLinkToken::keyPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(FileLinkTokenTest, WhatTheTokenDoesNotCoverFallsBackToThePathAndIsNotRead)
{
    const QString path = write(QStringLiteral("brief.txt"), "secret");
    const auto unread = [](const TicketFileLink& link) {
        return link.withAccess([](const LinkedFile& file) { return !file.isGranted() && !file.read(); });
    };

    TicketFileLink noToken(QStringLiteral("brief.txt"), path, Instant(0));
    EXPECT_TRUE(unread(noToken));
    EXPECT_EQ(noToken.withAccess([](const LinkedFile& f) { return f.path(); }), path);
    EXPECT_TRUE(noToken.isReachable());

    const auto tampered = linkTo(path);
    QByteArray bytes = *tampered->bookmark();
    bytes[bytes.size() - 40] = static_cast<char>(bytes[bytes.size() - 40] ^ 1); // one bit of the path
    tampered->setBookmark(bytes);
    EXPECT_TRUE(unread(*tampered));
    const auto truncated = linkTo(path);
    truncated->setBookmark(truncated->bookmark()->left(30));
    EXPECT_TRUE(unread(*truncated));

    // Another file put in its place is not the file the user picked.
    const auto replaced = linkTo(path);
    const QString other = write(QStringLiteral("other.txt"), "swapped");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_TRUE(unread(*replaced));
    EXPECT_TRUE(replaced->isReachable()); // something is there, though

    const auto gone = linkTo(write(QStringLiteral("gone->txt"), "x"));
    QFile::remove(gone->path());
    EXPECT_FALSE(gone->isReachable());

    // A folder or a link to one gets no token; a symbolic link names its target.
    EXPECT_FALSE(FileLinkToken::make(dir.path()).has_value());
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
    ASSERT_TRUE(QFile::remove(FileLinkToken::keyPath()));
    EXPECT_FALSE(FileLinkToken::resolve(*token).has_value());
    EXPECT_TRUE(FileLinkToken::resolve(*FileLinkToken::make(path)).has_value());
}

TEST_F(FileLinkTokenTest, TheBodyRunsOnceAndItsErrorPassesThrough)
{
    const auto link = linkTo(write(QStringLiteral("brief.txt"), "x"));
    int runs = 0;
    EXPECT_THROW(link->withAccess([&](const LinkedFile&) -> int {
        ++runs;
        throw std::runtime_error("body failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(runs, 1);
}
