#include "db/connection.h"

#include <sqlite3.h>

#include "db/time_text.h"

namespace quorvel::db {

void CloseDb::operator()(sqlite3* db) const
{
    // The v2 form accepts a connection with unfinalized statements and frees it after the last of
    // them; plain sqlite3_close would refuse with SQLITE_BUSY.
    sqlite3_close_v2(db);
}

void Finalize::operator()(sqlite3_stmt* stmt) const
{
    sqlite3_finalize(stmt);
}

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;

// instant_key(text): the comparable key of a time text, NULL for anything that
// is not one, so that times stored in either spelling compare as instants.
void instant_key_function(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return;
    }
    auto const* text = reinterpret_cast<char const*>(sqlite3_value_text(args[0]));
    auto const size = static_cast<std::size_t>(sqlite3_value_bytes(args[0]));
    auto const instant = parse_time_text(std::string_view(text, size));
    if (!instant) {
        sqlite3_result_null(context);
        return;
    }
    auto const key = instant_key(*instant);
    // `key` is local, so SQLITE_TRANSIENT makes SQLite take its own copy before returning.
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string_view column_kind_name(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return "Integer";
    case ColumnKind::Float:
        return "Real";
    case ColumnKind::Text:
        return "Text";
    case ColumnKind::Blob:
        return "Blob";
    case ColumnKind::Null:
        break;
    }
    return "Null";
}

Result<void> Statement::bind(int index, std::nullptr_t)
{
    if (sqlite3_bind_null(m_stmt.get(), index) != SQLITE_OK)
        return failure(sqlite3_errmsg(m_db));
    return {};
}

Result<void> Statement::bind(int index, std::string_view text)
{
    // SQLite copies the text here, so the caller's buffer may go before step(). Parameter indexes
    // count from 1, while column indexes count from 0.
    if (sqlite3_bind_text64(m_stmt.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        return failure(sqlite3_errmsg(m_db));
    return {};
}

Result<void> Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt.get(), index, value) != SQLITE_OK)
        return failure(sqlite3_errmsg(m_db));
    return {};
}

Result<bool> Statement::step()
{
    switch (sqlite3_step(m_stmt.get())) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        return failure(sqlite3_errmsg(m_db));
    }
}

// Ask this before text() or text_view() on the same column: reading a number as text may convert
// it, and its type is then undefined.
ColumnKind Statement::kind(int column) const
{
    switch (sqlite3_column_type(m_stmt.get(), column)) {
    case SQLITE_INTEGER:
        return ColumnKind::Integer;
    case SQLITE_FLOAT:
        return ColumnKind::Float;
    case SQLITE_TEXT:
        return ColumnKind::Text;
    case SQLITE_BLOB:
        return ColumnKind::Blob;
    default:
        return ColumnKind::Null;
    }
}

std::string Statement::text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value and change its
    // length. SQL NULL comes back as an empty string, so only kind() tells the two apart.
    auto const* data = reinterpret_cast<char const*>(sqlite3_column_text(m_stmt.get(), column));
    auto const size = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt.get(), column));
    return data ? std::string(data, size) : std::string();
}

// Points into SQLite's own memory and copies nothing: the view ends with the next step() or when
// the statement is finalized.
std::string_view Statement::text_view(int column) const
{
    auto const* data = reinterpret_cast<char const*>(sqlite3_column_text(m_stmt.get(), column));
    auto const size = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt.get(), column));
    return data ? std::string_view(data, size) : std::string_view();
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt.get(), column);
}

Result<Connection> Connection::open(std::string const& path)
{
    sqlite3* raw = nullptr;
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
    // the same time.
    int const flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int const rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Owned before the result is checked, since a failed open usually still yields a handle that
    // must be closed. Without a handle, the text comes from the code alone.
    DbHandle db(raw);
    if (rc != SQLITE_OK)
        return failure(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    // A locked database is retried for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(db.get(), BUSY_TIMEOUT_MS);
    if (sqlite3_create_function_v2(db.get(), "instant_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
            nullptr, instant_key_function, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return failure(sqlite3_errmsg(db.get()));
    return Connection(std::move(db));
}

Result<void> Connection::exec(std::string_view sql)
{
    // sqlite3_exec reads up to a NUL byte, which a string_view need not have, hence the copy.
    std::string const script(sql);
    if (sqlite3_exec(m_db.get(), script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(sqlite3_errmsg(m_db.get()));
    return {};
}

Result<Statement> Connection::prepare(std::string_view sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        StmtHandle discard(raw);
        return failure(sqlite3_errmsg(m_db.get()));
    }
    return Statement(StmtHandle(raw), m_db.get());
}

std::int64_t Connection::changes() const
{
    return sqlite3_changes64(m_db.get());
}

std::string Connection::error_text() const
{
    return sqlite3_errmsg(m_db.get());
}

Result<Connection> open_connection(std::string const& path)
{
    auto connection = Connection::open(path);
    if (!connection)
        return failure("Database could not be opened: " + connection.error());
    // Both are wanted but neither is essential to serve a call.
    (void)connection->exec("PRAGMA journal_mode=WAL;");
    (void)connection->exec("PRAGMA foreign_keys=ON;");
    return connection;
}

Result<Connection*> KeptConnection::get()
{
    // A failed opening leaves the holder empty, so the next call tries again.
    if (!m_connection) {
        auto opened = open_connection(m_path);
        if (!opened)
            return failure(opened.error());
        m_connection.emplace(std::move(*opened));
    }
    return &*m_connection;
}

} // namespace quorvel::db
