#pragma once

#include <string>

namespace quorvel::db {

// A random version-4 UUID from the operating system's random source, written
// as 36 characters of lower-case hexadecimal grouped 8-4-4-4-12.
std::string new_id();

} // namespace quorvel::db
