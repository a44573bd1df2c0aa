/*
 * Turns items into JSON values and reads stored items, new items and changes back out of JSON
 * objects. Writing gives every field a key, with null for an empty optional. Reading goes through
 * one FieldReader for each object, whose calls do nothing once an error is kept. So a reader can
 * list its members in a row and check once at the end, and the order of that list decides which
 * bad member is reported.
 */
#include "db/item.h"

#include <limits>

namespace quorvel::db {

namespace {

// An empty optional becomes an explicit null, so the key is still written.
template <typename T> Json optional_value(std::optional<T> const& value)
{
    return value ? Json(*value) : Json(nullptr);
}

std::string shape_error(std::string_view key, std::string_view expected)
{
    return "invalid type for field `" + std::string(key) + "`: expected " + std::string(expected);
}

std::string missing_error(std::string_view key)
{
    return "missing field `" + std::string(key) + "`";
}

// Absent and null both give nullptr, so an update cannot tell a field sent as null from one left
// out. The pointer leads into `object` and must not outlive it.
Json const* member(Json const& object, std::string_view key)
{
    auto const found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// Has three outcomes: a failure for a value of the wrong kind, an empty optional for absent or
// null, or the text. Callers must test the Result before they look at the optional inside it.
Result<std::optional<std::string>> optional_text(Json const& object, std::string_view key)
{
    Json const* value = member(object, key);
    if (!value)
        return std::optional<std::string> {};
    if (!value->is_string())
        return failure(shape_error(key, "a string"));
    return std::optional<std::string>(value->get<std::string>());
}

template <typename Int>
Result<std::optional<Int>> optional_integer(Json const& object, std::string_view key, std::string_view kind)
{
    Json const* value = member(object, key);
    if (!value)
        return std::optional<Int> {};
    // A number written with a fraction, such as 3.0, is held as floating point and is refused even
    // though its value is whole.
    if (value->is_number_integer()) {
        // Large unsigned values are compared as unsigned, since one above the int64_t maximum
        // would turn negative if read as signed. The range check comes before the narrowing cast:
        // for a 32-bit target 2147483647 passes, while 2147483648 falls through to the error.
        if (value->is_number_unsigned()) {
            auto const n = value->get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
                return std::optional<Int>(static_cast<Int>(n));
        } else {
            auto const n = value->get<std::int64_t>();
            if (n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max())
                return std::optional<Int>(static_cast<Int>(n));
        }
    }
    // An integer out of range ends here just like a string or a fraction, so both get the same
    // message.
    return failure(shape_error(key, kind));
}

// An empty string counts as present and passes; absent or null fails.
Result<std::string> required_text(Json const& object, std::string_view key)
{
    auto value = optional_text(object, key);
    if (!value)
        return failure(value.error());
    if (!*value)
        return failure(missing_error(key));
    return std::move(**value);
}

constexpr std::string_view i32_kind = "a 32-bit integer";
constexpr std::string_view i64_kind = "a 64-bit integer";

// Reads one member into `target`, or remembers the first error.
class FieldReader {
public:
    explicit FieldReader(Json const& object)
        : m_object(object)
    {
    }

    void text(std::string_view key, std::optional<std::string>& target)
    {
        if (m_error)
            return;
        if (auto v = optional_text(m_object, key))
            target = std::move(*v);
        else
            m_error = v.error();
    }

    // The target's type picks the overload: a plain string makes the member required, an optional
    // one lets it be missing.
    void text(std::string_view key, std::string& target)
    {
        if (m_error)
            return;
        if (auto v = required_text(m_object, key))
            target = std::move(*v);
        else
            m_error = v.error();
    }

    // `Int` follows from the target and sets the range, while `kind` only words the error, so the
    // two must be kept in agreement by the caller.
    template <typename Int> void integer(std::string_view key, std::optional<Int>& target, std::string_view kind)
    {
        if (m_error)
            return;
        if (auto v = optional_integer<Int>(m_object, key, kind))
            target = *v;
        else
            m_error = v.error();
    }

    std::optional<std::string> const& error() const { return m_error; }

private:
    // Held by reference, so the JSON object must outlive the reader.
    Json const& m_object;
    std::optional<std::string> m_error;
};

} // namespace

Json item_to_json(Item const& item)
{
    Json json = Json::object();
    json["id"] = item.id;
    json["title"] = item.title;
    json["item_type"] = item.item_type;
    json["source_path"] = optional_value(item.source_path);
    json["note"] = optional_value(item.note);
    json["category"] = item.category;
    json["priority"] = item.priority;
    json["status"] = item.status;
    json["scheduled_at"] = optional_value(item.scheduled_at);
    json["reminder_fired"] = item.reminder_fired;
    json["snoozed_until"] = optional_value(item.snoozed_until);
    json["completed_at"] = optional_value(item.completed_at);
    json["created_at"] = item.created_at;
    json["updated_at"] = item.updated_at;
    json["file_name"] = optional_value(item.file_name);
    json["file_extension"] = optional_value(item.file_extension);
    json["file_size"] = optional_value(item.file_size);
    json["tags"] = optional_value(item.tags);
    return json;
}

Json items_to_json(std::vector<Item> const& items)
{
    // Starting from an array makes an empty vector come out as [] and not as null.
    Json list = Json::array();
    for (auto const& item : items)
        list.push_back(item_to_json(item));
    return list;
}

Result<NewItem> new_item_from_json(Json const& json)
{
    if (!json.is_object())
        return failure("invalid type: expected an object");
    NewItem item;
    FieldReader in(json);
    in.text("title", item.title);
    in.text("item_type", item.item_type);
    in.text("source_path", item.source_path);
    in.text("note", item.note);
    in.text("category", item.category);
    in.integer("priority", item.priority, i32_kind);
    in.text("scheduled_at", item.scheduled_at);
    in.text("file_name", item.file_name);
    in.text("file_extension", item.file_extension);
    in.integer("file_size", item.file_size, i64_kind);
    in.text("tags", item.tags);
    if (in.error())
        return failure(*in.error());
    return item;
}

Result<UpdateItem> update_item_from_json(Json const& json)
{
    if (!json.is_object())
        return failure("invalid type: expected an object");
    UpdateItem item;
    FieldReader in(json);
    in.text("id", item.id);
    in.text("title", item.title);
    in.text("note", item.note);
    in.text("category", item.category);
    in.integer("priority", item.priority, i32_kind);
    in.text("scheduled_at", item.scheduled_at);
    in.text("source_path", item.source_path);
    in.text("status", item.status);
    in.text("tags", item.tags);
    if (in.error())
        return failure(*in.error());
    return item;
}

Result<Item> item_from_json(Json const& json)
{
    if (!json.is_object())
        return failure("invalid type: expected an object");
    Item item;
    FieldReader in(json);
    // FieldReader reads integers only into optionals, so a missing priority shows up as empty and
    // can be told from a priority of 0.
    std::optional<std::int32_t> priority;
    std::optional<std::int64_t> file_size;
    in.text("id", item.id);
    in.text("title", item.title);
    in.text("item_type", item.item_type);
    in.text("source_path", item.source_path);
    in.text("note", item.note);
    in.text("category", item.category);
    in.integer("priority", priority, i32_kind);
    in.text("status", item.status);
    in.text("scheduled_at", item.scheduled_at);
    in.text("snoozed_until", item.snoozed_until);
    in.text("completed_at", item.completed_at);
    in.text("created_at", item.created_at);
    in.text("updated_at", item.updated_at);
    in.text("file_name", item.file_name);
    in.text("file_extension", item.file_extension);
    in.integer("file_size", file_size, i64_kind);
    in.text("tags", item.tags);
    // Errors from the list above win over the two checks below: with priority missing and tags
    // sent as a number, the message names tags.
    if (in.error())
        return failure(*in.error());
    if (!priority)
        return failure(missing_error("priority"));
    item.priority = *priority;
    item.file_size = file_size;

    Json const* fired = member(json, "reminder_fired");
    if (!fired)
        return failure(missing_error("reminder_fired"));
    // The flag must be JSON true or false; 0 and 1 are refused.
    if (!fired->is_boolean())
        return failure(shape_error("reminder_fired", "a boolean"));
    item.reminder_fired = fired->get<bool>();
    return item;
}

} // namespace quorvel::db
