#pragma once

#include "Backup/Backup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NumberText.h"

// The JSON writer of the backup format, kept apart from what it writes.
namespace Backup::JsonWriting {

// Writes the pretty-printed layout of the platform encoder the format was
// first written with: two spaces per level, "name" : value, one member or
// element per line, an empty container as an opening line, a blank line and
// the closing bracket, "/" escaped, no line break after the last bracket.
// Callers give the members of an object in ascending order of name; the
// writer checks that, since the order is part of the format. It throws
// BackupError::tooLargeForOneBackup as soon as the text passes `largest`
// bytes, within a text's run of escapes, so that a store too large for one
// backup is never written whole to be refused.
class PrettyWriter {
public:
    explicit PrettyWriter(QByteArray& out, qint64 largest = std::numeric_limits<qint64>::max())
        : m_out(out), m_largest(largest)
    {
    }

    void beginObject()
    {
        beginValue();
        m_out.append('{');
        m_levels.push_back({});
    }
    void endObject() { close('}'); }
    void beginArray()
    {
        beginValue();
        m_out.append('[');
        m_levels.push_back({true, true, {}});
    }
    void endArray() { close(']'); }

    void key(std::string_view name)
    {
        ensureRoom(qsizetype(name.size()) + smallRun);
        Level& level = m_levels.back();
        if (!level.empty && !(level.lastKey < name))
            qFatal("backup writer: member \"%.*s\" out of order", int(name.size()), name.data());
        m_out.append(level.empty ? "\n" : ",\n");
        level.empty = false;
        level.lastKey = name;
        indent(m_levels.size());
        m_out.append('"').append(name.data(), qsizetype(name.size())).append("\" : ");
        m_pendingKey = true;
    }

    void string(const QString& text)
    {
        beginValue();
        writeString(text);
    }
    void integer(qint64 value)
    {
        beginValue();
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_out.append(buffer, end - buffer);
    }
    void number(double value, std::string_view what)
    {
        if (!std::isfinite(value))
            throw EncodingError(QString::fromLatin1(what.data(), qsizetype(what.size())));
        beginValue();
        // Whole values go out without a fraction, as the original encoder did.
        std::string text = NumberText::pythonRepr(value);
        if (text.size() > 2 && text.ends_with(".0"))
            text.resize(text.size() - 2);
        m_out.append(text.data(), qsizetype(text.size()));
    }
    void boolean(bool value)
    {
        beginValue();
        m_out.append(value ? "true" : "false");
    }

private:
    struct Level {
        bool isArray = false;
        bool empty = true;
        std::string_view lastKey;
    };

    void beginValue()
    {
        checkSize();
        ensureRoom(smallRun);
        if (m_pendingKey) {
            m_pendingKey = false;
            return;
        }
        if (m_levels.empty())
            return;
        Level& level = m_levels.back();
        m_out.append(level.empty ? "\n" : ",\n");
        level.empty = false;
        indent(m_levels.size());
    }

    void close(char bracket)
    {
        ensureRoom(smallRun);
        const bool empty = m_levels.back().empty;
        m_levels.pop_back();
        m_out.append(empty ? "\n\n" : "\n");
        indent(m_levels.size());
        m_out.append(bracket);
    }

    // More than any run but a text's: a member's name aside, a line's
    // indentation, punctuation and a number.
    static constexpr qsizetype smallRun = 4096;

    // Grows the text by reserving, at least twice what it had: a block as
    // large as a backup then grows where it lies, where an append would copy
    // it into a new one and hold both at once.
    void ensureRoom(qsizetype bytes)
    {
        if (m_out.capacity() - m_out.size() >= bytes)
            return;
        m_out.reserve(std::max(m_out.size() + bytes, 2 * m_out.capacity()));
    }

    void checkSize() const
    {
        if (m_out.size() > m_largest)
            throw BackupError::tooLargeForOneBackup();
    }

    void indent(size_t depth)
    {
        for (size_t i = 0; i < depth; ++i)
            m_out.append("  ");
    }

    void writeString(const QString& text)
    {
        static constexpr char hexDigits[] = "0123456789abcdef";
        const QByteArray utf8 = text.toUtf8();
        ensureRoom(6 * utf8.size() + 2); // every byte escaped at most as \u00XX
        m_out.append('"');
        const char* run = utf8.constData();
        const char* const end = run + utf8.size();
        for (const char* p = run; p != end; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            m_out.append(run, p - run);
            run = p + 1;
            switch (c) {
            case '"':
                m_out.append("\\\"");
                break;
            case '\\':
                m_out.append("\\\\");
                break;
            case '/':
                m_out.append("\\/");
                break;
            case '\b':
                m_out.append("\\b");
                break;
            case '\f':
                m_out.append("\\f");
                break;
            case '\n':
                m_out.append("\\n");
                break;
            case '\r':
                m_out.append("\\r");
                break;
            case '\t':
                m_out.append("\\t");
                break;
            default: {
                const char escaped[6] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 15]};
                m_out.append(escaped, 6);
            }
            }
            checkSize();
        }
        m_out.append(run, end - run);
        m_out.append('"');
        checkSize();
    }

    QByteArray& m_out;
    qint64 m_largest;
    std::vector<Level> m_levels;
    bool m_pendingKey = false;
};

// Member helpers: one call per member, in ascending order of name.
struct ObjectWriter {
    PrettyWriter& w;

    void text(std::string_view name, const QString& value)
    {
        w.key(name);
        w.string(value);
    }
    void text(std::string_view name, const std::optional<QString>& value)
    {
        if (value)
            text(name, *value);
    }
    void integer(std::string_view name, qint64 value)
    {
        w.key(name);
        w.integer(value);
    }
    void integer(std::string_view name, std::optional<qint64> value)
    {
        if (value)
            integer(name, *value);
    }
    void number(std::string_view name, double value)
    {
        w.key(name);
        w.number(value, name);
    }
    void number(std::string_view name, std::optional<double> value)
    {
        if (value)
            number(name, *value);
    }
    void flag(std::string_view name, bool value)
    {
        w.key(name);
        w.boolean(value);
    }
    void flag(std::string_view name, std::optional<bool> value)
    {
        if (value)
            flag(name, *value);
    }
    void instant(std::string_view name, Instant value)
    {
        w.key(name);
        w.number(value.secondsSince1970, name);
    }
    void instant(std::string_view name, std::optional<Instant> value)
    {
        if (value)
            instant(name, *value);
    }
    void id(std::string_view name, const QUuid& value)
    {
        w.key(name);
        w.string(value.toString(QUuid::WithoutBraces).toUpper());
    }
    void id(std::string_view name, const std::optional<QUuid>& value)
    {
        if (value)
            id(name, *value);
    }
    void bytes(std::string_view name, const std::optional<QByteArray>& value)
    {
        if (!value)
            return;
        w.key(name);
        w.string(QString::fromLatin1(value->toBase64()));
    }
    void texts(std::string_view name, const QStringList& values)
    {
        w.key(name);
        w.beginArray();
        for (const QString& value : values)
            w.string(value);
        w.endArray();
    }
    void integers(std::string_view name, const QList<qint64>& values)
    {
        w.key(name);
        w.beginArray();
        for (qint64 value : values)
            w.integer(value);
        w.endArray();
    }
    // Each record goes out through the encoder's `write` for its type, found
    // through the writer's namespace.
    template <class Record>
    void records(std::string_view name, const QList<Record>& values)
    {
        w.key(name);
        w.beginArray();
        for (const Record& value : values)
            write(w, value);
        w.endArray();
    }
    template <class Record>
    void records(std::string_view name, const std::optional<QList<Record>>& values)
    {
        if (values)
            records(name, *values);
    }
};

} // namespace Backup::JsonWriting
