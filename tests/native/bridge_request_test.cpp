/*
 * Checks how a message from a page becomes a typed request and whether a window may make it.
 * parse_bridge_request turns parsed JSON into a CommandCall or a ServiceCall, while
 * read_bridge_request starts from the raw text and also applies the nesting limit and the NUL
 * check. PermissionSet::check then judges a request for a named window. A refusal comes back as an
 * error text, which the tests compare in full or by its start.
 */
#include <gtest/gtest.h>

#include "shell/bridge_request.h"

using namespace quorvel::shell;
using quorvel::Json;

TEST(BridgeRequest, CommandsAndServicesAreRecognised)
{
    auto command = parse_bridge_request(Json::parse(R"({"command":"get_items","args":{"view":"inbox"}})"));
    ASSERT_TRUE(command) << command.error();
    auto const& call = std::get<CommandCall>(*command);
    EXPECT_EQ(call.command, "get_items");
    EXPECT_EQ(call.args, Json::parse(R"({"view":"inbox"})"));

    // A command sent without args gets an empty object, not null.
    auto no_args = parse_bridge_request(Json::parse(R"({"command":"get_view_counts"})"));
    ASSERT_TRUE(no_args);
    EXPECT_EQ(std::get<CommandCall>(*no_args).args, Json::object());

    auto service = parse_bridge_request(Json::parse(R"({"service":"window","action":"hide","label":"main"})"));
    ASSERT_TRUE(service) << service.error();
    // permission() joins service and action with a colon, the form in which PermissionSet lists
    // services.
    EXPECT_EQ(std::get<ServiceCall>(*service).permission(), "window:hide");
    EXPECT_EQ(std::get<ServiceCall>(*service).message.at("label"), "main");
}

TEST(BridgeRequest, MalformedRequestsAreRefusedWithAText)
{
    for (char const* text :
        { R"([])", R"("get_items")", R"({})", R"({"command":5})", R"({"command":"add_item","args":[1]})",
            R"({"service":"window"})", R"({"action":"hide"})", R"({"service":"window","action":7})" }) {
        auto request = parse_bridge_request(Json::parse(text));
        ASSERT_FALSE(request) << text;
        EXPECT_TRUE(request.error().starts_with("Malformed bridge request: ")) << request.error();
    }
}

TEST(PermissionSet, GrantsOnlyWhatItListsToTheWindowsItNames)
{
    // The lists are windows, commands and services, in that order. A request needs its window
    // listed as well as its command or service: get_items is granted in main but not in other.
    PermissionSet const permissions { { "main", "quick-capture" }, { "get_items" }, { "window:hide" } };
    struct Case {
        char const* window;
        BridgeRequest request;
        bool granted;
    };
    Case const cases[] = {
        { "main", CommandCall { "get_items", Json::object() }, true },
        { "quick-capture", ServiceCall { "window", "hide", Json::object() }, true },
        { "main", CommandCall { "add_item", Json::object() }, false },
        { "main", ServiceCall { "window", "close", Json::object() }, false },
        { "other", CommandCall { "get_items", Json::object() }, false },
    };
    for (auto const& c : cases) {
        auto const outcome = permissions.check(c.window, c.request);
        EXPECT_EQ(outcome.has_value(), c.granted) << c.window;
        if (!outcome) {
            EXPECT_NE(outcome.error().find(c.window), std::string::npos) << outcome.error();
        }
    }
}

namespace {

// nested(2) gives [[1]].
std::string nested(std::size_t depth, char const* inner = "1")
{
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

} // namespace

// A page can post anything: a request nested far deeper than ours ever are
// is refused before anything copies or walks it, wherever the nesting is.
TEST(BridgeRequest, DeepNestingIsRefusedBeforeItIsWalked)
{
    auto const deep = nested(100'000);
    // In the last message, a scan that took the escaped quote for the end of the string would be
    // out of step from there on: the quote after b would open a string, and the whole nesting
    // would pass as text.
    std::string const messages[] = {
        R"({"command":"add_item","args":{"item":)" + deep + "}}",
        R"({"service":"event","action":"emit","event":"x","payload":)" + deep + "}",
        R"({"service":"window","action":"hide","label":)" + deep + "}",
        // Brackets inside strings are text, and do not hide the real ones.
        R"({"command":"x","args":{"a":"]]]]\"]]]","b":)" + deep + "}}",
    };
    for (auto const& text : messages) {
        auto request = read_bridge_request(text);
        ASSERT_FALSE(request);
        EXPECT_TRUE(request.error().starts_with("Malformed bridge request: nested deeper than 128 levels"))
            << request.error();
    }

    // At the limit, and with brackets in its texts, a request is read as any other.
    auto const at_limit = read_bridge_request(R"({"command":"x","args":{"a":"[[[{{{","b":)" + nested(126) + "}}");
    // The outer object and args are two levels, so 126 arrays make exactly 128. The six brackets
    // in the text of a would bring that to 134 if they counted.
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(std::get<CommandCall>(*at_limit).args.at("a"), "[[[{{{");
}

// The JSON reader would stop at a NUL byte and take what came before it for
// the whole request.
TEST(BridgeRequest, ANulByteIsRefusedNotTakenForTheEnd)
{
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL, where a plain literal would be cut off on its
    // way into a string. The object before it is 29 bytes long, so the NUL is byte 30, counted
    // from one.
    auto request = read_bridge_request("{\"command\":\"get_view_counts\"}\0{\"junk\""s);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error(), "Malformed bridge request: unexpected NUL byte at byte 30");
}

TEST(BridgeRequest, TextThatIsNotJsonIsRefused)
{
    // Empty text, an unfinished object, a missing value and a byte that is not UTF-8 share one
    // error text.
    for (char const* text : { "", "{", "{\"command\":}", "\xff" }) {
        auto request = read_bridge_request(text);
        ASSERT_FALSE(request) << text;
        EXPECT_EQ(request.error(), "Malformed bridge request: not a JSON value");
    }
}
