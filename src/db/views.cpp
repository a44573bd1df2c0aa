#include "db/views.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <type_traits>
#include <utility>

#include "db/store.h"

namespace quorvel::db {

namespace {

std::string select_where(std::string_view condition_and_order)
{
    return "SELECT " + std::string(COLUMNS) + " FROM items WHERE " + std::string(condition_and_order);
}

// The column list with every name taken from `items`, for selects that join
// the full-text table (which has columns of the same names).
std::string qualified_columns()
{
    std::string out;
    for_each_field(ITEM_FIELDS, [&](auto const& field) {
        if (!out.empty())
            out += ", ";
        out += "items.";
        out += field.name;
    });
    return out;
}

// What a list is answered as: the items, or the JSON text of their list.
template <typename List> Result<List> collect(Statement& statement)
{
    if constexpr (std::is_same_v<List, std::string>)
        return collect_items_json_text(statement);
    else
        return collect_items(statement);
}

template <typename List = std::vector<Item>, typename... Args>
Result<List> select_items(Connection& db, std::string const& sql, Args const&... args)
{
    auto statement = db.prepare(sql);
    if (!statement)
        return failure(statement.error());
    if (auto bound = statement->bind_all(args...); !bound)
        return failure(bound.error());
    return collect<List>(*statement);
}

template <typename... Args> std::int64_t count(Connection& db, std::string_view sql, Args const&... args)
{
    auto statement = db.prepare(sql);
    if (!statement || !statement->bind_all(args...))
        return 0;
    auto row = statement->step();
    if (!row || !*row)
        return 0;
    return statement->integer(0);
}

// Stored times are compared through instant_key (registered on every
// connection), so that "...Z" and "+00:00" texts compare as the moments they name.

// The sidebar's categories, as the page sorts items into them: an item's
// target is its snooze when there is one, else its time; without one it is
// Someday's (by its category) or the Inbox's; a target up to the end of
// today (overdue included) is Today's, a later one Upcoming's, and one that
// is no time the Inbox's. Deleted and done items are in none of the four.
// ?1 is the key of today's last moment. The one place these rules live: the
// counts and the category lists both read them.
// (The target's key is worked out once: it is most of what a count costs.)
constexpr std::string_view CATEGORY_OF = R"sql(
CASE
  WHEN status = 'someday' THEN 'someday'
  WHEN target IS NULL THEN CASE WHEN category = 'someday' THEN 'someday' ELSE 'inbox' END
  ELSE CASE COALESCE(instant_key(target) <= ?1, -1) WHEN 1 THEN 'today' WHEN 0 THEN 'upcoming' ELSE 'inbox' END
END)sql";

// Every open item with its target, for the category rules above.
constexpr std::string_view OPEN_ITEMS_WITH_TARGET
    = "SELECT *, COALESCE(NULLIF(snoozed_until, ''), NULLIF(scheduled_at, '')) AS target"
      " FROM items WHERE status NOT IN ('done', 'deleted')";

// The page's "today" runs to the day's last moment, not its last whole second.
std::string end_of_today_key(TimePoint now)
{
    Instant end = end_of_today(now);
    end.nanos = 999'999'999;
    return instant_key(end);
}

bool is_category(std::string_view view)
{
    return view == "inbox" || view == "today" || view == "upcoming" || view == "someday";
}

std::string limit_clause(std::optional<std::int64_t> limit)
{
    return limit ? " LIMIT " + std::to_string(*limit) : std::string();
}

template <typename List> Result<List> view_list(Connection& db, ViewQuery const& query, TimePoint now)
{
    auto const& view = query.view;
    if (query.limit && *query.limit < 0)
        return failure("A list's limit cannot be negative");
    std::string const limit = limit_clause(query.limit);
    if (view == "all")
        return select_items<List>(db, select_where("status != 'deleted' ORDER BY updated_at DESC" + limit));
    if (view == "done")
        return select_items<List>(db, select_where("status = 'done' ORDER BY created_at DESC" + limit));
    if (view == "done_today") {
        // Finished on the local date of `now`, most recently finished first.
        static std::string const DONE_TODAY = select_where(
            "status = 'done' AND instant_key(completed_at) >= ?1 AND instant_key(completed_at) <= ?2"
            " ORDER BY instant_key(completed_at) DESC, updated_at DESC");
        return select_items<List>(db, DONE_TODAY + limit, instant_key(start_of_today(now)), end_of_today_key(now));
    }
    if (!is_category(view))
        return failure("Unknown view: " + view);
    // Each category in the order its view shows it, so that the page's own
    // sorting finds it sorted: the Inbox newest first, Today and Upcoming by
    // when each item comes back, Someday (and any list asked so) last
    // changed first. Equal places keep the full list's order.
    ListOrder order = query.order;
    if (order == ListOrder::Default)
        order = view == "inbox" ? ListOrder::ByCreation
            : view == "someday" ? ListOrder::ByChange
                                : ListOrder::ByReturn;
    std::string const order_by = order == ListOrder::ByReturn ? " ORDER BY instant_key(target) ASC, updated_at DESC"
        : order == ListOrder::ByCreation ? " ORDER BY instant_key(created_at) DESC, updated_at DESC"
        // ?3: the key of a day before now. Exactly a day old is still
        // recent; a creation time that is no time waits, after the rest.
        : order == ListOrder::WaitingFirst
        ? " ORDER BY COALESCE(instant_key(created_at) >= ?3, 0) ASC, instant_key(created_at) DESC, updated_at DESC"
        : " ORDER BY updated_at DESC";
    std::string const sql = "SELECT " + std::string(COLUMNS) + " FROM (" + std::string(OPEN_ITEMS_WITH_TARGET)
        + ") WHERE " + std::string(CATEGORY_OF) + " = ?2" + order_by + limit;
    if (order == ListOrder::WaitingFirst) {
        auto const day_before = instant_key(to_instant(now - std::chrono::hours(24)));
        return select_items<List>(db, sql, end_of_today_key(now), view, day_before);
    }
    return select_items<List>(db, sql, end_of_today_key(now), view);
}

} // namespace

Json view_counts_to_json(ViewCounts const& counts)
{
    Json json = Json::object();
    json["inbox"] = counts.inbox;
    json["today"] = counts.today;
    json["upcoming"] = counts.upcoming;
    json["someday"] = counts.someday;
    json["done"] = counts.done;
    return json;
}

Result<std::vector<Item>> list_view(Connection& db, std::string const& view, TimePoint now)
{
    return view_list<std::vector<Item>>(db, ViewQuery { .view = view }, now);
}

Result<std::vector<Item>> list_view(Connection& db, ViewQuery const& query, TimePoint now)
{
    return view_list<std::vector<Item>>(db, query, now);
}

Result<std::string> list_view_json_text(Connection& db, std::string const& view, TimePoint now)
{
    return view_list<std::string>(db, ViewQuery { .view = view }, now);
}

Result<std::string> list_view_json_text(Connection& db, ViewQuery const& query, TimePoint now)
{
    return view_list<std::string>(db, query, now);
}

ViewCounts count_views(Connection& db, TimePoint now)
{
    static std::string const COUNTS = "SELECT " + std::string(CATEGORY_OF) + " AS view, COUNT(*) FROM ("
        + std::string(OPEN_ITEMS_WITH_TARGET) + ") GROUP BY view";
    ViewCounts counts;
    if (auto statement = db.prepare(COUNTS); statement && statement->bind(1, end_of_today_key(now))) {
        while (true) {
            auto row = statement->step();
            if (!row || !*row)
                break;
            auto const view = statement->text(0);
            std::int64_t const n = statement->integer(1);
            if (view == "inbox")
                counts.inbox = n;
            else if (view == "today")
                counts.today = n;
            else if (view == "upcoming")
                counts.upcoming = n;
            else
                counts.someday = n;
        }
    }
    counts.done = count(db, "SELECT COUNT(*) FROM items WHERE status='done'");
    return counts;
}

namespace {

// Every term the user typed is searched as text: each becomes an FTS5
// string (so that "report.pdf", "C++", "AND" or "(draft)" are words to find,
// never syntax), joined by FTS5's implicit AND, and the last one is a prefix.
// Double quotes are dropped, as a term of quotes alone would be.
std::string fts_query(std::string const& query)
{
    std::vector<std::string> terms;
    std::string term;
    auto const end_term = [&] {
        if (!term.empty())
            terms.push_back("\"" + std::exchange(term, {}) + "\"");
    };
    for (char const c : query) {
        if (std::isspace(static_cast<unsigned char>(c)))
            end_term();
        else if (c != '"')
            term += c;
    }
    end_term();
    std::string match;
    for (auto const& quoted : terms)
        match += (match.empty() ? "" : " ") + quoted;
    return match.empty() ? match : match + "*";
}

} // namespace

Result<std::vector<Item>> search_items(Connection& db, std::string const& query)
{
    std::string const match = fts_query(query);
    if (match.empty())
        return std::vector<Item> {};
    static std::string const SEARCH = "SELECT " + qualified_columns()
        + " FROM items_fts JOIN items ON items.rowid = items_fts.rowid"
          " WHERE items_fts MATCH ?1 AND items.status != 'deleted' ORDER BY items_fts.rank";
    return select_items(db, SEARCH, match);
}

Result<std::vector<Item>> list_due_items(Connection& db, TimePoint now)
{
    return select_items(db,
        select_where("status='scheduled' AND reminder_fired = 0 AND ("
                     "(snoozed_until IS NOT NULL AND instant_key(snoozed_until) <= ?1) OR "
                     "(snoozed_until IS NULL AND scheduled_at IS NOT NULL AND instant_key(scheduled_at) <= ?1))"),
        instant_key(to_instant(now)));
}

} // namespace quorvel::db
