#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel::db {

// The engine's text for a read that finds no row.
inline constexpr std::string_view NO_ROWS = "Query returned no rows";

struct CloseDb {
    void operator()(sqlite3*) const;
};
struct Finalize {
    void operator()(sqlite3_stmt*) const;
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, Finalize>;

enum class ColumnKind { Integer, Float, Text, Blob, Null };
std::string_view column_kind_name(ColumnKind);

class Statement {
public:
    explicit Statement(StmtHandle handle, sqlite3* db)
        : m_stmt(std::move(handle))
        , m_db(db)
    {
    }

    Result<void> bind(int index, std::nullptr_t);
    Result<void> bind(int index, std::string_view text);
    Result<void> bind(int index, char const* text) { return bind(index, std::string_view(text)); }
    Result<void> bind(int index, std::string const& text) { return bind(index, std::string_view(text)); }
    Result<void> bind(int index, std::int64_t value);
    Result<void> bind(int index, std::int32_t value) { return bind(index, static_cast<std::int64_t>(value)); }
    template <typename T> Result<void> bind(int index, std::optional<T> const& value)
    {
        if (!value)
            return bind(index, nullptr);
        return bind(index, *value);
    }

    template <typename... Args> Result<void> bind_all(Args const&... args)
    {
        int index = 0;
        Result<void> result;
        ((result = result ? bind(++index, args) : result), ...);
        return result;
    }

    // true when a row is ready, false when the statement is done.
    Result<bool> step();

    ColumnKind kind(int column) const;
    std::string text(int column) const;
    // The same text without a copy, valid until the next step or reset.
    std::string_view text_view(int column) const;
    std::int64_t integer(int column) const;

private:
    StmtHandle m_stmt;
    sqlite3* m_db;
};

class Connection {
public:
    // Opens with the standard flags: read-write, create, URI names, no engine
    // mutex, and a 5000 ms busy timeout. No pragmas are run.
    static Result<Connection> open(std::string const& path);

    // Runs one or more statements that take no parameters.
    Result<void> exec(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);

    // Prepares, binds the arguments as ?1, ?2, ... and runs to the end.
    template <typename... Args> Result<void> run(std::string_view sql, Args const&... args)
    {
        auto statement = prepare(sql);
        if (!statement)
            return failure(statement.error());
        if (auto bound = statement->bind_all(args...); !bound)
            return bound;
        while (true) {
            auto row = statement->step();
            if (!row)
                return failure(row.error());
            if (!*row)
                return {};
        }
    }

    std::int64_t changes() const;
    std::string error_text() const;
    sqlite3* handle() const { return m_db.get(); }

private:
    explicit Connection(DbHandle db)
        : m_db(std::move(db))
    {
    }

    DbHandle m_db;
};

// The per-call connection: the standard open, then write-ahead logging and
// foreign keys, whose failures are ignored.
Result<Connection> open_connection(std::string const& path);

// A connection opened as open_connection opens one, at its first use, and
// kept for every later use: opening one costs more than most commands do.
// An open that fails is tried again at the next use. One thread at a time.
class KeptConnection {
public:
    explicit KeptConnection(std::string path)
        : m_path(std::move(path))
    {
    }

    Result<Connection*> get();

private:
    std::string m_path;
    std::optional<Connection> m_connection;
};

} // namespace quorvel::db
