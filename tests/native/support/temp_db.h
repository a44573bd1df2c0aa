#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/time_text.h"

namespace quorvel::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A database file in its own folder, initialised as start-up does it.
class TempDb {
public:
    TempDb();

    std::string const& path() const { return m_path; }
    // A per-call connection, as a command handler opens it.
    db::Connection connect() const;
    // Start-up's initialisation on a connection of its own, as on a restart.
    void restart() const;

private:
    TempDir m_dir;
    std::string m_path;
};

// Sets TZ for the life of the object and restores the old value after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(char const* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(ScopedTimeZone const&) = delete;
    ScopedTimeZone& operator=(ScopedTimeZone const&) = delete;

private:
    std::optional<std::string> m_previous;
};

// A moment from RFC 3339 text; the test fails when the text is not one.
db::TimePoint at(std::string const& text);
// The native writer's text of the instant named by `text`.
std::string utc_text(db::Instant);

} // namespace quorvel::testing
