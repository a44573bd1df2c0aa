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

Result<BridgeRequest> parse_bridge_request(Json const& message);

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
