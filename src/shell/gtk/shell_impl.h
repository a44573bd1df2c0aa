#pragma once

// Internal to the GTK shell: the pieces that app_shell, app_window, bridge
// and app_scheme share.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/bridge.h"
#include "shell/drops.h"
#include "shell/gtk/app_shell.h"
#include "shell/gtk/dialogs.h"
#include "shell/gtk/shortcut.h"
#include "shell/gtk/tray.h"
#include "shell/large_answers.h"
#include "shell/web_rules.h"
#include "shell/xdg/autostart.h"
#include "shell/xdg/notifications.h"

namespace quorvel::shell::gtk {

class AppWindow;

// Carries out, for the pages' service calls, what the bridge's table routes.
struct Shell::Impl final : ServiceActions {
    GioOpener opener;
    GtkDialogs dialogs;
    xdg::DbusNotifier notifier;
    std::unique_ptr<xdg::XdgAutostart> sign_in;
    std::unique_ptr<GlobalShortcut> shortcut;
    std::unique_ptr<Tray> tray;
    AppContext context;
    AppHooks hooks;
    WebKitWebContext* web_context = nullptr;
    bool automation = false;
    std::vector<std::unique_ptr<AppWindow>> windows;
    // Long answers waiting for their page to fetch them; main thread only.
    LargeAnswers large_answers;
    // The launcher's id of the start that asked us forward, used by the
    // next focus request.
    std::string startup_id;
    bool running = false;
    bool exit_requested = false;
    int exit_code = 0;
    // The other windows' pages load a moment after the first one's.
    gulong first_page_handler = 0;
    guint later_pages_source = 0;
    // Pending return of freed memory; see return_memory_soon().
    guint return_memory_source = 0;

    AppWindow* find(std::string_view label) const;
    AppWindow* find(WebKitWebView* view) const;
    // Hands one event to every window's page; main thread only.
    void deliver_to_all(std::string const& event, std::string const& payload_json);
    // Asks for every window's page not yet asked for.
    void load_all();
    void window_destroyed(AppWindow*);
    // Once the pages have been quiet for a moment, hands the memory freed
    // since (a list's answer, a start's reading) back to the system.
    void return_memory_soon();
    void quit(int code);

    Result<void> act_on_window(std::string_view label, WindowAction) override;
    void emit(std::string const& event, std::string const& payload_json) override;
    void read_clipboard_text(std::move_only_function<void(std::optional<std::string>)> done) override;
    void write_clipboard_text(std::string const& text) override;
    Result<void> open_url(std::string const& url) override;
    ShortcutAvailability shortcut_availability() override;
};

// The last primary press on a view, which a move started by the page
// continues from.
struct PointerPress {
    guint button = 0;
    gint x_root = 0;
    gint y_root = 0;
    guint32 time = 0;
};

// One frameless window holding one web view, for as long as the window lives.
class AppWindow {
public:
    AppWindow(Shell::Impl&, WindowDefinition const&, WebKitWebView* related_view);
    ~AppWindow();
    AppWindow(AppWindow const&) = delete;
    AppWindow& operator=(AppWindow const&) = delete;

    std::string const& label() const { return m_definition.label; }
    WindowDefinition const& definition() const { return m_definition; }
    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    PointerPress const& last_press() const { return m_press; }

    // Asks for the window's page, once.
    void load();
    // For a window whose page has not started yet: shows it (and with
    // `focus`, presents it) once the page has, asking for the page now if it
    // has not been yet, and answers true. A window is never shown blank, with
    // what is typed into it lost. False for a page that has started.
    bool show_once_started(bool focus);
    bool showing_once_started() const { return m_show_on_start.has_value(); }
    // Shows the window, once its page has started; hides it, and forgets a
    // showing still waiting for the page.
    void show();
    void hide();
    // Sends one event to this window's page, if the page is still our own;
    // an event for a page still loading waits until it has started.
    void deliver(std::string const& event, std::string const& payload_json);

    void request_close();
    Result<void> start_move();

    // A transparent window: shaped, and its page told, as the screen is
    // composited or not.
    void follow_compositing();
    void tell_compositing();

private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, AppWindow*);
    static void on_destroy(GtkWidget*, AppWindow*);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, AppWindow*);
    static gboolean on_button_press(GtkWidget*, GdkEventButton*, AppWindow*);
    static gboolean on_motion(GtkWidget*, GdkEventMotion*, AppWindow*);
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, AppWindow*);
    static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, AppWindow*);
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, AppWindow*);
    static void on_drag_data_received(
        GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, AppWindow*);
    static gboolean on_drag_leave_timeout(gpointer);
    static void on_view_close(WebKitWebView*, AppWindow*);

    void cancel_pending_leave();
    // Once the page has loaded: waits for it to say it has started.
    void wait_for_page();
    void stop_waiting_for_page();
    void page_started();
    void send(std::string const& event, std::string const& payload_json);
    // Tells the page a drag of files or addresses is over the window, once a drag.
    void announce_drag(gint x, gint y);
    void disconnect_all();

    Shell::Impl& m_shell;
    WindowDefinition m_definition;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    PointerPress m_press;
    WindowEdge m_cursor_edge = WindowEdge::None;
    // What the drag now over the window carries, and the forms the window
    // asked for itself (not the web view) that have not arrived yet.
    DropContents m_drag;
    std::vector<std::string> m_own_requests;
    bool m_drag_inside = false;
    bool m_drag_announced = false;
    // The web view reads none of the drag's forms (plain text offered only
    // as UTF8_STRING or STRING, a link only as text/x-moz-url): it never
    // answers the drag, so the window does.
    bool m_drag_answered_here = false;
    guint m_leave_source = 0;
    enum class Page { Waiting, Loading, Started };
    Page m_page = Page::Waiting;
    // Asked to be shown before its page had started: whether to present it too.
    std::optional<bool> m_show_on_start;
    GCancellable* m_page_started = nullptr;
    // Events for the page that came while it loaded, in order.
    std::vector<std::pair<std::string, std::string>> m_undelivered;
};

// Shows, raises and focuses the window, with the time of the request that led here.
void present_window(Shell::Impl&, AppWindow&);

// The `app` scheme: the asset table compiled into the program.
void register_app_scheme(WebKitWebContext*, Shell::Impl&);

// What names a view's page to the long answers kept for it.
inline std::uintptr_t answer_owner(WebKitWebView* view)
{
    return reinterpret_cast<std::uintptr_t>(view);
}

// Serves one message of a page: `value` is what the page posted.
void serve_bridge_message(Shell::Impl&, AppWindow&, JSCValue* value, WebKitScriptMessageReply* reply);

inline constexpr char const* BRIDGE_HANDLER = "quorvel";
// The script world that alone holds the bridge's handler: only the program's
// relay script runs in it, and only in the top frame of our own documents.
inline constexpr char const* BRIDGE_WORLD = "quorvel-bridge";

} // namespace quorvel::shell::gtk
