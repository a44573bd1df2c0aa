#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "shell/drops.h"
#include "shell/gtk/shell_impl.h"

namespace quorvel::shell::gtk {

namespace {

// How close to the main window's border a press resizes instead of reaching
// the page.
constexpr int RESIZE_BORDER = 5;

// The rounding of a transparent window's panel (the pages' --radius-xl),
// which the window takes as its shape where nothing composites it.
constexpr int PANEL_RADIUS = 16;

// A rounded rectangle as whole pixels, row by row: a pixel belongs to it when
// its centre lies inside the corner's circle.
cairo_region_t* rounded_region(int width, int height, int radius)
{
    cairo_region_t* region = cairo_region_create();
    for (int y = 0; y < height; ++y) {
        int inset = 0;
        int const from_edge = std::min(y, height - 1 - y);
        if (from_edge < radius) {
            double const dy = radius - (from_edge + 0.5);
            inset = static_cast<int>(std::ceil(radius - std::sqrt(radius * radius - dy * dy) - 0.5));
        }
        cairo_rectangle_int_t const row { inset, y, std::max(0, width - 2 * inset), 1 };
        cairo_region_union_rectangle(region, &row);
    }
    return region;
}

// GTK reports a leave right before every drop; the page hears of the leave
// only when no drop follows within this time.
constexpr guint DRAG_LEAVE_DELAY_MS = 50;

// The pages show the program's own menus (an item's actions, Cut, Copy and
// Paste in a field) and keep the web view's away; should a page fail to,
// the web view's own menu (Back, Reload, Inspect Element) still never opens.
gboolean refuse_engine_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    return TRUE;
}

GdkWindowEdge gdk_edge(WindowEdge edge)
{
    switch (edge) {
    case WindowEdge::North:
        return GDK_WINDOW_EDGE_NORTH;
    case WindowEdge::South:
        return GDK_WINDOW_EDGE_SOUTH;
    case WindowEdge::East:
        return GDK_WINDOW_EDGE_EAST;
    case WindowEdge::West:
        return GDK_WINDOW_EDGE_WEST;
    case WindowEdge::NorthWest:
        return GDK_WINDOW_EDGE_NORTH_WEST;
    case WindowEdge::NorthEast:
        return GDK_WINDOW_EDGE_NORTH_EAST;
    case WindowEdge::SouthWest:
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    case WindowEdge::SouthEast:
    case WindowEdge::None:
        break;
    }
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

char const* cursor_name(WindowEdge edge)
{
    switch (edge) {
    case WindowEdge::North:
        return "n-resize";
    case WindowEdge::South:
        return "s-resize";
    case WindowEdge::East:
        return "e-resize";
    case WindowEdge::West:
        return "w-resize";
    case WindowEdge::NorthWest:
        return "nw-resize";
    case WindowEdge::NorthEast:
        return "ne-resize";
    case WindowEdge::SouthWest:
        return "sw-resize";
    case WindowEdge::SouthEast:
        return "se-resize";
    case WindowEdge::None:
        break;
    }
    return nullptr;
}

// The local paths of the file addresses a drag carried.
std::vector<std::string> paths_of(std::vector<std::string> const& file_uris)
{
    std::vector<std::string> paths;
    for (auto const& uri : file_uris) {
        g_autofree char* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
        if (path && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.emplace_back(path);
    }
    return paths;
}

// Only drags from other programs that carry files or addresses are reported;
// a drag of text or a link inside the page is the page's own business.
bool offers_drop(GtkWidget* view, GdkDragContext* context)
{
    if (gtk_drag_get_source_widget(context) == view)
        return false;
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
        g_autofree char* name = gdk_atom_name(GDK_POINTER_TO_ATOM(target->data));
        if (name && is_drop_target(name))
            return true;
    }
    return false;
}

// Whether the drag offers a form that is always a file or an address (plain
// text is one only when it reads as a web address).
bool offers_file_or_address(GdkDragContext* context)
{
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
        g_autofree char* name = gdk_atom_name(GDK_POINTER_TO_ATOM(target->data));
        if (name
            && (std::strcmp(name, "text/uri-list") == 0 || std::strcmp(name, "text/x-moz-url") == 0
                || std::strcmp(name, "_NETSCAPE_URL") == 0))
            return true;
    }
    return false;
}

// The forms the web view does not ask for itself (a browser's link with its
// page title), asked for once per drag by the window.
constexpr std::array<char const*, 2> TITLED_LINK_TARGETS { "text/x-moz-url", "_NETSCAPE_URL" };
// The number those forms carry on the view's drop list, apart from the web view's own.
constexpr guint OWN_TARGET_INFO = 0x51560000;

// The forms the web view reads a drag's data from: a drag with none of them
// never reaches its page, and the web view neither accepts nor refuses it.
constexpr std::array<char const*, 7> WEB_VIEW_TARGETS { "text/plain;charset=utf-8", "text/plain", "text/html",
    "_NETSCAPE_URL", "text/uri-list", "application/vnd.webkitgtk.smartpaste",
    "org.webkitgtk.WebKit.custom-pasteboard-data" };
// Plain text in the older forms, best first.
constexpr std::array<char const*, 2> OLDER_TEXT_TARGETS { "UTF8_STRING", "STRING" };

bool offers_target(GdkDragContext* context, char const* wanted)
{
    return g_list_find(gdk_drag_context_list_targets(context), gdk_atom_intern(wanted, FALSE)) != nullptr;
}

Json position_json(gint x, gint y)
{
    return Json { { "x", x }, { "y", y } };
}

} // namespace

AppWindow::AppWindow(Shell::Impl& shell, WindowDefinition const& definition, WebKitWebView* related_view)
    : m_shell(shell)
    , m_definition(definition)
{
    m_content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, BRIDGE_HANDLER, nullptr);
    g_signal_connect(m_content, "script-message-with-reply-received::quorvel",
        G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, AppWindow* self) {
            serve_bridge_message(self->m_shell, *self, value, reply);
            return TRUE;
        }),
        this);

    // Only the main view answers an automation session; the quick-capture
    // view shares its web process, as a second one would cost ~170 MiB.
    bool const controlled = shell.automation && !related_view;
    if (related_view) {
        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related_view,
            "user-content-manager", m_content, "settings", webkit_web_view_get_settings(related_view), nullptr));
    } else {
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_enable_developer_extras(settings, shell.automation);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        m_view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context, "user-content-manager", m_content,
                "settings", settings, "is-controlled-by-automation", controlled, nullptr));
        g_object_unref(settings);
    }

    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, definition.title.c_str());
    gtk_window_set_decorated(m_window, FALSE);
    gtk_window_set_default_size(m_window, definition.size.width, definition.size.height);
    gtk_window_set_resizable(m_window, definition.resizable);
    if (!definition.resizable)
        gtk_widget_set_size_request(GTK_WIDGET(m_window), definition.size.width, definition.size.height);
    if (definition.min_size) {
        GdkGeometry geometry {};
        geometry.min_width = definition.min_size->width;
        geometry.min_height = definition.min_size->height;
        gtk_window_set_geometry_hints(m_window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(m_window, definition.always_on_top);
    gtk_window_set_skip_taskbar_hint(m_window, definition.skip_taskbar);
    gtk_window_set_skip_pager_hint(m_window, definition.skip_taskbar);

    if (definition.transparent) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(m_window))))
            gtk_widget_set_visual(GTK_WIDGET(m_window), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(m_window), TRUE);
        GdkRGBA const clear { 0, 0, 0, 0 };
        webkit_web_view_set_background_color(m_view, &clear);
        // Without a compositor the transparent corners would be black: the
        // window then takes the panel's shape, and the page draws itself
        // opaque; both follow a compositor that starts or stops.
        g_signal_connect(gtk_widget_get_screen(GTK_WIDGET(m_window)), "composited-changed",
            G_CALLBACK(+[](GdkScreen*, AppWindow* self) { self->follow_compositing(); }), this);
        // Told again at each showing: the page may not have been listening
        // yet when it loaded.
        g_signal_connect(m_view, "load-changed",
            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, AppWindow* self) {
                if (event == WEBKIT_LOAD_FINISHED)
                    self->tell_compositing();
            }),
            this);
        g_signal_connect(
            m_window, "map", G_CALLBACK(+[](GtkWidget*, AppWindow* self) { self->tell_compositing(); }), this);
    }

    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show(GTK_WIDGET(m_view));

    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(refuse_engine_menu), nullptr);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(on_button_press), this);
    if (definition.resizable)
        g_signal_connect(m_view, "motion-notify-event", G_CALLBACK(on_motion), this);
    // Each drag handler answers FALSE, so WebKit still runs its own and the
    // page receives its DOM drag events as well as our reports.
    // GTK hands the view only data of the forms on its drop list: the
    // window's own requests go on it too.
    if (GtkTargetList* accepted = gtk_drag_dest_get_target_list(GTK_WIDGET(m_view))) {
        for (char const* name : TITLED_LINK_TARGETS)
            gtk_target_list_add(accepted, gdk_atom_intern_static_string(name), GTK_TARGET_OTHER_APP, OWN_TARGET_INFO);
    }
    g_signal_connect(m_view, "drag-motion", G_CALLBACK(on_drag_motion), this);
    g_signal_connect(m_view, "drag-leave", G_CALLBACK(on_drag_leave), this);
    g_signal_connect(m_view, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(m_view, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
    if (controlled)
        g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);

    // A hidden window exists all the same, so that showing it later is
    // instant and its page is loaded and listening.
    gtk_widget_realize(GTK_WIDGET(m_window));
    if (definition.transparent)
        follow_compositing();
}

void AppWindow::follow_compositing()
{
    // Through GTK, which keeps the shape when it maps the window again.
    if (gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(m_window)))) {
        gtk_widget_shape_combine_region(GTK_WIDGET(m_window), nullptr);
    } else {
        cairo_region_t* shape = rounded_region(m_definition.size.width, m_definition.size.height, PANEL_RADIUS);
        gtk_widget_shape_combine_region(GTK_WIDGET(m_window), shape);
        cairo_region_destroy(shape);
    }
    tell_compositing();
}

void AppWindow::tell_compositing()
{
    bool const composited = gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(m_window)));
    deliver("window-composited", to_json_text(Json { { "composited", composited } }));
}

AppWindow::~AppWindow()
{
    cancel_pending_leave();
    if (m_window) {
        g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(GTK_WIDGET(m_window)), this);
        disconnect_all();
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
    g_signal_handlers_disconnect_by_data(m_content, this);
    g_object_unref(m_content);
}

void AppWindow::disconnect_all()
{
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void AppWindow::load()
{
    auto document = m_definition.document;
    if (document.starts_with('/'))
        document.erase(0, 1);
    webkit_web_view_load_uri(m_view, (std::string(APP_ROOT) + document).c_str());
    if (m_definition.visible)
        gtk_window_present(m_window);
}

void AppWindow::deliver(std::string const& event, std::string const& payload_json)
{
    char const* uri = webkit_web_view_get_uri(m_view);
    if (!uri || !is_app_document(uri))
        return;
    static constexpr char RECEIVE[]
        = "const shell = globalThis.__quorvelShell;"
          "if (shell && typeof shell.receive === 'function') shell.receive(name, JSON.parse(payload));";
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(event.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
    webkit_web_view_call_async_javascript_function(m_view, RECEIVE, -1, g_variant_builder_end(&arguments), nullptr,
        "app://main/shell-events", nullptr, nullptr, nullptr);
}

void AppWindow::request_close()
{
    // The same path as the window manager's close: the close rule decides.
    gtk_window_close(m_window);
}

Result<void> AppWindow::start_move()
{
    if (m_press.button == 0)
        return failure("No pointer press to move the window `" + label() + "` with");
    gtk_window_begin_move_drag(
        m_window, static_cast<gint>(m_press.button), m_press.x_root, m_press.y_root, m_press.time);
    return {};
}

gboolean AppWindow::on_delete(GtkWidget*, GdkEvent*, AppWindow* self)
{
    auto const action
        = self->m_shell.hooks.close_requested ? self->m_shell.hooks.close_requested(self->label()) : CloseAction::Close;
    switch (action) {
    case CloseAction::Hide:
        gtk_widget_hide(GTK_WIDGET(self->m_window));
        return TRUE;
    case CloseAction::Minimize:
        gtk_window_iconify(self->m_window);
        return TRUE;
    case CloseAction::Close:
        break;
    }
    return FALSE;
}

void AppWindow::on_destroy(GtkWidget* widget, AppWindow* self)
{
    g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(widget), self);
    self->cancel_pending_leave();
    self->disconnect_all();
    self->m_window = nullptr;
    self->m_shell.window_destroyed(self);
}

void AppWindow::on_view_close(WebKitWebView*, AppWindow* self)
{
    // Automation ends its session by closing the view; the window goes with
    // it, whatever the close rule would say.
    if (self->m_window)
        gtk_widget_destroy(GTK_WIDGET(self->m_window));
}

gboolean AppWindow::on_decide_policy(
    WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, AppWindow* self)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;

    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto const modifiers = webkit_navigation_action_get_modifiers(action);
    NavigationRequest request;
    request.uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    request.link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
        && webkit_navigation_action_is_user_gesture(action);
    request.mouse_button = webkit_navigation_action_get_mouse_button(action);
    request.ctrl = modifiers & GDK_CONTROL_MASK;
    request.shift = modifiers & GDK_SHIFT_MASK;
    request.alt = modifiers & GDK_MOD1_MASK;
    request.meta = modifiers & (GDK_META_MASK | GDK_SUPER_MASK);
    request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;

    switch (judge_navigation(request)) {
    case NavigationVerdict::Allow:
        webkit_policy_decision_use(decision);
        break;
    case NavigationVerdict::OpenWithDefaultHandler:
        webkit_policy_decision_ignore(decision);
        if (auto opened = self->m_shell.opener.open_url(request.uri); !opened)
            g_warning("Could not open %s: %s", request.uri.c_str(), opened.error().c_str());
        break;
    case NavigationVerdict::Refuse:
        webkit_policy_decision_ignore(decision);
        break;
    }
    return TRUE;
}

gboolean AppWindow::on_button_press(GtkWidget* view, GdkEventButton* event, AppWindow* self)
{
    if (event->type != GDK_BUTTON_PRESS)
        return FALSE;
    self->m_press = { event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time };

    if (event->button != GDK_BUTTON_PRIMARY || !gtk_window_get_resizable(self->m_window)
        || gtk_window_is_maximized(self->m_window))
        return FALSE;
    auto const edge = edge_at(
        event->x, event->y, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view), RESIZE_BORDER);
    if (edge == WindowEdge::None)
        return FALSE;
    gtk_window_begin_resize_drag(self->m_window, gdk_edge(edge), static_cast<gint>(event->button),
        static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

gboolean AppWindow::on_motion(GtkWidget* view, GdkEventMotion* event, AppWindow* self)
{
    auto edge = edge_at(
        event->x, event->y, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view), RESIZE_BORDER);
    if (gtk_window_is_maximized(self->m_window))
        edge = WindowEdge::None;
    if (edge == self->m_cursor_edge)
        return FALSE;
    self->m_cursor_edge = edge;
    GdkWindow* window = gtk_widget_get_window(view);
    if (edge == WindowEdge::None) {
        // The page sets its own cursor again on its next change.
        gdk_window_set_cursor(window, nullptr);
        return FALSE;
    }
    g_autoptr(GdkCursor) cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), cursor_name(edge));
    gdk_window_set_cursor(window, cursor);
    return FALSE;
}

gboolean AppWindow::on_drag_motion(
    GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time, AppWindow* self)
{
    if (!offers_drop(view, context))
        return FALSE;
    self->cancel_pending_leave();
    if (!self->m_drag_inside) {
        self->m_drag_inside = true;
        self->m_drag = {};
        self->m_own_requests.clear();
        for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
            GdkAtom const atom = GDK_POINTER_TO_ATOM(target->data);
            g_autofree char* name = gdk_atom_name(atom);
            if (name && std::find_if(TITLED_LINK_TARGETS.begin(), TITLED_LINK_TARGETS.end(), [&](char const* wanted) {
                    return std::strcmp(wanted, name) == 0;
                }) != TITLED_LINK_TARGETS.end()) {
                self->m_own_requests.emplace_back(name);
                gtk_drag_get_data(view, context, atom, time);
            }
        }
        self->m_drag_answered_here = std::none_of(WEB_VIEW_TARGETS.begin(), WEB_VIEW_TARGETS.end(),
            [&](char const* form) { return offers_target(context, form); });
        if (self->m_drag_answered_here) {
            for (char const* form : OLDER_TEXT_TARGETS) {
                if (offers_target(context, form)) {
                    self->m_own_requests.emplace_back(form);
                    gtk_drag_get_data(view, context, gdk_atom_intern_static_string(form), time);
                    break;
                }
            }
        }
        // Plain text is announced once it has arrived and reads as an address.
        if (offers_file_or_address(context))
            self->announce_drag(x, y);
    }
    if (self->m_drag_answered_here)
        gdk_drag_status(context, self->m_drag.empty() ? GdkDragAction(0) : GDK_ACTION_COPY, time);
    return FALSE;
}

void AppWindow::announce_drag(gint x, gint y)
{
    if (m_drag_announced)
        return;
    m_drag_announced = true;
    deliver("drag-over", to_json_text(Json { { "position", position_json(x, y) } }));
}

void AppWindow::on_drag_leave(GtkWidget*, GdkDragContext*, guint, AppWindow* self)
{
    if (!self->m_drag_inside || self->m_leave_source)
        return;
    self->m_leave_source = g_timeout_add(DRAG_LEAVE_DELAY_MS, on_drag_leave_timeout, self);
}

gboolean AppWindow::on_drag_leave_timeout(gpointer data)
{
    auto* self = static_cast<AppWindow*>(data);
    self->m_leave_source = 0;
    self->m_drag_inside = false;
    self->m_drag = {};
    self->m_drag_answered_here = false;
    if (std::exchange(self->m_drag_announced, false))
        self->deliver("drag-leave", "null");
    return G_SOURCE_REMOVE;
}

void AppWindow::on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
    guint, guint time, AppWindow* self)
{
    g_autofree char* target = gdk_atom_name(gtk_selection_data_get_target(data));
    if (!target)
        return;
    std::string const name(target);
    // What the window asked for itself is not the web view's: it would take
    // the answer for one of its own requests.
    auto const own = std::find(self->m_own_requests.begin(), self->m_own_requests.end(), name);
    bool const mine = own != self->m_own_requests.end();
    if (mine) {
        self->m_own_requests.erase(own);
        g_signal_stop_emission_by_name(view, "drag-data-received");
    }
    gint length = gtk_selection_data_get_length(data);
    if (length < 0)
        return;
    auto const* bytes = reinterpret_cast<char const*>(gtk_selection_data_get_data(data));
    if (bytes)
        read_drop_data(name, std::string_view(bytes, static_cast<std::size_t>(length)), self->m_drag);
    if (self->m_drag_inside && !self->m_drag.empty())
        self->announce_drag(x, y);
    // The pointer may rest from here to the drop: the answer cannot wait for
    // its next move.
    if (mine && self->m_drag_answered_here && !self->m_drag.empty())
        gdk_drag_status(context, GDK_ACTION_COPY, time);
}

gboolean AppWindow::on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, AppWindow* self)
{
    self->cancel_pending_leave();
    self->m_drag_inside = false;
    bool const reported = std::exchange(self->m_drag_announced, false);
    auto const contents = std::exchange(self->m_drag, {});
    // The web view finishes only the drags it read.
    if (std::exchange(self->m_drag_answered_here, false))
        gtk_drag_finish(context, reported && !contents.empty(), FALSE, time);
    if (!reported)
        return FALSE;
    auto const paths = paths_of(contents.file_uris);
    // A drop carries no leave of its own; one without files or addresses
    // still ends the drag for the page.
    if (paths.empty() && contents.links.empty())
        self->deliver("drag-leave", "null");
    else
        self->deliver("file-drop",
            to_json_text(Json {
                { "paths", paths }, { "links", links_json(contents.links) }, { "position", position_json(x, y) } }));
    return FALSE;
}

void AppWindow::cancel_pending_leave()
{
    if (m_leave_source) {
        g_source_remove(m_leave_source);
        m_leave_source = 0;
    }
}

} // namespace quorvel::shell::gtk
