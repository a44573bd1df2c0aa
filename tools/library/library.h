#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/record.h"
#include "db/settings.h"
#include "db/time_text.h"

// The realistic library: what a person who has used the program for a while
// keeps in it, for the end-to-end checks, the screenshots and the
// benchmarks. Not part of the program.
namespace quorvel::library {

// About sixty items of every type and state (overdue by minutes and by days,
// due today, tomorrow, next week and later, snoozed, put away for Someday in
// each category, in the Inbox new and old, done today and earlier, deleted),
// with long titles and notes, non-ASCII and right-to-left text, a file name
// of 80 characters without a space and a very long web address. Every time
// is set from `now`, so that the library is always current.
std::vector<db::Item> realistic_library(db::TimePoint now);

// `count` items of the same kinds and states, the realistic library's
// entries taken in turn, numbered and spread further back in time.
std::vector<db::Item> generated_library(db::TimePoint now, std::size_t count);

// Makes the database at `path` (and its folder) through the program's own
// schema, then writes the items and the settings into it in one
// transaction. Answers how many items were written.
Result<std::int64_t> fill_database(std::string const& path, std::vector<db::Item> const& items,
    db::SettingsMap const& settings);

} // namespace quorvel::library
