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
constexpr std::string_view TODAY_CONDITION
    = "status='scheduled' AND (instant_key(scheduled_at) <= ?1 OR (snoozed_until IS NOT NULL "
      "AND instant_key(snoozed_until) >= ?2 AND instant_key(snoozed_until) <= ?1)) ORDER BY scheduled_at ASC";
constexpr std::string_view UPCOMING_CONDITION
    = "status='scheduled' AND instant_key(scheduled_at) > ?1 ORDER BY scheduled_at ASC";
constexpr std::string_view SOMEDAY_CONDITION
    = "(status='inbox' OR status='scheduled') AND (category='someday' OR (scheduled_at IS NULL AND status='inbox'))";

template <typename List> Result<List> view_list(Connection& db, std::string const& view, TimePoint now)
{
    if (view == "all")
        return select_items<List>(db, select_where("status != 'deleted' ORDER BY updated_at DESC"));
    if (view == "inbox" || view == "done")
        return select_items<List>(db, select_where("status = ?1 ORDER BY created_at DESC"), view);
    if (view == "today") {
        auto const end = instant_key(end_of_today(now));
        auto const start = instant_key(start_of_today(now));
        return select_items<List>(db, select_where(TODAY_CONDITION), end, start);
    }
    if (view == "upcoming")
        return select_items<List>(db, select_where(UPCOMING_CONDITION), instant_key(end_of_today(now)));
    if (view == "someday")
        return select_items<List>(db, select_where(std::string(SOMEDAY_CONDITION) + " ORDER BY created_at DESC"));
    return failure("Unknown view: " + view);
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
    return view_list<std::vector<Item>>(db, view, now);
}

Result<std::string> list_view_json_text(Connection& db, std::string const& view, TimePoint now)
{
    return view_list<std::string>(db, view, now);
}

// The sidebar's categories, as the page sorts items into them: an item's
// target is its snooze when there is one, else its time; without one it is
// Someday's (by its category) or the Inbox's; a target up to the end of
// today (overdue included) is Today's, a later one Upcoming's, and one that
// is no time the Inbox's. Deleted and done items are in none of the four.
constexpr std::string_view CATEGORY_COUNTS = R"sql(
SELECT CASE
         WHEN status = 'someday' THEN 'someday'
         WHEN target IS NULL THEN CASE WHEN category = 'someday' THEN 'someday' ELSE 'inbox' END
         WHEN instant_key(target) IS NULL THEN 'inbox'
         WHEN instant_key(target) <= ?1 THEN 'today'
         ELSE 'upcoming'
       END AS view, COUNT(*)
  FROM (SELECT status, category, COALESCE(NULLIF(snoozed_until, ''), NULLIF(scheduled_at, '')) AS target
          FROM items WHERE status NOT IN ('done', 'deleted'))
 GROUP BY view)sql";

ViewCounts count_views(Connection& db, TimePoint now)
{
    // The page's "today" runs to the day's last moment, not its last whole second.
    Instant end = end_of_today(now);
    end.nanos = 999'999'999;
    ViewCounts counts;
    if (auto statement = db.prepare(CATEGORY_COUNTS); statement && statement->bind(1, instant_key(end))) {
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
