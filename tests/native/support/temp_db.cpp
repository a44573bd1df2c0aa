#include "support/temp_db.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <gtest/gtest.h>

#include "db/schema.h"

namespace quorvel::testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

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
    if (char const* old = std::getenv("TZ"))
        m_previous = old;
    setenv("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_previous)
        setenv("TZ", m_previous->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

db::TimePoint at(std::string const& text)
{
    auto const instant = db::parse_time_text(text);
    if (!instant) {
        ADD_FAILURE() << "not a time text: " << text;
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
