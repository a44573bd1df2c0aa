#pragma once

#include <functional>
#include <string>

#include "base/result.h"

// One running program per user session, through the session bus: the first
// start owns the program's well-known name and serves the standard
// application interface's Activate there; a later start calls it and ends.
namespace quorvel::shell::xdg {

enum class InstanceClaim {
    First, // this process owns the name (or there is no session bus: it runs alone)
    HandedOver, // the running program was asked to come forward
};

// Fails with a text when another process owns the name but does not answer.
Result<InstanceClaim> claim_instance(std::string const& app_id);

// Called on the main loop for each Activate the running program receives,
// with the launcher's startup id ("" when it sent none). Calls that arrive
// before a handler is set wait for it.
void on_instance_activated(std::function<void(std::string const& startup_id)> handler);

} // namespace quorvel::shell::xdg
