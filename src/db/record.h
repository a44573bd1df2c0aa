#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "base/result.h"

// The item record and its forms: the stored row, the new item and the change
// a page sends, and their JSON.
namespace quorvel::db {

// One row of `items`.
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

// What a page sends to add an item: everything but the title may be left out.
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

// What a page sends to change an item: the id, and only what changes.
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

// A field of a record: its name (the column and the JSON key) and where the
// record keeps it. What a field's type is decides how it is read and written.
template <typename Record, typename T> struct Field {
    std::string_view name;
    T Record::*member;
};

// The item's fields in column order. This list is the one description of an
// item: the column list, reading a row, the JSON forms, the UTF-8 check and
// the import's binds all follow it.
inline constexpr std::tuple ITEM_FIELDS {
    Field { "id", &Item::id },
    Field { "title", &Item::title },
    Field { "item_type", &Item::item_type },
    Field { "source_path", &Item::source_path },
    Field { "note", &Item::note },
    Field { "category", &Item::category },
    Field { "priority", &Item::priority },
    Field { "status", &Item::status },
    Field { "scheduled_at", &Item::scheduled_at },
    Field { "reminder_fired", &Item::reminder_fired },
    Field { "snoozed_until", &Item::snoozed_until },
    Field { "completed_at", &Item::completed_at },
    Field { "created_at", &Item::created_at },
    Field { "updated_at", &Item::updated_at },
    Field { "file_name", &Item::file_name },
    Field { "file_extension", &Item::file_extension },
    Field { "file_size", &Item::file_size },
    Field { "tags", &Item::tags },
};

// Calls `visit(field)` for every field of a table, in order.
template <typename Fields, typename Visit> constexpr void for_each_field(Fields const& fields, Visit&& visit)
{
    std::apply([&](auto const&... field) { (visit(field), ...); }, fields);
}

namespace detail {

constexpr std::size_t column_list_size()
{
    std::size_t size = 0;
    for_each_field(ITEM_FIELDS, [&](auto const& field) { size += field.name.size() + 2; });
    return size - 2;
}

inline constexpr auto COLUMN_LIST = [] {
    std::array<char, column_list_size()> text {};
    std::size_t at = 0;
    for_each_field(ITEM_FIELDS, [&](auto const& field) {
        if (at != 0) {
            text[at++] = ',';
            text[at++] = ' ';
        }
        for (char const c : field.name)
            text[at++] = c;
    });
    return text;
}();

} // namespace detail

// The column list of every item SELECT: "id, title, ..., tags".
inline constexpr std::string_view COLUMNS { detail::COLUMN_LIST.data(), detail::COLUMN_LIST.size() };

// The 18 keys in column order; null fields are written as null.
Json item_to_json(Item const&);
Json items_to_json(std::vector<Item> const&);
// The same list as JSON text, byte for byte what items_to_json(...).dump()
// writes, without building the value first: long lists are answered often.
std::string items_json_text(std::vector<Item> const&);
// What opens the member of field `index` (in ITEM_FIELDS order) in an
// item's JSON text: `{"id":` for the first, `,"title":` and so on after it.
std::string const& item_member_opening(std::size_t index);

// Readers keyed by field name. Unknown members are ignored; an absent or null
// optional member is "not given". A missing required member or a value of the
// wrong kind fails with a text that names the member.
Result<NewItem> new_item_from_json(Json const&);
Result<UpdateItem> update_item_from_json(Json const&);
// An item as a backup file holds it: every non-null field required, the
// nullable ones may be missing.
Result<Item> item_from_json(Json const&);

} // namespace quorvel::db
