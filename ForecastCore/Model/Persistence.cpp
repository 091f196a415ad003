#include "Model/Persistence.h"

#include "Model/Models.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

ModelContainer::ModelContainer(const QString& path)
    : m_context(std::make_unique<ModelContext>(Persistence::entityTypes(), path))
{
}

namespace Persistence {

const std::vector<const EntityType*>& entityTypes()
{
    static const std::vector<const EntityType*> types = {
        &Project::staticEntityType(),       &BoardColumn::staticEntityType(),    &Epic::staticEntityType(),
        &Person::staticEntityType(),        &Ticket::staticEntityType(),         &TicketEvent::staticEntityType(),
        &TicketComment::staticEntityType(), &ChecklistItem::staticEntityType(),  &TicketLink::staticEntityType(),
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
        throw StoreError(StoreError::Kind::folderNotCreated, QString::fromLocal8Bit(std::strerror(errno)));
    // A file where the folder belongs also reports EEXIST.
    if (!QFileInfo(folder).isDir())
        throw StoreError(StoreError::Kind::folderNotCreated, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

} // namespace

void preparePrivateFolder(const QString& folder)
{
    createPrivateFolder(folder);
    // The folder is the application's own, whoever made it and however: its
    // store is readable by the user alone. The folders above it are the
    // user's and stay as they are.
    if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        throw StoreError(StoreError::Kind::folderNotCreated, QString::fromLocal8Bit(std::strerror(errno)));
}

std::unique_ptr<ModelContainer> openContainer(const QString& path)
{
    preparePrivateFolder(QFileInfo(path).absolutePath());
    return std::make_unique<ModelContainer>(path);
}

std::unique_ptr<ModelContainer> makeContainer(bool inMemory)
{
    if (inMemory)
        return std::make_unique<ModelContainer>(QString());
    return openContainer(defaultStorePath());
}

} // namespace Persistence
