#pragma once

#include "Model/ModelContext.h"
#include "Model/ModelSchema.h"

#include <QString>

#include <memory>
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

// Makes the store's folder private to the user (mode 0700), creating it and
// any missing folder above it, those with mode 0700 too. Throws StoreError.
void preparePrivateFolder(const QString& folder);

// Opens (or creates) the store at `path`, preparing its folder as above.
// Throws StoreError.
std::unique_ptr<ModelContainer> openContainer(const QString& path);

// A store in memory (the fixture of model and service tests), or at the default location.
std::unique_ptr<ModelContainer> makeContainer(bool inMemory);

} // namespace Persistence
