#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/shell_impl.h"

namespace quorvel::shell::gtk {

namespace {

// The answer to one message, as a JavaScript string the page parses, or a
// rejection with a text. A long answer is kept for the page to fetch from
// the app scheme instead: the page is handed only its token.
class ScriptReply final : public Reply {
public:
    ScriptReply(Shell::Impl& shell, WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply)
        : m_shell(shell)
        , m_view(view)
        , m_context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))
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

    // Both answers are texts with their length, never C strings: a text
    // holding U+0000 reaches the page whole. The relay (bridge-relay.js)
    // and the page tell them apart by their first character.
    void json_text(std::string text) override
    {
        if (text.size() < LARGE_ANSWER_BYTES)
            return answer('=', text);
        answer('@', m_shell.large_answers.keep(std::move(text), answer_owner(m_view)));
    }
    void error(std::string const& text) override { answer('!', text); }

private:
    void answer(char kind, std::string const& text)
    {
        // One copy of a long answer (a list of every item), not two.
        auto* reply = static_cast<char*>(g_malloc(text.size() + 1));
        reply[0] = kind;
        std::memcpy(reply + 1, text.data(), text.size());
        g_autoptr(GBytes) bytes = g_bytes_new_take(reply, text.size() + 1);
        g_autoptr(JSCValue) value = jsc_value_new_string_from_bytes(m_context, bytes);
        webkit_script_message_reply_return_value(m_reply, value);
        m_shell.return_memory_soon();
    }

    Shell::Impl& m_shell;
    WebKitWebView* m_view;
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
        g_autoptr(GBytes) posted = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        auto const* data = static_cast<char const*>(g_bytes_get_data(posted, &size));
        text = std::string(data ? data : "", size);
    }
    shell::serve_bridge_message({ window.label(), page ? page : "" }, text, impl.context, impl.hooks, impl,
        std::make_unique<ScriptReply>(impl, window.view(), value, reply));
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
        target->hide();
        break;
    case WindowAction::Show:
        target->show();
        break;
    case WindowAction::Focus:
        if (!target->show_once_started(true))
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

void Shell::Impl::write_clipboard_text(std::string const& text)
{
    auto* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // Kept by the desktop's clipboard keeper, where there is one, after we end.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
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
