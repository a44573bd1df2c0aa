#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/schema.h"

// What the fuzz targets share: a database file of their own for the whole
// run, and a way to say that an oracle failed (libFuzzer keeps the input).
namespace quorvel::fuzz {

// Stops the run with `what`, so that the input is saved as a crash.
[[noreturn]] inline void fail(std::string_view what)
{
    std::fprintf(stderr, "oracle failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void check(bool holds, std::string_view what)
{
    if (!holds)
        fail(what);
}

// A database initialised as start-up does it, in a folder of its own under
// the temporary folder, removed when the run ends.
inline std::string const& database_path()
{
    static std::string const path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            fail("cannot make a temporary folder");
        static std::string const remove = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(remove, ignored);
        });
        std::string file = folder + "/quorvel.db";
        auto connection = db::Connection::open(file);
        check(connection.has_value(), "open the database");
        check(db::init_database(*connection).has_value(), "initialise the database");
        return file;
    }();
    return path;
}

inline std::string_view as_text(std::uint8_t const* data, std::size_t size)
{
    return { reinterpret_cast<char const*>(data), size };
}

} // namespace quorvel::fuzz
