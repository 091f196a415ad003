#include "Model/WalCheckpointer.h"

WalCheckpointer::WalCheckpointer(sqlite3* writer, const QString& path, int pagesBeforeCopy)
    : m_writer(writer), m_pagesBeforeCopy(pagesBeforeCopy)
{
    const QByteArray name = path.toUtf8();
    // Never creates: the store exists, the writer has it open.
    if (sqlite3_open_v2(name.constData(), &m_copier, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(m_copier);
        m_copier = nullptr;
        return;
    }
    // Closing this connection must leave the log to the writer's own close.
    sqlite3_db_config(m_copier, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(m_copier, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    m_thread = std::thread([this] { run(); });
    // Replaces the writer's own copying on commit.
    sqlite3_wal_hook(m_writer, &WalCheckpointer::committed, this);
}

WalCheckpointer::~WalCheckpointer()
{
    if (m_thread.joinable()) {
        sqlite3_wal_autocheckpoint(m_writer, defaultPagesBeforeCopy);
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    sqlite3_close(m_copier);
}

int WalCheckpointer::copiesDone() const
{
    std::lock_guard lock(m_mutex);
    return m_copiesDone;
}

int WalCheckpointer::committed(void* self, sqlite3*, const char*, int pagesInLog)
{
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    if (pagesInLog >= checkpointer->m_pagesBeforeCopy) {
        {
            std::lock_guard lock(checkpointer->m_mutex);
            checkpointer->m_copyWanted = true;
        }
        checkpointer->m_wake.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_copyWanted || m_stopping; });
        if (m_stopping)
            return;
        m_copyWanted = false;
        lock.unlock();
        // Passive: copies what it can without waiting for the writer or for
        // readers; what it could not copy is asked for again by a later commit.
        sqlite3_wal_checkpoint_v2(m_copier, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        ++m_copiesDone;
    }
}
