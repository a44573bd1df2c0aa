// The bridge's reader on any text a page could post. The depth limit counts
// nesting as the JSON reader does, a NUL byte (where the reader would stop
// without a word) is refused; a request it accepts has the shape the
// dispatch relies on and reads again, written out, as the same request.
#include <algorithm>
#include <variant>
#include <vector>

#include "shell/bridge_request.h"
#include "support.h"

using namespace quorvel;
using namespace quorvel::shell;

namespace {

// Without recursion, as the value may be deep.
int depth_of(Json const& root)
{
    int deepest = 0;
    std::vector<std::pair<Json const*, int>> open { { &root, 0 } };
    while (!open.empty()) {
        auto const [value, above] = open.back();
        open.pop_back();
        if (!value->is_structured())
            continue;
        deepest = std::max(deepest, above + 1);
        for (auto const& child : *value)
            open.emplace_back(&child, above + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const request = read_bridge_request(fuzz::as_text(data, size));
    auto const parsed = Json::parse(fuzz::as_text(data, size), nullptr, false);
    if (fuzz::as_text(data, size).find('\0') != std::string_view::npos) {
        fuzz::check(!request, "a text holding a NUL byte is refused");
    } else if (!parsed.is_discarded()) {
        bool const refused_as_deep
            = !request && request.error().starts_with("Malformed bridge request: nested deeper than ");
        fuzz::check(refused_as_deep == (depth_of(parsed) > MAX_JSON_DEPTH), "the limit counts nesting as the reader does");
    }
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
