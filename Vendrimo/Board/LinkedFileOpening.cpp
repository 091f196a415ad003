#include "Board/LinkedFileOpening.h"

#include "Model/FileLinkToken.h"
#include "Model/Models.h"
#include "Model/RegularFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <array>
#include <variant>

namespace {

// Scripts (shell, Python, Perl, Ruby) and AppImages descend from
// application/x-executable in the shared MIME database.
constexpr std::array runnableTypes = {
    "application/x-executable", "application/x-pie-executable",    "application/x-sharedlib",
    "application/x-desktop",    "application/x-ms-dos-executable", "application/x-msdownload",
    "application/x-msi",        "application/x-java-archive",      "application/vnd.appimage",
};

// As much of the head as the shared MIME database's content rules look at.
constexpr qsizetype contentBytes = 16 * 1024;

bool isRunnableType(const QMimeType& type)
{
    for (const char* name : runnableTypes)
        if (type.inherits(QLatin1String(name)))
            return true;
    return false;
}

} // namespace

bool isRunnable(const QString& fileName, bool executable, const QByteArray& head)
{
    if (executable)
        return true;
    const QMimeDatabase types;
    // By name and by content both: a script renamed to ".txt" still starts with
    // its interpreter line, and a launcher may carry any content.
    return isRunnableType(types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension))
           || isRunnableType(types.mimeTypeForData(head));
}

std::optional<QString> openLinkedFile(const TicketFileLink& link)
{
    return link.withAccess([&link](const LinkedFile& file) -> std::optional<QString> {
        // Its type is told from the file opened here, not from its path
        // again: a pipe swapped in meanwhile would hold the window.
        auto opened = file.open();
        if (const auto* refusal = std::get_if<LinkedFile::Refusal>(&opened)) {
            // The same sentence the link was refused with when it was added.
            if (refusal->failure)
                return RegularFile::unreadable(link.path(), RegularFile::reason(*refusal->failure));
            return RegularFile::named(link.path())
                   + QStringLiteral(" was not linked on this computer, or it has moved since. Add the file again to "
                                    "open it.");
        }
        RegularFile& picked = std::get<RegularFile>(opened);
        QByteArray head(contentBytes, Qt::Uninitialized);
        const qint64 got = picked.read(head.data(), head.size());
        head.truncate(qsizetype(std::max<qint64>(got, 0)));
        if (isRunnable(QFileInfo(file.path()).fileName(), picked.isExecutable(), head))
            return QStringLiteral("Programs, scripts and launchers are not opened from a ticket. "
                                  "Open it from its folder if you trust it.");
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.path()));
        return std::nullopt;
    });
}
