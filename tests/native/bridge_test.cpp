/*
 * Runs whole messages through serve_bridge_message, from the page's address and text to the reply
 * and the actions taken. A table of cases gives each message with the answer and the log it should
 * leave. Commands end in a hook that echoes its input, services in RecordingActions, and the reply
 * lands in an Answer shared with the test. Permissions are set up once and hold for all the cases.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/bridge.h"

using namespace quorvel::shell;
using quorvel::Json;

namespace {

// With both fields empty, no reply has come. The test compares both, so a request that was
// answered with JSON and with an error as well would fail.
struct Answer {
    std::optional<std::string> json;
    std::optional<std::string> error;
};

class RecordingReply final : public Reply {
public:
    explicit RecordingReply(std::shared_ptr<Answer> answer)
        : m_answer(std::move(answer))
    {
    }
    void json_text(std::string text) override { m_answer->json = std::move(text); }
    void error(std::string const& text) override { m_answer->error = text; }

private:
    // The reply itself is handed over as a unique_ptr, so the test cannot look into it afterwards.
    // The shared Answer stays readable even when the reply is gone.
    std::shared_ptr<Answer> m_answer;
};

// Does nothing but write down what it was asked to do.
class RecordingActions final : public ServiceActions {
public:
    std::vector<std::string> log;

    quorvel::Result<void> act_on_window(std::string_view label, WindowAction action) override
    {
        // The action is logged as its number in the enum, followed by the label of the window it
        // is meant for.
        log.push_back("window " + std::to_string(static_cast<int>(action)) + " " + std::string(label));
        return {};
    }
    void emit(std::string const& event, std::string const& payload_json) override
    {
        log.push_back("emit " + event + " " + payload_json);
    }
    void read_clipboard_text(std::move_only_function<void(std::optional<std::string>)> done) override
    {
        log.push_back("clipboard");
        // Called before this method returns, so the reply is complete when the test compares it.
        done("copied");
    }
    void write_clipboard_text(std::string const& text) override
    {
        log.push_back("copy " + text);
    }
    quorvel::Result<void> open_url(std::string const& url) override
    {
        log.push_back("open " + url);
        return {};
    }
};

} // namespace

TEST(Bridge, ServesOurPagesThroughTheCommandHookAndTheServiceTable)
{
    AppContext context;
    context.permissions.windows = { "main", "quick-capture" };
    context.permissions.commands = { "get_items" };
    // Grants every service in the table. A refusal as not allowed, as for window:fly, therefore
    // comes from an action that the table does not have.
    for (auto const& route : service_table())
        context.permissions.services.emplace_back(route.permission);
    AppHooks hooks;
    // Sends back the name and the args as a JSON array, so the expected answer shows what reached
    // the hook. A request without args would arrive here with an empty object.
    hooks.command = [](std::string_view name, Json const& args, quorvel::shell::CommandDone done) {
        done(Json::array({ name, args }).dump());
    };

    std::string const own = "app://main/index.html";
    // Taken from the enum, so that the expected log follows its numbering.
    auto const minimize = std::to_string(static_cast<int>(WindowAction::Minimize));
    auto const hide = std::to_string(static_cast<int>(WindowAction::Hide));
    struct Case {
        std::string page;
        std::optional<std::string> text;
        Answer expected;
        std::vector<std::string> log;
    };
    // The first case sends a command that is granted, so it is the page's address alone that gets
    // it refused. A window action without a label applies to the calling window, here main; a
    // label has to be one of the permitted windows. Services with nothing to tell answer null, and
    // clipboard text comes back as a quoted JSON string.
    Case const cases[] = {
        { "https://example.org/", R"({"command":"get_items"})",
            { {}, "The bridge serves only the program's own pages" }, {} },
        { own, std::nullopt, { {}, "Malformed bridge request: expected JSON text" }, {} },
        { own, "{", { {}, "Malformed bridge request: not a JSON value" }, {} },
        { own, R"({"command":"get_items","args":{"view":"all"}})", { R"(["get_items",{"view":"all"}])", {} }, {} },
        { own, R"({"command":"drop_everything"})", { {}, "Command `drop_everything` is not allowed in window `main`" },
            {} },
        { own, R"({"service":"window","action":"minimize"})", { "null", {} }, { "window " + minimize + " main" } },
        { own, R"({"service":"window","action":"hide","label":"quick-capture"})", { "null", {} },
            { "window " + hide + " quick-capture" } },
        { own, R"({"service":"window","action":"hide","label":"elsewhere"})", { {}, "No window labelled `elsewhere`" },
            {} },
        { own, R"({"service":"window","action":"hide","label":3})",
            { {}, "Service `window:hide`: `label` must be a text" }, {} },
        { own, R"({"service":"window","action":"fly"})", { {}, "Service `window:fly` is not allowed in window `main`" },
            {} },
        { own, R"({"service":"event","action":"emit","event":"ping","payload":{"a":[1,null]}})", { "null", {} },
            { R"(emit ping {"a":[1,null]})" } },
        { own, R"({"service":"event","action":"emit"})", { {}, "Service `event:emit` needs the text `event`" }, {} },
        { own, R"({"service":"clipboard","action":"read-text"})", { R"("copied")", {} }, { "clipboard" } },
        { own, R"({"service":"clipboard","action":"write-text","text":"/home/zoë/a b.txt"})", { "null", {} },
            { "copy /home/zoë/a b.txt" } },
        { own, R"({"service":"clipboard","action":"write-text","text":7})",
            { {}, "Service `clipboard:write-text` needs the text `text`" }, {} },
        { own, R"({"service":"opener","action":"open-url","url":"https://example.org/a"})", { "null", {} },
            { "open https://example.org/a" } },
        { own, R"({"service":"opener","action":"open-url","url":"file:///etc/passwd"})",
            { {}, "Not a web, mail or telephone address: file:///etc/passwd" }, {} },
        { own, R"({"service":"opener","action":"open-url","url":"https://example.org/","with":"firefox"})",
            { {}, "Opening with a particular program is not supported" }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text.value_or("(not text)"));
        // New for each case, so the log and the answer hold nothing from the case before.
        RecordingActions actions;
        auto answer = std::make_shared<Answer>();
        serve_bridge_message(
            { "main", c.page }, c.text, context, hooks, actions, std::make_unique<RecordingReply>(answer));
        EXPECT_EQ(answer->json, c.expected.json);
        EXPECT_EQ(answer->error, c.expected.error);
        // For a refused request the expected log is empty: the refusal has to come before any
        // action is taken.
        EXPECT_EQ(actions.log, c.log);
    }
}
