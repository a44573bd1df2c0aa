#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

// Fills `bytes` from the operating system's random source. Without one the
// program stops: nothing made from these bytes could be trusted to be unique.
void fill_random(std::span<std::uint8_t> bytes);

} // namespace quorvel
