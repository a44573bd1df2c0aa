#pragma once

#include "db/connection.h"

namespace quorvel::db {

// Creates what is missing, upgrades an older file, rebuilds the full-text
// index where it is not in step with the items, and writes the default
// settings. Safe to run on every start.
Result<void> init_database(Connection&);

} // namespace quorvel::db
