#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>

// The system's reasons for a write that failed, in the user's language (the
// far-away run's German ones included), as the application quotes them.
inline QString fileTooLarge() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }
inline QString noSpaceLeft() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

// What a failed write must leave: the old file's bytes, and no file beside it.
inline QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

inline void writeOldFile(const QString& path)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file");
}

// The folder's entries, hidden ones included, less the filler of a full disk.
inline QStringList entriesLessFiller(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

// A file system of its own, small enough to fill: a tmpfs mounted on a
// temporary folder while this lives. Mounting needs the right to; without it
// isMounted() is false.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& size = QStringLiteral("256k"))
    {
        const QByteArray options = "size=" + size.toLatin1();
        m_mounted =
            ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // Every entry but the filler, hidden ones included.
    QStringList entries() const { return entriesLessFiller(m_folder.path()); }

    // Takes every free block with one file, then gives back `leftBytes` (a
    // whole number of 4 KiB pages), so that a write finds that much room and
    // no more.
    void fill(qint64 leftBytes = 0) const
    {
        QFile filler(filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        ASSERT_TRUE(filler.resize(filler.size() / 4096 * 4096 - leftBytes));
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

// A limit on the size of any file this process writes, for as long as this
// lives, as `ulimit -f` sets it: a write past it fails with "File too large".
// Needs no right of its own, so it reaches a writer's failure everywhere.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // As the application does: the write fails rather than the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The ways a write runs out of room that a writer's tests put it through: a
// 4 KiB limit on the size of a file, a full disk, and a disk with 4 KiB left.
enum class DiskLimit { fileSize, fullDisk, fourKiBLeft };

// The system's reason for a write that `limit` stops.
inline QString reasonFor(DiskLimit limit) { return limit == DiskLimit::fileSize ? fileTooLarge() : noSpaceLeft(); }

// `limit` for as long as this lives: a file-size limit on this process, or
// `disk` filled to leave nothing or 4 KiB, its room given back at the end.
class ImposedLimit {
public:
    ImposedLimit(DiskLimit limit, const SmallFileSystem& disk) : m_disk(limit == DiskLimit::fileSize ? nullptr : &disk)
    {
        if (m_disk)
            m_disk->fill(limit == DiskLimit::fourKiBLeft ? 4096 : 0);
        else
            m_sizeLimit.emplace(4096);
    }
    ~ImposedLimit()
    {
        if (m_disk)
            QFile::remove(m_disk->filePath(QStringLiteral("filler")));
    }
    ImposedLimit(const ImposedLimit&) = delete;
    ImposedLimit& operator=(const ImposedLimit&) = delete;

private:
    const SmallFileSystem* m_disk;
    std::optional<FileSizeLimit> m_sizeLimit;
};
