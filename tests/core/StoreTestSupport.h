#pragma once

// Helpers shared by the tests that change a store: refusals that must leave
// the model as it was, and saves that must fail.

#include "Model/ModelContext.h"

#include <gtest/gtest.h>

#include <QString>

#include <sqlite3.h>

#include <functional>

// Runs `operation`, which must throw exactly `expected`, sentence and all.
template <class Error>
void expectRefusal(const Error& expected, const std::function<void()>& operation)
{
    try {
        operation();
        ADD_FAILURE() << "no refusal; expected: " << expected.sentence().toStdString();
    } catch (const Error& error) {
        EXPECT_EQ(error, expected) << "got: " << error.sentence().toStdString()
                                   << "\nexpected: " << expected.sentence().toStdString();
        EXPECT_EQ(error.sentence(), expected.sentence());
    }
}

// The same, and the refusal must leave nothing unsaved behind.
template <class Error>
void expectRefusal(ModelContext& context, const Error& expected, const std::function<void()>& operation)
{
    expectRefusal(expected, operation);
    EXPECT_FALSE(context.hasChanges()) << "a refusal changed the model";
}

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
