#pragma once

#include <QUuid>

#include <algorithm>
#include <cstdint>
#include <vector>

class ModelContext;
struct EntityType;
struct ModelSnapshot;

// The base of every persistent class: identity, membership of a context and
// change tracking. Objects are owned by the ModelContext they are inserted into;
// equality of model objects is identity (compare pointers).
class ModelObject {
public:
    virtual ~ModelObject();
    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;

    const QUuid& id() const { return m_id; }
    // Only before the object is inserted: a restore keeps the identifiers of its file.
    void setID(const QUuid& id);

    ModelContext* modelContext() const { return m_context; }
    // True from the delete until the save that removes the object for good (or a
    // rollback that brings it back). A deleted object must not be used.
    bool isDeleted() const { return (m_flags & Deleted) != 0; }

    virtual const EntityType& entityType() const = 0;

protected:
    struct StoreConstruction {};
    ModelObject();                             // a new object with a new random id
    explicit ModelObject(StoreConstruction) {} // an object about to be read from the store

    // Every setter calls this before it stores a different value; reference setters
    // say so, because they leave the attributes as they were.
    void willChange(bool attribute = true);
    // The same for a change of one stored member only, which is all the context
    // then needs to keep for a rollback.
    void willChangeField(const void* field);

    template <class T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        willChangeField(&field);
        field = value;
    }

    // Reads the rest of a class that is loaded on first use (see ModelContext.h)
    // before a list of its members is handed out.
    void requireLoaded(const EntityType& type) const;

    // The identifier of the project whose views show this object, or a null id.
    virtual QUuid owningProjectID() const { return {}; }

    // Sets a to-one reference and keeps the inverse list of the old and the new
    // target in step. Self is the class holding the reference.
    template <class Self, class Target, class List>
    void link(Target*& slot, Target* target, List Target::*inverseList);

private:
    friend class ModelContext;
    friend struct ModelAccess;
    template <class>
    friend class ToMany;
    template <class>
    friend class EntityBuilder;

    enum Flag : std::uint8_t {
        New = 1,                // inserted since the last save
        Dirty = 2,              // stored, changed since the last save; a snapshot is kept
        Deleted = 4,            // deleted since the last save
        Dead = 8,               // gone for good; memory kept until the context frees it
        Batched = 16,           // already in the pending change notification...
        BatchedAsInserted = 32, // ...as inserted
        BatchedAsDeleted = 64,  // ...as deleted (else as updated)
        Expired = 128,          // dead since an earlier save or rollback: freed at the next one
    };

    void requireLinkable(const ModelObject* target) const;
    void noteRelatedChange(ModelObject* target);

    QUuid m_id;
    ModelContext* m_context = nullptr;
    qint64 m_seq = 0; // the row number in the store: creation order, and the order of every to-many list
    std::uint8_t m_flags = 0;
    ModelSnapshot* m_snapshot = nullptr; // the saved values while a stored object has unsaved changes
};

// A to-many relationship: read-only here; it changes only through the to-one
// reference of its members. Members are kept in creation order, so stable sorts
// break ties the same way before and after the store is reopened.
template <class T>
class ToMany {
public:
    using const_iterator = typename std::vector<T*>::const_iterator;
    using value_type = T*;

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    qsizetype size() const { return static_cast<qsizetype>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    bool isEmpty() const { return m_items.empty(); }
    T* operator[](qsizetype i) const { return m_items[static_cast<std::size_t>(i)]; }
    T* at(qsizetype i) const { return m_items.at(static_cast<std::size_t>(i)); }
    bool contains(const T* item) const { return std::find(m_items.begin(), m_items.end(), item) != m_items.end(); }
    const std::vector<T*>& items() const { return m_items; }
    std::vector<T*> toVector() const { return m_items; }

private:
    friend class ModelObject;
    friend class ModelContext;
    friend struct ModelAccess;
    template <class>
    friend class EntityBuilder;

    static qint64 seqOf(const T* item) { return static_cast<const ModelObject*>(item)->m_seq; }

    void insertOrdered(T* item)
    {
        if (m_items.empty() || seqOf(m_items.back()) < seqOf(item)) {
            m_items.push_back(item);
            return;
        }
        auto at = std::lower_bound(m_items.begin(), m_items.end(), item,
                                   [](const T* a, const T* b) { return seqOf(a) < seqOf(b); });
        if (at == m_items.end() || *at != item)
            m_items.insert(at, item);
    }

    void remove(T* item)
    {
        auto at = std::lower_bound(m_items.begin(), m_items.end(), item,
                                   [](const T* a, const T* b) { return seqOf(a) < seqOf(b); });
        if (at != m_items.end() && *at == item)
            m_items.erase(at);
    }

    // Keeps the capacity: an undo that brings the members back then needs no memory.
    void clear() { m_items.clear(); }

    std::vector<T*> m_items;
};

template <class Self, class Target, class List>
void ModelObject::link(Target*& slot, Target* target, List Target::*inverseList)
{
    if (slot == target)
        return;
    requireLinkable(target);
    willChange(false);
    if (slot) {
        (slot->*inverseList).remove(static_cast<Self*>(this));
        noteRelatedChange(slot);
    }
    slot = target;
    if (target) {
        (target->*inverseList).insertOrdered(static_cast<Self*>(this));
        noteRelatedChange(target);
    }
}
