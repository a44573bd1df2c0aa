/*
 * Asks getrandom for the part still missing until the span is full, as one call may return fewer
 * bytes than requested.
 */
#include "base/random.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/random.h>

namespace quorvel {

void fill_random(std::span<std::uint8_t> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t const n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            // A signal interrupted the call before any byte came; ask again.
            if (errno == EINTR)
                continue;
            std::perror("Quorvel: the system's random source failed");
            std::abort();
        }
        filled += static_cast<std::size_t>(n);
    }
}

} // namespace quorvel
