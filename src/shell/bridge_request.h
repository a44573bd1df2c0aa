#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"

// What a page may post to the native side, and who may post what.
namespace quorvel::shell {

// {"command": name, "args": {...}}: one of the program's commands.
struct CommandCall {
    std::string command;
    Json args;
};

// {"service": name, "action": name, ...}: a service of the shell itself
// (window control, events, clipboard, opener); the other members are the
// action's own.
struct ServiceCall {
    std::string service;
    std::string action;
    Json message;

    // "window:minimize"
    std::string permission() const { return service + ":" + action; }
};

using BridgeRequest = std::variant<CommandCall, ServiceCall>;

// Takes the request's parts out of the message (moved, never copied).
Result<BridgeRequest> parse_bridge_request(Json&& message);

// What a page posted, as JSON text: refused before it is parsed when it nests
// deeper than any request of ours could, then parsed and taken apart.
Result<BridgeRequest> read_bridge_request(std::string_view text);

// The calls that the pages of the listed windows may make.
struct PermissionSet {
    std::vector<std::string> windows; // window labels
    std::vector<std::string> commands; // command names
    std::vector<std::string> services; // "service:action"

    bool covers(std::string_view window) const;
    // Answers the refusal's text when the window may not make the call.
    Result<void> check(std::string_view window, BridgeRequest const&) const;
};

} // namespace quorvel::shell
