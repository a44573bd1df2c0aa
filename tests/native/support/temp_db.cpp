/*
 * Sets up folders, databases and time zones that last as long as the object holding them. TempDb
 * makes its folder, then runs the start-up initialisation once, so connect finds a database that
 * is ready. Failures to open or initialise it become exceptions, while a bad time text only marks
 * the test as failed.
 */
#include "support/temp_db.h"

#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "db/schema.h"
#include "support/system.h"

namespace quorvel::testing {

TempDir::TempDir()
    : m_path(make_temporary_folder())
{
}

TempDir::~TempDir()
{
    // The overload with an error code does not throw for a file that cannot be removed, which
    // matters in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// m_dir is declared before m_path, so the folder exists when the path is built, and it is removed
// last.
TempDb::TempDb()
    : m_path((m_dir.path() / "quorvel.db").string())
{
    restart();
}

db::Connection TempDb::connect() const
{
    auto connection = db::open_connection(m_path);
    if (!connection)
        throw std::runtime_error(connection.error());
    return std::move(*connection);
}

void TempDb::restart() const
{
    auto connection = db::Connection::open(m_path);
    if (!connection)
        throw std::runtime_error(connection.error());
    if (auto ok = db::init_database(*connection); !ok)
        throw std::runtime_error(ok.error());
}

ScopedTimeZone::ScopedTimeZone(char const* zone)
{
    // Copied before the zone changes, because setenv may invalidate the pointer that getenv
    // returned.
    if (char const* old = std::getenv("TZ"))
        m_previous = old;
    m_why_not = enter_time_zone(zone);
}

ScopedTimeZone::~ScopedTimeZone()
{
    leave_time_zone(m_previous);
}

db::TimePoint at(std::string const& text)
{
    auto const instant = db::parse_time_text(text);
    if (!instant) {
        ADD_FAILURE() << "not a time text: " << text;
        // The failure does not stop the test, so the caller gets the epoch and goes on.
        return {};
    }
    return db::TimePoint(std::chrono::seconds(instant->seconds) + std::chrono::nanoseconds(instant->nanos));
}

std::string utc_text(db::Instant instant)
{
    return db::format_time_text(
        db::TimePoint(std::chrono::seconds(instant.seconds) + std::chrono::nanoseconds(instant.nanos)));
}

} // namespace quorvel::testing
