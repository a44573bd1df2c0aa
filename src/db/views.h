#pragma once

#include <cstdint>
#include <optional>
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

enum class ListOrder {
    // The view's own: All Items last changed first, the completed list and
    // the Inbox newest first, Today and Upcoming by return, Someday last
    // changed first.
    Default,
    // By when each item comes back (its snooze, else its time), earliest first.
    ByReturn,
    // Last changed first.
    ByChange,
    // Newest first.
    ByCreation,
    // As the Inbox shows its items: those added more than a day before now
    // first, then the rest, newest first within each.
    WaitingFirst,
};

// One view's list: "all", "done", "done_today" (finished on today's local
// date) or one of the sidebar's categories ("inbox", "today", "upcoming",
// "someday"), whose items are the ones count_views counts in it. At most
// `limit` items when given.
struct ViewQuery {
    std::string view;
    std::optional<std::int64_t> limit = std::nullopt;
    ListOrder order = ListOrder::Default;
};

// The day bounds and "now" are taken from `now` in the local time zone; the
// app passes the current time, tests pass any moment they need.
Result<std::vector<Item>> list_view(Connection&, std::string const& view, TimePoint now = current_time());
Result<std::vector<Item>> list_view(Connection&, ViewQuery const&, TimePoint now = current_time());
ViewCounts count_views(Connection&, TimePoint now = current_time());
Result<std::vector<Item>> search_items(Connection&, std::string const& query);
// The same list as the JSON text the pages read, written straight from the
// rows (see collect_items_json_text).
Result<std::string> list_view_json_text(Connection&, std::string const& view, TimePoint now = current_time());
Result<std::string> list_view_json_text(Connection&, ViewQuery const&, TimePoint now = current_time());
Result<std::vector<Item>> list_due_items(Connection&, TimePoint now = current_time());

} // namespace quorvel::db
