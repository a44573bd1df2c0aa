// The bridge's reader on any text a page could post. A request it accepts
// has the shape the dispatch relies on and reads again, written out, as the
// same request.
#include <variant>

#include "shell/bridge_request.h"
#include "support.h"

using namespace quorvel;
using namespace quorvel::shell;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const request = read_bridge_request(fuzz::as_text(data, size));
    if (!request) {
        fuzz::check(request.error().starts_with("Malformed bridge request: "), "a refusal says what it refuses");
        return 0;
    }
    Json written;
    if (auto const* call = std::get_if<CommandCall>(&*request)) {
        fuzz::check(call->args.is_object(), "a command's arguments are an object");
        written = Json { { "command", call->command }, { "args", call->args } };
    } else {
        written = std::get<ServiceCall>(*request).message;
    }
    auto const text = to_json_text(written);
    auto const again = read_bridge_request(text);
    fuzz::check(again.has_value(), "a request written out is read again");
    if (auto const* call = std::get_if<CommandCall>(&*request)) {
        auto const* same = std::get_if<CommandCall>(&*again);
        // Texts that were not UTF-8 come back with replacement characters.
        fuzz::check(same && (same->args == call->args || text.find("\xef\xbf\xbd") != std::string::npos),
            "a command reads again as itself");
    } else {
        auto const* same = std::get_if<ServiceCall>(&*again);
        fuzz::check(same != nullptr, "a service call reads again as one");
    }
    return 0;
}
