/*
 * Takes one message posted by a page through its gates in turn: the page's own address, the
 * reading of the JSON, the window's permissions. What passes goes to the command hook or, by its
 * "service:action" name, through a constant table to a handler that calls the backend's
 * ServiceActions. The Reply travels along as a unique_ptr: a refusal answers on the spot, and a
 * handler whose result comes later moves the Reply into its callback. Nothing is kept here between
 * messages.
 */
#include "shell/bridge.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shell/web_rules.h"

namespace quorvel::shell {

void Reply::done(Result<void> const& outcome)
{
    if (outcome)
        value(nullptr);
    else
        error(outcome.error());
}

namespace {

Result<std::string> text_member(ServiceCall const& call, char const* key)
{
    auto const found = call.message.find(key);
    // A missing member and one of another type get the same rejection, which names the service as
    // the page called it, as in "Service `opener:open-url` needs the text `url`".
    if (found == call.message.end() || !found->is_string())
        return failure("Service `" + call.permission() + "` needs the text `" + key + "`");
    return found->get<std::string>();
}

// The action is a template argument so that each one yields a plain function of the signature that
// ServiceRoute::serve holds; a lambda with a capture would not fit there.
template <WindowAction ACTION>
void serve_window(ServiceCall const& call, Caller const& caller, PermissionSet const& permissions,
    ServiceActions& actions, std::unique_ptr<Reply> reply)
{
    // A page acts on its own window unless it names another of ours.
    std::string target(caller.window);
    // A null label counts as none, so the caller's own window stays the target.
    if (auto const label = call.message.find("label"); label != call.message.end() && !label->is_null()) {
        if (!label->is_string())
            return reply->error("Service `" + call.permission() + "`: `label` must be a text");
        target = label->get<std::string>();
        // The permission check before this looked at the calling window and the service, not at
        // the window named here. So the target must itself be in the permission set's window list.
        if (!permissions.covers(target))
            return reply->error("No window labelled `" + target + "`");
    }
    reply->done(actions.act_on_window(target, ACTION));
}

void emit_event(
    ServiceCall const& call, Caller const&, PermissionSet const&, ServiceActions& actions, std::unique_ptr<Reply> reply)
{
    auto event = text_member(call, "event");
    if (!event)
        return reply->error(event.error());
    auto const payload = call.message.find("payload");
    // An event without a payload is sent with the JSON text "null", so the backend is handed JSON
    // text either way.
    actions.emit(*event, payload == call.message.end() ? "null" : to_json_text(*payload));
    reply->value(nullptr);
}

void read_clipboard_text(
    ServiceCall const&, Caller const&, PermissionSet const&, ServiceActions& actions, std::unique_ptr<Reply> reply)
{
    // The text may come after this function has returned, so the callback owns the Reply;
    // capturing a unique_ptr is why the callback type is a move-only one.
    actions.read_clipboard_text([reply = std::move(reply)](std::optional<std::string> text) {
        // An empty clipboard text answers "", and no text at all answers null, so the page can
        // tell the two apart.
        reply->value(text ? Json(*text) : Json(nullptr));
    });
}

void write_clipboard_text(
    ServiceCall const& call, Caller const&, PermissionSet const&, ServiceActions& actions, std::unique_ptr<Reply> reply)
{
    auto text = text_member(call, "text");
    if (!text)
        return reply->error(text.error());
    actions.write_clipboard_text(*text);
    reply->value(nullptr);
}

void shortcut_availability(
    ServiceCall const&, Caller const&, PermissionSet const&, ServiceActions& actions, std::unique_ptr<Reply> reply)
{
    auto const availability = actions.shortcut_availability();
    reply->value(Json { { "available", availability.available },
        { "reason", availability.available ? Json(nullptr) : Json(availability.reason) } });
}

void open_url(
    ServiceCall const& call, Caller const&, PermissionSet const&, ServiceActions& actions, std::unique_ptr<Reply> reply)
{
    auto url = text_member(call, "url");
    if (!url)
        return reply->error(url.error());
    // Only the system's default handler: no particular program may be named.
    if (auto const with = call.message.find("with"); with != call.message.end() && !with->is_null())
        return reply->error("Opening with a particular program is not supported");
    // The same addresses a link click may hand over: nothing that would run
    // a local file or another program's scheme.
    NavigationRequest probe;
    probe.uri = *url;
    probe.link_click = true;
    probe.mouse_button = 1;
    probe.new_window = true;
    if (judge_navigation(probe) != NavigationVerdict::OpenWithDefaultHandler)
        return reply->error("Not a web, mail or telephone address: " + *url);
    reply->done(actions.open_url(*url));
}

// The names must match what ServiceCall::permission() builds, letter for letter. A new service
// needs its entry here, a larger array size, and a grant in the permission set, which is asked
// before this table.
constexpr std::array<ServiceRoute, 12> SERVICES { {
    { "window:minimize", serve_window<WindowAction::Minimize> },
    { "window:toggle-maximize", serve_window<WindowAction::ToggleMaximize> },
    { "window:close", serve_window<WindowAction::Close> },
    { "window:hide", serve_window<WindowAction::Hide> },
    { "window:show", serve_window<WindowAction::Show> },
    { "window:focus", serve_window<WindowAction::Focus> },
    { "window:start-move", serve_window<WindowAction::StartMove> },
    { "event:emit", emit_event },
    { "clipboard:read-text", read_clipboard_text },
    { "clipboard:write-text", write_clipboard_text },
    { "opener:open-url", open_url },
    { "shortcut:availability", shortcut_availability },
} };

} // namespace

std::span<ServiceRoute const> service_table()
{
    return SERVICES;
}

void serve_bridge_message(Caller const& caller, std::optional<std::string> const& text, AppContext const& context,
    AppHooks const& hooks, ServiceActions& actions, std::unique_ptr<Reply> reply)
{
    // Only our own documents may speak to the native side; a page that got
    // here by any other road is refused whatever it asks.
    if (!is_app_document(caller.page))
        return reply->error("The bridge serves only the program's own pages");

    // Requests cross as JSON text, as answers do: WebKit's conversion of an
    // object does not keep the order of its members.
    if (!text)
        return reply->error("Malformed bridge request: expected JSON text");
    auto request = read_bridge_request(*text);
    if (!request)
        return reply->error(request.error());
    // Asked before the hook or the table is consulted, so a name that is not granted is answered
    // as "not allowed" whether or not it exists.
    if (auto allowed = context.permissions.check(caller.window, *request); !allowed)
        return reply->error(allowed.error());

    if (auto const* call = std::get_if<CommandCall>(&*request)) {
        if (!hooks.command)
            return reply->error("Unknown command: " + call->command);
        // The name and the arguments belong to `request`, which ends with this function: a hook
        // that works later must copy what it needs. Only the Reply lives on, inside the callback.
        return hooks.command(call->command, call->args, [reply = std::move(reply)](Result<std::string> answer) {
            // The answer is JSON text already; passing it through value() would encode it a second
            // time, as a JSON string.
            if (answer)
                reply->json_text(std::move(*answer));
            else
                reply->error(answer.error());
        });
    }

    auto const& call = std::get<ServiceCall>(*request);
    auto const permission = call.permission();
    // For example, service "window" with action "hide" gives "window:hide", which finds
    // serve_window<WindowAction::Hide>.
    auto const route = std::ranges::find(SERVICES, permission, &ServiceRoute::permission);
    if (route == SERVICES.end())
        return reply->error("Unknown service: " + permission);
    route->serve(call, caller, context.permissions, actions, std::move(reply));
}

} // namespace quorvel::shell
