// The command table with a real database: the input is one call
// {"command": name, "args": {...}} or a list of them, run in order on a
// database emptied first, through the dispatch the bridge uses. Beyond
// "no crash": every answer is JSON, and a refused call writes nothing.
#include "../tests/native/support/fake_shell.h"
#include "commands/commands.h"
#include "db/settings.h"
#include "db/store.h"
#include "support.h"

using namespace quorvel;

namespace {

constexpr char const* KNOWN_ID = "00000000-0000-4000-8000-000000000001";

// A counter that moves whenever another connection commits a change.
std::int64_t data_version(db::Connection& observer)
{
    auto statement = observer.prepare("PRAGMA data_version");
    fuzz::check(statement && statement->step().value_or(false), "read the data version");
    return statement->integer(0);
}

struct Program {
    AppState state { fuzz::database_path() };
    testing::FakeDialogs dialogs;
    testing::FakeOpener opener;
    testing::FakeSignInLaunch sign_in;
    testing::FakeShortcut shortcut;
    commands::CommandContext context { state, { dialogs, opener, sign_in, shortcut } };
    db::Connection observer = std::move(*db::open_connection(state.db_path));
};

void run(Program& program, Json const& call)
{
    if (!call.is_object())
        return;
    auto const name = call.find("command");
    if (name == call.end() || !name->is_string())
        return;
    auto const args = call.find("args");
    Json const none = Json::object();

    auto const before = data_version(program.observer);
    auto const answer = commands::dispatch(program.context, name->get<std::string>(), args == call.end() ? none : *args);
    if (answer) {
        auto const text = answer->text();
        fuzz::check(!Json::parse(text, nullptr, false).is_discarded(), "every answer is valid JSON");
    } else {
        fuzz::check(data_version(program.observer) == before, "a refused call writes nothing");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const text = fuzz::as_text(data, size);
    if (!screen_json_text(text))
        return 0;
    auto const input = Json::parse(text, nullptr, false);
    if (input.is_discarded())
        return 0;

    static Program program;
    program.dialogs.requests.clear();
    program.opener.opened_paths.clear();
    program.opener.opened_urls.clear();
    program.shortcut.changes.clear();
    fuzz::check(program.observer.exec("DELETE FROM items; DELETE FROM reminder_log").has_value(), "empty the database");
    // One item the calls can name (ids are otherwise random), as the seeds do.
    db::Item known;
    known.id = KNOWN_ID;
    known.title = "Known item";
    known.item_type = "file";
    known.source_path = "/tmp";
    known.category = "read";
    known.status = "scheduled";
    known.scheduled_at = "2024-06-13T09:00:00.000Z";
    known.created_at = known.updated_at = "2024-06-01T09:00:00+00:00";
    fuzz::check(db::import_snapshot(program.observer, { known }, db::default_settings()).has_value(),
        "reset the database");

    if (input.is_array()) {
        for (auto const& call : input)
            run(program, call);
    } else {
        run(program, input);
    }
    return 0;
}
