#pragma once

#include "Model/Instant.h"
#include "Model/ModelObject.h"
#include "Model/Sqlite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// How persistent classes describe themselves to the store: each class declares
// its properties in order (attributes, to-one references and to-many lists), and
// the description drives the table layout, loading, saving, rollback and the
// delete rules. Table and column names come only from these descriptions.

enum class PropertyType { uuid, text, integer, real, boolean, instant, integerList, textList, bytes, toOne, toMany };
enum class DeleteRule { nullify, cascade };

struct PropertyInfo {
    QString name;
    PropertyType type = PropertyType::text;
    bool optional = false;
    bool unique = false;
    std::optional<QVariant> defaultValue; // the default the class declares, if any
    QString relatedEntity;                // relationships: the class at the other end
    QString inverse;                      // to-many: the member's reference back; empty on the to-one side
    std::optional<DeleteRule> deleteRule; // only on the side that declares the relationship

    bool isStored() const { return type != PropertyType::toMany; }
};

struct EntityInfo {
    QString name;
    std::vector<PropertyInfo> properties;
};

struct SchemaVersion {
    int major = 1;
    int minor = 0;
    int patch = 0;
    QString text() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }
    friend bool operator==(const SchemaVersion&, const SchemaVersion&) = default;
};

struct Schema {
    SchemaVersion version;
    std::vector<EntityInfo> entities;
};

// An attribute's saved value, kept before a change so that an undo puts it
// back without allocating: what SQLite holds for scalars, texts and bytes (a
// copy of a text shares its characters), the list itself for a list, which
// SQLite holds as JSON text that would have to be parsed again.
using KeptValue = std::variant<SqlValue, QList<qint64>, QStringList>;

// What the store needs to move one class between objects and rows.
struct EntityType {
    struct Column {
        int property = 0; // index into info.properties
        std::function<SqlValue(const ModelObject&)> read;
        // Attributes: store a loaded or restored value, without tracking.
        std::function<void(ModelObject&, const SqlValue&)> write;
        // Attributes: where the member lies in the object, which tells a setter's
        // change of one field from the others.
        std::function<const void*(const ModelObject&)> field;
        // Attributes: the member's value kept before a change, whether the
        // member holds that value, and putting it back, which allocates nothing.
        std::function<KeptValue(const ModelObject&)> keep;
        std::function<bool(const ModelObject&, const KeptValue&)> holds;
        std::function<void(ModelObject&, const KeptValue&)> restore;
        // To-one references.
        const EntityType& (*target)() = nullptr;
        std::function<ModelObject*(const ModelObject&)> referenced;
        std::function<void(ModelObject&, ModelObject*)> attach; // set and join the inverse list, untracked
        std::function<void(ModelObject&)> detach;               // leave the inverse list and clear, untracked
        bool isReference() const { return target != nullptr; }
    };
    struct Relationship {
        DeleteRule rule = DeleteRule::nullify;
        const EntityType& (*target)() = nullptr;                        // the class of the list's members
        std::function<std::vector<ModelObject*>(ModelObject&)> takeAll; // empties the list
        // Visits the list's members in order, changing nothing.
        std::function<void(ModelObject&, const std::function<void(ModelObject*)>&)> forEachMember;
        std::function<void(ModelObject&)> clearInverse; // the member's reference, tracked (nullify)
    };

    EntityInfo info;
    std::vector<Column> columns; // stored properties in declared order; columns[0] is id
    std::vector<Relationship> relationships;
    std::function<ModelObject*()> makeEmpty; // the constructor for an object read from the store
    // Read from the store when first asked for rather than when it is opened
    // (and meanwhile while the application is idle): classes that are many and
    // seldom looked at, which no other class refers to.
    bool loadedOnFirstUse = false;
};

// Conversions between property values and SQLite values. Reading is lenient:
// a value of an unexpected kind reads as the type's empty value, never fails.
template <class T>
struct StoredValue;

template <>
struct StoredValue<QString> {
    static constexpr PropertyType type = PropertyType::text;
    static SqlValue toSql(const QString& v) { return v; }
    static QString fromSql(const SqlValue& v)
    {
        if (const auto* s = std::get_if<QString>(&v))
            return *s;
        if (const auto* b = std::get_if<QByteArray>(&v))
            return QString::fromUtf8(*b);
        return {};
    }
};

template <>
struct StoredValue<qint64> {
    static constexpr PropertyType type = PropertyType::integer;
    static SqlValue toSql(qint64 v) { return v; }
    static qint64 fromSql(const SqlValue& v)
    {
        if (const auto* i = std::get_if<qint64>(&v))
            return *i;
        if (const auto* d = std::get_if<double>(&v))
            return static_cast<qint64>(*d);
        return 0;
    }
};

template <>
struct StoredValue<double> {
    static constexpr PropertyType type = PropertyType::real;
    static SqlValue toSql(double v) { return v; }
    static double fromSql(const SqlValue& v)
    {
        if (const auto* d = std::get_if<double>(&v))
            return *d;
        if (const auto* i = std::get_if<qint64>(&v))
            return static_cast<double>(*i);
        return 0;
    }
};

template <>
struct StoredValue<bool> {
    static constexpr PropertyType type = PropertyType::boolean;
    static SqlValue toSql(bool v) { return qint64(v ? 1 : 0); }
    static bool fromSql(const SqlValue& v) { return StoredValue<qint64>::fromSql(v) != 0; }
};

template <>
struct StoredValue<Instant> {
    static constexpr PropertyType type = PropertyType::instant;
    static SqlValue toSql(Instant v) { return v.secondsSince1970; }
    static Instant fromSql(const SqlValue& v) { return Instant(StoredValue<double>::fromSql(v)); }
};

template <>
struct StoredValue<QUuid> {
    static constexpr PropertyType type = PropertyType::uuid;
    static SqlValue toSql(const QUuid& v) { return v.toRfc4122(); }
    static QUuid fromSql(const SqlValue& v)
    {
        if (const auto* b = std::get_if<QByteArray>(&v); b && b->size() == 16)
            return QUuid::fromRfc4122(*b);
        return {};
    }
};

template <>
struct StoredValue<QByteArray> {
    static constexpr PropertyType type = PropertyType::bytes;
    static SqlValue toSql(const QByteArray& v) { return v; }
    static QByteArray fromSql(const SqlValue& v)
    {
        if (const auto* b = std::get_if<QByteArray>(&v))
            return *b;
        if (const auto* s = std::get_if<QString>(&v))
            return s->toUtf8();
        return {};
    }
};

// Lists are stored as JSON arrays in a text column.
QString integerListToJson(const QList<qint64>& list);
QList<qint64> integerListFromJson(const QString& json);
QString textListToJson(const QStringList& list);
QStringList textListFromJson(const QString& json);

template <>
struct StoredValue<QList<qint64>> {
    static constexpr PropertyType type = PropertyType::integerList;
    static SqlValue toSql(const QList<qint64>& v) { return integerListToJson(v); }
    static QList<qint64> fromSql(const SqlValue& v) { return integerListFromJson(StoredValue<QString>::fromSql(v)); }
};

template <>
struct StoredValue<QStringList> {
    static constexpr PropertyType type = PropertyType::textList;
    static SqlValue toSql(const QStringList& v) { return textListToJson(v); }
    static QStringList fromSql(const SqlValue& v) { return textListFromJson(StoredValue<QString>::fromSql(v)); }
};

template <class T>
struct StoredValue<std::optional<T>> {
    static constexpr PropertyType type = StoredValue<T>::type;
    static SqlValue toSql(const std::optional<T>& v) { return v ? StoredValue<T>::toSql(*v) : SqlValue{}; }
    static std::optional<T> fromSql(const SqlValue& v)
    {
        if (std::holds_alternative<std::monostate>(v))
            return std::nullopt;
        return StoredValue<T>::fromSql(v);
    }
};

template <class T>
struct IsOptional : std::false_type {
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
};

// Builds the EntityType of class C from its declared properties, in order.
template <class C>
class EntityBuilder {
public:
    explicit EntityBuilder(const QString& name)
    {
        m_type.info.name = name;
        m_type.makeEmpty = [] { return static_cast<ModelObject*>(new C()); };
        PropertyInfo id;
        id.name = QStringLiteral("id");
        id.type = PropertyType::uuid;
        id.unique = true;
        EntityType::Column column;
        column.property = 0;
        column.read = [](const ModelObject& o) { return StoredValue<QUuid>::toSql(o.m_id); };
        column.write = [](ModelObject& o, const SqlValue& v) { o.m_id = StoredValue<QUuid>::fromSql(v); };
        m_type.info.properties.push_back(id);
        m_type.columns.push_back(std::move(column));
    }

    template <class T>
    EntityBuilder& attribute(const QString& name, T C::*member, std::optional<QVariant> defaultValue = std::nullopt)
    {
        PropertyInfo property;
        property.name = name;
        property.type = StoredValue<T>::type;
        property.optional = IsOptional<T>::value;
        property.defaultValue = std::move(defaultValue);
        EntityType::Column column;
        column.property = static_cast<int>(m_type.info.properties.size());
        column.read = [member](const ModelObject& o) {
            return StoredValue<T>::toSql(static_cast<const C&>(o).*member);
        };
        column.write = [member](ModelObject& o, const SqlValue& v) {
            static_cast<C&>(o).*member = StoredValue<T>::fromSql(v);
        };
        column.field = [member](const ModelObject& o) -> const void* { return &(static_cast<const C&>(o).*member); };
        if constexpr (StoredValue<T>::type == PropertyType::integerList
                      || StoredValue<T>::type == PropertyType::textList) {
            column.keep = [member](const ModelObject& o) {
                return KeptValue(std::in_place_type<T>, static_cast<const C&>(o).*member);
            };
            column.holds = [member](const ModelObject& o, const KeptValue& kept) {
                return static_cast<const C&>(o).*member == *std::get_if<T>(&kept);
            };
            // The list shares the kept one's elements.
            column.restore = [member](ModelObject& o, const KeptValue& kept) {
                static_cast<C&>(o).*member = *std::get_if<T>(&kept);
            };
        } else {
            column.keep = [member](const ModelObject& o) {
                return KeptValue(std::in_place_type<SqlValue>, StoredValue<T>::toSql(static_cast<const C&>(o).*member));
            };
            column.holds = [member](const ModelObject& o, const KeptValue& kept) {
                return StoredValue<T>::toSql(static_cast<const C&>(o).*member) == *std::get_if<SqlValue>(&kept);
            };
            // Read from a value of its own kind, a text or bytes shares the kept one's.
            column.restore = [member](ModelObject& o, const KeptValue& kept) {
                static_cast<C&>(o).*member = StoredValue<T>::fromSql(*std::get_if<SqlValue>(&kept));
            };
        }
        m_type.info.properties.push_back(std::move(property));
        m_type.columns.push_back(std::move(column));
        return *this;
    }

    // A plain optional reference; the relationship is declared on the target's list.
    template <class T>
    EntityBuilder& toOne(const QString& name, T* C::*member, ToMany<C> T::*inverseList)
    {
        PropertyInfo property;
        property.name = name;
        property.type = PropertyType::toOne;
        property.optional = true;
        property.relatedEntity = T::entityName();
        EntityType::Column column;
        column.property = static_cast<int>(m_type.info.properties.size());
        column.target = &T::staticEntityType;
        column.read = [member](const ModelObject& o) {
            const T* target = static_cast<const C&>(o).*member;
            return target ? StoredValue<QUuid>::toSql(static_cast<const ModelObject*>(target)->m_id) : SqlValue{};
        };
        column.referenced = [member](const ModelObject& o) -> ModelObject* { return static_cast<const C&>(o).*member; };
        column.attach = [member, inverseList](ModelObject& o, ModelObject* target) {
            C& self = static_cast<C&>(o);
            T* typed = static_cast<T*>(target);
            self.*member = typed;
            if (typed)
                (typed->*inverseList).insertOrdered(&self);
        };
        column.detach = [member, inverseList](ModelObject& o) {
            C& self = static_cast<C&>(o);
            if (T* target = self.*member) {
                (target->*inverseList).remove(&self);
                self.*member = nullptr;
            }
        };
        m_type.info.properties.push_back(std::move(property));
        m_type.columns.push_back(std::move(column));
        return *this;
    }

    // The declaring side of a one-to-many relationship: its delete rule and inverse.
    template <class T>
    EntityBuilder& toMany(const QString& name, ToMany<T> C::*member, C* T::*inverse, const QString& inverseName,
                          DeleteRule rule, std::optional<QVariant> defaultValue = std::nullopt)
    {
        PropertyInfo property;
        property.name = name;
        property.type = PropertyType::toMany;
        property.relatedEntity = T::entityName();
        property.inverse = inverseName;
        property.deleteRule = rule;
        property.defaultValue = std::move(defaultValue);
        EntityType::Relationship relationship;
        relationship.rule = rule;
        relationship.target = &T::staticEntityType;
        relationship.takeAll = [member](ModelObject& o) {
            ToMany<T>& list = static_cast<C&>(o).*member;
            // Copied before the list is emptied, so that a copy that fails takes nobody out.
            std::vector<ModelObject*> taken(list.begin(), list.end());
            list.clear();
            return taken;
        };
        relationship.forEachMember = [member](ModelObject& o, const std::function<void(ModelObject*)>& visit) {
            for (T* item : static_cast<C&>(o).*member)
                visit(item);
        };
        relationship.clearInverse = [inverse](ModelObject& m) {
            m.willChange(false);
            static_cast<T&>(m).*inverse = nullptr;
        };
        m_type.info.properties.push_back(std::move(property));
        m_type.relationships.push_back(std::move(relationship));
        return *this;
    }

    // See EntityType::loadedOnFirstUse.
    EntityBuilder& loadedOnFirstUse()
    {
        m_type.loadedOnFirstUse = true;
        return *this;
    }

    EntityType build() { return std::move(m_type); }

private:
    EntityType m_type;
};

// Declares the static description of a persistent class: use inside the class.
#define VENDRIMO_PERSISTENT(ClassName)                                                                                 \
public:                                                                                                                \
    static QString entityName() { return QStringLiteral(#ClassName); }                                                 \
    static const EntityType& staticEntityType();                                                                       \
    const EntityType& entityType() const override { return staticEntityType(); }                                       \
                                                                                                                       \
private:                                                                                                               \
    friend struct ModelAccess;                                                                                         \
    template <class>                                                                                                   \
    friend class EntityBuilder;                                                                                        \
    template <class>                                                                                                   \
    friend class ToMany;                                                                                               \
    ClassName() : ModelObject(StoreConstruction{}) {}
