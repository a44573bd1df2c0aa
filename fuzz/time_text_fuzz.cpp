// The time-text reader on any bytes. A text it accepts names an instant
// whose native spelling reads back to the same instant, and whose key sorts
// as the instants do.
#include <chrono>

#include "db/time_text.h"
#include "support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const text = fuzz::as_text(data, size);
    auto const instant = db::parse_time_text(text);
    if (!instant)
        return 0;
    fuzz::check(instant->nanos >= 0 && instant->nanos <= 999'999'999, "nanoseconds in range");

    auto const key = db::instant_key(*instant);
    fuzz::check(db::instant_key(*instant) == key, "the key is stable");
    auto later = *instant;
    if (later.nanos < 999'999'999)
        ++later.nanos;
    else {
        later.nanos = 0;
        ++later.seconds;
    }
    fuzz::check(db::instant_key(later) > key, "a later instant has a greater key");

    // The native writer can spell the instants a time point can hold.
    using namespace std::chrono;
    constexpr std::int64_t LIMIT = 9'000'000'000; // about 285 years either side of 1970
    if (instant->seconds > -LIMIT && instant->seconds < LIMIT) {
        db::TimePoint const point { seconds(instant->seconds) + nanoseconds(instant->nanos) };
        auto const spelled = db::format_time_text(point);
        auto const read = db::parse_time_text(spelled);
        fuzz::check(read.has_value() && *read == *instant, "the native spelling reads back to the same instant");
    }
    return 0;
}
