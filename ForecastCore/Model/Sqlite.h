#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>
#include <string>
#include <variant>

// A thin RAII layer over the SQLite C API. Every statement is prepared once and
// takes its values through bound parameters; nothing outside this file builds
// SQL from data.

// One column value as SQLite holds it: NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

namespace Sqlite {

// A failing SQLite call: the result code and SQLite's own message.
struct Failure {
    int code = SQLITE_ERROR;
    QString message;

    // SQLite found no memory, or no address space to map the store or its
    // log into: the same want as a failed allocation of our own.
    bool isOutOfMemory() const
    {
        return code == SQLITE_NOMEM || code == SQLITE_IOERR_NOMEM || code == SQLITE_IOERR_MMAP
               || code == SQLITE_IOERR_SHMMAP;
    }
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    void bind(int index, const SqlValue& value); // index from 1
    // Advances; true while a row is available. Throws Failure on error.
    bool step();
    // Runs a statement that returns no rows, then resets it for reuse.
    void run();
    void reset();

    int columnCount() const;
    SqlValue column(int index) const; // index from 0
    qint64 columnInt(int index) const;
    QString columnText(int index) const;
    bool columnIsNull(int index) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Throws Failure. An empty path opens a private in-memory database.
    void open(const QString& path);
    void close();
    sqlite3* handle() const { return m_db; }

    void exec(const QString& sql); // for fixed statements without values only
    Statement prepare(const QString& sql) { return Statement(m_db, sql); }

private:
    sqlite3* m_db = nullptr;
};

// Quotes a compiled-in identifier (a table or column name of the schema).
QString quoted(const QString& identifier);

} // namespace Sqlite
