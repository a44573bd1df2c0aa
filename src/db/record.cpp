#include "db/record.h"

#include <limits>

#include "base/text.h"

namespace quorvel::db {

namespace {

Json const* member(Json const& object, std::string_view key)
{
    auto const found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

Result<std::optional<std::string>> optional_text(Json const& object, std::string_view key)
{
    Json const* value = member(object, key);
    if (!value)
        return std::optional<std::string> {};
    if (!value->is_string())
        return failure(wrong_field_type(key, "a string"));
    return std::optional<std::string>(value->get<std::string>());
}

template <typename Int>
Result<std::optional<Int>> optional_integer(Json const& object, std::string_view key, std::string_view kind)
{
    Json const* value = member(object, key);
    if (!value)
        return std::optional<Int> {};
    if (value->is_number_integer()) {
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
    return failure(wrong_field_type(key, kind));
}

Result<std::string> required_text(Json const& object, std::string_view key)
{
    auto value = optional_text(object, key);
    if (!value)
        return failure(value.error());
    if (!*value)
        return failure(missing_field(key));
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

    void text(std::string_view key, std::string& target)
    {
        if (m_error)
            return;
        if (auto v = required_text(m_object, key))
            target = std::move(*v);
        else
            m_error = v.error();
    }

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
    json["source_path"] = value_or_null(item.source_path);
    json["note"] = value_or_null(item.note);
    json["category"] = item.category;
    json["priority"] = item.priority;
    json["status"] = item.status;
    json["scheduled_at"] = value_or_null(item.scheduled_at);
    json["reminder_fired"] = item.reminder_fired;
    json["snoozed_until"] = value_or_null(item.snoozed_until);
    json["completed_at"] = value_or_null(item.completed_at);
    json["created_at"] = item.created_at;
    json["updated_at"] = item.updated_at;
    json["file_name"] = value_or_null(item.file_name);
    json["file_extension"] = value_or_null(item.file_extension);
    json["file_size"] = value_or_null(item.file_size);
    json["tags"] = value_or_null(item.tags);
    return json;
}

Json items_to_json(std::vector<Item> const& items)
{
    Json list = Json::array();
    for (auto const& item : items)
        list.push_back(item_to_json(item));
    return list;
}

namespace {

void append_member(std::string& out, std::string_view key, std::string const& value)
{
    out += key;
    append_json_string(out, value);
}

void append_member(std::string& out, std::string_view key, std::optional<std::string> const& value)
{
    out += key;
    if (value)
        append_json_string(out, *value);
    else
        out += "null";
}

bool texts_are_valid(Item const& item)
{
    auto const ok = [](std::optional<std::string> const& text) { return !text || is_valid_utf8(*text); };
    return is_valid_utf8(item.id) && is_valid_utf8(item.title) && is_valid_utf8(item.item_type) && ok(item.source_path)
        && ok(item.note) && is_valid_utf8(item.category) && is_valid_utf8(item.status) && ok(item.scheduled_at)
        && ok(item.snoozed_until) && ok(item.completed_at) && is_valid_utf8(item.created_at)
        && is_valid_utf8(item.updated_at) && ok(item.file_name) && ok(item.file_extension) && ok(item.tags);
}

} // namespace

std::string items_json_text(std::vector<Item> const& items)
{
    // Text that is not UTF-8 is rare (rows written by other programs); the
    // general writer knows how to replace it, so leave those lists to it.
    for (auto const& item : items) {
        if (!texts_are_valid(item))
            return to_json_text(items_to_json(items));
    }
    std::string out;
    out.reserve(items.size() * 512 + 2);
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item const& item = items[i];
        if (i != 0)
            out += ',';
        append_member(out, "{\"id\":", item.id);
        append_member(out, ",\"title\":", item.title);
        append_member(out, ",\"item_type\":", item.item_type);
        append_member(out, ",\"source_path\":", item.source_path);
        append_member(out, ",\"note\":", item.note);
        append_member(out, ",\"category\":", item.category);
        out += ",\"priority\":";
        out += std::to_string(item.priority);
        append_member(out, ",\"status\":", item.status);
        append_member(out, ",\"scheduled_at\":", item.scheduled_at);
        out += ",\"reminder_fired\":";
        out += item.reminder_fired ? "true" : "false";
        append_member(out, ",\"snoozed_until\":", item.snoozed_until);
        append_member(out, ",\"completed_at\":", item.completed_at);
        append_member(out, ",\"created_at\":", item.created_at);
        append_member(out, ",\"updated_at\":", item.updated_at);
        append_member(out, ",\"file_name\":", item.file_name);
        append_member(out, ",\"file_extension\":", item.file_extension);
        out += ",\"file_size\":";
        out += item.file_size ? std::to_string(*item.file_size) : "null";
        append_member(out, ",\"tags\":", item.tags);
        out += '}';
    }
    out += ']';
    return out;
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
    if (in.error())
        return failure(*in.error());
    if (!priority)
        return failure(missing_field("priority"));
    item.priority = *priority;
    item.file_size = file_size;

    Json const* fired = member(json, "reminder_fired");
    if (!fired)
        return failure(missing_field("reminder_fired"));
    if (!fired->is_boolean())
        return failure(wrong_field_type("reminder_fired", "a boolean"));
    item.reminder_fired = fired->get<bool>();
    return item;
}

} // namespace quorvel::db
