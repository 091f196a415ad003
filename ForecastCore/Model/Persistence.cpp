#include "Model/Persistence.h"

#include "Model/FileWrite.h"
#include "Model/Models.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

ModelContainer::ModelContainer(const QString& path)
    : m_context(std::make_unique<ModelContext>(Persistence::entityTypes(), path))
{
}

namespace Persistence {

const std::vector<const EntityType*>& entityTypes()
{
    static const std::vector<const EntityType*> types = {
        &Project::staticEntityType(),        &BoardColumn::staticEntityType(),    &Epic::staticEntityType(),
        &Person::staticEntityType(),         &Ticket::staticEntityType(),         &TicketEvent::staticEntityType(),
        &TicketComment::staticEntityType(),  &ChecklistItem::staticEntityType(),  &TicketLink::staticEntityType(),
        &TicketFileLink::staticEntityType(), &ForecastRecord::staticEntityType(), &Iteration::staticEntityType(),
        &EpicDependency::staticEntityType(), &Milestone::staticEntityType(),
    };
    return types;
}

Schema schema()
{
    Schema schema;
    for (const EntityType* type : entityTypes())
        schema.entities.push_back(type->info);
    return schema;
}

QString defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Vendrimo/Vendrimo.store");
}

namespace {

// Creates the missing folders of `folder`, each private to the user.
void createPrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder)
        createPrivateFolder(parent);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        throw StoreError(StoreError::Kind::folderNotCreated, systemReason(errno));
    // A file where the folder belongs also reports EEXIST.
    if (!QFileInfo(folder).isDir())
        throw StoreError(StoreError::Kind::folderNotCreated, systemReason(ENOTDIR));
}

} // namespace

void preparePrivateFolder(const QString& folder)
{
    createPrivateFolder(folder);
    // The folder is the application's own, whoever made it and however: its
    // store is readable by the user alone. Only group and other bits are
    // taken away: a folder the user made read-only stays so, and is said to
    // be by requireWritableStore rather than opened up behind their back. The
    // folders above it are the user's and stay as they are.
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        throw StoreError(StoreError::Kind::folderNotCreated, systemReason(errno));
    const mode_t permissions = status.st_mode & 07777;
    if ((permissions & 077) != 0 && ::chmod(QFile::encodeName(folder).constData(), permissions & ~mode_t(077)) != 0) {
        // Only its owner may close a folder up: one of another user's is as
        // closed to this user as a read-only one, and said to be the same way.
        if (errno == EPERM)
            throw StoreError(StoreError::Kind::cannotOpen, readOnlyDetail(folder));
        throw StoreError(StoreError::Kind::folderNotCreated, systemReason(errno));
    }
}

std::optional<QString> unwritablePath(const QString& storePath, const std::function<bool(const QString&)>& canWrite)
{
    // SQLite writes its journal files beside the store: the folder must take
    // new files as well as the store its changes.
    const QString folder = QFileInfo(storePath).absolutePath();
    if (!canWrite(folder))
        return folder;
    for (const QString& file : {storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-shm")})
        if (QFileInfo::exists(file) && !canWrite(file))
            return file;
    return std::nullopt;
}

bool userCanWrite(const QString& path)
{
    // A folder must also be entered to create files in it.
    const int mode = QFileInfo(path).isDir() ? W_OK | X_OK : W_OK;
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

QString readOnlyDetail(const QString& path)
{
    return QStringLiteral("you have no permission to write to %1").arg(QDir::toNativeSeparators(path));
}

void requireWritableStore(const QString& storePath)
{
    if (const auto path = unwritablePath(storePath, userCanWrite))
        throw StoreError(StoreError::Kind::cannotOpen, readOnlyDetail(*path));
}

std::unique_ptr<ModelContainer> openContainer(const QString& path)
{
    preparePrivateFolder(QFileInfo(path).absolutePath());
    requireWritableStore(path);
    return std::make_unique<ModelContainer>(path);
}

std::unique_ptr<ModelContainer> makeContainer(bool inMemory)
{
    if (inMemory)
        return std::make_unique<ModelContainer>(QString());
    return openContainer(defaultStorePath());
}

} // namespace Persistence
