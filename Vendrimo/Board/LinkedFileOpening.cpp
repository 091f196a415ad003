#include "Board/LinkedFileOpening.h"

#include "Model/Models.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <array>

namespace {

// Scripts (shell, Python, Perl, Ruby) and AppImages descend from
// application/x-executable in the shared MIME database.
constexpr std::array runnableTypes = {
    "application/x-executable", "application/x-pie-executable",    "application/x-sharedlib",
    "application/x-desktop",    "application/x-ms-dos-executable", "application/x-msdownload",
    "application/x-msi",        "application/x-java-archive",      "application/vnd.appimage",
};

bool isRunnableType(const QMimeType& type)
{
    for (const char* name : runnableTypes)
        if (type.inherits(QLatin1String(name)))
            return true;
    return false;
}

} // namespace

QString description(FileOpenRefusal refusal)
{
    switch (refusal) {
    case FileOpenRefusal::notVerified:
        return QStringLiteral("This file was not linked on this computer, or it has moved since. "
                              "Add the file again to open it.");
    case FileOpenRefusal::notRegularFile:
        return QStringLiteral("Only a file can be opened from a ticket, not a folder or a device.");
    case FileOpenRefusal::runnable:
        return QStringLiteral("Programs, scripts and launchers are not opened from a ticket. "
                              "Open it from its folder if you trust it.");
    }
    return {};
}

bool isRunnable(const QString& path)
{
    const QFileInfo info(path);
    if (info.permissions().testAnyFlags(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return true;
    const QMimeDatabase types;
    // By name and by content both: a script renamed to ".txt" still starts with
    // its interpreter line, and a launcher may carry any content.
    return isRunnableType(types.mimeTypeForFile(info, QMimeDatabase::MatchExtension))
           || isRunnableType(types.mimeTypeForFile(info, QMimeDatabase::MatchContent));
}

std::optional<FileOpenRefusal> openLinkedFile(const TicketFileLink& link)
{
    return link.withAccess([](const LinkedFile& file) -> std::optional<FileOpenRefusal> {
        if (!file.isGranted())
            return FileOpenRefusal::notVerified;
        const QFileInfo info(file.path());
        if (!info.isFile() || info.isSymLink())
            return FileOpenRefusal::notRegularFile;
        if (isRunnable(file.path()))
            return FileOpenRefusal::runnable;
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.canonicalFilePath()));
        return std::nullopt;
    });
}
