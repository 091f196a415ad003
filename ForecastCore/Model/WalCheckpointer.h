#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

// Copies the store's write-ahead log back into the database file on a thread
// of its own. Left to SQLite, the commit that takes the log past its limit
// copies every page of the log into the database and waits for the disk a
// second time before it returns: a drop at the top of a column of tens of
// thousands of tickets rewrites thousands of pages and would wait twice.
//
// The commit stays durable as before: it returns once the log holds it. The
// copy runs on a second connection to the same file, which SQLite lets run
// beside the writer; it copies only what no reader still needs, and the
// writer starts the log over once everything has been copied.
class WalCheckpointer {
public:
    // How many pages the log may hold before a copy is asked for.
    static constexpr int defaultPagesBeforeCopy = 1000;

    // Takes over the copying from `writer`, an open connection to the store at
    // `path` in WAL mode. When a second connection cannot be opened, `writer`
    // keeps copying on its own commits, as SQLite does by default.
    WalCheckpointer(sqlite3* writer, const QString& path, int pagesBeforeCopy = defaultPagesBeforeCopy);
    // Waits for a copy under way; the writer's close copies what is left.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Whether the copying runs on its own thread.
    bool isRunning() const { return m_thread.joinable(); }
    // How many copies have finished (for tests).
    int copiesDone() const;

private:
    static int committed(void* self, sqlite3* writer, const char* database, int pagesInLog);
    void run();

    sqlite3* m_writer;
    sqlite3* m_copier = nullptr;
    int m_pagesBeforeCopy;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_copyWanted = false;
    bool m_stopping = false;
    int m_copiesDone = 0;
    std::thread m_thread;
};
