#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace quorvel::db {

// The column list of every item SELECT, in the order of `Item`'s fields.
inline constexpr std::string_view COLUMNS
    = "id, title, item_type, source_path, note, category, priority, status, scheduled_at, reminder_fired, "
      "snoozed_until, completed_at, created_at, updated_at, file_name, file_extension, file_size, tags";

struct Item {
    std::string id;
    std::string title;
    std::string item_type;
    std::optional<std::string> source_path;
    std::optional<std::string> note;
    std::string category;
    std::int32_t priority = 0;
    std::string status;
    std::optional<std::string> scheduled_at;
    bool reminder_fired = false;
    std::optional<std::string> snoozed_until;
    std::optional<std::string> completed_at;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> file_name;
    std::optional<std::string> file_extension;
    std::optional<std::int64_t> file_size;
    std::optional<std::string> tags;

    bool operator==(Item const&) const = default;
};

struct NewItem {
    std::string title;
    std::optional<std::string> item_type {};
    std::optional<std::string> source_path {};
    std::optional<std::string> note {};
    std::optional<std::string> category {};
    std::optional<std::int32_t> priority {};
    std::optional<std::string> scheduled_at {};
    std::optional<std::string> file_name {};
    std::optional<std::string> file_extension {};
    std::optional<std::int64_t> file_size {};
    std::optional<std::string> tags {};
};

struct UpdateItem {
    std::string id;
    std::optional<std::string> title {};
    std::optional<std::string> note {};
    std::optional<std::string> category {};
    std::optional<std::int32_t> priority {};
    std::optional<std::string> scheduled_at {};
    std::optional<std::string> source_path {};
    std::optional<std::string> status {};
    std::optional<std::string> tags {};
};

// The 18 keys in column order; null fields are written as null.
Json item_to_json(Item const&);
Json items_to_json(std::vector<Item> const&);
// The same list as JSON text, byte for byte what items_to_json(...).dump()
// writes, without building the value first: long lists are answered often.
std::string items_json_text(std::vector<Item> const&);

// Readers keyed by field name. Unknown members are ignored; an absent or null
// optional member is "not given". A missing required member or a value of the
// wrong kind fails with a text that names the member.
Result<NewItem> new_item_from_json(Json const&);
Result<UpdateItem> update_item_from_json(Json const&);
// An item as a backup file holds it: every non-null field required, the
// nullable ones may be missing.
Result<Item> item_from_json(Json const&);

} // namespace quorvel::db
