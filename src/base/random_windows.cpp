#include "base/random.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include <bcrypt.h>

namespace quorvel {

void fill_random(std::span<std::uint8_t> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // The call takes at most a ULONG's worth at a time.
        ULONG const part = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data() + filled, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            std::fputs("Quorvel: the system's random source failed\n", stderr);
            std::abort();
        }
        filled += part;
    }
}

} // namespace quorvel
