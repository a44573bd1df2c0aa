#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/shell_impl.h"

namespace quorvel::shell::gtk {

namespace {

// The answer to one message, as a JavaScript string the page parses, or a
// rejection with a text.
class ScriptReply final : public Reply {
public:
    ScriptReply(JSCValue* message, WebKitScriptMessageReply* reply)
        : m_context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))
        , m_reply(webkit_script_message_reply_ref(reply))
    {
    }
    ~ScriptReply() override
    {
        webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
    }
    ScriptReply(ScriptReply const&) = delete;
    ScriptReply& operator=(ScriptReply const&) = delete;

    void json_text(std::string const& text) override
    {
        g_autoptr(JSCValue) value = jsc_value_new_string(m_context, text.c_str());
        webkit_script_message_reply_return_value(m_reply, value);
    }

    void error(std::string const& text) override
    {
        webkit_script_message_reply_return_error_message(m_reply, text.c_str());
    }

private:
    JSCContext* m_context;
    WebKitScriptMessageReply* m_reply;
};

using ClipboardDone = std::move_only_function<void(std::optional<std::string>)>;

} // namespace

void serve_bridge_message(Shell::Impl& impl, AppWindow& window, JSCValue* value, WebKitScriptMessageReply* reply)
{
    char const* page = webkit_web_view_get_uri(window.view());
    std::optional<std::string> text;
    if (jsc_value_is_string(value)) {
        g_autofree char* posted = jsc_value_to_string(value);
        text = posted;
    }
    shell::serve_bridge_message({ window.label(), page ? page : "" }, text, impl.context, impl.hooks, impl,
        std::make_unique<ScriptReply>(value, reply));
}

Result<void> Shell::Impl::act_on_window(std::string_view label, WindowAction action)
{
    AppWindow* target = find(label);
    if (!target)
        return failure("No window labelled `" + std::string(label) + "`");
    GtkWindow* window = target->window();
    switch (action) {
    case WindowAction::Minimize:
        gtk_window_iconify(window);
        break;
    case WindowAction::ToggleMaximize:
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
        break;
    case WindowAction::Close:
        target->request_close();
        break;
    case WindowAction::Hide:
        gtk_widget_hide(GTK_WIDGET(window));
        break;
    case WindowAction::Show:
        gtk_widget_show(GTK_WIDGET(window));
        break;
    case WindowAction::Focus:
        gtk_window_present(window);
        break;
    case WindowAction::StartMove:
        return target->start_move();
    }
    return {};
}

void Shell::Impl::emit(std::string const& event, std::string const& payload_json)
{
    deliver_to_all(event, payload_json);
}

void Shell::Impl::read_clipboard_text(ClipboardDone done)
{
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        +[](GtkClipboard*, char const* text, gpointer data) {
            std::unique_ptr<ClipboardDone> pending(static_cast<ClipboardDone*>(data));
            (*pending)(text ? std::optional<std::string>(text) : std::nullopt);
        },
        new ClipboardDone(std::move(done)));
}

Result<void> Shell::Impl::open_url(std::string const& url)
{
    return opener.open_url(url);
}

ShortcutAvailability Shell::Impl::shortcut_availability()
{
    return shortcut ? shortcut->availability() : ShortcutAvailability {};
}

} // namespace quorvel::shell::gtk
