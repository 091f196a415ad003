#include "Model/RegularFile.h"

#include "Model/FileWrite.h"
#include "Model/ReadControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What one read asks for: small enough that a stop asked for between two is
// seen within a few milliseconds, whatever the disk.
constexpr qint64 pieceBytes = 1024 * 1024;

RegularFile::Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return RegularFile::Kind::folder;
    if (S_ISFIFO(mode))
        return RegularFile::Kind::pipe;
    if (S_ISSOCK(mode))
        return RegularFile::Kind::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return RegularFile::Kind::device;
    return RegularFile::Kind::unknown;
}

// What stands at the path, for a refusal that came before anything was
// opened to ask.
RegularFile::Kind kindAt(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 ? kindOf(status.st_mode) : RegularFile::Kind::unknown;
}

} // namespace

std::variant<RegularFile, RegularFile::Failure> RegularFile::open(const QString& path, Links links)
{
    if (path.isEmpty())
        return Failure{Refusal::missing, ENOENT};
    // Without O_NONBLOCK the open of a pipe waits for a writer and that of
    // some devices for a carrier; O_NOCTTY keeps a terminal from becoming
    // this process's.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::refused)
        flags |= O_NOFOLLOW;
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), flags);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT)
            return Failure{Refusal::missing, error};
        // What a socket, or a device without its driver, answers; never a file.
        if (error == ENXIO || error == ENODEV)
            return Failure{Refusal::notAFile, 0, kindAt(name)};
        return Failure{Refusal::unreadable, error};
    }
    RegularFile file(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return Failure{Refusal::unreadable, errno};
    if (!S_ISREG(status.st_mode))
        return Failure{Refusal::notAFile, 0, kindOf(status.st_mode)};
    // A regular file never waits, but a read that came back early with
    // EAGAIN (a lease, a network file system) would read as a failure.
    const int kept = ::fcntl(descriptor, F_GETFL);
    if (kept == -1 || ::fcntl(descriptor, F_SETFL, kept & ~O_NONBLOCK) == -1)
        return Failure{Refusal::unreadable, errno};
    file.m_device = quint64(status.st_dev);
    file.m_inode = quint64(status.st_ino);
    file.m_size = qint64(status.st_size);
    file.m_modified = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + qint64(status.st_mtim.tv_nsec);
    file.m_executable = (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    return file;
}

std::variant<QByteArray, RegularFile::Failure> RegularFile::read(const QString& path, qint64 maxBytes,
                                                                 ReadControl* control, Links links)
{
    auto opened = open(path, links);
    if (auto* failure = std::get_if<Failure>(&opened))
        return *failure;
    return std::get<RegularFile>(opened).readAll(maxBytes, control);
}

std::optional<RegularFile::Failure> RegularFile::look(const QString& path)
{
    if (path.isEmpty())
        return Failure{Refusal::missing, ENOENT};
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        const int error = errno;
        return Failure{error == ENOENT ? Refusal::missing : Refusal::unreadable, error};
    }
    if (!S_ISREG(status.st_mode))
        return Failure{Refusal::notAFile, 0, kindOf(status.st_mode)};
    return std::nullopt;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_device(other.m_device),
      m_inode(other.m_inode),
      m_size(other.m_size),
      m_modified(other.m_modified),
      m_executable(other.m_executable)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_size = other.m_size;
        m_modified = other.m_modified;
        m_executable = other.m_executable;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

qint64 RegularFile::read(char* into, qint64 length)
{
    for (;;) {
        const ssize_t got = ::read(m_descriptor, into, size_t(length));
        if (got >= 0 || errno != EINTR)
            return qint64(got);
    }
}

// The buffer is what the file measured and one byte to see it grew since:
// asking for the bound at once would reserve it all for as long as the bytes
// are kept.
std::variant<QByteArray, RegularFile::Failure> RegularFile::readAll(qint64 maxBytes, ReadControl* control)
{
    if (m_size > maxBytes)
        return Failure{Refusal::tooLarge, 0};
    QByteArray bytes(qsizetype(std::min(m_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (control) {
            control->throwIfStopped();
            control->report(filled, m_size);
        }
        const qint64 got = read(bytes.data() + filled, std::min<qint64>(bytes.size() - filled, pieceBytes));
        if (got < 0)
            return Failure{Refusal::unreadable, errno};
        if (got == 0)
            break;
        filled += qsizetype(got);
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return Failure{Refusal::tooLarge, 0};
            bytes.resize(qsizetype(std::min(2 * qint64(filled), maxBytes + 1)));
        }
    }
    bytes.truncate(filled);
    return bytes;
}

QString RegularFile::reason(const Failure& failure)
{
    switch (failure.refusal) {
    case Refusal::notAFile:
        switch (failure.kind) {
        case Kind::folder:
            return QStringLiteral("It is a folder, not a file.");
        case Kind::device:
            return QStringLiteral("It is a device, not a file.");
        case Kind::pipe:
            return QStringLiteral("It is a pipe, not a file.");
        case Kind::socket:
            return QStringLiteral("It is a socket, not a file.");
        case Kind::unknown:
            break;
        }
        return QStringLiteral("It is a folder, a device or a pipe, not a file.");
    case Refusal::tooLarge:
        return QStringLiteral("It is larger than such a file can be.");
    case Refusal::missing:
    case Refusal::unreadable:
        break;
    }
    return systemReason(failure.error != 0 ? failure.error : EIO) + u'.';
}

QString RegularFile::named(const QString& path)
{
    // A folder picked with a trailing separator is named by its last part.
    const QFileInfo info(QDir::cleanPath(path));
    return QStringLiteral("\u201C%1\u201D in the folder \u201C%2\u201D")
        .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()));
}

QString RegularFile::unreadable(const QString& path, const QString& reason)
{
    return named(path) + QStringLiteral(" could not be read. ") + reason;
}
