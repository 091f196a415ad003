#include "Model/ModelContext.h"

#include "Model/RegularFile.h"
#include "Model/ResourceError.h"
#include "Model/WalCheckpointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>

namespace {

constexpr int defaultBusyTimeoutMs = 5000;
constexpr int autosaveDelayMs = 1000;
// Marks our files among SQLite databases ("VDMO").
constexpr qint64 applicationID = 0x56444D4F;

QString sqlType(const PropertyInfo& property)
{
    switch (property.type) {
    case PropertyType::uuid:
    case PropertyType::bytes:
    case PropertyType::toOne:
        return QStringLiteral("BLOB");
    case PropertyType::integer:
    case PropertyType::boolean:
        return QStringLiteral("INTEGER");
    case PropertyType::real:
    case PropertyType::instant:
        return QStringLiteral("REAL");
    case PropertyType::text:
    case PropertyType::integerList:
    case PropertyType::textList:
    case PropertyType::toMany:
        break;
    }
    return QStringLiteral("TEXT");
}

StoreError openFailure(const Sqlite::Failure& failure)
{
    switch (failure.code & 0xff) {
    case SQLITE_NOTADB:
        return StoreError(StoreError::Kind::notADatabase, failure.message);
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return StoreError(StoreError::Kind::damaged, failure.message);
    default:
        return StoreError(StoreError::Kind::cannotOpen, failure.message);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// StoreError

StoreError::StoreError(Kind kind, const QString& detail)
    : UserFacingError(sentenceFor(kind, detail)), m_kind(kind), m_detail(detail)
{
}

QString StoreError::sentenceFor(Kind kind, const QString& detail)
{
    switch (kind) {
    case Kind::folderNotCreated:
        return QStringLiteral("The folder for the database could not be created (%1).").arg(detail);
    case Kind::cannotOpen:
        return QStringLiteral("The database file could not be opened (%1).").arg(detail);
    case Kind::notADatabase:
        return QStringLiteral("The file is not a Vendrimo database.");
    case Kind::damaged:
        return QStringLiteral("The database file is damaged and cannot be read (%1).").arg(detail);
    case Kind::otherVersion:
        return QStringLiteral("The database was written with schema version %1; this version of Vendrimo reads "
                              "only version 1.0.0.")
            .arg(detail);
    case Kind::saveFailed:
        return QStringLiteral("The changes could not be saved (%1) and were undone.").arg(detail);
    }
    return {};
}

// ---------------------------------------------------------------------------
// ModelChange

bool ModelChange::touches(const ModelObject* object) const
{
    auto* o = const_cast<ModelObject*>(object);
    return inserted.contains(o) || updated.contains(o) || deleted.contains(o);
}

// ---------------------------------------------------------------------------
// ModelObject

ModelObject::ModelObject() : m_id(QUuid::createUuid()) {}

ModelObject::~ModelObject() = default;

void ModelObject::setID(const QUuid& id)
{
    if (m_context)
        qFatal("A model object's id can change only before it is inserted.");
    m_id = id;
}

void ModelObject::willChange(bool attribute)
{
    if (m_context)
        m_context->noteChange(this, attribute);
}

void ModelObject::willChangeField(const void* field)
{
    if (m_context)
        m_context->noteChange(this, true, field);
}

void ModelObject::requireLinkable(const ModelObject* target) const
{
    if (!m_context)
        qFatal("%s: insert a model object into the context before relating it.", qPrintable(entityType().info.name));
    if (target && (target->m_context != m_context || (target->m_flags & (Deleted | Dead))))
        qFatal("%s: a relationship must join two live objects of one context.", qPrintable(entityType().info.name));
}

void ModelObject::noteRelatedChange(ModelObject* target)
{
    if (m_context)
        m_context->noteRelated(target);
}

void ModelObject::requireLoaded(const EntityType& type) const
{
    if (m_context)
        m_context->requireLoaded(type);
}

// ---------------------------------------------------------------------------
// List columns

namespace {

QString integersToJson(std::span<const qint64> integers)
{
    QString json = QStringLiteral("[");
    for (std::size_t i = 0; i < integers.size(); ++i) {
        if (i > 0)
            json += QLatin1Char(',');
        json += QString::number(integers[i]); // integers only: no locale or rounding involved
    }
    json += QLatin1Char(']');
    return json;
}

} // namespace

QString integerListToJson(const QList<qint64>& list)
{
    return integersToJson(std::span(list.constData(), static_cast<std::size_t>(list.size())));
}

QList<qint64> integerListFromJson(const QString& json)
{
    QList<qint64> list;
    if (json.size() <= 2)
        return list;
    const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
    list.reserve(array.size());
    for (const QJsonValue& value : array)
        list.append(value.toInteger());
    return list;
}

QString textListToJson(const QStringList& list)
{
    if (list.isEmpty())
        return QStringLiteral("[]");
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

QStringList textListFromJson(const QString& json)
{
    QStringList list;
    if (json.size() <= 2)
        return list;
    const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
    list.reserve(array.size());
    for (const QJsonValue& value : array)
        list.append(value.toString());
    return list;
}

// ---------------------------------------------------------------------------
// ModelContext

namespace {

// The texts the loading lets equal rows share: short ones, and a few hundred
// of them a column, enough for names that repeat and little for ones that do not.
constexpr qsizetype sharedTextLength = 64;
constexpr qsizetype mostSharedTexts = 512;

// The classes loaded on first use are read while the application is idle, in
// slices short enough that a key press or a frame waiting behind one is not felt.
constexpr qint64 idleSliceNs = 4'000'000;
constexpr qint64 idleSliceRows = 256;

// Sends the notification of direct edits; posted to the context only.
constexpr auto notificationEvent = static_cast<QEvent::Type>(QEvent::User);

// Room for one more element, made before a change that must not stop half-way.
template <class T>
void makeRoomForOne(std::vector<T>& vector)
{
    if (vector.size() == vector.capacity())
        vector.reserve(vector.size() * 2 + 16);
}

} // namespace

struct ModelContext::Table {
    const EntityType* type = nullptr;
    std::vector<ModelObject*> objects; // in creation order; may hold dead objects until compacted
    qsizetype dead = 0;
    QHash<QUuid, ModelObject*> byID;
    qint64 nextSeq = 1;
    Sqlite::Statement insert;
    // The UPDATEs of each set of changed columns, prepared on first use: a save
    // writes only what changed, so renumbering cards rewrites neither their text
    // nor the indexed id. One statement takes many rows, in one of a few sizes.
    static constexpr std::array<int, 4> updateRows = {256, 32, 4, 1};
    std::unordered_map<ColumnSet, std::array<Sqlite::Statement, updateRows.size()>> updates;
    Sqlite::Statement erase;
    ColumnSet attributes = 0; // every attribute column but the id
    // Whether every row of the store has been read, the last one read, the
    // statement that reads on from there and, while reading, the short texts
    // that equal rows share (see loadAll).
    bool complete = true;
    // What reading the rest met when the store is damaged there: it is never
    // read again, and whoever asks is told the same.
    std::optional<StoreError> unreadable;
    bool unreadableReported = false;
    // The lowest row not read yet. Rows are numbered from 1, but a store edited
    // by hand may number some 0 or below, and those are read too.
    qint64 readFrom = std::numeric_limits<qint64>::min();
    Sqlite::Statement select;
    std::vector<QSet<QString>> repeated;
    // Offsets of the attribute members in an object (from ModelObject), with their column.
    std::vector<std::pair<std::ptrdiff_t, std::size_t>> fields;

    ~Table()
    {
        for (ModelObject* o : objects)
            delete o;
    }
};

ModelContext::ModelContext(const std::vector<const EntityType*>& entities, const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_thread(QThread::currentThread())
{
    for (const EntityType* type : entities) {
        if (type->columns.size() > sizeof(ColumnSet) * 8)
            qFatal("%s has more stored properties than a save can track.", qPrintable(type->info.name));
        for (const EntityType::Column& column : type->columns)
            if (column.isReference() && column.target().loadedOnFirstUse)
                qFatal("%s refers to %s, which is loaded on first use.", qPrintable(type->info.name),
                       qPrintable(column.target().info.name));
        auto table = std::make_unique<Table>();
        table->type = type;
        table->complete = !type->loadedOnFirstUse;
        for (std::size_t i = 1; i < type->columns.size(); ++i)
            if (!type->columns[i].isReference())
                table->attributes |= ColumnSet{1} << i;
        m_tables.push_back(std::move(table));
    }
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(autosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &ModelContext::autosave);
    m_idleReading.setInterval(0);
    connect(&m_idleReading, &QTimer::timeout, this, &ModelContext::readWhileIdle);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ModelContext::autosave);
    openStore();
}

ModelContext::~ModelContext() = default;

void ModelContext::requireOwningThread() const
{
    if (QThread::currentThread() != m_thread)
        qFatal("The model context was used from a thread other than the one that owns it.");
}

ModelContext::Table& ModelContext::tableOf(const EntityType& type) const
{
    for (const auto& table : m_tables)
        if (table->type == &type)
            return *table;
    qFatal("%s is not part of this context's schema.", qPrintable(type.info.name));
}

std::size_t ModelContext::tableIndex(const Table& table) const
{
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].get() == &table)
            return i;
    return 0;
}

Schema ModelContext::schema() const
{
    Schema schema;
    for (const auto& table : m_tables)
        schema.entities.push_back(table->type->info);
    return schema;
}

// --- opening ---------------------------------------------------------------

void ModelContext::openStore()
{
    // SQLite opens the store and the files beside it by their paths and reads
    // them as it finds them: a folder, device or pipe in the place of any is
    // named here rather than met as an input and output error, or, for a
    // device, read.
    if (!isInMemory())
        for (const QString& file : {m_path, m_path + QStringLiteral("-wal"), m_path + QStringLiteral("-shm"),
                                    m_path + QStringLiteral("-journal")}) {
            const auto opened = RegularFile::open(file);
            const auto* failure = std::get_if<RegularFile::Failure>(&opened);
            if (failure && failure->refusal == RegularFile::Refusal::notAFile)
                throw StoreError(StoreError::Kind::cannotOpen,
                                 QStringLiteral("%1 is not a file").arg(QDir::toNativeSeparators(file)));
        }
    try {
        m_db.open(m_path);
    } catch (const Sqlite::Failure& failure) {
        throw StoreError(StoreError::Kind::cannotOpen, failure.message);
    }
    // A refused file must stay byte for byte as it was, so nothing is written
    // until the file is known to be ours or blank; closing would otherwise
    // copy another program's write-ahead log into its database.
    const QStringList companions =
        isInMemory() ? QStringList() : QStringList{m_path + QStringLiteral("-wal"), m_path + QStringLiteral("-shm")};
    QStringList companionsBefore;
    for (const QString& companion : companions)
        if (QFileInfo::exists(companion))
            companionsBefore << companion;
    sqlite3_db_config(m_db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool identified = false;
    // A refusal also takes away the empty log files that reading left beside it.
    const auto closeRefused = [&] {
        m_db.close();
        if (identified)
            return;
        for (const QString& companion : companions)
            if (!companionsBefore.contains(companion))
                QFile::remove(companion);
    };
    try {
        sqlite3_busy_timeout(m_db.handle(), defaultBusyTimeoutMs);
        // Reading the catalogue is the first access to the file: a file that is not
        // a database fails here, before anything is written to it.
        Sqlite::Statement probe = m_db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        probe.step();
        const qint64 objectCount = probe.columnInt(0);
        probe = {};
        if (objectCount == 0)
            checkBlank();
        else
            checkVersion();
        identified = true;
        sqlite3_db_config(m_db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        if (!isInMemory()) {
            Sqlite::Statement wal = m_db.prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
            wal.step();
            // Every commit waits for the disk. NORMAL would keep the file sound too,
            // but a power cut could then take back saves the user already saw
            // succeed, everything since the last checkpoint; the wait is a
            // few milliseconds, within what a drop on the board may take.
            m_db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
            // The loading reads each page once: a page cache as large as the
            // saves' would only hold the whole file in memory meanwhile.
            m_db.exec(QStringLiteral("PRAGMA cache_size=-2048"));
        }
        if (objectCount == 0) {
            createTables();
            // A new store has nothing to read later.
            for (const auto& table : m_tables)
                table->complete = true;
        }
        for (const auto& table : m_tables) {
            const EntityInfo& info = table->type->info;
            const QString name = Sqlite::quoted(info.name);
            QStringList columns;
            QStringList placeholders;
            for (const EntityType::Column& column : table->type->columns) {
                columns << Sqlite::quoted(info.properties[static_cast<std::size_t>(column.property)].name);
                placeholders << QStringLiteral("?");
            }
            table->insert =
                m_db.prepare(QStringLiteral("INSERT INTO %1(\"seq\",%2) VALUES(?,%3)")
                                 .arg(name, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
            // Deletions go many rows to a statement: a project's delete removes hundreds of thousands.
            table->erase = m_db.prepare(
                QStringLiteral("DELETE FROM %1 WHERE \"seq\" IN (SELECT value FROM json_each(?))").arg(name));
        }
        loadAll();
        if (!isInMemory())
            m_db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    } catch (const Sqlite::Failure& failure) {
        closeRefused();
        throw openFailure(failure);
    } catch (...) {
        closeRefused();
        throw;
    }
    if (!isInMemory())
        m_checkpointer = std::make_unique<WalCheckpointer>(m_db.handle(), m_path);
}

void ModelContext::checkBlank()
{
    // An empty database that another program has already marked as its own.
    const qint64 id = storedApplicationID();
    if (id != 0 && id != applicationID)
        throw StoreError(StoreError::Kind::notADatabase, QString());
}

qint64 ModelContext::storedApplicationID()
{
    Sqlite::Statement id = m_db.prepare(QStringLiteral("PRAGMA application_id"));
    id.step();
    return id.columnInt(0);
}

void ModelContext::createTables()
{
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        m_db.exec(QStringLiteral("CREATE TABLE \"Metadata\"(\"key\" TEXT PRIMARY KEY, \"value\" TEXT NOT NULL)"));
        Sqlite::Statement version =
            m_db.prepare(QStringLiteral("INSERT INTO \"Metadata\"(\"key\",\"value\") VALUES('schemaVersion',?)"));
        version.bind(1, SchemaVersion{}.text());
        version.run();
        for (const auto& table : m_tables) {
            const EntityInfo& info = table->type->info;
            QStringList definitions{QStringLiteral("\"seq\" INTEGER PRIMARY KEY")};
            for (const PropertyInfo& property : info.properties) {
                if (!property.isStored())
                    continue;
                QString definition = Sqlite::quoted(property.name) + QLatin1Char(' ') + sqlType(property);
                if (!property.optional)
                    definition += QStringLiteral(" NOT NULL");
                if (property.unique)
                    definition += QStringLiteral(" UNIQUE");
                definitions << definition;
            }
            m_db.exec(QStringLiteral("CREATE TABLE %1(%2)")
                          .arg(Sqlite::quoted(info.name), definitions.join(QStringLiteral(", "))));
        }
        m_db.exec(QStringLiteral("PRAGMA application_id=%1").arg(applicationID));
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void ModelContext::checkVersion()
{
    if (storedApplicationID() != applicationID)
        throw StoreError(StoreError::Kind::notADatabase, QString());
    Sqlite::Statement version =
        m_db.prepare(QStringLiteral("SELECT \"value\" FROM \"Metadata\" WHERE \"key\"='schemaVersion'"));
    if (!version.step())
        throw StoreError(StoreError::Kind::damaged, QStringLiteral("no schema version"));
    const QString stored = version.columnText(0);
    if (stored != SchemaVersion{}.text())
        throw StoreError(StoreError::Kind::otherVersion, stored);
}

void ModelContext::loadAll()
{
    std::vector<PendingLink> links;
    for (const auto& table : m_tables)
        if (table->complete)
            readRows(*table, -1, links);
    resolve(links);
    const bool deferred = std::any_of(m_tables.begin(), m_tables.end(), [](const auto& t) { return !t->complete; });
    if (deferred && QCoreApplication::instance())
        m_idleReading.start();
}

void ModelContext::readRows(Table& table, qint64 rows, std::vector<PendingLink>& links)
{
    const EntityType& type = *table.type;
    if (!table.select.isValid()) {
        QStringList columns;
        for (const EntityType::Column& column : type.columns)
            columns << Sqlite::quoted(type.info.properties[static_cast<std::size_t>(column.property)].name);
        table.select =
            m_db.prepare(QStringLiteral("SELECT \"seq\",%1 FROM %2 WHERE \"seq\">=? ORDER BY \"seq\" LIMIT ?")
                             .arg(columns.join(QLatin1Char(',')), Sqlite::quoted(type.info.name)));
        // Short texts repeat from row to row (the column names of hundreds of
        // thousands of events): equal ones share one copy.
        table.repeated.assign(type.columns.size(), {});
    }
    Sqlite::Statement& select = table.select;
    select.reset();
    select.bind(1, table.readFrom);
    select.bind(2, rows); // SQLite reads a negative limit as none
    qint64 read = 0;
    bool atLargest = false;
    while (select.step()) {
        std::unique_ptr<ModelObject> owned(type.makeEmpty());
        ModelObject* object = owned.get();
        object->m_seq = select.columnInt(0);
        object->m_context = this;
        // Owned by the table from here; a read that fails takes it out again (forgetRowsSince).
        table.objects.push_back(object);
        owned.release();
        for (std::size_t i = 0; i < type.columns.size(); ++i) {
            const EntityType::Column& column = type.columns[i];
            const int index = static_cast<int>(i) + 1;
            if (column.isReference()) {
                if (!select.columnIsNull(index))
                    links.push_back({object, &column, StoredValue<QUuid>::fromSql(select.column(index))});
            } else {
                SqlValue value = select.column(index);
                if (auto* text = std::get_if<QString>(&value); text && text->size() <= sharedTextLength) {
                    QSet<QString>& seen = table.repeated[i];
                    if (const auto it = seen.constFind(*text); it != seen.constEnd())
                        *text = *it;
                    else if (seen.size() < mostSharedTexts)
                        seen.insert(*text);
                }
                column.write(*object, value);
            }
        }
        table.byID.insert(object->m_id, object);
        // A row at the top of the range, which only an edit by hand makes,
        // leaves no next row number (insertObject refuses one) and no row after it.
        atLargest = object->m_seq == std::numeric_limits<qint64>::max();
        table.readFrom = atLargest ? object->m_seq : object->m_seq + 1;
        table.nextSeq = table.readFrom;
        ++read;
    }
    if (rows < 0 || read < rows || atLargest) {
        table.complete = true;
        table.select = {};
        table.repeated = {};
    }
}

void ModelContext::resolve(const std::vector<PendingLink>& links)
{
    for (const PendingLink& link : links) {
        // A reference to a missing object reads as no reference.
        if (ModelObject* target = tableOf(link.column->target()).byID.value(link.target))
            link.column->attach(*link.object, target);
    }
}

void ModelContext::requireLoaded(const EntityType& type) const { requireComplete(tableOf(type)); }

bool ModelContext::loadIfReadable(const EntityType& type) const
{
    Table& table = tableOf(type);
    if (table.complete)
        return true;
    auto* self = const_cast<ModelContext*>(this);
    try {
        requireComplete(table);
    } catch (const StoreError& error) {
        self->reportUnreadable(table, error.sentence());
        return false;
    }
    return true;
}

bool ModelContext::isLoaded(const EntityType& type) const { return tableOf(type).complete; }

bool ModelContext::isUnreadable(const EntityType& type) const { return tableOf(type).unreadable.has_value(); }

void ModelContext::requireComplete(Table& table) const
{
    if (table.complete)
        return;
    requireOwningThread();
    // Reading what was always in the store changes nothing a reader could see
    // before: the context is logically the same.
    const_cast<ModelContext*>(this)->readRest(table);
}

ModelContext::ReadMark ModelContext::readMark(const Table& table)
{
    return {table.objects.size(), table.readFrom, table.nextSeq};
}

void ModelContext::readRest(Table& table)
{
    if (table.unreadable)
        throw *table.unreadable;
    const ReadMark mark = readMark(table);
    std::vector<PendingLink> links;
    try {
        readRows(table, -1, links);
    } catch (const Sqlite::Failure& failure) {
        resolveOrForget(table, mark, links);
        if (failure.isOutOfMemory())
            throw std::bad_alloc(); // the next reader reads on from here
        StoreError error = openFailure(failure);
        // Reading again would only meet the same damage, and take as long.
        if (error.kind() == StoreError::Kind::damaged || error.kind() == StoreError::Kind::notADatabase)
            table.unreadable = error;
        throw error;
    } catch (...) {
        forgetRowsSince(table, mark);
        throw;
    }
    resolveOrForget(table, mark, links);
}

void ModelContext::resolveOrForget(Table& table, const ReadMark& mark, const std::vector<PendingLink>& links)
{
    try {
        resolve(links);
    } catch (...) {
        forgetRowsSince(table, mark);
        throw;
    }
}

void ModelContext::forgetRowsSince(Table& table, const ReadMark& mark) noexcept
{
    // A row read but not linked, or linked to some of its targets only, would
    // show a part of what the store holds; the next reader reads it whole.
    for (std::size_t i = mark.objects; i < table.objects.size(); ++i) {
        ModelObject* object = table.objects[i];
        for (const EntityType::Column& column : table.type->columns)
            if (column.isReference())
                column.detach(*object);
        if (table.byID.value(object->m_id) == object)
            table.byID.remove(object->m_id);
        delete object;
    }
    table.objects.resize(mark.objects);
    table.readFrom = mark.readFrom;
    table.nextSeq = mark.nextSeq;
    table.complete = false;
    // Read afresh from the mark: the statement may be half prepared, or half way through its rows.
    table.select = {};
    table.repeated = {};
}

void ModelContext::reportUnreadable(Table& table, const QString& description)
{
    if (table.unreadableReported)
        return;
    table.unreadableReported = table.unreadable.has_value();
    emit readFailed(description);
}

void ModelContext::readWhileIdle()
{
    // A class the store cannot give is left for its first use to report again.
    const auto next =
        std::find_if(m_tables.begin(), m_tables.end(), [](const auto& t) { return !t->complete && !t->unreadable; });
    if (next == m_tables.end()) {
        m_idleReading.stop();
        return;
    }
    Table& table = **next;
    QElapsedTimer slice;
    slice.start();
    const ReadMark mark = readMark(table);
    std::vector<PendingLink> links;
    try {
        try {
            while (!table.complete && slice.nsecsElapsed() < idleSliceNs)
                readRows(table, idleSliceRows, links);
        } catch (const Sqlite::Failure&) {
            resolveOrForget(table, mark, links);
            throw;
        } catch (...) {
            forgetRowsSince(table, mark);
            throw;
        }
        resolveOrForget(table, mark, links);
    } catch (const Sqlite::Failure&) {
        // The rows up to the damage are in; reading the rest once more finds
        // where it lies and remembers it for every later reader.
        try {
            readRest(table);
        } catch (const StoreError& error) {
            if (!table.unreadable)
                m_idleReading.stop(); // not damage: the first use reads again
            reportUnreadable(table, error.sentence());
        } catch (const std::bad_alloc&) {
            m_idleReading.stop();
        }
    } catch (const std::bad_alloc&) {
        // The slice is taken out again; the first use reads it, when there may be memory again.
        m_idleReading.stop();
    }
}

// --- changes ---------------------------------------------------------------

void ModelContext::insertObject(std::unique_ptr<ModelObject> owned)
{
    requireOwningThread();
    ModelObject* object = owned.get();
    if (!object)
        qFatal("A null model object cannot be inserted.");
    if (object->m_context)
        qFatal("%s is already in a model context.", qPrintable(object->entityType().info.name));
    Table& table = tableOf(object->entityType());
    // Its row number follows every stored row, and its id is checked against theirs.
    requireComplete(table);
    // The largest row number is never given, so that one always follows the last.
    if (table.nextSeq == std::numeric_limits<qint64>::max())
        throw StoreError(StoreError::Kind::saveFailed,
                         QStringLiteral("no row number is left in the table %1").arg(object->entityType().info.name));
    // Whatever may fail comes first: until the object joins, a failure frees it
    // with nothing listing it; once it has joined, it is a new object like any
    // other, which an undo takes out again.
    makeRoomForOne(m_touched);
    // A second object with a used id stays out of the map; saving it fails on the unique id.
    const bool listedByID = !table.byID.contains(object->m_id);
    if (listedByID) {
        table.byID.insert(object->m_id, object);
    }
    try {
        table.objects.push_back(object);
    } catch (...) {
        if (listedByID)
            table.byID.remove(object->m_id);
        throw;
    }
    owned.release();
    object->m_context = this;
    object->m_seq = table.nextSeq++;
    object->m_flags = ModelObject::New;
    m_touched.push_back(object); // room was made above
    batch(object, &ModelChange::inserted);
}

void ModelContext::keepSavedState(ModelObject* object)
{
    if (object->m_flags & (ModelObject::New | ModelObject::Dirty))
        return;
    // Everything is kept before the object counts as changed: a failure on the
    // way leaves it as if it had not been touched, never changed without a saved state.
    makeRoomForOne(m_touched);
    ModelSnapshot& snapshot = m_snapshots.emplace_back();
    snapshot.references = m_savedReferences.size();
    for (const EntityType::Column& column : object->entityType().columns)
        if (column.isReference())
            m_savedReferences.push_back(column.referenced(*object));
    object->m_snapshot = &snapshot;
    object->m_flags |= ModelObject::Dirty;
    m_touched.push_back(object);
}

void ModelContext::noteChange(ModelObject* object, bool attribute, const void* field)
{
    requireOwningThread();
    if (object->m_flags & (ModelObject::Deleted | ModelObject::Dead))
        qFatal("A deleted %s was changed.", qPrintable(object->entityType().info.name));
    keepSavedState(object);
    // A new object has no saved state to keep.
    if (attribute && object->m_snapshot)
        keepSavedValues(*object, field);
    batch(object, &ModelChange::updated);
}

void ModelContext::keepSavedValues(ModelObject& object, const void* field)
{
    Table& table = tableOf(object.entityType());
    const auto& columns = table.type->columns;
    ColumnSet wanted = table.attributes;
    if (field) {
        if (table.fields.empty()) {
            const auto* base = reinterpret_cast<const char*>(&object);
            for (std::size_t i = 1; i < columns.size(); ++i)
                if (!columns[i].isReference())
                    table.fields.emplace_back(static_cast<const char*>(columns[i].field(object)) - base, i);
        }
        const std::ptrdiff_t offset = static_cast<const char*>(field) - reinterpret_cast<const char*>(&object);
        // A member that is no column keeps every attribute, as a change of unknown fields does.
        for (const auto& [at, column] : table.fields)
            if (at == offset)
                wanted = ColumnSet{1} << column;
    }
    ModelSnapshot& snapshot = *object.m_snapshot;
    wanted &= ~snapshot.keptAttributes;
    // A column counts as kept only once its value is: a failure half-way leaves
    // the rest to be kept by the next change.
    for (; wanted != 0; wanted &= wanted - 1) {
        const auto column = static_cast<std::size_t>(std::countr_zero(wanted));
        m_savedValues.push_back({&object, column, columns[column].keep(object)});
        snapshot.keptAttributes |= ColumnSet{1} << column;
    }
}

void ModelContext::noteRelated(ModelObject* object)
{
    if (object && !(object->m_flags & (ModelObject::Deleted | ModelObject::Dead)))
        batch(object, &ModelChange::updated);
}

void ModelContext::batch(ModelObject* object, QSet<ModelObject*> ModelChange::*set)
{
    constexpr std::uint8_t asInserted = ModelObject::BatchedAsInserted;
    constexpr std::uint8_t asDeleted = ModelObject::BatchedAsDeleted;
    const std::uint8_t wanted = set == &ModelChange::inserted  ? asInserted
                                : set == &ModelChange::deleted ? asDeleted
                                                               : 0;
    if (object->m_flags & ModelObject::Batched) {
        // An update never moves an object out of the inserted or deleted set.
        if (wanted != 0)
            object->m_flags = static_cast<std::uint8_t>((object->m_flags & ~(asInserted | asDeleted)) | wanted);
        return;
    }
    // The project before the change; the one after it is added when the batch is sent.
    const QUuid project = object->owningProjectID();
    if (!project.isNull() && project != m_lastPendingProject) {
        m_pendingProjects.insert(project);
        m_lastPendingProject = project;
    }
    m_batched.push_back(object);
    object->m_flags |= ModelObject::Batched | wanted;
    scheduleNotification();
}

void ModelContext::scheduleNotification()
{
    if (m_notificationScheduled)
        return;
    // The event is made here rather than inside Qt, where a failed allocation
    // could not pass: here it throws like any other, before anything changed.
    auto notification = std::make_unique<QEvent>(notificationEvent);
    QCoreApplication::postEvent(this, notification.release());
    m_notificationScheduled = true;
}

bool ModelContext::event(QEvent* event)
{
    if (event->type() != notificationEvent)
        return QObject::event(event);
    m_notificationScheduled = false;
    try {
        emitPending(ModelChange::Cause::edit);
    } catch (const std::bad_alloc&) {
        // The batch stays as it is; the save the timer starts names it.
    }
    if (hasChanges())
        m_autosave.start();
    return true;
}

void ModelContext::processPendingChanges()
{
    requireOwningThread();
    emitPending(ModelChange::Cause::edit);
    if (hasChanges())
        m_autosave.start();
}

ModelChange ModelContext::pendingChange(ModelChange::Cause cause) const
{
    ModelChange change;
    change.cause = cause;
    change.projectIDs = m_pendingProjects;
    // Objects batched together mostly share their project and class: the sets
    // are asked only when they differ from the one before.
    QUuid previousProject;
    const EntityType* previousType = nullptr;
    for (ModelObject* object : m_batched) {
        const std::uint8_t flags = object->m_flags;
        if (flags & ModelObject::BatchedAsInserted) {
            change.inserted.insert(object);
        } else if (flags & ModelObject::BatchedAsDeleted) {
            change.deleted.insert(object);
            change.deletedIDs.insert(object->m_id);
        } else {
            change.updated.insert(object);
        }
        if (const EntityType* type = &object->entityType(); type != previousType) {
            change.entityTypes.insert(type);
            previousType = type;
        }
        if (!(flags & (ModelObject::Deleted | ModelObject::Dead))) {
            const QUuid project = object->owningProjectID();
            if (!project.isNull() && project != previousProject) {
                change.projectIDs.insert(project);
                previousProject = project;
            }
        }
    }
    return change;
}

void ModelContext::announce(const ModelChange& change) noexcept
{
    for (ModelObject* object : m_batched)
        object->m_flags &= static_cast<std::uint8_t>(
            ~(ModelObject::Batched | ModelObject::BatchedAsInserted | ModelObject::BatchedAsDeleted));
    m_batched.clear();
    m_pendingProjects = QSet<QUuid>();
    m_lastPendingProject = QUuid();
    if (change.isEmpty())
        return;
    // By the time the signal goes out the step is stored or undone, and the
    // caller must hear that, not a view's fault; whoever emits frees what it
    // retires after this returns.
    try {
        emit changed(change);
    } catch (const UserFacingError& error) {
        qCritical("A view failed to follow a change of the model: %s", qUtf8Printable(error.sentence()));
    } catch (const std::exception& error) {
        qCritical("A view failed to follow a change of the model: %s", error.what());
    } catch (...) {
        qCritical("A view failed to follow a change of the model.");
    }
}

void ModelContext::emitPending(ModelChange::Cause cause) { announce(pendingChange(cause)); }

void ModelContext::remove(ModelObject* object)
{
    requireOwningThread();
    if (!object || object->m_context != this)
        qFatal("Only an object of this context can be deleted.");
    if (object->m_flags & (ModelObject::Deleted | ModelObject::Dead))
        return;
    const EntityType& type = object->entityType();
    // The delete rules reach every member of the lists, also the ones not read yet.
    for (const EntityType::Relationship& relationship : type.relationships)
        requireComplete(tableOf(relationship.target()));
    // Every member keeps its saved reference before any list is emptied, so
    // that an undo after a failure anywhere below joins them all again.
    for (const EntityType::Relationship& relationship : type.relationships)
        relationship.forEachMember(*object, [this](ModelObject* member) {
            if (!(member->m_flags & (ModelObject::Deleted | ModelObject::Dead)))
                keepSavedState(member);
        });
    noteChange(object, false);
    object->m_flags |= ModelObject::Deleted;
    batch(object, &ModelChange::deleted);
    for (const EntityType::Relationship& relationship : type.relationships) {
        // The whole list goes at once, so deleting a project of many tickets stays linear.
        for (ModelObject* member : relationship.takeAll(*object)) {
            if (member->m_flags & (ModelObject::Deleted | ModelObject::Dead))
                continue;
            if (relationship.rule == DeleteRule::cascade)
                remove(member); // which also clears its reference to this object
            else
                relationship.clearInverse(*member);
        }
    }
    for (const EntityType::Column& column : type.columns) {
        if (!column.isReference())
            continue;
        if (ModelObject* target = column.referenced(*object)) {
            column.detach(*object);
            noteRelated(target);
        }
    }
}

// --- saving ----------------------------------------------------------------

void ModelContext::save()
{
    requireOwningThread();
    if (m_operations > 0)
        qFatal("The model was saved inside an operation; the outermost operation commits.");
    m_autosave.stop();
    if (m_touched.empty()) {
        emitPending(ModelChange::Cause::save);
        return;
    }
    // Everything that may fail, the signal's sets included, happens inside the
    // transaction: whatever fails there, nothing is stored and the context
    // returns whole to its saved state. Past the commit nothing allocates.
    ModelChange saved;
    try {
        writeChanges();
        // The save's signal names everything it wrote, also what an edit signal named before.
        for (ModelObject* object : m_touched) {
            const std::uint8_t flags = object->m_flags;
            if ((flags & ModelObject::Dead)
                || (flags & (ModelObject::New | ModelObject::Deleted)) == (ModelObject::New | ModelObject::Deleted))
                continue;
            batch(object, (flags & ModelObject::Deleted) ? &ModelChange::deleted
                          : (flags & ModelObject::New)   ? &ModelChange::inserted
                                                         : &ModelChange::updated);
        }
        saved = pendingChange(ModelChange::Cause::save);
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        // A transaction left open would refuse every later save, or commit a part of this one.
        if (!sqlite3_get_autocommit(m_db.handle()))
            qFatal("A failed save could not roll its transaction back; ending with nothing of it stored.");
        restoreSavedState();
        try {
            throw;
        } catch (const Sqlite::Failure& failure) {
            if (failure.isOutOfMemory())
                throw std::bad_alloc();
            // A damaged page the save met (an index no reading touches) is told as damage.
            const int code = failure.code & 0xff;
            throw StoreError(code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? StoreError::Kind::damaged
                                                                             : StoreError::Kind::saveFailed,
                             failure.message);
        }
    }
    acceptChanges();
    announce(saved);
    freeRetired();
}

void ModelContext::writeChanges()
{
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    std::vector<std::vector<qint64>> deletions(m_tables.size());
    // Stored objects that changed, by table and set of changed columns, so that one
    // statement writes many of them.
    std::map<std::pair<std::size_t, ColumnSet>, std::vector<ModelObject*>> updates;
    for (const SavedValue& saved : m_savedValues) {
        ModelObject& object = *saved.object;
        if (!(object.m_flags & (ModelObject::Deleted | ModelObject::Dead))
            && !object.entityType().columns[saved.column].holds(object, saved.value))
            object.m_snapshot->changed |= ColumnSet{1} << saved.column;
    }
    for (ModelObject* object : m_touched) {
        const std::uint8_t flags = object->m_flags;
        if (flags & ModelObject::Dead)
            continue;
        Table& table = tableOf(object->entityType());
        const auto& columns = table.type->columns;
        if (flags & ModelObject::Deleted) {
            if (flags & ModelObject::New)
                continue;
            deletions[tableIndex(table)].push_back(object->m_seq);
        } else if (flags & ModelObject::New) {
            table.insert.bind(1, object->m_seq);
            for (std::size_t i = 0; i < columns.size(); ++i)
                table.insert.bind(static_cast<int>(i) + 2, columns[i].read(*object));
            table.insert.run();
        } else if (const ColumnSet changed = changedSinceSave(*object); changed != 0) {
            updates[{tableIndex(table), changed}].push_back(object);
        } // else changed and changed back
    }
    for (const auto& [key, objects] : updates)
        writeUpdates(*m_tables[key.first], key.second, objects);
    constexpr std::size_t rowsPerDelete = 10000;
    for (std::size_t t = 0; t < m_tables.size(); ++t) {
        const std::vector<qint64>& rows = deletions[t];
        // Written straight from the vector: a QList made from a range does not check the memory it was given.
        for (std::size_t from = 0; from < rows.size(); from += rowsPerDelete) {
            m_tables[t]->erase.bind(
                1, integersToJson(std::span(rows).subspan(from, std::min(rowsPerDelete, rows.size() - from))));
            m_tables[t]->erase.run();
        }
    }
}

ModelContext::ColumnSet ModelContext::changedSinceSave(const ModelObject& object) const
{
    const ModelSnapshot& snapshot = *object.m_snapshot;
    const auto& columns = object.entityType().columns;
    ColumnSet changed = snapshot.changed;
    std::size_t reference = snapshot.references;
    for (std::size_t i = 1; i < columns.size(); ++i)
        if (columns[i].isReference() && columns[i].referenced(object) != m_savedReferences[reference++])
            changed |= ColumnSet{1} << i;
    return changed;
}

void ModelContext::writeUpdates(Table& table, ColumnSet columns, const std::vector<ModelObject*>& objects)
{
    const auto& typeColumns = table.type->columns;
    std::size_t next = 0;
    for (std::size_t size = 0; size < Table::updateRows.size(); ++size) {
        const auto rows = static_cast<std::size_t>(Table::updateRows[size]);
        if (objects.size() - next < rows)
            continue;
        Sqlite::Statement& update = updateStatement(table, columns, static_cast<int>(size));
        for (; objects.size() - next >= rows; next += rows) {
            int parameter = 1;
            for (std::size_t row = next; row < next + rows; ++row) {
                const ModelObject& object = *objects[row];
                update.bind(parameter++, object.m_seq);
                for (ColumnSet rest = columns; rest != 0; rest &= rest - 1)
                    update.bind(parameter++,
                                typeColumns[static_cast<std::size_t>(std::countr_zero(rest))].read(object));
            }
            update.run();
        }
    }
}

Sqlite::Statement& ModelContext::updateStatement(Table& table, ColumnSet columns, int size)
{
    Sqlite::Statement& statement = table.updates[columns][static_cast<std::size_t>(size)];
    if (statement.isValid())
        return statement;
    const EntityInfo& info = table.type->info;
    const QString name = Sqlite::quoted(info.name);
    const int rows = Table::updateRows[static_cast<std::size_t>(size)];
    QStringList assignments;
    int value = 2; // the values of a row follow its seq, in column order
    for (ColumnSet rest = columns; rest != 0; rest &= rest - 1) {
        const EntityType::Column& column = table.type->columns[static_cast<std::size_t>(std::countr_zero(rest))];
        const QString target = Sqlite::quoted(info.properties[static_cast<std::size_t>(column.property)].name);
        assignments << target + (rows == 1 ? QStringLiteral("=?%1") : QStringLiteral("=v.column%1")).arg(value++);
    }
    if (rows == 1) {
        statement = m_db.prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE \"seq\"=?1").arg(name, assignments.join(QLatin1Char(','))));
        return statement;
    }
    QString row = QStringLiteral("(?");
    for (int i = 2; i < value; ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << row;
    statement = m_db.prepare(QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v WHERE %1.\"seq\"=v.column1")
                                 .arg(name, assignments.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    return statement;
}

void ModelContext::acceptChanges() noexcept
{
    for (ModelObject* object : m_touched) {
        object->m_snapshot = nullptr;
        if (object->m_flags & ModelObject::Dead)
            continue;
        if (object->m_flags & ModelObject::Deleted)
            retire(object);
        else
            object->m_flags &= static_cast<std::uint8_t>(~(ModelObject::New | ModelObject::Dirty));
    }
    m_touched.clear();
    forgetSnapshots();
}

void ModelContext::forgetSnapshots() noexcept
{
    m_snapshots.clear();
    m_savedReferences.clear();
    m_savedValues.clear();
}

void ModelContext::rollback()
{
    requireOwningThread();
    m_autosave.stop();
    restoreSavedState();
}

void ModelContext::restoreSavedState() noexcept
{
    // The undo itself allocates nothing; only the batch of the notification may,
    // for objects the step never batched. Half undone, or undone without the
    // views hearing of it (they would keep pointers to objects about to be
    // freed), the context must not go on: the process ends, and with it the
    // transaction, so nothing of the step is stored.
    try {
        undoChanges();
        emitPending(ModelChange::Cause::rollback);
    } catch (...) {
        qFatal("There was not enough memory to take back changes that were not saved; Vendrimo ends without "
               "storing any of them.");
    }
    freeRetired();
}

void ModelContext::undoChanges()
{
    // First every changed object leaves the lists it joined since the last save...
    for (ModelObject* object : m_touched) {
        if (object->m_flags & ModelObject::Dead)
            continue;
        for (const EntityType::Column& column : object->entityType().columns) {
            if (!column.isReference())
                continue;
            if (ModelObject* target = column.referenced(*object)) {
                column.detach(*object);
                noteRelated(target);
            }
        }
    }
    // ...then the stored ones take back their saved values and the new ones go...
    for (const SavedValue& saved : m_savedValues)
        if (!(saved.object->m_flags & ModelObject::Dead))
            saved.object->entityType().columns[saved.column].restore(*saved.object, saved.value);
    for (ModelObject* object : m_touched) {
        const std::uint8_t flags = object->m_flags;
        if (flags & ModelObject::Dead)
            continue;
        if (flags & ModelObject::New) {
            object->m_flags &= static_cast<std::uint8_t>(~ModelObject::New);
            object->m_flags |= ModelObject::Deleted;
            batch(object, &ModelChange::deleted);
            retire(object);
            continue;
        }
        object->m_flags &= static_cast<std::uint8_t>(~(ModelObject::Dirty | ModelObject::Deleted));
        batch(object, (flags & ModelObject::Deleted) ? &ModelChange::inserted : &ModelChange::updated);
    }
    // ...and finally the saved references are joined again, in creation order:
    // the lists kept their room, so joining needs no memory.
    for (ModelObject* object : m_touched) {
        if (object->m_flags & ModelObject::Dead)
            continue;
        std::size_t reference = object->m_snapshot->references;
        for (const EntityType::Column& column : object->entityType().columns) {
            if (!column.isReference())
                continue;
            ModelObject* target = m_savedReferences[reference++];
            if (target && !(target->m_flags & ModelObject::Dead)) {
                column.attach(*object, target);
                noteRelated(target);
            }
        }
    }
    for (ModelObject* object : m_touched)
        object->m_snapshot = nullptr;
    m_touched.clear();
    forgetSnapshots();
}

void ModelContext::retire(ModelObject* object) noexcept
{
    // It stays in its table's list, dead, until freeRetired: retiring needs no memory.
    Table& table = tableOf(object->entityType());
    // How the pending notification names it stays: it is sent after the retirement.
    constexpr std::uint8_t batched =
        ModelObject::Batched | ModelObject::BatchedAsInserted | ModelObject::BatchedAsDeleted;
    object->m_flags = static_cast<std::uint8_t>(ModelObject::Dead | (object->m_flags & batched));
    if (table.byID.value(object->m_id) == object)
        table.byID.remove(object->m_id);
    ++table.dead;
}

void ModelContext::freeRetired() noexcept
{
    for (const auto& table : m_tables) {
        if (table->dead == 0)
            continue;
        qsizetype kept = 0;
        std::erase_if(table->objects, [&kept](ModelObject* o) {
            if (!(o->m_flags & ModelObject::Dead))
                return false;
            if (o->m_flags & ModelObject::Expired) {
                delete o;
                return true;
            }
            o->m_flags |= ModelObject::Expired;
            ++kept;
            return false;
        });
        table->dead = kept;
    }
}

void ModelContext::autosave()
{
    // Edits made while an operation runs are part of it: it commits them.
    if (!hasChanges() || m_operations > 0)
        return;
    try {
        save();
    } catch (const StoreError& error) {
        emit autosaveFailed(error.description());
    } catch (const std::bad_alloc&) {
        emit autosaveFailed(ResourceError::outOfMemorySavingEdits().sentence());
    }
}

// ---------------------------------------------------------------------------
// ModelOperation

ModelOperation::ModelOperation(ModelContext& context)
    : m_context(context), m_uncaught(std::uncaught_exceptions()), m_outermost(context.m_operations == 0)
{
    m_context.requireOwningThread();
    // Saved before the count goes up: a view that answers this save's signal
    // with an operation of its own runs that one by itself.
    if (m_outermost && m_context.hasChanges())
        m_context.save();
    ++m_context.m_operations;
}

void ModelOperation::commit()
{
    if (!m_outermost || m_committed || !m_counted)
        return;
    // The count goes down first: the save is the context's own again, and a
    // view that answers its signal with an operation runs that one by itself.
    --m_context.m_operations;
    m_counted = false;
    try {
        m_context.save();
    } catch (...) {
        m_committed = true; // the failed save has taken the whole step back already
        throw;
    }
    m_committed = true;
}

ModelOperation::~ModelOperation()
{
    if (m_counted)
        --m_context.m_operations;
    if (m_committed || !m_outermost || !m_context.hasChanges())
        return;
    if (std::uncaught_exceptions() <= m_uncaught)
        qFatal("An operation ended with changes it neither committed nor threw away.");
    m_context.rollback(); // never throws: ends the process when it cannot undo
}

void ModelContext::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db.handle(), milliseconds); }

void ModelContext::setWaitForDisk(bool wait)
{
    requireOwningThread();
    // In WAL mode a commit without the sync still never corrupts the store; a
    // power cut may only take back the latest commits, until a synced commit
    // writes the log out and with it every commit before.
    if (!isInMemory())
        m_db.exec(wait ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// --- reading ---------------------------------------------------------------

void ModelContext::forEachLive(const EntityType& type, const std::function<void(ModelObject*)>& visit) const
{
    requireOwningThread();
    Table& table = tableOf(type);
    requireComplete(table);
    for (ModelObject* object : table.objects)
        if (!(object->m_flags & (ModelObject::Deleted | ModelObject::Dead)))
            visit(object);
}

qsizetype ModelContext::liveCount(const EntityType& type) const
{
    qsizetype count = 0;
    forEachLive(type, [&count](ModelObject*) { ++count; });
    return count;
}

ModelObject* ModelContext::objectWithID(const EntityType& type, const QUuid& id) const
{
    requireOwningThread();
    Table& table = tableOf(type);
    requireComplete(table);
    ModelObject* object = table.byID.value(id);
    if (object && (object->m_flags & (ModelObject::Deleted | ModelObject::Dead)))
        return nullptr;
    return object;
}
