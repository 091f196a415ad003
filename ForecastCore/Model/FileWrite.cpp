#include "Model/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

namespace {

// Writes straight to the descriptor of the file being saved. Qt's own file
// device takes a short write (a disk with a little room left, a file-size
// limit) as written and sets no reason; here the rest is written again, and
// the write that cannot go on says why.
class DescriptorSink final : public QIODevice {
public:
    explicit DescriptorSink(int descriptor) : m_descriptor(descriptor)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override
    {
        struct stat status {};
        return ::fstat(m_descriptor, &status) == 0 ? qint64(status.st_size) : 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // At the device's position, so that the zip writer's seeks back to a
    // header it completes land where they should.
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 written = 0;
        while (written < length) {
            const ssize_t step = ::pwrite(m_descriptor, data + written, size_t(length - written), pos() + written);
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0) {
                // A write that takes nothing and names nothing has met the
                // end of the room there is.
                setErrorString(systemReason(step < 0 ? errno : ENOSPC));
                return -1;
            }
            written += step;
        }
        return written;
    }

private:
    int m_descriptor;
};

// Some file systems say why only when the data reaches the disk; those that
// have no such step say so, which is no failure.
std::optional<QString> syncToDisk(int descriptor)
{
    if (::fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS)
        return std::nullopt;
    return systemReason(errno);
}

// Gives the written file its name only if the name is free: a link fails
// where a rename would replace, and in one step, so a file that appeared
// since the write began is never lost. The save file is then cancelled,
// which removes only its own name.
std::optional<QString> linkIntoPlace(int descriptor, const QString& path)
{
    const QByteArray written = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (::linkat(AT_FDCWD, written.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW) == 0)
        return std::nullopt;
    return systemReason(errno);
}

// Why the file could not be opened for writing, in the system's words: the
// save file's own texts are Qt's ("Existing file … is not writable", "Filename
// refers to a directory") and carry the whole path, so the system is asked
// again for the step that could not be taken, with this process's rights.
QString openFailure(const QString& path, int openError)
{
    const QFileInfo target(path);
    if (target.isDir())
        return systemReason(EISDIR);
    const auto refusal = [](const QString& at) -> std::optional<int> {
        if (::faccessat(AT_FDCWD, QFile::encodeName(at).constData(), W_OK, AT_EACCESS) == 0)
            return std::nullopt;
        return errno;
    };
    if (target.exists()) {
        if (const auto error = refusal(path))
            return systemReason(*error);
    }
    if (const auto error = refusal(target.absolutePath()))
        return systemReason(*error);
    // The new file beside it could not be made for a reason a check of rights
    // does not show (no room for one more file, too many open files).
    return systemReason(openError != 0 ? openError : EIO);
}

} // namespace

std::optional<QString> writeWholeFile(const QString& path, const FileContent& content, FileAccess access,
                                      ExistingFile existing)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return openFailure(path, errno);
    std::optional<QString> failure;
    if (access == FileAccess::ownerOnly && ::fchmod(file.handle(), 0600) != 0)
        failure = systemReason(errno);
    if (!failure) {
        DescriptorSink sink(file.handle());
        failure = content(sink);
    }
    if (!failure)
        failure = syncToDisk(file.handle());
    if (existing == ExistingFile::kept) {
        if (!failure)
            failure = linkIntoPlace(file.handle(), path);
        file.cancelWriting();
        return failure;
    }
    // Nothing went through the save file's own buffer, so its commit only
    // moves the new file into place.
    if (!failure && file.commit())
        return std::nullopt;
    if (!failure)
        failure = file.errorString();
    // The new file is removed, never moved into place.
    file.cancelWriting();
    return failure;
}

FileContent bytesContent(QByteArray bytes)
{
    return [bytes = std::move(bytes)](QIODevice& out) -> std::optional<QString> {
        if (out.write(bytes) != bytes.size())
            return out.errorString();
        return std::nullopt;
    };
}

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes, FileAccess access,
                                      ExistingFile existing)
{
    return writeWholeFile(path, bytesContent(bytes), access, existing);
}

QString saveFailure(const QString& path, const QString& reason)
{
    const QFileInfo info(path);
    QString sentence = QStringLiteral("\u201C%1\u201D couldn\u2019t be saved in the folder \u201C%2\u201D.")
                           .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()));
    if (!reason.isEmpty())
        sentence += u' ' + reason + (reason.endsWith(u'.') ? QString() : QStringLiteral("."));
    return sentence;
}

QString savedBefore(const QStringList& fileNames)
{
    if (fileNames.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& name : fileNames)
        quoted << u'\u201C' + name + u'\u201D';
    const QString last = quoted.takeLast();
    const QString list = quoted.isEmpty() ? last : quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral(" Saved before it: ") + list + u'.';
}
