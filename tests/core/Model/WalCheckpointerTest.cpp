#include "Model/WalCheckpointer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
                  SQLITE_OK);
    }
    ~Connection() { sqlite3_close(db); }
    void exec(const char* sql) const { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    qint64 count() const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM rows", -1, &statement, nullptr);
        sqlite3_step(statement);
        const qint64 rows = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return rows;
    }
};

// A transaction of `rows` rows of 1,000 bytes each: about a page every four rows.
void insertRows(const Connection& writer, int rows)
{
    writer.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < rows; ++i)
        writer.exec("INSERT INTO rows(body) VALUES(randomblob(1000))");
    writer.exec("COMMIT");
}

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10'000)
            return false;
        QThread::msleep(2);
    }
    return true;
}

qint64 fileSize(const QString& path) { return QFileInfo(path).size(); }

} // namespace

// A commit that takes the log past its limit leaves the copy to the thread,
// which brings every page into the database file; the writer goes on
// committing meanwhile and nothing written is lost, after a reopen too.
TEST(WalCheckpointer, CopiesTheLogIntoTheDatabaseBesideTheWriter)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.db"));
    {
        Connection writer(path);
        writer.exec("PRAGMA journal_mode=WAL");
        writer.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
        const qint64 emptySize = fileSize(path);
        auto checkpointer = std::make_unique<WalCheckpointer>(writer.db, path, 64);
        ASSERT_TRUE(checkpointer->isRunning());

        insertRows(writer, 1000);
        ASSERT_TRUE(waitFor([&] { return checkpointer->copiesDone() >= 1; }));
        EXPECT_GE(fileSize(path), emptySize + 900'000);

        // Commits racing the copies.
        for (int round = 0; round < 40; ++round)
            insertRows(writer, 100);
        Connection reader(path);
        EXPECT_EQ(reader.count(), 5000);
        checkpointer.reset();
        insertRows(writer, 1);
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    Connection reopened(path);
    EXPECT_EQ(reopened.count(), 5001);
}

// Below the limit nothing is copied: the log keeps small saves until it is
// worth a copy.
TEST(WalCheckpointer, SmallCommitsWaitForTheLimit)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.db"));
    Connection writer(path);
    writer.exec("PRAGMA journal_mode=WAL");
    writer.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
    WalCheckpointer checkpointer(writer.db, path, 100'000);
    for (int round = 0; round < 20; ++round)
        insertRows(writer, 10);
    QThread::msleep(50);
    EXPECT_EQ(checkpointer.copiesDone(), 0);
    EXPECT_GT(fileSize(path + QStringLiteral("-wal")), 200'000);
}

// Without a second connection the writer copies on its own commits, as before.
TEST(WalCheckpointer, WithoutASecondConnectionTheWriterCopies)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.db"));
    Connection writer(path);
    writer.exec("PRAGMA journal_mode=WAL");
    writer.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
    const qint64 emptySize = fileSize(path);
    WalCheckpointer checkpointer(writer.db, folder.filePath(QStringLiteral("missing/store.db")));
    EXPECT_FALSE(checkpointer.isRunning());
    insertRows(writer, 5000);
    EXPECT_GE(fileSize(path), emptySize + 4'500'000);
}
