/*
 * Wraps a SQLite connection and its prepared statements, turning error codes into thrown Failure
 * values. A Database opens the connection on which a Statement compiles its SQL; the caller then
 * binds values, steps while rows come, reads the columns of the current row, and resets before
 * binding again. Both own their SQLite handle and release it on destruction. Failures take their
 * words from the connection's last error, so they are built before another call on it can replace
 * them.
 */
#include "Model/Sqlite.h"

#include "Model/FileWrite.h"

namespace Sqlite {

namespace {
// The system's error number behind an I/O error of the connection, 0 when
// none is known. SQLite records it for a failed statement but not for a failed
// commit, whose write to the log (or journal) only that file remembers.
int systemReasonOf(sqlite3* db)
{
    if (const int reason = sqlite3_system_errno(db); reason != 0)
        return reason;
    int reason = 0;
    sqlite3_file* log = nullptr;
    // The journal's file object exists even while no file is open behind it; pMethods is then null
    // and there is nothing to ask.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods)
        log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &reason);
    if (reason == 0)
        sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &reason);
    return reason;
}

// SQLite says "disk I/O error" for every failed read or write; the system's
// own reason ("File too large", "Input/output error") tells the user what to
// mend, in their language as the system words it.
QString messageOf(sqlite3* db, int code)
{
    // Without a connection, as when memory for one ran out, only the code's generic text is left.
    if (!db)
        return QString::fromUtf8(sqlite3_errstr(code));
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff gives 10, SQLITE_IOERR. The NOMEM variant shares that byte but is a lack of memory, so
    // it keeps SQLite's message.
    if ((code & 0xff) == SQLITE_IOERR && code != SQLITE_IOERR_NOMEM) {
        if (const int reason = systemReasonOf(db); reason != 0)
            return systemReason(reason);
    }
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Failure failureOf(sqlite3* db, int code)
{
    Failure failure;
    failure.code = code;
    failure.message = messageOf(db, code);
    return failure;
}
} // namespace

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A throwing constructor gets no destructor call, so the handle is released here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw failureOf(db, rc);
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

// The source is left with a null handle, which sqlite3_finalize ignores.
Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

// Parameters count from 1, while columns count from 0. SQLite refuses to bind to a statement that
// has been stepped and not reset.
void Statement::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (const auto* i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(m_stmt, index, *d);
    } else if (const auto* s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        // SQLITE_TRANSIENT has SQLite copy the bytes, since utf8 is gone before the statement
        // runs.
        rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* b = std::get_if<QByteArray>(&value)) {
        // A present but empty blob must stay a blob, not become NULL.
        rc = b->isEmpty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                          : sqlite3_bind_blob64(m_stmt, index, b->constData(), static_cast<sqlite3_uint64>(b->size()),
                                                SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw failureOf(m_db, rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Taken before the reset, which may change the connection's error.
    Failure failure = failureOf(m_db, rc);
    sqlite3_reset(m_stmt);
    throw failure;
}

// Steps once, so it suits statements whose rows nobody needs. When the step throws, the bindings
// stay as they were.
void Statement::run()
{
    step();
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // A reset alone keeps the bound values, which would carry over into the next run.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

SqlValue Statement::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return static_cast<qint64>(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT:
        return columnText(index);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        // Copies the bytes, as SQLite's pointer lasts only until the next step or reset.
        return QByteArray(data, sqlite3_column_bytes(m_stmt, index));
    }
    default:
        return std::monostate{};
    }
}

// NULL reads as 0 here; columnIsNull tells the two apart.
qint64 Statement::columnInt(int index) const { return sqlite3_column_int64(m_stmt, index); }

QString Statement::columnText(int index) const
{
    // The text is fetched before its length, because fetching may convert the value and change the
    // byte count.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
}

// Ask before reading the column as another type: after a conversion SQLite leaves the reported
// type undefined.
bool Statement::columnIsNull(int index) const { return sqlite3_column_type(m_stmt, index) == SQLITE_NULL; }

Database::~Database() { close(); }

void Database::open(const QString& path)
{
    close();
    const QByteArray name = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at
    // once.
    const int rc = sqlite3_open_v2(name.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and needs closing.
        Failure failure = failureOf(m_db, rc);
        close();
        throw failure;
    }
    // messageOf needs extended codes to tell SQLITE_IOERR_NOMEM from other I/O errors.
    sqlite3_extended_result_codes(m_db, 1);
}

void Database::close()
{
    if (m_db) {
        // With statements still unfinalized, close_v2 defers the real close until the last is
        // finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::exec(const QString& sql)
{
    // The connection keeps the message and the system's reason of the failure.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw failureOf(m_db, rc);
}

QString quoted(const QString& identifier)
{
    // Inner quotes are doubled: a"b becomes "a""b".
    QString result = identifier;
    result.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

} // namespace Sqlite
