/*
 * Drives the commands as a page would: dispatch gets a name and JSON arguments, and the answer is
 * read back from its JSON text. The fixture gives each test a temporary database and fakes for
 * dialogs, opener, sign-in launch and shortcut, which record calls or supply answers. The first
 * tests hold the command table against a fixed list and against the page's own script. The others
 * cover argument checks, items, bulk changes with their undo, settings, backups and a database
 * that cannot be opened.
 */
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "db/settings.h"
#include "db/store.h"
#include "support/fake_shell.h"
#include "support/temp_db.h"

using namespace quorvel;
using commands::dispatch;
using quorvel::testing::FakeDialogs;
using quorvel::testing::FakeOpener;
using quorvel::testing::FakeShortcut;
using quorvel::testing::FakeSignInLaunch;
using quorvel::testing::TempDb;
using quorvel::testing::TempDir;

namespace {

// Through the JSON text the bridge sends, so that both kinds of answer are read
// as the page reads them.
Result<Json> as_json(Result<commands::Answer> const& answer)
{
    // An error is passed on with its text unchanged, so the tests can compare it literally.
    if (!answer)
        return failure(answer.error());
    return Json::parse(answer->text());
}

// Members are initialised in the order they are declared: file has to come first because state and
// connection take its path, and context has to come last because it is built from the others.
// GoogleTest makes a new fixture for each test, so rows and recorded calls do not carry over.
class CommandsTest : public ::testing::Test {
protected:
    Result<Json> call(std::string_view name, Json const& args = Json::object())
    {
        return as_json(dispatch(context, name, args));
    }

    // For calls that should succeed. A failure is reported but does not stop the test; the caller
    // then goes on with a null value. The error text is read only when the check fails.
    Json ok(std::string_view name, Json const& args = Json::object())
    {
        auto answer = call(name, args);
        EXPECT_TRUE(answer) << name << ": " << answer.error();
        return answer.value_or(Json());
    }

    // Counts straight from the table over a connection of its own, so the result does not depend
    // on the commands under test. It takes in rows of every status.
    std::int64_t item_rows()
    {
        auto db = file.connect();
        auto statement = db.prepare("SELECT COUNT(*) FROM items");
        // The count query yields one row, and step() has to move onto it before integer(0) can be
        // read.
        EXPECT_TRUE(statement && statement->step().value_or(false));
        return statement->integer(0);
    }

    TempDb file;
    AppState state { file.path() };
    FakeDialogs dialogs;
    FakeOpener opener;
    FakeSignInLaunch sign_in;
    FakeShortcut shortcut;
    // Kept from one command to the next, as the command worker keeps it.
    db::KeptConnection connection { file.path() };
    commands::CommandContext context { state, { dialogs, opener, sign_in, shortcut }, &connection };
};

} // namespace

TEST(CommandTable, HoldsEveryCommandThePagesCallOnce)
{
    std::vector<std::string> names;
    for (auto const& command : commands::command_table()) {
        names.emplace_back(command.name);
        EXPECT_NE(command.handler, nullptr) << command.name;
    }
    // Comparing vectors checks the order too, and a name listed twice would fail. A new command
    // has to be added here at the same place as in the table.
    EXPECT_EQ(names,
        (std::vector<std::string> { "add_item", "get_items", "get_item", "update_item_cmd", "complete_item",
            "restore_item", "snooze_item", "put_back_item", "delete_item", "hard_delete_item", "complete_items",
            "delete_items", "put_back_items", "clear_completed",
            "get_view_counts", "open_item", "check_file_exists", "check_duplicate", "relocate_file", "search",
            "get_all_settings", "save_setting", "set_autostart", "is_autostart_enabled", "export_backup",
            "import_backup", "open_data_location", "list_backups", "open_backups_folder", "restore_backup", "pick_file", "pick_folder", "detect_item_type_cmd",
            "get_file_metadata_cmd" }));
}

TEST(CommandTable, MatchesTheCommandsThePageSends)
{
    std::ifstream in(QUORVEL_SOURCE_DIR "/web/api.js");
    ASSERT_TRUE(in) << "web/api.js";
    std::stringstream text;
    text << in.rdbuf();
    // Kept in a named string because the regex iterators point into it while they run.
    std::string const source = text.str();

    std::set<std::string> sent;
    // Finds names written as a quoted literal directly after invoke( and made of lower-case
    // letters and underscores. A name passed in a variable is not seen.
    std::regex const call(R"(invoke\(\s*["']([a-z_]+)["'])");
    // A default-constructed iterator marks the end. The set keeps a name once, however often the
    // page sends it.
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it)
        sent.insert((*it)[1]);
    std::set<std::string> served;
    for (auto const& command : commands::command_table())
        served.emplace(command.name);
    // Equality works both ways: it fails for a command the page sends but the table does not have,
    // and for one in the table that the page does not send.
    EXPECT_EQ(sent, served);
}

TEST_F(CommandsTest, BadCallsAreRejectedBeforeTheHandlerRuns)
{
    struct Case {
        char const* command;
        char const* args;
        char const* expected;
    };
    // Argument names are matched exactly, so new_path leaves newPath missing. Arguments of null
    // count as no arguments at all, and with several missing the first is reported: save_setting
    // names key, not value. A wrong type inside item is reported with its field.
    for (auto const& c :
        {
            Case { "add_item", "{}", "Invalid argument `item` for command `add_item`: the argument is missing" },
            Case { "add_item", R"({"item":{"note":"no title"}})",
                "Invalid argument `item` for command `add_item`: missing field `title`" },
            Case { "add_item", R"({"item":{"title":"x","priority":"high"}})",
                "Invalid argument `item` for command `add_item`: invalid type for field `priority`: expected a "
                "32-bit integer" },
            Case { "get_items", R"({"view":3})", "Invalid argument `view` for command `get_items`: expected a string" },
            Case { "get_items", R"({"view":"all","limit":-1})",
                "Invalid argument `limit` for command `get_items`: expected a whole number, 0 or more" },
            Case { "get_items", R"({"view":"all","limit":"5"})",
                "Invalid argument `limit` for command `get_items`: expected a whole number, 0 or more" },
            Case { "get_items", R"({"view":"all","order":"title"})", "Unknown order: title" },
            Case { "snooze_item", R"({"id":"x"})",
                "Invalid argument `until` for command `snooze_item`: the argument is missing" },
            Case { "relocate_file", R"({"id":"x","new_path":"/tmp"})",
                "Invalid argument `newPath` for command `relocate_file`: the argument is missing" },
            Case { "set_autostart", R"({"enabled":"true"})",
                "Invalid argument `enabled` for command `set_autostart`: expected a boolean" },
            Case {
                "save_setting", "null", "Invalid argument `key` for command `save_setting`: the argument is missing" },
            Case { "drop_everything", "{}", "Unknown command: drop_everything" },
        }) {
        auto const answer = call(c.command, Json::parse(c.args));
        ASSERT_FALSE(answer) << c.command << " " << c.args;
        EXPECT_EQ(answer.error(), c.expected);
    }
    // The refused add_item and set_autostart calls must leave no trace: no row was added and the
    // sign-in launch is still off.
    EXPECT_EQ(item_rows(), 0);
    EXPECT_FALSE(sign_in.enabled);
}

TEST_F(CommandsTest, EveryArgumentIsCheckedForPresenceAndShape)
{
    // Each command's arguments with a value of the right shape.
    std::vector<std::pair<char const*, Json>> const calls {
        { "add_item", { { "item", { { "title", "t" } } } } },
        { "get_items", { { "view", "all" } } },
        { "get_item", { { "id", "x" } } },
        { "update_item_cmd", { { "update", { { "id", "x" } } } } },
        { "complete_item", { { "id", "x" } } },
        { "restore_item", { { "id", "x" } } },
        { "snooze_item", { { "id", "x" }, { "until", "2030-01-01T00:00:00.000Z" } } },
        { "delete_item", { { "id", "x" } } },
        { "hard_delete_item", { { "id", "x" } } },
        { "complete_items", { { "ids", Json::array({ "x" }) } } },
        { "delete_items", { { "ids", Json::array({ "x" }) } } },
        { "put_back_items", { { "items", Json::array() } } },
        { "open_item", { { "sourcePath", "/x" } } },
        { "check_file_exists", { { "sourcePath", "/x" } } },
        { "check_duplicate", { { "sourcePath", "/x" } } },
        { "relocate_file", { { "id", "x" }, { "newPath", "/x" } } },
        { "search", { { "query", "x" } } },
        { "save_setting", { { "key", "k" }, { "value", "v" } } },
        { "set_autostart", { { "enabled", true } } },
        { "detect_item_type_cmd", { { "source", "/x" } } },
        { "get_file_metadata_cmd", { { "path", "/x" } } },
    };
    // Each argument is first left out and then given the wrong type while the others stay good, so
    // the error has to name that very argument. For snooze_item this makes four bad calls, two
    // each for id and until, before the good one.
    for (auto const& [name, good] : calls) {
        for (auto const& [key, value] : good.items()) {
            std::string const prefix = "Invalid argument `" + key + "` for command `" + name + "`: ";
            Json missing = good;
            missing.erase(key);
            EXPECT_EQ(call(name, missing).error(), prefix + "the argument is missing");

            Json misshapen = good;
            // A number fits no argument; a text fits neither a boolean nor a record.
            misshapen[key] = value.is_string() ? Json(1) : Json("1");
            // The rest of the message depends on the type that was expected, so only its start is
            // compared.
            auto const answer = call(name, misshapen);
            ASSERT_FALSE(answer) << name << " " << key;
            EXPECT_TRUE(answer.error().starts_with(prefix)) << answer.error();
        }
        // The right shape passes the checks (the handler may still refuse).
        auto const answer = call(name, good);
        // A well-formed id such as x may still name no item. That is an error of the operation and
        // must not read as one of the argument.
        if (!answer) {
            EXPECT_FALSE(answer.error().starts_with("Invalid argument")) << name << ": " << answer.error();
        }
    }
    // The single row comes from the one good add_item call; the calls with a missing or misshapen
    // item added none. The launch switch is on for the same reason.
    EXPECT_EQ(item_rows(), 1);
    EXPECT_TRUE(sign_in.enabled);
}

TEST_F(CommandsTest, ItemsTravelAsTheirJsonForm)
{
    Json const added = ok("add_item", { { "item", { { "title", "Read later" }, { "category", "read" } } } });
    ASSERT_TRUE(added.is_object());
    // The JSON form has all its fields even though two were given. Those without a value are
    // present as null, as note shows.
    EXPECT_EQ(added.size(), 18u);
    EXPECT_EQ(added["status"], "inbox");
    EXPECT_TRUE(added["note"].is_null());
    std::string const id = added["id"];

    // Reading the item back gives the same object as adding it did, field for field.
    EXPECT_EQ(ok("get_item", { { "id", id } }), added);
    EXPECT_EQ(ok("get_items", { { "view", "inbox" } }), Json::array({ added }));
    EXPECT_EQ(ok("check_duplicate", { { "sourcePath", "/nowhere" } }), Json::array());

    Json const updated = ok("update_item_cmd", { { "update", { { "id", id }, { "tags", "x" } } } });
    EXPECT_EQ(updated["tags"], "x");
    // The steps build on each other. Snoozing gives the item a date and makes it scheduled, and
    // completing makes it done. Restoring then returns it to scheduled, not to the inbox where it
    // began.
    EXPECT_EQ(ok("snooze_item", { { "id", id }, { "until", "2030-01-01T09:00:00.000Z" } })["status"], "scheduled");
    EXPECT_EQ(ok("complete_item", { { "id", id } })["status"], "done");
    EXPECT_EQ(ok("restore_item", { { "id", id } })["status"], "scheduled");
    EXPECT_EQ(ok("search", { { "query", "read" } }).size(), 1u);
    // The one item counts as upcoming because its date lies ahead, and it no longer counts in the
    // inbox.
    EXPECT_EQ(ok("get_view_counts"), Json::parse(R"({"inbox":0,"today":0,"upcoming":1,"someday":0,"done":0})"));

    // Commands with nothing to tell answer null. After delete_item the item is gone from the view
    // all, and hard_delete_item still accepts its id. clear_completed answers with a number, here
    // 0 because no completed item is left.
    EXPECT_EQ(ok("delete_item", { { "id", id } }), Json(nullptr));
    EXPECT_EQ(ok("get_items", { { "view", "all" } }), Json::array());
    EXPECT_EQ(ok("hard_delete_item", { { "id", id } }), Json(nullptr));
    EXPECT_EQ(ok("clear_completed"), Json(0));
}

TEST_F(CommandsTest, RejectionsCarryTheOperationsTexts)
{
    // View names are case-sensitive, so Inbox is as unknown as history. An empty name is refused
    // too, and the text then ends after the colon and space.
    for (char const* view : { "history", "Inbox", "" })
        EXPECT_EQ(call("get_items", { { "view", view } }).error(), std::string("Unknown view: ") + view);
    EXPECT_EQ(call("complete_item", { { "id", "missing" } }).error(), "Item not found: Query returned no rows");
    EXPECT_EQ(call("get_item", { { "id", "missing" } }).error(), "Item not found: Query returned no rows");
}

TEST_F(CommandsTest, TheBulkCommandsTakeAListOfIdsOrItemsOfBoundedLength)
{
    // The longest list a call accepts, and below it one that is a single id too long. The same id
    // repeated is enough, as the length is what counts.
    std::vector<std::string> const most(commands::MOST_ITEMS_AT_ONCE, "x");
    std::vector<std::string> too_many = most;
    too_many.push_back("x");
    Json const one_item = ok("add_item", { { "item", { { "title", "t" } } } });
    struct Case {
        char const* command;
        Json args;
        char const* expected;
    };
    // One bad entry refuses the whole list. Entries are counted from one in the error text: the
    // second entry, which has an id but no title, is reported as item 2.
    for (auto const& c : {
             Case { "complete_items", { { "ids", "x" } },
                 "Invalid argument `ids` for command `complete_items`: expected an array of strings" },
             Case { "delete_items", { { "ids", Json::array({ "x", 2 }) } },
                 "Invalid argument `ids` for command `delete_items`: expected an array of strings" },
             Case { "complete_items", { { "ids", too_many } },
                 "Invalid argument `ids` for command `complete_items`: expected at most 1000 ids" },
             Case { "put_back_items", { { "items", Json::array({ one_item, { { "id", "x" } } }) } },
                 "Invalid argument `items` for command `put_back_items`: item 2: missing field `title`" },
             Case { "put_back_items", { { "items", Json(std::vector<Json>(1001, one_item)) } },
                 "Invalid argument `items` for command `put_back_items`: expected at most 1000 items" },
         }) {
        auto const answer = call(c.command, c.args);
        ASSERT_FALSE(answer) << c.command << " " << c.args.dump();
        EXPECT_EQ(answer.error(), c.expected);
    }
    EXPECT_EQ(ok("get_item", { { "id", one_item["id"] } }), one_item) << "a refused call changes nothing";

    // As many as one call takes: none of them an item, each passed over.
    EXPECT_EQ(ok("complete_items", { { "ids", most } }), (Json { { "earlier", Json::array() }, { "skipped", most } }));
    // An empty list is no error; it answers with empty lists.
    EXPECT_EQ(ok("delete_items", { { "ids", Json::array() } }), Json::parse(R"({"earlier":[],"skipped":[]})"));
    EXPECT_EQ(ok("put_back_items", { { "items", Json::array() } }), Json::parse(R"({"items":[],"skipped":[]})"));
}

TEST_F(CommandsTest, TheBulkCommandsAnswerTheItemsTheirUndoPutsBack)
{
    Json const first = ok("add_item", { { "item", { { "title", "first" } } } });
    Json const second
        = ok("add_item", { { "item", { { "title", "second" }, { "scheduled_at", "2030-01-01T09:00:00.000Z" } } } });
    // Two items and an id that belongs to none. The items differ in having a date, so the undo has
    // to bring back more than one kind of state.
    Json const ids = Json::array({ first["id"], second["id"], "gone" });

    Json const done = ok("complete_items", { { "ids", ids } });
    // earlier holds the items as they were before the change, in the order of the ids. The unknown
    // id goes to skipped and does not stop the others.
    EXPECT_EQ(done, (Json { { "earlier", Json::array({ first, second }) }, { "skipped", Json::array({ "gone" }) } }));
    EXPECT_EQ(ok("get_item", { { "id", first["id"] } })["status"], "done");
    // Items that are done already are left out of earlier. Otherwise an undo of this second call
    // would put them back as done.
    EXPECT_EQ(ok("complete_items", { { "ids", ids } })["earlier"], Json::array()) << "done already";

    // Feeding earlier back in is the undo. The items have to match the first answers in every
    // field, times included.
    Json const back = ok("put_back_items", { { "items", done["earlier"] } });
    EXPECT_EQ(back, (Json { { "items", Json::array({ first, second }) }, { "skipped", Json::array() } }));

    // Deleting follows the same pattern. The items leave the view all and return when their
    // earlier form is put back.
    Json const deleted = ok("delete_items", { { "ids", ids } });
    EXPECT_EQ(deleted["earlier"], Json::array({ first, second }));
    EXPECT_EQ(ok("get_items", { { "view", "all" } }), Json::array());
    ok("put_back_items", { { "items", deleted["earlier"] } });
    EXPECT_EQ(ok("get_items", { { "view", "all" } }).size(), 2u);
}

TEST_F(CommandsTest, SettingsRoundTrip)
{
    EXPECT_EQ(ok("save_setting", { { "key", "user_name" }, { "value", "Ana" } }), Json(nullptr));
    Json const settings = ok("get_all_settings");
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["user_name"], "Ana");
    // Not saved in this test, so this is the default.
    EXPECT_EQ(settings["theme"], "system");
    // The defaults and the name.
    EXPECT_EQ(settings.size(), db::SETTINGS.size() + 1);
}

TEST_F(CommandsTest, SavingTheQuickCaptureSwitchTakesOrReleasesTheShortcut)
{
    // Saving some other setting must not touch the shortcut.
    ok("save_setting", { { "key", "theme" }, { "value", "dark" } });
    EXPECT_TRUE(shortcut.changes.empty());
    for (char const* value : { "false", "true", "FALSE", "" })
        ok("save_setting", { { "key", "quick_capture_enabled" }, { "value", value } });
    // Just the exact text false releases the shortcut. FALSE and the empty text count as on, and
    // each save is passed on even when the state stays the same.
    EXPECT_EQ(shortcut.changes, (std::vector<bool> { false, true, true, true }));
}

TEST_F(CommandsTest, ImportingABackupAppliesItsQuickCaptureSwitch)
{
    TempDir folder;
    auto const backup = folder.path() / "backup.json";
    std::ofstream(backup) << R"({"version":"1.0.0","exported_at":"2024-01-01T00:00:00+00:00","items":[],)"
                             R"("settings":{"quick_capture_enabled":"false"}})";
    // The path the fake dialog hands back as the file the user picked. The backup is complete on
    // disk by now because the temporary stream closed with its statement.
    dialogs.answer = backup.string();
    ok("import_backup");
    EXPECT_EQ(shortcut.changes, (std::vector<bool> { false }));

    // A refused file changes nothing.
    std::ofstream(backup) << "not a backup";
    // Opening the file for writing emptied it first, so nothing of the valid backup is left. The
    // list checked next still has its single entry, so the shortcut was not set a second time.
    EXPECT_FALSE(call("import_backup", Json::object()));
    EXPECT_EQ(shortcut.changes, (std::vector<bool> { false }));
}

TEST_F(CommandsTest, AnImportReportsItsProgressAsPageEvents)
{
    // Keeps each payload in the order of arrival and checks the event's name at once.
    struct Events final : shell::EventSink {
        std::vector<Json> heard;
        void broadcast(std::string const& event, Json const& payload) override
        {
            EXPECT_EQ(event, "import-progress");
            heard.push_back(payload);
        }
    } events;
    // Points to a local of this test, so commands may use this context only while events is alive.
    context.events = &events;
    Json items = Json::array();
    // The ids differ, so these are 1500 separate items. With a report after each 1000 and one at
    // the end, that number gives one full step and a shorter last one.
    for (int i = 0; i < 1500; ++i) {
        db::Item item;
        item.id = "item-" + std::to_string(i);
        item.title = "t";
        item.item_type = "task";
        item.category = "do";
        item.status = "inbox";
        item.created_at = item.updated_at = "2024-01-01T00:00:00+00:00";
        items.push_back(db::item_to_json(item));
    }
    TempDir folder;
    auto const backup = folder.path() / "backup.json";
    std::ofstream(backup) << Json { { "version", "1.0.0" }, { "exported_at", "x" }, { "items", items },
        { "settings", Json::object() } }
                                 .dump();
    dialogs.answer = backup.string();
    EXPECT_EQ(ok("import_backup"), "Restored 1500 items.");
    // done is the running total, not the size of the step: 1000 and then 1500, not 1000 and 500.
    EXPECT_EQ(events.heard, (std::vector<Json> { { { "done", 1000 }, { "total", 1500 } },
                                { { "done", 1500 }, { "total", 1500 } } }));
}

TEST_F(CommandsTest, SignInLaunchAnswersThroughTheService)
{
    EXPECT_EQ(ok("is_autostart_enabled"), Json(false));
    EXPECT_EQ(ok("set_autostart", { { "enabled", true } }), Json(nullptr));
    EXPECT_EQ(ok("is_autostart_enabled"), Json(true));
    // From here on the fake fails both reading and writing, and its text has to reach the page
    // without anything added.
    sign_in.failure_text = "Permission denied";
    EXPECT_EQ(call("set_autostart", { { "enabled", false } }).error(), "Permission denied");
    EXPECT_EQ(call("is_autostart_enabled").error(), "Permission denied");
}

TEST_F(CommandsTest, WithoutADatabaseOnlyTheCommandsThatNeedNoneWork)
{
    TempDir dir;
    // The folder does not exist, and SQLite creates a missing file but not a missing folder, so
    // opening fails.
    AppState const broken { (dir.path() / "missing-folder" / "quorvel.db").string() };
    // No kept connection is given here, unlike in the fixture's context.
    commands::CommandContext const no_db { broken, { dialogs, opener, sign_in, shortcut } };
    std::string const cause = "Database could not be opened: unable to open database file";
    for (auto const& [name, args] : std::vector<std::pair<char const*, Json>> {
             { "add_item", { { "item", { { "title", "x" } } } } },
             { "get_items", { { "view", "all" } } },
             { "get_item", { { "id", "x" } } },
             { "complete_item", { { "id", "x" } } },
             { "delete_item", { { "id", "x" } } },
             { "clear_completed", Json::object() },
             { "get_view_counts", Json::object() },
             { "check_duplicate", { { "sourcePath", "/x" } } },
             { "search", { { "query", "x" } } },
             { "get_all_settings", Json::object() },
             { "save_setting", { { "key", "k" }, { "value", "v" } } },
             { "export_backup", Json::object() },
         }) {
        // The error has to be exactly the cause, so each of these commands reports the failed
        // opening and not some later consequence of it.
        auto const answer = as_json(dispatch(no_db, name, args));
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error(), cause) << name;
    }

    // The type is worked out from the text of the source: a web address is a url even when it ends
    // in .mp4.
    EXPECT_EQ(as_json(dispatch(no_db, "detect_item_type_cmd", { { "source", "https://example.org/a.mp4" } })).value(),
        Json::parse(R"({"item_type":"url","category":"visit"})"));
    // A web address counts as existing; there is no file to look for.
    EXPECT_EQ(
        as_json(dispatch(no_db, "check_file_exists", { { "sourcePath", "https://example.org" } })).value(), Json(true));
    // No choice made in the dialog. Both pickers answer that with null, not with an error.
    dialogs.answer = std::nullopt;
    EXPECT_EQ(as_json(dispatch(no_db, "pick_file", Json::object())).value(), Json(nullptr));
    EXPECT_EQ(as_json(dispatch(no_db, "pick_folder", Json::object())).value(), Json(nullptr));
    EXPECT_TRUE(dispatch(no_db, "open_data_location", Json::object()));
    // The folder that holds the database file is what gets opened, and its path is passed on
    // although it does not exist.
    EXPECT_EQ(opener.opened_paths, (std::vector<std::string> { (dir.path() / "missing-folder").string() }));
    EXPECT_TRUE(dispatch(no_db, "open_item", { { "sourcePath", "https://example.org" } }));
    // A web address goes to the opener as a URL; the list of opened paths checked above has no
    // part in it.
    EXPECT_EQ(opener.opened_urls, (std::vector<std::string> { "https://example.org" }));
}
