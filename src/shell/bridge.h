#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "shell/app_context.h"
#include "shell/bridge_request.h"
#include "shell/services.h"

// Serving the pages' messages: the checks every backend makes the same way,
// the command hook, and the table that routes each shell service to what the
// backend carries out (as the command table routes the commands).
namespace quorvel::shell {

// The answer to one message, given once: JSON text that the page reads with
// JSON.parse, or a rejection with a text. Never script.
class Reply {
public:
    virtual ~Reply() = default;
    virtual void json_text(std::string text) = 0;
    virtual void error(std::string const& text) = 0;

    void value(Json const& answer) { json_text(to_json_text(answer)); }
    // null, or the rejection.
    void done(Result<void> const& outcome);
};

enum class WindowAction { Minimize, ToggleMaximize, Close, Hide, Show, Focus, StartMove };

// What a backend does for the pages' service calls.
class ServiceActions {
public:
    virtual ~ServiceActions() = default;
    // On the labelled window; fails with a text when there is none. A close
    // goes through the close rule, as the window manager's does.
    virtual Result<void> act_on_window(std::string_view label, WindowAction) = 0;
    // Hands one event to every window's page.
    virtual void emit(std::string const& event, std::string const& payload_json) = 0;
    // The clipboard's text, or nothing, whenever the desktop has it.
    virtual void read_clipboard_text(std::move_only_function<void(std::optional<std::string>)> done) = 0;
    // Makes `text` the clipboard's, for pasting into other programs too.
    virtual void write_clipboard_text(std::string const& text) = 0;
    // With the desktop's default handler.
    virtual Result<void> open_url(std::string const& url) = 0;
    // Whether the global shortcut works on this desktop, and why not.
    virtual ShortcutAvailability shortcut_availability() { return {}; }
};

// Who a message comes from: the label of its window and the address of the
// page that posted it, as the web view reports it.
struct Caller {
    std::string_view window;
    std::string_view page;
};

struct ServiceRoute {
    std::string_view permission; // "window:minimize"
    void (*serve)(ServiceCall const&, Caller const&, PermissionSet const&, ServiceActions&, std::unique_ptr<Reply>);
};

// Every service a page may call, by permission name.
std::span<ServiceRoute const> service_table();

// Serves one message: `text` is what the page posted, nothing when it was not
// text. Only our own pages are served, and only with what their window's
// permissions grant; a command goes to the hook, a service through the table.
void serve_bridge_message(Caller const&, std::optional<std::string> const& text, AppContext const&, AppHooks const&,
    ServiceActions&, std::unique_ptr<Reply>);

} // namespace quorvel::shell
