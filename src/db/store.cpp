/*
 * Reads, changes, exports and imports the rows of the items table. Rows and fields are matched by
 * position: the readers, the JSON writer and bind_item walk ITEM_FIELDS, and the SQL names
 * COLUMNS, so the two must keep the same order. Most changes to a single item run one UPDATE and
 * then read the row back through fetch_item, which is where an unknown id turns into an error.
 * Batch changes and imports run inside one immediate transaction. The batch status changes hand
 * back the items as they were before, in the form put_back_items takes to undo them.
 */
#include "db/store.h"

#include <array>
#include <charconv>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/text.h"

#include "db/ids.h"
#include "db/time_text.h"

namespace quorvel::db {

namespace {

std::string const SELECT_BY_ID = "SELECT " + std::string(COLUMNS) + " FROM items WHERE id = ?1";

// Reads the columns of one row into an item, field by field in column order,
// and keeps the first column that does not fit its field.
class RowReader {
public:
    explicit RowReader(Statement const& row)
        : m_row(row)
    {
    }

    void read(std::string_view name, std::string& target)
    {
        // On a mismatch the target keeps the value it had; read_item then discards the whole item
        // because error() is set.
        if (expect(name, ColumnKind::Text, Nullable::No))
            target = m_row.text(m_column);
        // The column moves on whether or not the read succeeded, so one call always stands for one
        // column.
        ++m_column;
    }

    void read(std::string_view name, std::optional<std::string>& target)
    {
        // expect also lets NULL through here, so the kind is checked again before reading text.
        // For NULL the target is left untouched, which is empty in the fresh item read_item
        // supplies.
        if (expect(name, ColumnKind::Text, Nullable::Yes) && m_row.kind(m_column) != ColumnKind::Null)
            target = m_row.text(m_column);
        ++m_column;
    }

    void read(std::string_view name, std::int32_t& target)
    {
        if (expect(name, ColumnKind::Integer, Nullable::No)) {
            // The stored integer has 64 bits, so the range is checked before narrowing.
            // 2147483648, one above the largest 32-bit value, becomes an error and not a negative
            // number.
            auto const value = m_row.integer(m_column);
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
                m_error = "Integer " + std::to_string(value) + " out of range at index " + std::to_string(m_column);
            else
                target = static_cast<std::int32_t>(value);
        }
        ++m_column;
    }

    void read(std::string_view name, bool& target)
    {
        // Any integer other than 0 reads as true, although column_value writes only 0 or 1.
        if (expect(name, ColumnKind::Integer, Nullable::No))
            target = m_row.integer(m_column) != 0;
        ++m_column;
    }

    void read(std::string_view name, std::optional<std::int64_t>& target)
    {
        if (expect(name, ColumnKind::Integer, Nullable::Yes) && m_row.kind(m_column) != ColumnKind::Null)
            target = m_row.integer(m_column);
        ++m_column;
    }

    std::optional<std::string> const& error() const { return m_error; }

private:
    enum class Nullable { No, Yes };

    // Decides whether the current column may be read, and records the error if not. With column 3
    // holding text where an integer is wanted, the message names the kind found, index 3 and the
    // field's name.
    bool expect(std::string_view name, ColumnKind wanted, Nullable nullable)
    {
        // Once a column has failed, later ones are passed over, so the message kept is that of the
        // first failure.
        if (m_error)
            return false;
        ColumnKind const kind = m_row.kind(m_column);
        if (kind == wanted || (nullable == Nullable::Yes && kind == ColumnKind::Null))
            return true;
        m_error = "Invalid column type " + std::string(column_kind_name(kind))
            + " at index: " + std::to_string(m_column) + ", name: " + std::string(name);
        return false;
    }

    // Held by reference: the reader looks at the row the statement stands on, so the statement
    // must not be stepped or reset while it is in use.
    Statement const& m_row;
    int m_column = 0;
    std::optional<std::string> m_error;
};

// The value a field is stored as: a flag is the integer 0 or 1.
// The moment an item comes back: its snooze time when it has one, else its
// scheduled time. A text that is no time is compared as the text itself.
std::optional<std::string> return_key(
    std::optional<std::string> const& snoozed, std::optional<std::string> const& scheduled)
{
    // A snooze hides the scheduled time completely, even when the scheduled time is the earlier of
    // the two.
    auto const& moment = snoozed ? snoozed : scheduled;
    if (!moment)
        return std::nullopt;
    // Comparing instants and not texts means that two spellings of the same moment give the same
    // key, so a mere change of spelling does not count as a new moment.
    if (auto const instant = parse_time_text(*moment))
        return instant_key(*instant);
    return *moment;
}

template <typename T> T const& column_value(T const& value)
{
    return value;
}

// For a bool both overloads match equally well, and the language then prefers this plain function
// to the template. The other field types go through the template unchanged.
std::int64_t column_value(bool flag)
{
    return flag ? 1 : 0;
}

// Binds every field of `item` as ?1, ?2, ... in column order.
Result<void> bind_item(Statement& statement, Item const& item)
{
    int index = 0;
    Result<void> bound;
    // The walk over the fields has no early exit, so after a failed bind the remaining fields are
    // passed over by the test on `bound`, and the first error is the one returned. SQL parameters
    // count from 1, hence the increment before use.
    for_each_field(ITEM_FIELDS, [&](auto const& field) {
        if (bound)
            bound = statement.bind(++index, column_value(item.*field.member));
    });
    return bound;
}

// An undo's write: the item's state as an earlier read gave it.
constexpr std::string_view PUT_BACK = "UPDATE items SET status=?1, category=?2, scheduled_at=?3, snoozed_until=?4, "
                                      "reminder_fired=?5, completed_at=?6, updated_at=?7 WHERE id=?8";

// Runs PUT_BACK, prepared once, for one item.
Result<void> write_put_back(Statement& statement, Item const& earlier)
{
    // The statement is reused for many items, and a statement that has been stepped must be reset
    // before it takes new values.
    statement.reset();
    // The values follow the order of ?1 to ?8 in PUT_BACK. Title, note, priority and the file's
    // details are not among them, so edits made to those since the earlier read survive an undo.
    // updated_at returns to its earlier value too, not to the present time.
    auto written = statement.bind_all(earlier.status, earlier.category, earlier.scheduled_at, earlier.snoozed_until,
        std::int64_t { earlier.reminder_fired }, earlier.completed_at, earlier.updated_at, earlier.id);
    if (written) {
        if (auto stepped = statement.step(); !stepped)
            written = failure(stepped.error());
    }
    if (!written)
        return failure("Failed to put the item back: " + written.error());
    return {};
}

} // namespace

Result<Item> read_item(Statement const& row)
{
    Item item;
    RowReader in(row);
    // The type of each member picks the matching read overload, so a field of a new type needs an
    // overload there, one in RowWriter and a way to bind it.
    for_each_field(ITEM_FIELDS, [&](auto const& field) { in.read(field.name, item.*field.member); });
    if (in.error())
        return failure(*in.error());
    return item;
}

Result<std::vector<Item>> collect_items(Statement& statement)
{
    std::vector<Item> items;
    while (true) {
        auto row = statement.step();
        // A failed step gives up the whole list, including the items already gathered.
        if (!row)
            return failure(row.error());
        if (!*row)
            return items;
        // A row that does not fit an item is left out and the loop goes on, so one bad row does
        // not cost the caller the rest.
        if (auto item = read_item(statement))
            items.push_back(std::move(*item));
    }
}

namespace {

// Writes the columns of one row as an item's JSON members, field by field in
// column order, under the rules RowReader reads them by. A row RowReader
// would refuse is refused here too; text that is not UTF-8 is left to the
// general writer, which replaces it.
class RowWriter {
public:
    // Refused means the row is dropped; NotUtf8 means it is tried again through read_item and the
    // general writer. Either one stops further output for the row.
    enum class Outcome { Written, Refused, NotUtf8 };

    RowWriter(Statement const& row, std::string& out)
        : m_row(row)
        , m_out(out)
    {
    }

    // The argument is an empty tag that carries only the field's type. It picks the overload
    // without an Item having to be built, as the values come straight from the row.
    void write(std::type_identity<std::string>) { text(false); }
    void write(std::type_identity<std::optional<std::string>>) { text(true); }

    void write(std::type_identity<std::int32_t>)
    {
        if (open(ColumnKind::Integer, false)) {
            auto const value = m_row.integer(m_column);
            // The member's opening is already in the output at this point. Refusing the row leaves
            // that fragment behind, and collect_items_json_text cuts it off.
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
                m_outcome = Outcome::Refused;
            else
                append_number(value);
        }
        ++m_column;
    }

    void write(std::type_identity<bool>)
    {
        if (open(ColumnKind::Integer, false))
            m_out += m_row.integer(m_column) != 0 ? "true" : "false";
        ++m_column;
    }

    void write(std::type_identity<std::optional<std::int64_t>>)
    {
        if (open(ColumnKind::Integer, true)) {
            if (m_row.kind(m_column) == ColumnKind::Null)
                m_out += "null";
            else
                append_number(m_row.integer(m_column));
        }
        ++m_column;
    }

    Outcome outcome() const { return m_outcome; }

private:
    // Opens the member when the column holds what the field takes.
    bool open(ColumnKind wanted, bool nullable)
    {
        // After a refusal or bad text, nothing more is appended and later columns are not checked.
        // For a NotUtf8 row it is therefore read_item that decides whether the remaining columns
        // fit.
        if (m_outcome != Outcome::Written)
            return false;
        ColumnKind const kind = m_row.kind(m_column);
        if (kind != wanted && !(nullable && kind == ColumnKind::Null)) {
            m_outcome = Outcome::Refused;
            return false;
        }
        // The opening is appended only after the kind has been accepted, and the caller must
        // follow it with a value. The index is the column number, which equals the field's place
        // in ITEM_FIELDS.
        m_out += item_member_opening(static_cast<std::size_t>(m_column));
        return true;
    }

    void text(bool nullable)
    {
        if (open(ColumnKind::Text, nullable)) {
            if (m_row.kind(m_column) == ColumnKind::Null) {
                m_out += "null";
            } else {
                auto const value = m_row.text_view(m_column);
                if (is_valid_utf8(value))
                    append_json_string(m_out, value);
                else
                    m_outcome = Outcome::NotUtf8;
            }
        }
        ++m_column;
    }

    void append_number(std::int64_t value)
    {
        // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so 24 are enough
        // and the conversion cannot run out of room. No terminator is written; `end` marks where
        // the digits stop.
        char digits[24];
        auto const [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        m_out.append(digits, end);
    }

    Statement const& m_row;
    std::string& m_out;
    int m_column = 0;
    Outcome m_outcome = Outcome::Written;
};

} // namespace

// Builds the array directly from the rows, without an Item for each. It leaves out the rows
// collect_items leaves out, and a statement without rows gives "[]".
Result<std::string> collect_items_json_text(Statement& statement)
{
    std::string out = "[";
    bool first = true;
    while (true) {
        auto row = statement.step();
        if (!row)
            return failure(row.error());
        if (!*row)
            break;
        // The length is taken before the comma is added, so cutting back to it removes the comma
        // together with the half-written item. If the text ends at 50 characters and the next row
        // fails after 30 more, it returns to 50.
        std::size_t const start = out.size();
        if (!first)
            out += ',';
        RowWriter writer(statement, out);
        for_each_field(ITEM_FIELDS, [&](auto const& field) {
            using Value = std::remove_cvref_t<decltype(std::declval<Item const&>().*field.member)>;
            writer.write(std::type_identity<Value> {});
        });
        switch (writer.outcome()) {
        case RowWriter::Outcome::Written:
            out += '}';
            // Cleared only once an item is complete. If the first row is refused and the second is
            // written, the second still counts as first and gets no comma before it.
            first = false;
            break;
        case RowWriter::Outcome::Refused:
            out.resize(start);
            break;
        case RowWriter::Outcome::NotUtf8:
            out.resize(start);
            // The statement has not moved, so the same row can be read again, this time into an
            // Item. The comma went with the cut and must be added anew. If read_item refuses the
            // row, it is left out.
            if (auto item = read_item(statement)) {
                if (!first)
                    out += ',';
                out += to_json_text(item_to_json(*item));
                first = false;
            }
            break;
        }
    }
    out += ']';
    return out;
}

Result<Item> fetch_item(Connection& db, std::string const& id)
{
    auto statement = db.prepare(SELECT_BY_ID);
    if (!statement)
        return failure("Item not found: " + statement.error());
    if (auto bound = statement->bind(1, id); !bound)
        return failure("Item not found: " + bound.error());
    auto row = statement->step();
    if (!row)
        return failure("Item not found: " + row.error());
    // No row is an error here, unlike in read_by_id, where it is an ordinary result that lets a
    // batch skip the id.
    if (!*row)
        return failure("Item not found: " + std::string(NO_ROWS));
    auto item = read_item(*statement);
    if (!item)
        return failure("Item not found: " + item.error());
    return std::move(*item);
}

Result<Item> insert_item(Connection& db, NewItem const& item)
{
    std::string const id = new_id();
    std::string const now = now_text();
    // The status follows from the schedule alone, and reopen_item uses the same rule to choose
    // where a finished item returns to.
    std::string const status = item.scheduled_at ? "scheduled" : "inbox";
    // The values must follow the order of COLUMNS. ?10 appears twice, so one reading of the clock
    // fills two columns, and the numbering after it goes on at ?11 for the file's name.
    auto ok = db.run("INSERT INTO items (" + std::string(COLUMNS)
            + ")\n"
              "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, NULL, NULL, ?10, ?10, ?11, ?12, ?13, ?14)",
        id, item.title, item.item_type.value_or("task"), item.source_path, item.note, item.category.value_or("do"),
        item.priority.value_or(0), status, item.scheduled_at, now, item.file_name, item.file_extension, item.file_size,
        item.tags);
    if (!ok)
        return failure("Failed to insert item: " + ok.error());
    return fetch_item(db, id);
}

Result<Item> update_item(Connection& db, UpdateItem const& change)
{
    std::string const now = now_text();
    // The current row is needed twice: for the values of fields the change leaves out, and for the
    // moment the reminder belonged to. An unknown id ends here, before anything is written.
    auto current = fetch_item(db, change.id);
    if (!current)
        return failure(current.error());
    // An absent field means "keep what is stored", here and in the fields below, so leaving out
    // the time does not clear it. While a snooze is set, both keys compared next come from the
    // snooze, and a new scheduled time does not count as a changed moment.
    auto const scheduled_at = change.scheduled_at ? change.scheduled_at : current->scheduled_at;
    // A reminder already shown stays shown unless the item now comes back at
    // another moment: a changed title or note must not announce it again.
    bool const moment_changed
        = return_key(current->snoozed_until, scheduled_at) != return_key(current->snoozed_until, current->scheduled_at);
    // The status is written as given or as stored; it is not worked out again from the schedule.
    // An item in the inbox that gains a time therefore stays there unless the change also names a
    // status.
    auto ok = db.run("UPDATE items SET title=?1, note=?2, category=?3, priority=?4, scheduled_at=?5, source_path=?6, "
                     "status=?7, updated_at=?8, reminder_fired=?9, tags=?10 WHERE id=?11",
        change.title.value_or(current->title), change.note ? change.note : current->note,
        change.category.value_or(current->category), change.priority.value_or(current->priority), scheduled_at,
        change.source_path ? change.source_path : current->source_path, change.status.value_or(current->status), now,
        std::int64_t { current->reminder_fired && !moment_changed }, change.tags ? change.tags : current->tags,
        change.id);
    if (!ok)
        return failure("Failed to update item: " + ok.error());
    return fetch_item(db, change.id);
}

Result<Item> mark_item_done(Connection& db, std::string const& id)
{
    std::string const now = now_text();
    // An UPDATE that matches no row still succeeds, so it is the fetch below that reports an
    // unknown id.
    if (auto ok = db.run("UPDATE items SET status='done', completed_at=?1, updated_at=?1 WHERE id=?2", now, id); !ok)
        return failure("Failed to complete item: " + ok.error());
    return fetch_item(db, id);
}

Result<Item> reopen_item(Connection& db, std::string const& id)
{
    std::string const now = now_text();
    auto current = fetch_item(db, id);
    if (!current)
        return failure(current.error());
    // The status held before completion is not stored, so it is worked out from whether the item
    // has a scheduled time.
    std::string const status = current->scheduled_at ? "scheduled" : "inbox";
    // The fired mark stays: a restored item whose reminder was shown is not
    // announced a second time for the same moment.
    if (auto ok = db.run("UPDATE items SET status=?1, completed_at=NULL, updated_at=?2 WHERE id=?3", status, now, id);
        !ok)
        return failure("Failed to restore item: " + ok.error());
    return fetch_item(db, id);
}

Result<Item> relocate_item(Connection& db, std::string const& id, std::string const& source_path,
    std::optional<std::string> const& file_name, std::optional<std::string> const& file_extension)
{
    std::string const now = now_text();
    if (auto ok = db.run("UPDATE items SET source_path=?1, file_name=?2, file_extension=?3, updated_at=?4 WHERE id=?5",
            source_path, file_name, file_extension, now, id);
        !ok)
        return failure("Failed to update path: " + ok.error());
    return fetch_item(db, id);
}

Result<Item> snooze_until(Connection& db, std::string const& id, std::string const& until)
{
    std::string const now = now_text();
    // The row must be read before the UPDATE, which overwrites both times that the comparison
    // needs.
    auto current = fetch_item(db, id);
    if (!current)
        return failure(current.error());
    // Snoozed to the very moment it already comes back at, an item whose
    // reminder was shown is not announced again.
    bool const keep_fired = current->reminder_fired
        && return_key(until, std::nullopt) == return_key(current->snoozed_until, current->scheduled_at);
    // The new moment goes into both time columns. mark_reminder_fired later clears the snooze, and
    // the scheduled time then still gives the same return moment. For an item shown at 9:00,
    // snoozing to 10:00 clears the fired mark, while snoozing to 9:00 keeps it.
    if (auto ok = db.run("UPDATE items SET snoozed_until=?1, reminder_fired=?4, scheduled_at=?1, status='scheduled', "
                         "updated_at=?2 WHERE id=?3",
            until, now, id, std::int64_t { keep_fired });
        !ok)
        return failure("Failed to snooze item: " + ok.error());
    return fetch_item(db, id);
}

Result<Item> put_back_item(Connection& db, Item const& earlier)
{
    auto statement = db.prepare(PUT_BACK);
    if (!statement)
        return failure("Failed to put the item back: " + statement.error());
    if (auto written = write_put_back(*statement, earlier); !written)
        return failure(written.error());
    // The returned item is read afresh, so it carries the present title and note and not those in
    // `earlier`.
    return fetch_item(db, earlier.id);
}

Result<void> mark_item_deleted(Connection& db, std::string const& id)
{
    std::string const now = now_text();
    // The row stays in the table with a new status, and remove_item is what takes it out. An id
    // without a row is no error here, as nothing is read back.
    if (auto ok = db.run("UPDATE items SET status='deleted', updated_at=?1 WHERE id=?2", now, id); !ok)
        return failure("Failed to delete item: " + ok.error());
    return {};
}

namespace {

// Runs `work` as one transaction. IMMEDIATE takes the write lock at once, so
// that no other writer can slip in and make the commit fail after the work;
// a failure anywhere rolls everything back. `failed` leads the engine's text.
template <typename Work> Result<ItemsChange> in_one_transaction(Connection& db, std::string const& failed, Work&& work)
{
    // SQLite does not nest BEGIN, so the caller must not already be in a transaction. If this
    // fails there is nothing to roll back, and `work` is not run.
    if (auto begun = db.exec("BEGIN IMMEDIATE"); !begun)
        return failure(failed + begun.error());
    auto changed = work();
    if (changed) {
        // A failed COMMIT can leave the transaction open, so it is turned into a failure that
        // reaches the ROLLBACK below.
        if (auto committed = db.exec("COMMIT"); !committed)
            changed = failure(failed + committed.error());
    }
    // The outcome of the rollback is dropped so that the caller sees the error that caused it.
    if (!changed)
        (void)db.exec("ROLLBACK");
    return changed;
}

// The item an id names, read with a statement prepared once for many reads;
// nothing when there is no such item.
Result<std::optional<Item>> read_by_id(Statement& select, std::string const& id)
{
    // Ends the previous read before the new id is bound; SQLite refuses to bind to a statement
    // still in the middle of its rows.
    select.reset();
    if (auto bound = select.bind(1, id); !bound)
        return failure("Item not found: " + bound.error());
    auto row = select.step();
    if (!row)
        return failure("Item not found: " + row.error());
    if (!*row)
        return std::optional<Item> {};
    auto item = read_item(select);
    if (!item)
        return failure("Item not found: " + item.error());
    return std::optional<Item>(std::move(*item));
}

// Sets each listed item's status, as `update` (?1 the time of the change,
// ?2 the id) does for one, unless it already has that status.
Result<ItemsChange> set_status_of_each(Connection& db, std::vector<std::string> const& ids, std::string_view status,
    std::string_view update, std::string const& failed)
{
    // Read once, so all items changed in one batch carry the same time.
    std::string const now = now_text();
    return in_one_transaction(db, failed, [&]() -> Result<ItemsChange> {
        // Both statements are local to the work, so they go out of scope before the transaction is
        // committed or rolled back.
        auto select = db.prepare(SELECT_BY_ID);
        if (!select)
            return failure("Item not found: " + select.error());
        auto change = db.prepare(update);
        if (!change)
            return failure(failed + change.error());
        ItemsChange changed;
        for (auto const& id : ids) {
            auto earlier = read_by_id(*select, id);
            if (!earlier)
                return failure(earlier.error());
            // Skipping an item that already has the status keeps its completion time and
            // updated_at. It also handles an id listed twice: the second time, the row written
            // moments before is found with the new status and goes to `skipped`, so the true
            // earlier state is recorded once.
            if (!*earlier || (*earlier)->status == status) {
                changed.skipped.push_back(id);
                continue;
            }
            change->reset();
            if (auto bound = change->bind_all(now, id); !bound)
                return failure(failed + bound.error());
            if (auto stepped = change->step(); !stepped)
                return failure(failed + stepped.error());
            // This is the item as read before the UPDATE, not as it is now: the list is what an
            // undo needs.
            changed.items.push_back(std::move(**earlier));
        }
        return changed;
    });
}

} // namespace

Result<ItemsChange> mark_items_done(Connection& db, std::vector<std::string> const& ids)
{
    // The text's ?1 and ?2 are bound as the time and the id, in that order, and the status passed
    // must be the one the text sets, since the skip test relies on it.
    return set_status_of_each(db, ids, "done",
        "UPDATE items SET status='done', completed_at=?1, updated_at=?1 WHERE id=?2", "Failed to complete item: ");
}

Result<ItemsChange> mark_items_deleted(Connection& db, std::vector<std::string> const& ids)
{
    return set_status_of_each(
        db, ids, "deleted", "UPDATE items SET status='deleted', updated_at=?1 WHERE id=?2", "Failed to delete item: ");
}

// Undoes a batch in one transaction. In contrast to the batch status changes, the items returned
// show the state after the write.
Result<ItemsChange> put_back_items(Connection& db, std::vector<Item> const& earlier)
{
    std::string const failed = "Failed to put the item back: ";
    return in_one_transaction(db, failed, [&]() -> Result<ItemsChange> {
        auto change = db.prepare(PUT_BACK);
        if (!change)
            return failure(failed + change.error());
        auto select = db.prepare(SELECT_BY_ID);
        if (!select)
            return failure("Item not found: " + select.error());
        ItemsChange changed;
        for (auto const& item : earlier) {
            if (auto written = write_put_back(*change, item); !written)
                return failure(written.error());
            // The count belongs to the latest write, so it must be read before another one runs.
            // Zero means the row is gone: an undo does not create it again, it lists the id as
            // skipped.
            if (db.changes() == 0) {
                changed.skipped.push_back(item.id);
                continue;
            }
            auto now = read_by_id(*select, item.id);
            if (!now)
                return failure(now.error());
            if (*now)
                changed.items.push_back(std::move(**now));
        }
        return changed;
    });
}

Result<void> remove_item(Connection& db, std::string const& id)
{
    if (auto ok = db.run("DELETE FROM items WHERE id=?1", id); !ok)
        return failure("Failed to permanently delete item: " + ok.error());
    return {};
}

Result<std::int64_t> remove_done_items(Connection& db)
{
    // Takes the rows out for good, so there is no earlier state to hand back, only their number.
    if (auto ok = db.run("DELETE FROM items WHERE status='done'"); !ok)
        return failure("Failed to clear completed: " + ok.error());
    return db.changes();
}

Result<std::vector<Item>> find_open_by_source(Connection& db, std::string const& source_path)
{
    // Several items may name the same path, hence a list; it is empty when no open item does.
    auto statement = db.prepare("SELECT " + std::string(COLUMNS)
        + " FROM items WHERE source_path = ?1 AND status != 'deleted' AND status != 'done'");
    if (!statement)
        return failure(statement.error());
    if (auto bound = statement->bind(1, source_path); !bound)
        return failure(bound.error());
    return collect_items(*statement);
}

Result<void> mark_reminder_fired(Connection& db, std::string const& id)
{
    std::string const now = now_text();
    // Clearing the snooze makes scheduled_at the return moment again. The same `now` goes into the
    // row and the log entry, so the two agree.
    if (auto ok
        = db.run("UPDATE items SET reminder_fired = 1, snoozed_until = NULL, updated_at = ?1 WHERE id = ?2", now, id);
        !ok)
        return failure("Failed to mark reminder: " + ok.error());
    if (auto ok = db.run(
            "INSERT INTO reminder_log (id, item_id, fired_at, action) VALUES (?1, ?2, ?3, 'fired')", new_id(), id, now);
        !ok)
        return failure("Failed to log reminder: " + ok.error());
    return {};
}

Result<Snapshot> export_snapshot(Connection& db)
{
    // Finished items are part of a backup; those marked deleted are not.
    auto statement = db.prepare("SELECT " + std::string(COLUMNS) + " FROM items WHERE status != 'deleted'");
    if (!statement)
        return failure(statement.error());
    auto items = collect_items(*statement);
    if (!items)
        return failure(items.error());
    auto settings = read_all_settings(db);
    if (!settings)
        return failure(settings.error());
    // The backup format's version, not the program's: it changes only with the format.
    return Snapshot { std::move(*items), std::move(*settings), "1.0.0", now_text() };
}

Result<std::int64_t> import_snapshot(
    Connection& db, std::vector<Item> const& items, SettingsMap const& settings, ImportProgress const& progress)
{
    // Built on the first call and kept for later ones. The number of placeholders comes from
    // ITEM_FIELDS, so three fields would end the text with "?1, ?2, ?3)" and bind_item would fill
    // exactly those.
    static std::string const INSERT_OR_REPLACE = [] {
        std::string text = "INSERT OR REPLACE INTO items (" + std::string(COLUMNS) + ") VALUES (";
        for (std::size_t i = 1; i <= std::tuple_size_v<decltype(ITEM_FIELDS)>; ++i)
            text += (i == 1 ? "?" : ", ?") + std::to_string(i);
        return text + ")";
    }();
    // Often enough for a bar to move smoothly, seldom enough to cost nothing.
    constexpr std::size_t PROGRESS_EVERY = 1000;

    // A restore cut short (by a crash, a full disk or a row the database
    // refuses) would leave half a library: it is all or nothing. IMMEDIATE
    // takes the write lock at once, so that no other writer can slip in
    // between and make the commit fail after all the work.
    if (auto begun = db.exec("BEGIN IMMEDIATE"); !begun)
        return failure(begun.error());
    // The COMMIT is inside the lambda, so a failed bind, step, setting or commit comes out as one
    // result, and a single ROLLBACK below covers them all.
    auto const written = [&]() -> Result<std::int64_t> {
        auto statement = db.prepare(INSERT_OR_REPLACE);
        if (!statement)
            return failure(statement.error());
        std::size_t done = 0;
        // An item whose id is already stored replaces that row completely, while stored items not
        // in the list stay. An import therefore merges into the library and does not empty it
        // first.
        for (auto const& item : items) {
            statement->reset();
            if (auto bound = bind_item(*statement, item); !bound)
                return failure(bound.error());
            if (auto stepped = statement->step(); !stepped)
                return failure(stepped.error());
            // With 2500 items this reports 1000 and 2000, and the call after the commit reports
            // 2500. The callback runs while the write lock is held, so a slow one keeps other
            // writers waiting.
            if (++done % PROGRESS_EVERY == 0 && progress)
                progress(done, items.size());
        }
        for (auto const& [key, value] : settings) {
            // This goes through the same connection and so belongs to the transaction: a setting
            // that cannot be saved undoes the items as well.
            if (auto saved = write_setting(db, key, value); !saved)
                return failure(saved.error());
        }
        if (auto committed = db.exec("COMMIT"); !committed)
            return failure(committed.error());
        // Counts the items written, without the settings. An id that occurs twice in the list
        // counts twice.
        return static_cast<std::int64_t>(done);
    }();
    if (!written) {
        (void)db.exec("ROLLBACK");
        return written;
    }
    // Reached only after the commit, so a full bar means the data is stored. An empty list gives a
    // call with 0 of 0, which the callback must be able to take.
    if (progress)
        progress(items.size(), items.size());
    return written;
}

} // namespace quorvel::db
