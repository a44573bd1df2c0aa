/*
 * Reads and writes the record types by walking tables of fields, so that the C++ type of each
 * member picks the overload that handles it. Reading makes two passes over a table with one
 * FieldReader, which keeps the first error for read_record to return. Writing has two routes: a
 * JSON value built key by key, or text appended straight to a string with key openings prepared
 * once. The text route is taken only when every text in the list is valid UTF-8; otherwise the
 * whole list goes through the JSON value.
 */
#include "db/record.h"

#include <limits>
#include <type_traits>

#include "base/text.h"

namespace quorvel::db {

namespace {

// The other two forms, each in the order its members are checked.
inline constexpr std::tuple NEW_ITEM_FIELDS {
    Field { "title", &NewItem::title },
    Field { "item_type", &NewItem::item_type },
    Field { "source_path", &NewItem::source_path },
    Field { "note", &NewItem::note },
    Field { "category", &NewItem::category },
    Field { "priority", &NewItem::priority },
    Field { "scheduled_at", &NewItem::scheduled_at },
    Field { "file_name", &NewItem::file_name },
    Field { "file_extension", &NewItem::file_extension },
    Field { "file_size", &NewItem::file_size },
    Field { "tags", &NewItem::tags },
};

// `id` is the one plain string in this table, which makes it the one required member.
inline constexpr std::tuple UPDATE_ITEM_FIELDS {
    Field { "id", &UpdateItem::id },
    Field { "title", &UpdateItem::title },
    Field { "note", &UpdateItem::note },
    Field { "category", &UpdateItem::category },
    Field { "priority", &UpdateItem::priority },
    Field { "scheduled_at", &UpdateItem::scheduled_at },
    Field { "source_path", &UpdateItem::source_path },
    Field { "status", &UpdateItem::status },
    Field { "tags", &UpdateItem::tags },
};

inline constexpr std::size_t ITEM_FIELD_COUNT = std::tuple_size_v<decltype(ITEM_FIELDS)>;

// ---- Reading JSON

Json const* member(Json const& object, std::string_view key)
{
    // Null is treated as absent, so required members fail on null with the missing-field message.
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

template <typename Int> Result<std::optional<Int>> optional_integer(Json const& object, std::string_view key)
{
    // The wording follows the target type: int32_t gets the 32-bit text, and any other `Int` would
    // be described as 64-bit.
    constexpr std::string_view KIND = std::is_same_v<Int, std::int32_t> ? "a 32-bit integer" : "a 64-bit integer";
    Json const* value = member(object, key);
    if (!value)
        return std::optional<Int> {};
    if (value->is_number_integer()) {
        if (value->is_number_unsigned()) {
            // Compared as unsigned so that a value above the int64_t maximum is refused and does
            // not wrap to a negative number that might pass.
            auto const n = value->get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
                return std::optional<Int>(static_cast<Int>(n));
        } else {
            auto const n = value->get<std::int64_t>();
            if (n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max())
                return std::optional<Int>(static_cast<Int>(n));
        }
    }
    return failure(wrong_field_type(key, KIND));
}

// Splits the empty optional off as an error of its own; an empty string is still a value and is
// returned.
Result<std::string> required_text(Json const& object, std::string_view key)
{
    auto value = optional_text(object, key);
    if (!value)
        return failure(value.error());
    if (!*value)
        return failure(missing_field(key));
    return std::move(**value);
}

// Reads the members of one JSON object into a record, field by field, and
// keeps the first error. The checks come in two rounds, and so do the
// messages: first every member that is there (and every text that must be),
// in field order; then the numbers and flags that must be there.
class FieldReader {
public:
    explicit FieldReader(Json const& object)
        : m_object(object)
    {
    }

    // The lookup runs before take() sees whether an error is already kept, so later members are
    // still examined but their results are dropped.
    void read(std::string_view key, std::string& target) { take(required_text(m_object, key), target); }
    void read(std::string_view key, std::optional<std::string>& target) { take(optional_text(m_object, key), target); }
    template <typename Int> void read(std::string_view key, std::optional<Int>& target)
    {
        take(optional_integer<Int>(m_object, key), target);
    }
    // Reads through an optional so that a wrong kind or range is reported in the first round. An
    // absent number leaves the target as it was and is left for require() to report.
    void read(std::string_view key, std::int32_t& target)
    {
        std::optional<std::int32_t> value;
        read(key, value);
        if (value)
            target = *value;
    }
    // Flags wait for the second round, where both their presence and their kind are checked.
    void read(std::string_view, bool&) { }

    // Catches the types that need no second check: required texts have already failed in read(),
    // and optional members may be absent. The number and flag overloads below are preferred for
    // their own types.
    template <typename T> void require(std::string_view, T&) { }
    void require(std::string_view key, std::int32_t&)
    {
        if (!m_error && !member(m_object, key))
            m_error = missing_field(key);
    }
    void require(std::string_view key, bool& target)
    {
        if (m_error)
            return;
        Json const* value = member(m_object, key);
        if (!value)
            m_error = missing_field(key);
        else if (!value->is_boolean())
            m_error = wrong_field_type(key, "a boolean");
        else
            target = value->get<bool>();
    }

    std::optional<std::string> const& error() const { return m_error; }

private:
    // An error leaves the target untouched, and the first one kept is never replaced.
    template <typename T> void take(Result<T>&& value, T& target)
    {
        if (m_error)
            return;
        if (value)
            target = std::move(*value);
        else
            m_error = value.error();
    }

    Json const& m_object;
    std::optional<std::string> m_error;
};

template <typename Record, typename Fields> Result<Record> read_record(Json const& json, Fields const& fields)
{
    if (!json.is_object())
        return failure("invalid type: expected an object");
    Record record;
    FieldReader in(json);
    // Both passes must finish before the error is looked at. If an item lacks priority and has a
    // number for tags, the first pass reports tags, although priority comes earlier in the table.
    for_each_field(fields, [&](auto const& field) { in.read(field.name, record.*field.member); });
    for_each_field(fields, [&](auto const& field) { in.require(field.name, record.*field.member); });
    if (in.error())
        return failure(*in.error());
    return record;
}

// ---- Writing JSON

template <typename T> Json field_json(T const& value)
{
    return Json(value);
}

// More specialised than the overload above, so optionals come here and an empty one is written as
// null.
template <typename T> Json field_json(std::optional<T> const& value)
{
    return value_or_null(value);
}

// These overloads must write what field_json gives for the same type, or the two routes would
// produce different text. A field of a new type needs its own overload here.
void append_value(std::string& out, std::string const& text)
{
    append_json_string(out, text);
}

void append_value(std::string& out, std::optional<std::string> const& text)
{
    if (text)
        append_json_string(out, *text);
    else
        out += "null";
}

void append_value(std::string& out, std::int32_t number)
{
    out += std::to_string(number);
}

void append_value(std::string& out, std::optional<std::int64_t> const& number)
{
    out += number ? std::to_string(*number) : "null";
}

void append_value(std::string& out, bool flag)
{
    out += flag ? "true" : "false";
}

// What opens each member of an item's object: `{"id":` for the first,
// `,"title":` and so on for the others.
std::array<std::string, ITEM_FIELD_COUNT> const& member_openings()
{
    // Built at the first call and kept for the life of the program, so references to the entries
    // stay valid. Names go in without escaping, so a field name must not hold a quote or a
    // backslash.
    static auto const openings = [] {
        std::array<std::string, ITEM_FIELD_COUNT> texts;
        std::size_t index = 0;
        for_each_field(ITEM_FIELDS, [&](auto const& field) {
            texts[index] = (index == 0 ? "{\"" : ",\"") + std::string(field.name) + "\":";
            ++index;
        });
        return texts;
    }();
    return openings;
}

bool is_valid_text(std::string const& text)
{
    return is_valid_utf8(text);
}

bool is_valid_text(std::optional<std::string> const& text)
{
    return !text || is_valid_utf8(*text);
}

// Numbers, flags and optional numbers hold no text to check; strings and optional strings match
// the overloads above.
template <typename Number> bool is_valid_text(Number const&)
{
    return true;
}

bool texts_are_valid(Item const& item)
{
    bool valid = true;
    // After the first bad text the && skips the remaining scans, though the walk itself goes on to
    // the end of the table.
    for_each_field(ITEM_FIELDS, [&](auto const& field) { valid = valid && is_valid_text(item.*field.member); });
    return valid;
}

} // namespace

Json item_to_json(Item const& item)
{
    Json json = Json::object();
    for_each_field(
        ITEM_FIELDS, [&](auto const& field) { json[std::string(field.name)] = field_json(item.*field.member); });
    return json;
}

Json items_to_json(std::vector<Item> const& items)
{
    Json list = Json::array();
    for (auto const& item : items)
        list.push_back(item_to_json(item));
    return list;
}

std::string items_json_text(std::vector<Item> const& items)
{
    // Text that is not UTF-8 is rare (rows written by other programs); the
    // general writer knows how to replace it, so leave those lists to it.
    for (auto const& item : items) {
        // The whole list is checked before any output is written, so one bad text in the last item
        // still sends every item through the general writer.
        if (!texts_are_valid(item))
            return to_json_text(items_to_json(items));
    }
    auto const& openings = member_openings();
    std::string out;
    // Room for 512 bytes an item plus the two brackets; longer items just make the string grow.
    out.reserve(items.size() * 512 + 2);
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item const& item = items[i];
        if (i != 0)
            out += ',';
        std::size_t index = 0;
        for_each_field(ITEM_FIELDS, [&](auto const& field) {
            // `index` starts again at 0 for each item and moves in step with the table the
            // openings were built from. The first opening carries the brace, so only the closing
            // one is added after the walk.
            out += openings[index++];
            append_value(out, item.*field.member);
        });
        out += '}';
    }
    out += ']';
    return out;
}

// The index is not checked and must be below ITEM_FIELD_COUNT.
std::string const& item_member_opening(std::size_t index)
{
    return member_openings()[index];
}

Result<NewItem> new_item_from_json(Json const& json)
{
    return read_record<NewItem>(json, NEW_ITEM_FIELDS);
}

Result<UpdateItem> update_item_from_json(Json const& json)
{
    return read_record<UpdateItem>(json, UPDATE_ITEM_FIELDS);
}

// Besides the plain texts, this table holds a plain number and a flag, `priority` and
// `reminder_fired`, so here the second pass can fail too.
Result<Item> item_from_json(Json const& json)
{
    return read_record<Item>(json, ITEM_FIELDS);
}

} // namespace quorvel::db
