#pragma once

// The model context: the one owner of every persistent object, over one SQLite file.
//
// Using it
// - Open:   auto container = Persistence::makeContainer(/*inMemory*/ true);   // tests
//           ModelContext& context = container->mainContext();
//   The application opens its file with Persistence::openContainer(path). Opening
//   throws StoreError (its description() is a sentence for the user).
// - Create: Project* p = context.insert(std::make_unique<Project>(name, key, now));
//   Objects are owned by the context from then on; keep raw pointers.
// - Relate: set the to-one side only: column->setProject(p). The inverse list
//   (p->columns()) follows, in creation order. To-many lists are read-only.
// - Fetch:  context.fetch<Ticket>(), context.fetch<Project>(predicate, less),
//           context.object<Ticket>(uuid). Deleted objects are never returned.
// - Delete: context.remove(ticket). Cascade and nullify rules run at once.
// - Save:   context.save() writes what changed since the last save in one
//   transaction. On any failure (a refusal of the store, a failed allocation)
//   the transaction is rolled back, the context returns to its last saved state
//   (the change signal says so) and the error is thrown, a store's as StoreError.
//   Everything that can fail happens before the commit; what follows it cannot.
// - Operate: every write of a service, the import and the restore begins with a
//   ModelOperation (below) and ends with its commit(): whatever it throws, the
//   context is back in its saved state before the caller hears of it. One
//   operation may call others; the outermost saves once, for all of them.
//   Every change keeps what its undo needs before it changes anything (a list
//   attribute its list, not the JSON the store holds), and the undo allocates
//   nothing to restore the objects: only telling the views may need memory,
//   and where there is none the process ends, nothing stored. SQLite finding
//   no memory, or no room to map the store, throws std::bad_alloc like any
//   failed allocation.
//   (So does any insert into a Qt hash that finds no memory, this context's
//   own included: the process ends before the step can be stored.)
// - Direct edits (setters called by a view without a save) are saved by the
//   context about a second after the last edit, and when the application quits.
// - Views: connect to changed(const ModelChange&). It fires once after every save,
//   rollback or batch of direct edits (one event-loop turn), never once per object.
//   A view that holds a pointer to an object listed in change.deleted must drop it
//   without touching it (its id is in change.deletedIDs, its class in
//   change.entityTypes): deleted objects are freed after the next save or rollback.
//   Slots do not throw: they run while a save or rollback finishes, when the
//   step is stored or undone already, and a throw would keep the slots after
//   them from hearing of it. Should one throw all the same, the context logs
//   the error and finishes the save or rollback, freeing what it retires; the
//   caller hears only what the step itself did.
//   LiveQuery<T> (LiveQuery.h) is a fetch that keeps itself current this way.
// - A failed automatic save has no caller: autosaveFailed(sentence) reports it;
//   nor has a class read while the application is idle: readFailed(sentence).
// - Main thread only: any use from another thread is a programming error and aborts.

#include "Model/ModelObject.h"
#include "Model/ModelSchema.h"
#include "Model/Sqlite.h"
#include "Model/UserFacingError.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class WalCheckpointer;

// Why the store could not be opened or saved; the sentence is the user's.
class StoreError : public UserFacingError {
public:
    enum class Kind {
        folderNotCreated, // the folder of the store could not be created
        cannotOpen,       // SQLite could not open the file
        notADatabase,     // the file is not a database, or not ours
        damaged,          // the database is damaged or truncated
        otherVersion,     // written with another schema version
        saveFailed,       // a save was refused; the changes were undone
    };

    StoreError(Kind kind, const QString& detail);
    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    QString description() const { return sentence(); }

private:
    static QString sentenceFor(Kind kind, const QString& detail);
    Kind m_kind;
    QString m_detail;
};

// One change notification: what changed since the previous one.
struct ModelChange {
    enum class Cause { edit, save, rollback };
    Cause cause = Cause::edit;
    QSet<ModelObject*> inserted;
    QSet<ModelObject*> updated; // includes objects whose to-many lists changed
    QSet<ModelObject*> deleted; // never dereference these
    QSet<QUuid> deletedIDs;
    QSet<QUuid> projectIDs; // projects touched; changes of people carry none
    // The classes of the objects in the three sets, so that asking whether a
    // class is involved costs nothing when a save touched tens of thousands.
    QSet<const EntityType*> entityTypes;

    bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
    bool touches(const ModelObject* object) const;
    bool deletes(const ModelObject* object) const { return deleted.contains(const_cast<ModelObject*>(object)); }
    // True when an object of class T was inserted, updated or deleted.
    template <class T>
    bool involves() const;
};

// Where the saved state of one stored object with unsaved changes lies.
struct ModelSnapshot {
    std::size_t references = 0;       // its first saved reference in the context's list
    std::uint64_t keptAttributes = 0; // the attribute columns whose saved value is kept
    std::uint64_t changed = 0;        // found by a save: the columns that differ from the saved state
};

class ModelContext : public QObject {
    Q_OBJECT
public:
    // An empty path keeps the store in memory. Throws StoreError.
    ModelContext(const std::vector<const EntityType*>& entities, const QString& path, QObject* parent = nullptr);
    ~ModelContext() override;

    QString path() const { return m_path; }
    bool isInMemory() const { return m_path.isEmpty(); }
    Schema schema() const;

    // Takes ownership; returns the object for further use. Throws StoreError
    // when the class is loaded on first use and its rows cannot be read, and
    // std::bad_alloc: the object is then freed and listed nowhere, or it is in
    // the context as a new object, which the operation's undo takes out again.
    template <class T>
    T* insert(std::unique_ptr<T> object)
    {
        T* inserted = object.get();
        insertObject(std::move(object));
        return inserted;
    }
    // Deletes the object and applies the delete rules of its relationships.
    void remove(ModelObject* object);

    template <class T>
    std::vector<T*> fetch(const std::function<bool(const T&)>& predicate = {},
                          const std::function<bool(const T&, const T&)>& less = {}) const
    {
        std::vector<T*> result;
        forEachLive(T::staticEntityType(), [&](ModelObject* o) {
            T* typed = static_cast<T*>(o);
            if (!predicate || predicate(*typed))
                result.push_back(typed);
        });
        if (less)
            std::stable_sort(result.begin(), result.end(), [&](const T* a, const T* b) { return less(*a, *b); });
        return result;
    }
    template <class T>
    qsizetype count() const
    {
        return liveCount(T::staticEntityType());
    }
    template <class T>
    T* object(const QUuid& id) const
    {
        return static_cast<T*>(objectWithID(T::staticEntityType(), id));
    }

    bool hasChanges() const { return !m_touched.empty(); }
    // Writes every change since the last save in one transaction. Throws StoreError
    // (or std::bad_alloc, or whatever else the save met); the transaction and the
    // context have then returned to their last saved state.
    void save();
    // Returns to the last saved state. Never throws: where it cannot finish (no
    // memory left to tell the views), it ends the process, with nothing of the
    // changes stored.
    void rollback();
    // Emits the pending notification of direct edits now instead of on the next turn.
    void processPendingChanges();

    // How long a save waits for a lock held by another connection (milliseconds).
    void setBusyTimeout(int milliseconds);
    int autosaveDelay() const { return m_autosave.interval(); }
    // Whether a save waits until the disk holds it (the default). One action that
    // saves hundreds of times (the demo project) may turn this off for its run
    // and on again before its last save, whose wait then covers all of them.
    void setWaitForDisk(bool wait);

    // The checks every entry point makes; a failed one aborts.
    void requireOwningThread() const;
    // Reads the rest of a class loaded on first use; nothing for the others.
    // Throws StoreError when the store cannot be read; a damaged store throws
    // the same again at every later call, without reading.
    void requireLoaded(const EntityType& type) const;
    // The same for a reader that can do without the class (a search): false
    // instead of the throw, the damage then reported through readFailed the
    // first time it is found.
    bool loadIfReadable(const EntityType& type) const;
    // Whether every row of the class has been read (always so for the others).
    bool isLoaded(const EntityType& type) const;
    // Whether reading the class met a damaged store: it never will be loaded.
    bool isUnreadable(const EntityType& type) const;

signals:
    void changed(const ModelChange& change);
    // Automatic saving has no caller to throw to: its refusal is reported here.
    void autosaveFailed(const QString& description);
    // Nor has reading while idle or for a reader that can do without: a
    // damaged store found then is reported here, once for each class.
    void readFailed(const QString& description);

protected:
    // Delivers the notification of direct edits, one event-loop turn after the first.
    bool event(QEvent* event) override;

private:
    friend class ModelObject;
    friend class ModelOperation;
    struct Table;

    Table& tableOf(const EntityType& type) const;
    std::size_t tableIndex(const Table& table) const;
    void insertObject(std::unique_ptr<ModelObject> object);
    // Keeps the saved state of a stored object about to change, once per save.
    void keepSavedState(ModelObject* object);
    // `field` is the one stored member about to change, or null for any of them.
    void noteChange(ModelObject* object, bool attribute, const void* field = nullptr);
    void noteRelated(ModelObject* object);
    void batch(ModelObject* object, QSet<ModelObject*> ModelChange::*set);
    void scheduleNotification();
    // The notification of what was batched; changes nothing, so a failure to
    // build it leaves the batch as it was.
    ModelChange pendingChange(ModelChange::Cause cause) const;
    // Sends a notification built by pendingChange and empties the batch.
    void announce(const ModelChange& change) noexcept;
    void emitPending(ModelChange::Cause cause);
    void forEachLive(const EntityType& type, const std::function<void(ModelObject*)>& visit) const;
    qsizetype liveCount(const EntityType& type) const;
    ModelObject* objectWithID(const EntityType& type, const QUuid& id) const;

    void openStore();
    void createTables();
    void checkBlank();
    void checkVersion();
    qint64 storedApplicationID();
    void loadAll();
    struct PendingLink {
        ModelObject* object;
        const EntityType::Column* column;
        QUuid target;
    };
    // Where reading a table stood, to go back to when a read cannot finish.
    struct ReadMark {
        std::size_t objects;
        qint64 readFrom;
        qint64 nextSeq;
    };
    static ReadMark readMark(const Table& table);
    // Reads up to `rows` more rows of the table (all of them when negative).
    void readRows(Table& table, qint64 rows, std::vector<PendingLink>& links);
    void resolve(const std::vector<PendingLink>& links);
    // Resolves the links of the rows read since `mark`, or forgets those rows when it cannot.
    void resolveOrForget(Table& table, const ReadMark& mark, const std::vector<PendingLink>& links);
    // Takes the rows read since `mark` out again, as if they had never been read.
    void forgetRowsSince(Table& table, const ReadMark& mark) noexcept;
    void requireComplete(Table& table) const;
    // Reads the rest of the table, remembering a damaged store; throws StoreError.
    void readRest(Table& table);
    void reportUnreadable(Table& table, const QString& description);
    void readWhileIdle();
    void writeChanges();
    void undoChanges();
    // Undoes every unsaved change and tells the views; ends the process when it cannot.
    void restoreSavedState() noexcept;
    void acceptChanges() noexcept;
    void forgetSnapshots() noexcept;
    // Bit i stands for the type's columns[i].
    using ColumnSet = std::uint64_t;
    void keepSavedValues(ModelObject& object, const void* field);
    ColumnSet changedSinceSave(const ModelObject& object) const;
    void writeUpdates(Table& table, ColumnSet columns, const std::vector<ModelObject*>& objects);
    Sqlite::Statement& updateStatement(Table& table, ColumnSet columns, int rows);
    void retire(ModelObject* object) noexcept;
    // Frees what an earlier save or rollback retired; what this one retired stays
    // allocated until the next, so that views handling its signal can still
    // compare the pointers they hold.
    void freeRetired() noexcept;
    void autosave();

    std::vector<std::unique_ptr<Table>> m_tables;
    QString m_path;
    Sqlite::Database m_db;
    // Gone before m_db closes.
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    QThread* m_thread = nullptr;
    std::vector<ModelObject*> m_touched; // objects with unsaved changes, in order of first change
    // The saved state of the stored ones among them, kept until the next save or
    // rollback: a snapshot each, their references, and the saved value of each
    // attribute changed since, in a form the undo puts back without allocating.
    struct SavedValue {
        ModelObject* object;
        std::size_t column;
        KeptValue value;
    };
    std::deque<ModelSnapshot> m_snapshots;
    std::vector<ModelObject*> m_savedReferences;
    std::vector<SavedValue> m_savedValues;
    // What the next notification names: each object once (its Batched flags
    // say it is here and in which set), in order of batching, and the projects
    // the objects belonged to before they changed. The sets of the notification
    // are built only when it is sent.
    std::vector<ModelObject*> m_batched;
    QSet<QUuid> m_pendingProjects;
    // The last project added to it: a save of tens of thousands of tickets of
    // one project hashes it once.
    QUuid m_lastPendingProject;
    bool m_notificationScheduled = false;
    QTimer m_autosave;
    // Reads the classes loaded on first use a slice at a time while the event loop is idle.
    QTimer m_idleReading;
    // How many operations are running, one inside the other.
    int m_operations = 0;
};

// Makes one write of a service, the import or the restore all or nothing.
// Declared first in the operation, it saves the edits made before it (a
// refusal must not take back what the user typed a moment ago) and checks the
// thread. The operation ends with commit(): the outermost operation saves
// there, once, what it and every operation inside it changed, and an inner one
// leaves the save to it, so that a step made of steps is stored whole or not
// at all. When the operation throws instead, whatever it throws (a refusal, a
// failed save, a class that cannot be read, a failed allocation), the
// outermost one returns the context to its saved state before the caller
// hears of it, so that no later save writes a part of it; where not even that
// can be done, the process ends, with nothing of the step stored. An
// operation that goes on after one inside it threw would commit what that one
// changed: let the error end the step.
// Saving the context directly while an operation runs, and ending the
// outermost one with changes neither committed nor thrown, are programming
// errors and abort.
class ModelOperation {
public:
    // Throws StoreError when saving the earlier edits fails (they are then undone).
    explicit ModelOperation(ModelContext& context);
    ~ModelOperation();
    ModelOperation(const ModelOperation&) = delete;
    ModelOperation& operator=(const ModelOperation&) = delete;

    // Saves when this is the outermost operation; nothing for an inner one.
    // Throws StoreError (or std::bad_alloc) when the save fails: the store and
    // the context are then back in their saved state. Nothing the operation
    // changes after it is part of it.
    void commit();

private:
    ModelContext& m_context;
    int m_uncaught;
    bool m_outermost;
    bool m_counted = true;    // still counted among the context's running operations
    bool m_committed = false; // the save has stored the step, or taken it back whole
};

template <class T>
bool ModelChange::involves() const
{
    return entityTypes.contains(&T::staticEntityType());
}
