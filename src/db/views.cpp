#include "db/views.h"

#include <algorithm>
#include <cctype>
#include <iterator>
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

template <typename... Args>
Result<std::vector<Item>> select_items(Connection& db, std::string const& sql, Args const&... args)
{
    auto statement = db.prepare(sql);
    if (!statement)
        return failure(statement.error());
    if (auto bound = statement->bind_all(args...); !bound)
        return failure(bound.error());
    return collect_items(*statement);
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
    if (view == "all")
        return select_items(db, select_where("status != 'deleted' ORDER BY updated_at DESC"));
    if (view == "inbox" || view == "done")
        return select_items(db, select_where("status = ?1 ORDER BY created_at DESC"), view);
    if (view == "today") {
        auto const end = instant_key(end_of_today(now));
        auto const start = instant_key(start_of_today(now));
        return select_items(db, select_where(TODAY_CONDITION), end, start);
    }
    if (view == "upcoming")
        return select_items(db, select_where(UPCOMING_CONDITION), instant_key(end_of_today(now)));
    if (view == "someday")
        return select_items(db, select_where(std::string(SOMEDAY_CONDITION) + " ORDER BY created_at DESC"));
    return failure("Unknown view: " + view);
}

ViewCounts count_views(Connection& db, TimePoint now)
{
    auto const end = instant_key(end_of_today(now));
    ViewCounts counts;
    counts.inbox = count(db, "SELECT COUNT(*) FROM items WHERE status='inbox'");
    counts.today
        = count(db, "SELECT COUNT(*) FROM items WHERE status='scheduled' AND instant_key(scheduled_at) <= ?1", end);
    counts.upcoming
        = count(db, "SELECT COUNT(*) FROM items WHERE status='scheduled' AND instant_key(scheduled_at) > ?1", end);
    counts.someday = count(db, "SELECT COUNT(*) FROM items WHERE " + std::string(SOMEDAY_CONDITION));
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
