/*
 * Turns a page's JSON text into either a CommandCall or a ServiceCall, and decides whether a
 * window may make that call. Reading comes first, since the check works on the parsed request;
 * failures come back as texts meant for the page's rejection.
 */
#include "shell/bridge_request.h"

#include <algorithm>

namespace quorvel::shell {

namespace {

bool contains(std::vector<std::string> const& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

Result<BridgeRequest> parse_bridge_request(Json&& message)
{
    if (!message.is_object())
        return failure("Malformed bridge request: expected an object");

    // A message with both `command` and `service` is taken as a command; its service members are
    // ignored.
    if (auto const command = message.find("command"); command != message.end()) {
        if (!command->is_string())
            return failure("Malformed bridge request: `command` must be a string");
        auto name = command->get<std::string>();
        // Missing or null arguments become an empty object, so a command is handed an object in
        // every case.
        Json args = Json::object();
        if (auto const found = message.find("args"); found != message.end() && !found->is_null()) {
            if (!found->is_object())
                return failure("Malformed bridge request: the arguments of `" + name + "` must be an object");
            args = std::move(*found);
        }
        return CommandCall { std::move(name), std::move(args) };
    }

    auto const service = message.find("service");
    auto const action = message.find("action");
    if (service == message.end() || action == message.end() || !service->is_string() || !action->is_string())
        return failure("Malformed bridge request: expected `command`, or `service` and `action`");
    // The names are copied out before the message is moved below, because both iterators point
    // into it.
    auto service_name = service->get<std::string>();
    auto action_name = action->get<std::string>();
    return ServiceCall { std::move(service_name), std::move(action_name), std::move(message) };
}

Result<BridgeRequest> read_bridge_request(std::string_view text)
{
    if (auto bounded = screen_json_text(text); !bounded)
        return failure("Malformed bridge request: " + bounded.error());
    // With exceptions turned off, the parser reports bad text as a discarded value.
    auto message = Json::parse(text, nullptr, false);
    if (message.is_discarded())
        return failure("Malformed bridge request: not a JSON value");
    return parse_bridge_request(std::move(message));
}

bool PermissionSet::covers(std::string_view window) const
{
    return contains(windows, window);
}

Result<void> PermissionSet::check(std::string_view window, BridgeRequest const& request) const
{
    auto const where = " in window `" + std::string(window) + "`";
    if (auto const* call = std::get_if<CommandCall>(&request)) {
        // The lists are not kept per window: a listed window may make every listed call, and an
        // unlisted one none.
        if (!covers(window) || !contains(commands, call->command))
            return failure("Command `" + call->command + "` is not allowed" + where);
        return {};
    }
    auto const permission = std::get<ServiceCall>(request).permission();
    if (!covers(window) || !contains(services, permission))
        return failure("Service `" + permission + "` is not allowed" + where);
    return {};
}

} // namespace quorvel::shell
