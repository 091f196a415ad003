/*
 * Builds a chain of private folders below the temporary folder and writes files into the last one.
 * The chain is walked one step at a time, each opened folder's descriptor serving as the parent of
 * the next, so a step already checked is not looked up by path again. No descriptor is kept
 * afterwards: the writes go by the path alone.
 */
#include "Reports/MailAttachmentFolder.h"

#include "Model/FileWrite.h"
#include "Model/IntegerText.h"

#include <QDir>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens `name` inside the folder `parent` (a descriptor, or AT_FDCWD for an
// absolute path) as a private folder of this user, creating it when missing.
// Never follows a link; refuses a folder of another user; narrows a folder of
// ours that others could enter.
std::variant<int, QString> openPrivateFolder(int parent, const QString& name, const QString& shownPath)
{
    const QByteArray encoded = QFile::encodeName(name);
    // An existing folder is no failure here, since later messages share the first two steps; the
    // checks below decide whether it will do.
    if (::mkdirat(parent, encoded.constData(), 0700) != 0 && errno != EEXIST)
        return systemReason(errno);
    const int folder = ::openat(parent, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            return shownPath + QStringLiteral(" is not a folder of its own");
        return systemReason(errno);
    }
    struct stat status {};
    if (::fstat(folder, &status) != 0) {
        // Kept first, because close may change errno.
        const int error = errno;
        ::close(folder);
        return systemReason(error);
    }
    if (status.st_uid != ::getuid()) {
        ::close(folder);
        return shownPath + QStringLiteral(" belongs to another user");
    }
    // Any group or other bit counts: 0755 & 077 leaves 055, so such a folder is set to 0700.
    if ((status.st_mode & 077) != 0 && ::fchmod(folder, 0700) != 0) {
        const int error = errno;
        ::close(folder);
        return systemReason(error);
    }
    return folder;
}

} // namespace

std::variant<MailAttachmentFolder, QString> MailAttachmentFolder::create(const QString& area)
{
    const QString temporary = QDir::tempPath();
    const QStringList steps = {QStringLiteral("vendrimo-") + plainIntegerText(::getuid()), area,
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()};
    QString path = temporary;
    int parent = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return systemReason(errno);
    for (const QString& step : steps) {
        path += u'/' + step;
        // The child's descriptor stays valid without its parent's, so the parent is closed on
        // success and failure alike.
        auto opened = openPrivateFolder(parent, step, path);
        ::close(parent);
        if (auto* why = std::get_if<QString>(&opened))
            return *why;
        parent = std::get<int>(opened);
    }
    ::close(parent);
    return MailAttachmentFolder(path);
}

QString MailAttachmentFolder::filePath(const QString& name) const
{
    QString safeName = name;
    safeName.replace(u'/', u'-');
    // A null character would end the path early in a system call.
    safeName.remove(QChar(0));
    return m_path + u'/' + safeName;
}

std::optional<QString> MailAttachmentFolder::write(const QString& name, const QByteArray& bytes) const
{
    return writeWholeFile(filePath(name), bytes, FileAccess::ownerOnly);
}

std::optional<QString> MailAttachmentFolder::write(const QString& name, const FileContent& content) const
{
    return writeWholeFile(filePath(name), content, FileAccess::ownerOnly);
}
