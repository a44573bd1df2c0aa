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

// Puts the process in a time zone (a TZ value) for the life of the object
// and back after, where the system lets a process change its zone; where it
// does not (Windows), the process must have started in it. Use it through
// QUORVEL_IN_TIME_ZONE, which skips the test when the zone cannot be had.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(char const* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(ScopedTimeZone const&) = delete;
    ScopedTimeZone& operator=(ScopedTimeZone const&) = delete;

    bool entered() const { return !m_why_not; }
    std::string const& why_not() const { return *m_why_not; }

private:
    std::optional<std::string> m_previous;
    std::optional<std::string> m_why_not;
};

// The rest of the test runs in `zone`, or the test is skipped with the reason.
#define QUORVEL_IN_TIME_ZONE(zone)                                                                                     \
    ::quorvel::testing::ScopedTimeZone const quorvel_time_zone_(zone);                                                 \
    if (!quorvel_time_zone_.entered())                                                                                 \
    GTEST_SKIP() << quorvel_time_zone_.why_not()

// A moment from RFC 3339 text; the test fails when the text is not one.
db::TimePoint at(std::string const& text);
// The native writer's text of the instant named by `text`.
std::string utc_text(db::Instant);

} // namespace quorvel::testing
