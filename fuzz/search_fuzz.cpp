// Search on any text a user could type, over a small library. Beyond
// "no crash": it answers items or a text, never a deleted item, and its
// answer is valid JSON.
#include "db/record.h"
#include "db/store.h"
#include "db/views.h"
#include "support.h"

using namespace quorvel;

namespace {

db::Connection& library()
{
    static db::Connection db = [] {
        auto connection = db::open_connection(fuzz::database_path());
        fuzz::check(connection.has_value(), "open the database");
        char const* const titles[] = { "Quarterly report.pdf", "Read: \"quoted\" title", "Café — 日本 📎",
            "NEAR AND OR NOT", "tags: a* b^ c:d", "(unbalanced", "deleted one" };
        for (char const* title : titles) {
            db::NewItem item;
            item.title = title;
            item.item_type = "note";
            item.category = "read";
            item.note = std::string("note of ") + title;
            auto added = db::insert_item(*connection, item);
            fuzz::check(added.has_value(), "add an item");
            if (std::string_view(title) == "deleted one")
                fuzz::check(db::mark_item_deleted(*connection, added->id).has_value(), "delete an item");
        }
        return std::move(*connection);
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const found = db::search_items(library(), std::string(fuzz::as_text(data, size)));
    if (!found)
        return 0;
    for (auto const& item : *found)
        fuzz::check(item.status != "deleted", "search never finds a deleted item");
    auto const text = db::items_json_text(*found);
    fuzz::check(!Json::parse(text, nullptr, false).is_discarded(), "the answer is valid JSON");
    return 0;
}
