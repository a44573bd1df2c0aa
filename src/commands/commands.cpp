#include "commands/commands.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "commands/backup.h"
#include "commands/files.h"
#include "db/connection.h"
#include "db/settings.h"
#include "db/store.h"
#include "db/views.h"

namespace quorvel::commands {

namespace {

// Takes each argument from the page's object by its camel-case key, and
// rejects a missing or misshapen one with a text naming command and argument.
class Args {
public:
    Args(std::string_view command, Json const& args)
        : m_command(command)
        , m_args(args)
    {
    }

    Result<std::string> text(std::string_view key) const
    {
        auto value = find(key);
        if (!value)
            return failure(value.error());
        if (!(*value)->is_string())
            return failure(invalid(key, "expected a string"));
        return (*value)->get<std::string>();
    }

    Result<bool> boolean(std::string_view key) const
    {
        auto value = find(key);
        if (!value)
            return failure(value.error());
        if (!(*value)->is_boolean())
            return failure(invalid(key, "expected a boolean"));
        return (*value)->get<bool>();
    }

    Result<db::NewItem> new_item(std::string_view key) const
    {
        auto value = find(key);
        if (!value)
            return failure(value.error());
        auto item = db::new_item_from_json(**value);
        if (!item)
            return failure(invalid(key, item.error()));
        return std::move(*item);
    }

    Result<db::UpdateItem> update_item(std::string_view key) const
    {
        auto value = find(key);
        if (!value)
            return failure(value.error());
        auto item = db::update_item_from_json(**value);
        if (!item)
            return failure(invalid(key, item.error()));
        return std::move(*item);
    }

private:
    Result<Json const*> find(std::string_view key) const
    {
        if (m_args.is_object()) {
            auto const found = m_args.find(key);
            if (found != m_args.end())
                return &*found;
        }
        return failure(invalid(key, "the argument is missing"));
    }

    std::string invalid(std::string_view key, std::string_view detail) const
    {
        return "Invalid argument `" + std::string(key) + "` for command `" + std::string(m_command)
            + "`: " + std::string(detail);
    }

    std::string_view m_command;
    Json const& m_args;
};

// Runs `work` on a per-call connection, closed again on every path.
template <typename Work> Result<Answer> with_db(CommandContext const& context, Work&& work)
{
    auto connection = db::open_connection(context.state.db_path);
    if (!connection)
        return failure(connection.error());
    return work(*connection);
}

Result<Answer> item_answer(Result<db::Item> const& item)
{
    if (!item)
        return failure(item.error());
    return db::item_to_json(*item);
}

Result<Answer> items_answer(Result<std::vector<db::Item>> const& items)
{
    if (!items)
        return failure(items.error());
    return Answer::from_json_text(db::items_json_text(*items));
}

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

Result<Answer> add_item(CommandContext const& c, Json const& args)
{
    ARG(item, Args("add_item", args).new_item("item"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::insert_item(db, *item)); });
}

Result<Answer> get_items(CommandContext const& c, Json const& args)
{
    ARG(view, Args("get_items", args).text("view"));
    return with_db(c, [&](db::Connection& db) { return items_answer(db::list_view(db, *view)); });
}

Result<Answer> get_item(CommandContext const& c, Json const& args)
{
    ARG(id, Args("get_item", args).text("id"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::fetch_item(db, *id)); });
}

Result<Answer> update_item_cmd(CommandContext const& c, Json const& args)
{
    ARG(update, Args("update_item_cmd", args).update_item("update"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::update_item(db, *update)); });
}

Result<Answer> complete_item(CommandContext const& c, Json const& args)
{
    ARG(id, Args("complete_item", args).text("id"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::mark_item_done(db, *id)); });
}

Result<Answer> restore_item(CommandContext const& c, Json const& args)
{
    ARG(id, Args("restore_item", args).text("id"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::reopen_item(db, *id)); });
}

Result<Answer> snooze_item(CommandContext const& c, Json const& args)
{
    Args const in("snooze_item", args);
    ARG(id, in.text("id"));
    ARG(until, in.text("until"));
    return with_db(c, [&](db::Connection& db) { return item_answer(db::snooze_until(db, *id, *until)); });
}

Result<Answer> delete_item(CommandContext const& c, Json const& args)
{
    ARG(id, Args("delete_item", args).text("id"));
    return with_db(c, [&](db::Connection& db) { return null_answer(db::mark_item_deleted(db, *id)); });
}

Result<Answer> hard_delete_item(CommandContext const& c, Json const& args)
{
    ARG(id, Args("hard_delete_item", args).text("id"));
    return with_db(c, [&](db::Connection& db) { return null_answer(db::remove_item(db, *id)); });
}

Result<Answer> clear_completed(CommandContext const& c, Json const&)
{
    return with_db(c, [&](db::Connection& db) -> Result<Answer> {
        auto removed = db::remove_done_items(db);
        if (!removed)
            return failure(removed.error());
        return Json(*removed);
    });
}

Result<Answer> get_view_counts(CommandContext const& c, Json const&)
{
    return with_db(
        c, [&](db::Connection& db) -> Result<Answer> { return db::view_counts_to_json(db::count_views(db)); });
}

Result<Answer> open_item_cmd(CommandContext const& c, Json const& args)
{
    ARG(source, Args("open_item", args).text("sourcePath"));
    return null_answer(open_item(c.services.opener, *source));
}

Result<Answer> check_file_exists(CommandContext const&, Json const& args)
{
    ARG(source, Args("check_file_exists", args).text("sourcePath"));
    return Json(source_exists(*source));
}

Result<Answer> check_duplicate(CommandContext const& c, Json const& args)
{
    ARG(source, Args("check_duplicate", args).text("sourcePath"));
    return with_db(c, [&](db::Connection& db) { return items_answer(db::find_open_by_source(db, *source)); });
}

Result<Answer> relocate_file_cmd(CommandContext const& c, Json const& args)
{
    Args const in("relocate_file", args);
    ARG(id, in.text("id"));
    ARG(new_path, in.text("newPath"));
    return item_answer(relocate_file(c.state, *id, *new_path));
}

Result<Answer> search(CommandContext const& c, Json const& args)
{
    ARG(query, Args("search", args).text("query"));
    return with_db(c, [&](db::Connection& db) { return items_answer(db::search_items(db, *query)); });
}

Result<Answer> get_all_settings(CommandContext const& c, Json const&)
{
    return with_db(c, [&](db::Connection& db) -> Result<Answer> {
        auto settings = db::read_all_settings(db);
        if (!settings)
            return failure(settings.error());
        return Json(*settings);
    });
}

Result<Answer> save_setting(CommandContext const& c, Json const& args)
{
    Args const in("save_setting", args);
    ARG(key, in.text("key"));
    ARG(value, in.text("value"));
    auto saved = with_db(c, [&](db::Connection& db) { return null_answer(db::write_setting(db, *key, *value)); });
    // The one setting the native side applies at once: a switched-off
    // shortcut frees the keys for other programs.
    if (saved && *key == db::QUICK_CAPTURE_ENABLED.key)
        c.services.shortcut.set_enabled(db::switch_is_on(db::QUICK_CAPTURE_ENABLED, *value));
    return saved;
}

Result<Answer> set_autostart(CommandContext const& c, Json const& args)
{
    ARG(enabled, Args("set_autostart", args).boolean("enabled"));
    return null_answer(c.services.sign_in.set_enabled(*enabled));
}

Result<Answer> is_autostart_enabled(CommandContext const& c, Json const&)
{
    auto enabled = c.services.sign_in.is_enabled();
    if (!enabled)
        return failure(enabled.error());
    return Json(*enabled);
}

Result<Answer> export_backup_cmd(CommandContext const& c, Json const&)
{
    return text_answer(export_backup(c.state, c.services.dialogs));
}

Result<Answer> import_backup_cmd(CommandContext const& c, Json const&)
{
    auto restored = text_answer(import_backup(c.state, c.services.dialogs));
    if (!restored)
        return restored;
    // The backup brings its own quick-capture switch: apply it as a save of
    // the setting would, instead of at the next start.
    if (auto db = db::open_connection(c.state.db_path))
        c.services.shortcut.set_enabled(db::read_switch(*db, db::QUICK_CAPTURE_ENABLED));
    return restored;
}

Result<Answer> open_data_location_cmd(CommandContext const& c, Json const&)
{
    return null_answer(open_data_location(c.state, c.services.opener));
}

Result<Answer> pick_file_cmd(CommandContext const& c, Json const&)
{
    return value_or_null(pick_file(c.services.dialogs));
}

Result<Answer> pick_folder_cmd(CommandContext const& c, Json const&)
{
    return value_or_null(pick_folder(c.services.dialogs));
}

Result<Answer> detect_item_type_cmd(CommandContext const&, Json const& args)
{
    ARG(source, Args("detect_item_type_cmd", args).text("source"));
    return type_guess_to_json(detect_item_type(*source));
}

Result<Answer> get_file_metadata_cmd(CommandContext const&, Json const& args)
{
    ARG(path, Args("get_file_metadata_cmd", args).text("path"));
    return file_facts_to_json(file_metadata(*path));
}

#undef ARG

constexpr std::array<Command, 27> table { {
    { "add_item", add_item },
    { "get_items", get_items },
    { "get_item", get_item },
    { "update_item_cmd", update_item_cmd },
    { "complete_item", complete_item },
    { "restore_item", restore_item },
    { "snooze_item", snooze_item },
    { "delete_item", delete_item },
    { "hard_delete_item", hard_delete_item },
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
    { "pick_file", pick_file_cmd },
    { "pick_folder", pick_folder_cmd },
    { "detect_item_type_cmd", detect_item_type_cmd },
    { "get_file_metadata_cmd", get_file_metadata_cmd },
} };

} // namespace

Answer Answer::from_json_text(std::string text)
{
    Answer answer;
    answer.m_text = std::move(text);
    return answer;
}

std::string Answer::text() const
{
    return m_value ? to_json_text(*m_value) : m_text;
}

std::string Answer::take_text() &&
{
    return m_value ? to_json_text(*m_value) : std::move(m_text);
}

std::span<Command const> command_table()
{
    return table;
}

Result<Answer> dispatch(CommandContext const& context, std::string_view name, Json const& args)
{
    auto const found = std::find_if(table.begin(), table.end(), [&](Command const& c) { return c.name == name; });
    if (found == table.end())
        return failure("Unknown command: " + std::string(name));
    // Handlers answer with values; an exception here is a bug, and it must
    // still reach the page as a rejection rather than end the program.
    try {
        return found->handler(context, args);
    } catch (std::exception const& error) {
        return failure("Command `" + std::string(name) + "` failed: " + error.what());
    }
}

} // namespace quorvel::commands
