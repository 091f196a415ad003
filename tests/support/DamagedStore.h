#pragma once

// A store with one damaged page, as a bad sector or a torn copy leaves it:
// one leaf page of one table overwritten, every other page sound.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

// Overwrites a leaf page from the middle of `table` in the closed store at
// `path`; the rows before it can still be read, the page's own cannot.
inline void damageOnePage(const QString& path, const char* table)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY pageno",
                                 -1, &statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    std::vector<qint64> pages;
    while (sqlite3_step(statement) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const qint64 pageSize = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    ASSERT_FALSE(pages.empty()) << table;

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((pages[pages.size() / 2] - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(pageSize, char(0xA5))), pageSize);
}

// Every row of every table but `skipped`, as text, read by a connection of
// its own; `skipped` gives its row count only, read through its index of
// identifiers, which the damage left whole.
inline QByteArray storeRows(const QString& path, const QString& skipped)
{
    QByteArray rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return "cannot open";
    std::vector<QByteArray> tables;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    for (const QByteArray& table : tables) {
        const QByteArray sql = table == skipped.toUtf8() ? "SELECT count(*) FROM \"" + table
                                                               + "\" INDEXED BY sqlite_autoindex_" + table + "_1"
                                                         : "SELECT * FROM \"" + table + "\" ORDER BY 1";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            rows += table + ": " + sqlite3_errmsg(db) + '\n';
            continue;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            rows += table + ':';
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                rows += ' ' + QByteArray(bytes, sqlite3_column_bytes(statement, i)).toHex();
            }
            rows += '\n';
        }
        if (step != SQLITE_DONE)
            rows += table + ": " + sqlite3_errmsg(db) + '\n';
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}
