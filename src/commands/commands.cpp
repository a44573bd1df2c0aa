/*
 * Carries out the commands a page sends as a name and a JSON argument object. dispatch finds the
 * name in COMMANDS and calls its handler with a CommandArgs, which checks the arguments and words
 * the errors about them. The handler then does its work, through with_db or with_kept where it
 * needs the database, and one of the small answer functions often wraps the outcome. An Answer
 * holds either a JSON value or finished JSON text, and becomes text only when text() or
 * take_text() is called. Failures travel back as Result texts, and dispatch turns a standard
 * exception into one as well.
 */
#include "commands/commands.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "base/paths.h"
#include "commands/auto_backup.h"
#include "commands/backup.h"
#include "commands/files.h"
#include "db/connection.h"
#include "db/settings.h"
#include "db/store.h"
#include "db/views.h"

namespace quorvel::commands {

// The command's name is kept only for the wording of errors; it has no part in how an argument is
// read.
CommandArgs::CommandArgs(std::string_view command, Json const& args)
    : m_command(command)
    , m_args(args)
{
}

// A key that is present with null is found, so it fails with "expected a string" rather than as
// missing. Callers that allow null use optional_text.
Result<std::string> CommandArgs::text(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return failure(value.error());
    if (!(*value)->is_string())
        return failure(invalid(key, "expected a string"));
    return (*value)->get<std::string>();
}

Result<bool> CommandArgs::boolean(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return failure(value.error());
    if (!(*value)->is_boolean())
        return failure(invalid(key, "expected a boolean"));
    return (*value)->get<bool>();
}

// Three cases count as not given: arguments that are no object, an absent key, and null. Anything
// else goes through text(), so a number is still an error, and an empty string is a given value.
Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const
{
    if (!m_args.is_object() || !m_args.contains(key) || m_args.at(key).is_null())
        return std::optional<std::string> {};
    auto value = text(key);
    if (!value)
        return failure(value.error());
    return std::optional<std::string>(std::move(*value));
}

Result<std::optional<std::int64_t>> CommandArgs::optional_count(std::string_view key) const
{
    // The order of the tests matters: at() throws for an absent key or a non-object, so it may run
    // only after the first two have passed.
    if (!m_args.is_object() || !m_args.contains(key) || m_args.at(key).is_null())
        return std::optional<std::int64_t> {};
    auto const& value = m_args.at(key);
    // Numbers written as fractions are refused, 3.0 included. An unsigned number too large for 64
    // signed bits turns negative in the conversion and is refused with the negatives:
    // 18446744073709551615 becomes -1.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
        return failure(invalid(key, "expected a whole number, 0 or more"));
    return std::optional<std::int64_t>(value.get<std::int64_t>());
}

// This and the next two readers differ only in the db function that reads the form; form() does
// the lookup and adds the argument's and the command's name to the reader's error.
Result<db::NewItem> CommandArgs::new_item(std::string_view key) const
{
    return form(key, db::new_item_from_json);
}

Result<db::UpdateItem> CommandArgs::update_item(std::string_view key) const
{
    return form(key, db::update_item_from_json);
}

Result<db::Item> CommandArgs::item(std::string_view key) const
{
    return form(key, db::item_from_json);
}

// One element that is no string fails the whole list, so a handler never works on part of what was
// sent. An empty array passes and gives an empty list; repeated ids are passed on as they came.
Result<std::vector<std::string>> CommandArgs::ids(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return failure(value.error());
    Json const& list = **value;
    if (!list.is_array() || !std::ranges::all_of(list, [](Json const& id) { return id.is_string(); }))
        return failure(invalid(key, "expected an array of strings"));
    // A list of exactly MOST_ITEMS_AT_ONCE passes. The check stands before the copying, so a
    // longer list costs no allocation here.
    if (list.size() > MOST_ITEMS_AT_ONCE)
        return failure(invalid(key, "expected at most " + std::to_string(MOST_ITEMS_AT_ONCE) + " ids"));
    std::vector<std::string> ids;
    ids.reserve(list.size());
    for (auto const& id : list)
        ids.push_back(id.get<std::string>());
    return ids;
}

Result<std::vector<db::Item>> CommandArgs::items(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return failure(value.error());
    Json const& list = **value;
    if (!list.is_array())
        return failure(invalid(key, "expected an array of items"));
    // Checked before the loop, so that an overlong list is refused without reading its items one
    // by one.
    if (list.size() > MOST_ITEMS_AT_ONCE)
        return failure(invalid(key, "expected at most " + std::to_string(MOST_ITEMS_AT_ONCE) + " items"));
    std::vector<db::Item> items;
    items.reserve(list.size());
    for (auto const& entry : list) {
        auto item = db::item_from_json(entry);
        // The position is counted from 1: when two items have been read and the next one fails,
        // the message says "item 3". parse_backup counts from 0 in its own message, where the same
        // item is items[2].
        if (!item)
            return failure(invalid(key, "item " + std::to_string(items.size() + 1) + ": " + item.error()));
        items.push_back(std::move(*item));
    }
    return items;
}

// `read` is a plain function that turns JSON into a Form or an error text. Its text comes out
// inside invalid(), so the page learns which argument of which command was wrong as well as why.
template <typename Form> Result<Form> CommandArgs::form(std::string_view key, Result<Form> (*read)(Json const&)) const
{
    auto value = find(key);
    if (!value)
        return failure(value.error());
    auto form = read(**value);
    if (!form)
        return failure(invalid(key, form.error()));
    return std::move(*form);
}

// The pointer leads into the arguments themselves, so it must not outlive them; the readers above
// copy what they return. Arguments that are no object give the same "missing" error as an absent
// key, and null counts as present.
Result<Json const*> CommandArgs::find(std::string_view key) const
{
    if (m_args.is_object()) {
        auto const found = m_args.find(key);
        if (found != m_args.end())
            return &*found;
    }
    return failure(invalid(key, "the argument is missing"));
}

std::string CommandArgs::invalid(std::string_view key, std::string_view detail) const
{
    return "Invalid argument `" + std::string(key) + "` for command `" + std::string(m_command)
        + "`: " + std::string(detail);
}

namespace {

// Runs `work` on the context's kept connection, or else on one of its own,
// closed again on every path.
template <typename Work> Result<Answer> with_db(CommandContext const& context, Work&& work)
{
    // The kept connection stays open for later commands, so `work` must not leave a transaction
    // open on it.
    if (context.connection) {
        auto kept = context.connection->get();
        if (!kept)
            return failure(kept.error());
        return work(**kept);
    }
    auto connection = db::open_connection(context.state.db_path);
    if (!connection)
        return failure(connection.error());
    return work(*connection);
}

// The context's kept connection, or else one kept for this command alone.
template <typename Work> Result<Answer> with_kept(CommandContext const& context, Work&& work)
{
    // The work gets the KeptConnection itself and calls get() when it is ready. The backup
    // commands rely on this: export_backup finishes reading before its dialog opens, and
    // import_backup_file asks for a connection only once the file is parsed and the import lock is
    // held.
    if (context.connection)
        return work(*context.connection);
    db::KeptConnection own(context.state.db_path);
    return work(own);
}

Result<Answer> item_answer(Result<db::Item> const& item)
{
    if (!item)
        return failure(item.error());
    return db::item_to_json(*item);
}

// The list goes out as finished JSON text, which Answer passes on without parsing it into a JSON
// value first.
Result<Answer> items_answer(Result<std::vector<db::Item>> const& items)
{
    if (!items)
        return failure(items.error());
    return Answer::from_json_text(db::items_json_text(*items));
}

// Taken by value so that the text, which may be a long list, can be moved into the answer instead
// of copied.
Result<Answer> list_text_answer(Result<std::string> text)
{
    if (!text)
        return failure(text.error());
    return Answer::from_json_text(std::move(*text));
}

// A change of many items: the changed ones under `key`, the ids left alone
// under "skipped".
Result<Answer> items_change_answer(Result<db::ItemsChange> const& change, char const* key)
{
    if (!change)
        return failure(change.error());
    Json items = Json::array();
    for (auto const& item : change->items)
        items.push_back(db::item_to_json(item));
    // The braces make an object, not an array, because each inner pair starts with a string. For
    // the key "earlier" the result is { "earlier": [...], "skipped": ... }.
    return Json { { key, std::move(items) }, { "skipped", change->skipped } };
}

// For commands with nothing to report: success is JSON null, and a failure keeps its text.
Result<Answer> null_answer(Result<void> const& done)
{
    if (!done)
        return failure(done.error());
    return Json(nullptr);
}

Result<Answer> text_answer(Result<std::string> const& text)
{
    if (!text)
        return failure(text.error());
    return Json(*text);
}

// Each handler reads its arguments first, so that a bad call stores nothing.
#define ARG(var, expr)                                                                                                 \
    auto var = (expr);                                                                                                 \
    if (!var)                                                                                                          \
        return failure(var.error());

// ARG declares its variable as the whole Result and leaves the handler when that holds an error,
// so afterwards `*item` is the value. It expands to several statements and therefore has to stand
// on its own in the handler's body, not under an if without braces.
Result<Answer> add_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(item, args.new_item("item"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::insert_item(db, *item)); });
}

Result<Answer> get_items(CommandContext const& c, CommandArgs const& args)
{
    ARG(view, args.text("view"));
    ARG(limit, args.optional_count("limit"));
    ARG(order, args.optional_text("order"));
    // Here `order` is a Result around an optional, so `*order` is the optional. When no order was
    // given it equals none of the three names and is also false in the last test, so the query
    // keeps its default order. A given but unknown text, the empty one included, reaches the last
    // branch and fails before a connection is used.
    db::ViewQuery query { .view = *view, .limit = *limit };
    if (*order == "return")
        query.order = db::ListOrder::ByReturn;
    else if (*order == "changed")
        query.order = db::ListOrder::ByChange;
    else if (*order == "waiting")
        query.order = db::ListOrder::WaitingFirst;
    else if (*order)
        return failure("Unknown order: " + **order);
    return with_db(c, [&](db::Connection& db) { return list_text_answer(db::list_view_json_text(db, query)); });
}

Result<Answer> get_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(id, args.text("id"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::fetch_item(db, *id)); });
}

Result<Answer> update_item_cmd(CommandContext const& c, CommandArgs const& args)
{
    ARG(update, args.update_item("update"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::update_item(db, *update)); });
}

Result<Answer> complete_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(id, args.text("id"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::mark_item_done(db, *id)); });
}

Result<Answer> restore_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(id, args.text("id"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::reopen_item(db, *id)); });
}

// Only that `until` is a string is checked here; its meaning as a time is left to
// db::snooze_until.
Result<Answer> snooze_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(id, args.text("id"));
    ARG(until, args.text("until"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::snooze_until(db, *id, *until)); });
}

// An undo: the item as it was read before the change it takes back.
Result<Answer> put_back_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(earlier, args.item("item"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::put_back_item(db, *earlier)); });
}

Result<Answer> delete_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(id, args.text("id"));
    return with_db(c, [&](db::Connection& db) { return null_answer(db::mark_item_deleted(db, *id)); });
}

// The bulk forms answer the changed items as they were just before, which is
// what their undo puts back.
Result<Answer> complete_items(CommandContext const& c, CommandArgs const& args)
{
    ARG(ids, args.ids("ids"));
    return with_db(
        c, [&](db::Connection& db) { return items_change_answer(db::mark_items_done(db, *ids), "earlier"); });
}

Result<Answer> delete_items(CommandContext const& c, CommandArgs const& args)
{
    ARG(ids, args.ids("ids"));
    return with_db(
        c, [&](db::Connection& db) { return items_change_answer(db::mark_items_deleted(db, *ids), "earlier"); });
}

Result<Answer> put_back_items(CommandContext const& c, CommandArgs const& args)
{
    // Takes the "earlier" list that complete_items or delete_items answered, sent back under the
    // name "items". The items as they stand afterwards are answered under "items" too, so the two
    // directions have different keys.
    ARG(earlier, args.items("items"));
    return with_db(
        c, [&](db::Connection& db) { return items_change_answer(db::put_back_items(db, *earlier), "items"); });
}

// Calls db::remove_item, where delete_item calls db::mark_item_deleted. The answer is null, so
// unlike the bulk forms it hands the page no earlier item to put back.
Result<Answer> hard_delete_item(CommandContext const& c, CommandArgs const& args)
{
    ARG(id, args.text("id"));
    return with_db(c, [&](db::Connection& db) { return null_answer(db::remove_item(db, *id)); });
}

Result<Answer> clear_completed(CommandContext const& c, CommandArgs const&)
{
    // The return type is spelled out because the two returns have different types, a failure and a
    // Json, from which the lambda could not deduce one.
    return with_db(c, [&](db::Connection& db) -> Result<Answer> {
        auto removed = db::remove_done_items(db);
        if (!removed)
            return failure(removed.error());
        return Json(*removed);
    });
}

Result<Answer> get_view_counts(CommandContext const& c, CommandArgs const&)
{
    return with_db(
        c, [&](db::Connection& db) -> Result<Answer> { return db::view_counts_to_json(db::count_views(db)); });
}

// Handlers ending in _cmd often wrap a function of nearly the same name; the page sees only the
// string in COMMANDS, which is "open_item" here.
Result<Answer> open_item_cmd(CommandContext const& c, CommandArgs const& args)
{
    ARG(source, args.text("sourcePath"));
    return null_answer(open_item(c.services.opener, *source));
}

// A missing source is the answer false, not a rejection; only a bad argument fails.
Result<Answer> check_file_exists(CommandContext const&, CommandArgs const& args)
{
    ARG(source, args.text("sourcePath"));
    return Json(source_exists(*source));
}

// Answers the items that db::find_open_by_source returns, not a yes or no, so the page can show
// which ones they are.
Result<Answer> check_duplicate(CommandContext const& c, CommandArgs const& args)
{
    ARG(source, args.text("sourcePath"));
    return with_db(c, [&](db::Connection& db) { return items_answer(db::find_open_by_source(db, *source)); });
}

Result<Answer> relocate_file_cmd(CommandContext const& c, CommandArgs const& args)
{
    ARG(id, args.text("id"));
    ARG(new_path, args.text("newPath"));
    return with_kept(c, [&](db::KeptConnection& db) { return item_answer(relocate_file(db, *id, *new_path)); });
}

Result<Answer> search(CommandContext const& c, CommandArgs const& args)
{
    ARG(query, args.text("query"));
    return with_db(c, [&](db::Connection& db) { return items_answer(db::search_items(db, *query)); });
}

Result<Answer> get_all_settings(CommandContext const& c, CommandArgs const&)
{
    return with_db(c, [&](db::Connection& db) -> Result<Answer> {
        auto settings = db::read_all_settings(db);
        if (!settings)
            return failure(settings.error());
        return Json(*settings);
    });
}

Result<Answer> save_setting(CommandContext const& c, CommandArgs const& args)
{
    ARG(key, args.text("key"));
    ARG(value, args.text("value"));
    // The result is held back instead of returned at once, so that the shortcut changes only after
    // the value is stored. If the write fails, the shortcut stays as it was and the page gets the
    // write's error.
    auto saved = with_db(c, [&](db::Connection& db) { return null_answer(db::write_setting(db, *key, *value)); });
    // The one setting the native side applies at once: a switched-off
    // shortcut frees the keys for other programs.
    if (saved && *key == db::QUICK_CAPTURE_ENABLED.key)
        c.services.shortcut.set_enabled(db::switch_is_on(db::QUICK_CAPTURE_ENABLED, *value));
    return saved;
}

// Goes to the sign-in service and does not touch the settings table; is_autostart_enabled asks the
// same service, so the two agree without a stored copy.
Result<Answer> set_autostart(CommandContext const& c, CommandArgs const& args)
{
    ARG(enabled, args.boolean("enabled"));
    return null_answer(c.services.sign_in.set_enabled(*enabled));
}

Result<Answer> is_autostart_enabled(CommandContext const& c, CommandArgs const&)
{
    auto enabled = c.services.sign_in.is_enabled();
    if (!enabled)
        return failure(enabled.error());
    return Json(*enabled);
}

// Closing the dialog without choosing a place reaches the page as the rejection "Export
// cancelled.", like a real failure.
Result<Answer> export_backup_cmd(CommandContext const& c, CommandArgs const&)
{
    return with_kept(c, [&](db::KeptConnection& db) { return text_answer(export_backup(db, c.services.dialogs)); });
}

// Progress of an import, to every page.
db::ImportProgress import_progress(CommandContext const& c)
{
    // An empty callback, the same as the default argument of the import functions, for a context
    // that has no page to tell.
    if (!c.events)
        return {};
    // Captures the events pointer and not the context, so the callback holds no reference to `c`.
    // A call with 50 and 200 broadcasts { "done": 50, "total": 200 }.
    return [events = c.events](std::size_t done, std::size_t total) {
        events->broadcast("import-progress", Json { { "done", done }, { "total", total } });
    };
}

// The backup brings its own quick-capture switch: apply it as a save of the
// setting would, instead of at the next start.
Result<Answer> after_import(CommandContext const& c, Result<std::string> const& restored)
{
    // A failed or cancelled import changed no settings, so the shortcut is left alone.
    if (!restored)
        return failure(restored.error());
    // The result is dropped on purpose of the answer: the import is already stored by now, and
    // trouble in reading the switch does not turn it into a failure.
    with_db(c, [&](db::Connection& db) -> Result<Answer> {
        c.services.shortcut.set_enabled(db::read_switch(db, db::QUICK_CAPTURE_ENABLED));
        return Json(nullptr);
    });
    return Json(*restored);
}

Result<Answer> import_backup_cmd(CommandContext const& c, CommandArgs const&)
{
    // The import runs while the argument of after_import is evaluated, so the switch is read from
    // the settings as they are after it.
    return with_kept(c, [&](db::KeptConnection& kept) {
        return after_import(c, import_backup(kept, c.services.dialogs, import_progress(c)));
    });
}

// The automatic backups as Settings lists them, with the last one's time and
// the failure the user was told of, if any.
Result<Answer> list_backups_cmd(CommandContext const& c, CommandArgs const&)
{
    return with_db(c, [&](db::Connection& db) -> Result<Answer> {
        // A missing row and an empty text both become null. That matters for BACKUP_FAILED, which
        // is empty while backups succeed: the page then gets "failure": null instead of an empty
        // message.
        auto const read = [&](std::string_view key) -> Result<Json> {
            auto value = db::read_setting(db, std::string(key));
            if (!value)
                return failure(value.error());
            return *value && !(*value)->empty() ? Json(**value) : Json(nullptr);
        };
        auto last = read(LAST_BACKUP_AT);
        if (!last)
            return failure(last.error());
        auto failed = read(BACKUP_FAILED);
        if (!failed)
            return failure(failed.error());
        Json backups = Json::array();
        // Keeps the order of list_backups, newest first. With no folder yet the loop adds nothing
        // and the page gets an empty array.
        for (auto const& entry : list_backups(c.state)) {
            backups.push_back({ { "name", entry.name }, { "date", entry.date }, { "modified_at", entry.modified_at },
                { "size", entry.size } });
        }
        return Json { { "last_backup_at", std::move(*last) }, { "failure", std::move(*failed) },
            { "backups", std::move(backups) } };
    });
}

// Made when missing, so that the button opens something before the first
// backup too.
Result<Answer> open_backups_folder_cmd(CommandContext const& c, CommandArgs const&)
{
    auto const folder = backups_folder(c.state);
    std::error_code error;
    // With the error code passed in, a failure is reported through `error` instead of thrown. A
    // folder that already exists is no error, so repeated clicks work.
    std::filesystem::create_directories(path_from_utf8(folder), error);
    if (error)
        return failure("Failed to open folder: " + error.message());
    if (auto opened = c.services.opener.open_path(folder); !opened)
        return failure("Failed to open folder: " + opened.error());
    return Json(nullptr);
}

Result<Answer> restore_backup_cmd(CommandContext const& c, CommandArgs const& args)
{
    ARG(name, args.text("name"));
    // The restore is given the state instead of the context's kept connection, while after_import
    // goes through with_db and so prefers the kept one. A name that list_backups would not give is
    // refused inside restore_backup.
    return after_import(c, restore_backup(c.state, *name, import_progress(c)));
}

Result<Answer> open_data_location_cmd(CommandContext const& c, CommandArgs const&)
{
    return null_answer(open_data_location(c.state, c.services.opener));
}

Result<Answer> pick_file_cmd(CommandContext const& c, CommandArgs const&)
{
    return value_or_null(pick_file(c.services.dialogs));
}

Result<Answer> pick_folder_cmd(CommandContext const& c, CommandArgs const&)
{
    return value_or_null(pick_folder(c.services.dialogs));
}

// Needs neither the database nor a service, so the context is left unnamed; get_file_metadata_cmd
// below is the same.
Result<Answer> detect_item_type_cmd(CommandContext const&, CommandArgs const& args)
{
    ARG(source, args.text("source"));
    return type_guess_to_json(detect_item_type(*source));
}

Result<Answer> get_file_metadata_cmd(CommandContext const&, CommandArgs const& args)
{
    ARG(path, args.text("path"));
    return file_facts_to_json(file_metadata(*path));
}

#undef ARG

// The strings are what the pages send, so a function can be renamed freely but a string cannot. A
// new command needs its row and the size raised together: a row too many does not compile, while a
// size too large compiles and leaves a blank entry at the end.
constexpr std::array<Command, 34> COMMANDS { {
    { "add_item", add_item },
    { "get_items", get_items },
    { "get_item", get_item },
    { "update_item_cmd", update_item_cmd },
    { "complete_item", complete_item },
    { "restore_item", restore_item },
    { "snooze_item", snooze_item },
    { "put_back_item", put_back_item },
    { "delete_item", delete_item },
    { "hard_delete_item", hard_delete_item },
    { "complete_items", complete_items },
    { "delete_items", delete_items },
    { "put_back_items", put_back_items },
    { "clear_completed", clear_completed },
    { "get_view_counts", get_view_counts },
    { "open_item", open_item_cmd },
    { "check_file_exists", check_file_exists },
    { "check_duplicate", check_duplicate },
    { "relocate_file", relocate_file_cmd },
    { "search", search },
    { "get_all_settings", get_all_settings },
    { "save_setting", save_setting },
    { "set_autostart", set_autostart },
    { "is_autostart_enabled", is_autostart_enabled },
    { "export_backup", export_backup_cmd },
    { "import_backup", import_backup_cmd },
    { "open_data_location", open_data_location_cmd },
    { "list_backups", list_backups_cmd },
    { "open_backups_folder", open_backups_folder_cmd },
    { "restore_backup", restore_backup_cmd },
    { "pick_file", pick_file_cmd },
    { "pick_folder", pick_folder_cmd },
    { "detect_item_type_cmd", detect_item_type_cmd },
    { "get_file_metadata_cmd", get_file_metadata_cmd },
} };

} // namespace

// m_value stays unset, which is how text() and take_text() know to use m_text. The text is not
// checked here, so the caller must pass complete, valid JSON.
Answer Answer::from_json_text(std::string text)
{
    Answer answer;
    answer.m_text = std::move(text);
    return answer;
}

// A held value is serialized anew on each call, and finished text is copied; the answer itself
// stays unchanged.
std::string Answer::text() const
{
    return m_value ? to_json_text(*m_value) : m_text;
}

// Callable only on an answer that is being given up: finished text is moved out, which saves
// copying a long list, and the answer should not be read again.
std::string Answer::take_text() &&
{
    return m_value ? to_json_text(*m_value) : std::move(m_text);
}

// The span refers to the constant table, which lasts as long as the program, so callers may keep
// it.
std::span<Command const> command_table()
{
    return COMMANDS;
}

Result<Answer> dispatch(CommandContext const& context, std::string_view name, Json const& args)
{
    // The name must match exactly, upper and lower case included. The search goes row by row, so
    // of two rows with the same name only the first would ever run.
    auto const found = std::find_if(COMMANDS.begin(), COMMANDS.end(), [&](Command const& c) { return c.name == name; });
    if (found == COMMANDS.end())
        return failure("Unknown command: " + std::string(name));
    // Handlers answer with values; an exception here is a bug, and it must
    // still reach the page as a rejection rather than end the program.
    try {
        // Passes on the table's copy of the name, not the caller's, so the name in CommandArgs
        // does not depend on how long the caller's string lives.
        return found->handler(context, CommandArgs(found->name, args));
    } catch (std::exception const& error) {
        return failure("Command `" + std::string(name) + "` failed: " + error.what());
    }
}

} // namespace quorvel::commands
