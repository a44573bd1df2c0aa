#include "base/local_time.h"

#include <ctime>

namespace quorvel {

std::optional<std::int64_t> local_utc_offset(std::int64_t unix_seconds)
{
    // Cheap when TZ is unchanged; a changed TZ takes effect at the next call.
    tzset();
    auto const t = static_cast<std::time_t>(unix_seconds);
    std::tm local {};
    if (!localtime_r(&t, &local))
        return std::nullopt;
    return local.tm_gmtoff;
}

} // namespace quorvel
