#pragma once

#include "Model/ModelContext.h"
#include "Model/ModelSchema.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The database container: the store of the fourteen persistent classes and the
// main model context over it. It lives as long as the application.
class ModelContainer {
public:
    // An empty path keeps the store in memory. Throws StoreError.
    explicit ModelContainer(const QString& path);
    ModelContext& mainContext() { return *m_context; }

private:
    std::unique_ptr<ModelContext> m_context;
};

namespace Persistence {

// The schema at version 1.0.0: the fourteen classes in their fixed order with
// their declared properties. Built afresh on every call.
Schema schema();

// The classes in schema order, as the store needs them.
const std::vector<const EntityType*>& entityTypes();

// Where the application keeps its store: Vendrimo/Vendrimo.store in the user's data folder.
QString defaultStorePath();

// Makes the store's folder private to the user, creating it and any missing
// folder above it with mode 0700, and taking the group's and others' bits
// off an existing one. Never adds a permission. Throws StoreError:
// cannotOpen with readOnlyDetail for a folder of another user's that it
// cannot close up.
void preparePrivateFolder(const QString& folder);

// The first of the store's folder, the store and its journal files (those
// that exist) that `canWrite` refuses; none when every change can be saved.
std::optional<QString> unwritablePath(const QString& storePath, const std::function<bool(const QString&)>& canWrite);
// Whether this process may write to `path` (and enter it, for a folder).
bool userCanWrite(const QString& path);
// Throws StoreError::Kind::cannotOpen with readOnlyDetail of the
// unwritablePath, so that a store the user cannot change is never opened as
// if they could.
void requireWritableStore(const QString& storePath);
// "you have no permission to write to " and the path.
QString readOnlyDetail(const QString& path);

// Opens (or creates) the store at `path`, preparing its folder as above and
// refusing a store that cannot be written. Throws StoreError.
std::unique_ptr<ModelContainer> openContainer(const QString& path);

// A store in memory (the fixture of model and service tests), or at the default location.
std::unique_ptr<ModelContainer> makeContainer(bool inMemory);

} // namespace Persistence
