/*
 * Stamps the version and variant bits over 16 random bytes, then spells them out in hex.
 */
#include "db/ids.h"

#include <array>
#include <cstdint>

#include "base/random.h"

namespace quorvel::db {

std::string new_id()
{
    std::array<std::uint8_t, 16> bytes {};
    fill_random(bytes);
    // The low four bits stay random and the high four become 4, so 0xab turns into 0x4b.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);

    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += HEX_DIGITS[bytes[i] >> 4];
        id += HEX_DIGITS[bytes[i] & 0x0f];
    }
    return id;
}

} // namespace quorvel::db
