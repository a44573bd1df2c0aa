#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/record.h"
#include "db/time_text.h"

namespace quorvel::db {

struct ViewCounts {
    std::int64_t inbox = 0;
    std::int64_t today = 0;
    std::int64_t upcoming = 0;
    std::int64_t someday = 0;
    std::int64_t done = 0;

    bool operator==(ViewCounts const&) const = default;
};

Json view_counts_to_json(ViewCounts const&);

// The day bounds and "now" are taken from `now` in the local time zone; the
// app passes the current time, tests pass any moment they need.
Result<std::vector<Item>> list_view(Connection&, std::string const& view, TimePoint now = current_time());
ViewCounts count_views(Connection&, TimePoint now = current_time());
Result<std::vector<Item>> search_items(Connection&, std::string const& query);
// The same list as the JSON text the pages read, written straight from the
// rows (see collect_items_json_text).
Result<std::string> list_view_json_text(Connection&, std::string const& view, TimePoint now = current_time());
Result<std::vector<Item>> list_due_items(Connection&, TimePoint now = current_time());

} // namespace quorvel::db
