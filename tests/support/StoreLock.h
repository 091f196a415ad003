#pragma once

#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Runs `action` while another connection holds the write lock of the store
// file at `path`, so that every save in it fails. The context under test
// should wait for no lock (setBusyTimeout(0)).
inline void whileStoreLocked(const QString& path, const std::function<void()>& action)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    action();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
