#include <string>

#include "shell/gtk/shell_impl.h"

namespace quorvel::shell::gtk {

namespace {

// The answer to one message: JSON text that the page reads with JSON.parse,
// or a rejection with a text; never script. Text rather than a JavaScript
// object, because WebKit's conversion of an object does not keep the order
// of its members, and that order is part of our formats.
class Reply {
public:
    Reply(JSCValue* message, WebKitScriptMessageReply* reply)
        : m_context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))
        , m_reply(webkit_script_message_reply_ref(reply))
    {
    }
    ~Reply()
    {
        webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
    }
    Reply(Reply const&) = delete;
    Reply& operator=(Reply const&) = delete;

    void value(Json const& answer) { json_text(to_json_text(answer)); }

    void json_text(std::string const& text)
    {
        g_autoptr(JSCValue) value = jsc_value_new_string(m_context, text.c_str());
        webkit_script_message_reply_return_value(m_reply, value);
    }

    void error(std::string const& text) { webkit_script_message_reply_return_error_message(m_reply, text.c_str()); }

    void done(Result<void> const& outcome)
    {
        if (outcome)
            value(nullptr);
        else
            error(outcome.error());
    }

private:
    JSCContext* m_context;
    WebKitScriptMessageReply* m_reply;
};

Result<std::string> text_member(ServiceCall const& call, char const* key)
{
    auto const found = call.message.find(key);
    if (found == call.message.end() || !found->is_string())
        return failure("Service `" + call.permission() + "` needs the text `" + key + "`");
    return found->get<std::string>();
}

void serve_window(Shell::Impl& shell, AppWindow& caller, ServiceCall const& call, Reply& reply)
{
    // A page acts on its own window unless it names another of ours.
    AppWindow* target = &caller;
    if (auto const label = call.message.find("label"); label != call.message.end() && !label->is_null()) {
        if (!label->is_string())
            return reply.error("Service `" + call.permission() + "`: `label` must be a text");
        auto const name = label->get<std::string>();
        target = shell.context.permissions.covers(name) ? shell.find(name) : nullptr;
        if (!target)
            return reply.error("No window labelled `" + name + "`");
    }
    GtkWindow* window = target->window();
    auto const& action = call.action;
    if (action == "minimize") {
        gtk_window_iconify(window);
    } else if (action == "toggle-maximize") {
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
    } else if (action == "close") {
        target->request_close();
    } else if (action == "hide") {
        gtk_widget_hide(GTK_WIDGET(window));
    } else if (action == "show") {
        gtk_widget_show(GTK_WIDGET(window));
    } else if (action == "focus") {
        gtk_window_present(window);
    } else if (action == "start-move") {
        return reply.done(target->start_move());
    } else {
        return reply.error("Unknown window action: " + action);
    }
    reply.value(nullptr);
}

void serve_clipboard(std::unique_ptr<Reply> reply)
{
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        +[](GtkClipboard*, char const* text, gpointer data) {
            std::unique_ptr<Reply> pending(static_cast<Reply*>(data));
            pending->value(text ? Json(text) : Json(nullptr));
        },
        reply.release());
}

void serve_open_url(Shell::Impl& shell, ServiceCall const& call, Reply& reply)
{
    auto url = text_member(call, "url");
    if (!url)
        return reply.error(url.error());
    // Only the system's default handler: no particular program may be named.
    if (auto const with = call.message.find("with"); with != call.message.end() && !with->is_null())
        return reply.error("Opening with a particular program is not supported");
    // The same addresses a link click may hand over: nothing that would run
    // a local file or another program's scheme.
    NavigationRequest probe;
    probe.uri = *url;
    probe.link_click = true;
    probe.mouse_button = 1;
    probe.new_window = true;
    if (judge_navigation(probe) != NavigationVerdict::OpenWithDefaultHandler)
        return reply.error("Not a web, mail or telephone address: " + *url);
    reply.done(shell.opener.open_url(*url));
}

} // namespace

void serve_bridge_message(Shell::Impl& shell, AppWindow& window, JSCValue* value, WebKitScriptMessageReply* raw_reply)
{
    auto reply = std::make_unique<Reply>(value, raw_reply);

    // Only our own documents may speak to the native side; a page that got
    // here by any other road is refused whatever it asks.
    char const* uri = webkit_web_view_get_uri(window.view());
    if (!uri || !is_app_document(uri))
        return reply->error("The bridge serves only the program's own pages");

    // The page sends its request as JSON text, for the same reason.
    if (!jsc_value_is_string(value))
        return reply->error("Malformed bridge request: expected JSON text");
    g_autofree char* text = jsc_value_to_string(value);
    auto const message = Json::parse(text, nullptr, false);
    if (message.is_discarded())
        return reply->error("Malformed bridge request: not a JSON value");

    auto request = parse_bridge_request(message);
    if (!request)
        return reply->error(request.error());
    if (auto allowed = shell.context.permissions.check(window.label(), *request); !allowed)
        return reply->error(allowed.error());

    if (auto const* call = std::get_if<CommandCall>(&*request)) {
        if (!shell.hooks.command)
            return reply->error("Unknown command: " + call->command);
        auto answer = shell.hooks.command(call->command, call->args);
        if (!answer)
            return reply->error(answer.error());
        return reply->json_text(*answer);
    }

    auto const& call = std::get<ServiceCall>(*request);
    if (call.service == "window")
        return serve_window(shell, window, call, *reply);
    if (call.service == "event" && call.action == "emit") {
        auto event = text_member(call, "event");
        if (!event)
            return reply->error(event.error());
        auto const payload = call.message.find("payload");
        shell.deliver_to_all(*event, payload == call.message.end() ? "null" : to_json_text(*payload));
        return reply->value(nullptr);
    }
    if (call.service == "clipboard" && call.action == "read-text")
        return serve_clipboard(std::move(reply));
    if (call.service == "opener" && call.action == "open-url")
        return serve_open_url(shell, call, *reply);
    reply->error("Unknown service: " + call.permission());
}

} // namespace quorvel::shell::gtk
