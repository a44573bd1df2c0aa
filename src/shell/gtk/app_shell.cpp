#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <utility>

#include "base/product.h"
#include "shell/gtk/color_scheme.h"
#include "shell/gtk/shell_impl.h"
#include "shell/xdg/folders.h"
#include "shell/xdg/single_instance.h"

// Last: its X11 headers define names (None) that the shell's own use.
#include <gdk/gdkx.h>

namespace quorvel::shell::gtk {

namespace {

// Only the end-to-end tests' program allows automation, and even there it
// needs the driver's inspector address, which WebKitWebDriver sets for the
// process it starts.
bool automation_wanted(bool allowed)
{
    return allowed && std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
}

// Without a GPU (no render node: the pages are drawn in software), WebKit's
// DMABuf renderer costs 165 MiB at start and 240 MiB with 10,000 items over
// the shared-memory one, for the same pixels (measured by the program
// benchmark). A choice the user made in the environment stands.
void use_shared_memory_renderer_without_gpu()
{
    constexpr char const* SWITCH = "WEBKIT_DISABLE_DMABUF_RENDERER";
    if (std::getenv(SWITCH))
        return;
    g_autoptr(GDir) devices = g_dir_open("/dev/dri", 0, nullptr);
    if (devices) {
        while (char const* name = g_dir_read_name(devices)) {
            if (g_str_has_prefix(name, "renderD"))
                return;
        }
    }
    g_setenv(SWITCH, "1", FALSE);
}

// The script engine's optimizing tier costs the page's process a tenth of
// its memory (6 MiB with 100 items, 14 MiB with 100,000) and buys nothing
// measurable for pages this small: the longest work, a redraw of a list of
// 100,000 items, is as quick without it (the program benchmark). A choice
// the user made in the environment stands.
void leave_out_optimizing_script_tier()
{
    g_setenv("JSC_useDFGJIT", "0", FALSE);
}

// Nor is script that runs only some thousands of times worth compiling at
// all: nothing the page does with 100 items runs that often, and compiling
// it anyway cost the page's process 2.5 MiB, still there a minute later (the
// program benchmark). The loops over a long list pass the mark within their
// first pass and are compiled as before: the views at 100,000 items open as
// quickly. A choice the user made in the environment stands.
void compile_only_hot_script()
{
    static constexpr char const* ENOUGH_RUNS = "20000";
    g_setenv("JSC_thresholdForJITAfterWarmUp", ENOUGH_RUNS, FALSE);
    g_setenv("JSC_thresholdForJITSoon", ENOUGH_RUNS, FALSE);
}

// Under Wayland with XWayland beside it, the program runs as an X11 client
// unless the user chose a backend: there the global shortcut and window
// placement work, whoever started it (the launcher, the sign-in entry, a
// terminal). Chosen for this process only, so that the programs it opens
// still start as the desktop starts them.
// Answers whether it chose.
bool choose_backend()
{
    auto const set = [](char const* name) {
        char const* value = std::getenv(name);
        return value && *value;
    };
    if (set("GDK_BACKEND") || !set("WAYLAND_DISPLAY") || !set("DISPLAY"))
        return false;
    gdk_set_allowed_backends("x11");
    return true;
}

// The web process runs sandboxed, and there it sees /usr but not folders
// elsewhere. Without the data folders it finds no GSettings schemas and
// aborts; without the folders of LOCPATH it cannot load the locale the
// program runs in, and its pages would word times as "C" does.
void open_folders_to_sandbox(WebKitWebContext* context, char const* variable)
{
    char const* dirs = std::getenv(variable);
    if (!dirs)
        return;
    g_auto(GStrv) entries = g_strsplit(dirs, ":", -1);
    for (int i = 0; entries[i]; ++i) {
        std::string_view const dir = entries[i];
        if (!g_path_is_absolute(entries[i]) || dir == "/usr" || dir.starts_with("/usr/")
            || !g_file_test(entries[i], G_FILE_TEST_IS_DIR))
            continue;
        webkit_web_context_add_path_to_sandbox(context, entries[i], TRUE);
    }
}

// The time of the event being handled; requests that come over the bus (a
// tray click, a second start, a notification's action) carry none, and then
// the X server's present time stands for the click that led to them.
guint32 user_event_time(GtkWindow* window)
{
    if (guint32 const time = gtk_get_current_event_time(); time != GDK_CURRENT_TIME)
        return time;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window))
        return gdk_x11_get_server_time(gdk_window);
    return GDK_CURRENT_TIME;
}

struct PendingEvent {
    Shell::Impl* shell;
    std::string event;
    std::string payload;
};

Result<AppWindow*> find_window(Shell::Impl const& shell, std::string_view label)
{
    if (auto* window = shell.find(label))
        return window;
    return failure("No window labelled `" + std::string(label) + "`");
}

} // namespace

AppWindow* Shell::Impl::find(std::string_view label) const
{
    auto found = std::find_if(windows.begin(), windows.end(), [&](auto const& w) { return w->label() == label; });
    return found == windows.end() ? nullptr : found->get();
}

AppWindow* Shell::Impl::find(WebKitWebView* view) const
{
    auto found = std::find_if(windows.begin(), windows.end(), [&](auto const& w) { return w->view() == view; });
    return found == windows.end() ? nullptr : found->get();
}

void Shell::Impl::deliver_to_all(std::string const& event, std::string const& payload_json)
{
    for (auto const& window : windows)
        window->deliver(event, payload_json);
}

void Shell::Impl::load_all()
{
    for (auto const& window : windows)
        window->load();
}

void Shell::Impl::return_memory_soon()
{
    // The C library keeps what is freed for the next allocation, and gives
    // back only what lies at the top of its heaps: a list read at start, or
    // an answer of a few megabytes, would otherwise stay with the process
    // (3 MiB with 100 items and 7 MiB with 100,000, measured by the program
    // benchmark). Asked for after every answer, it runs once the pages have
    // been quiet for this long, on a thread of its own: the walk over the
    // heaps can take some milliseconds with a large library.
    static constexpr guint QUIET_MS = 500;
    if (return_memory_source)
        g_source_remove(return_memory_source);
    return_memory_source = g_timeout_add(
        QUIET_MS,
        +[](gpointer data) {
            static_cast<Shell::Impl*>(data)->return_memory_source = 0;
            g_autoptr(GTask) task = g_task_new(nullptr, nullptr, nullptr, nullptr);
            g_task_run_in_thread(task, +[](GTask*, gpointer, gpointer, GCancellable*) { malloc_trim(0); });
            return G_SOURCE_REMOVE;
        },
        this);
}

void Shell::Impl::window_destroyed(AppWindow* window)
{
    std::string const label = window->label();
    std::erase_if(windows, [&](auto const& w) { return w.get() == window; });
    if (hooks.window_closed)
        hooks.window_closed(label);
    // With no window left there is nothing to serve; the tray could bring
    // none back.
    if (windows.empty())
        quit(0);
}

void Shell::Impl::quit(int code)
{
    exit_code = code;
    exit_requested = true;
    if (running)
        gtk_main_quit();
}

Shell::Shell(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

Shell::~Shell()
{
    if (m_impl->later_pages_source)
        g_source_remove(m_impl->later_pages_source);
    if (m_impl->return_memory_source)
        g_source_remove(m_impl->return_memory_source);
    m_impl->windows.clear();
    if (m_impl->web_context)
        g_object_unref(m_impl->web_context);
}

Result<std::unique_ptr<Shell>> Shell::open(std::string const& app_id)
{
    g_set_prgname(app_id.c_str());
    use_shared_memory_renderer_without_gpu();
    leave_out_optimizing_script_tier();
    compile_only_hot_script();
    bool const chose_x11 = choose_backend();
    bool opened = gtk_init_check(nullptr, nullptr);
    // A DISPLAY left over from elsewhere, with no X server behind it: the
    // Wayland display is there all the same.
    if (!opened && chose_x11) {
        gdk_set_allowed_backends("wayland");
        opened = gtk_init_check(nullptr, nullptr);
    }
    if (!opened) {
        char const* display = std::getenv("DISPLAY");
        char const* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!display && !wayland)
            return failure("no display to show windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return failure(std::string("cannot open the display ") + (wayland ? wayland : display));
    }
    // Both halves of WM_CLASS are the identifier, which the application
    // entry's StartupWMClass names: a launcher then knows the window as its.
    // After the toolkit's start, which sets the class from the program name.
    gdk_set_program_class(app_id.c_str());
    // Installed, the theme has the icon; from a build tree the tray draws
    // its own.
    gtk_window_set_default_icon_name(app_id.c_str());
    auto impl = std::make_unique<Impl>();
    impl->shortcut = std::make_unique<GlobalShortcut>([owner = impl.get()] {
        if (owner->hooks.shortcut_pressed)
            owner->hooks.shortcut_pressed();
    });
    impl->sign_in = std::make_unique<xdg::XdgAutostart>(
        xdg::autostart_dir(), xdg::executable_path().value_or(product::SHORT_NAME));
    if (auto followed = impl->sign_in->follow_this_program(); !followed)
        g_warning("The sign-in entry could not follow this program: %s", followed.error().c_str());
    return std::unique_ptr<Shell>(new Shell(std::move(impl)));
}

Result<int> Shell::run(AppContext const& context, AppHooks hooks)
{
    auto& impl = *m_impl;
    impl.context = context;
    impl.hooks = std::move(hooks);
    g_set_application_name(context.name.c_str());
    impl.automation = automation_wanted(context.automation_allowed);
    // Before the first view exists, so that a "system" theme starts out in
    // the desktop's scheme as far as it is known yet.
    follow_desktop_color_scheme();

    // Nothing the pages do needs to outlive the process.
    impl.web_context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_sandbox_enabled(impl.web_context, TRUE);
    open_folders_to_sandbox(impl.web_context, "XDG_DATA_DIRS");
    open_folders_to_sandbox(impl.web_context, "LOCPATH");
    register_app_scheme(impl.web_context, impl);
    if (impl.automation) {
        webkit_web_context_set_automation_allowed(impl.web_context, TRUE);
        g_signal_connect(impl.web_context, "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, Shell::Impl* shell) {
                WebKitApplicationInfo* info = webkit_application_info_new();
                webkit_application_info_set_name(info, shell->context.name.c_str());
                webkit_application_info_set_version(
                    info, product::VERSION_MAJOR, product::VERSION_MINOR, product::VERSION_PATCH);
                webkit_automation_session_set_application_info(session, info);
                webkit_application_info_unref(info);
                g_signal_connect(session, "create-web-view",
                    G_CALLBACK(+[](WebKitAutomationSession*, Shell::Impl* s) -> WebKitWebView* {
                        for (auto const& window : s->windows) {
                            if (webkit_web_view_is_controlled_by_automation(window->view()))
                                return window->view();
                        }
                        return nullptr;
                    }),
                    shell);
            }),
            &impl);
    }

    WebKitWebView* first_view = nullptr;
    for (auto const& definition : context.windows) {
        impl.windows.push_back(std::make_unique<AppWindow>(impl, definition, first_view));
        if (!first_view)
            first_view = impl.windows.back()->view();
    }
    // The first window's page loads at once. The others' (the quick-capture
    // panel's) wait until it has loaded, and a moment longer, so that they
    // do not share the web process with the first view while it draws; a
    // window shown before then asks for its page at once.
    static constexpr guint LATER_PAGES_MS = 1000;
    if (impl.windows.empty())
        return failure("no window to open");
    impl.windows.front()->load();
    impl.first_page_handler = g_signal_connect(first_view, "load-changed",
        G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, Shell::Impl* shell) {
            if (event != WEBKIT_LOAD_FINISHED)
                return;
            g_signal_handler_disconnect(view, std::exchange(shell->first_page_handler, 0));
            shell->later_pages_source = g_timeout_add(
                LATER_PAGES_MS,
                +[](gpointer data) {
                    auto* opened = static_cast<Shell::Impl*>(data);
                    opened->later_pages_source = 0;
                    opened->load_all();
                    return G_SOURCE_REMOVE;
                },
                shell);
        }),
        &impl);

    impl.notifier.on_action([&impl](NotificationAction action, std::string const& item_id) {
        if (impl.hooks.notification_action)
            impl.hooks.notification_action(action, item_id);
    });
    xdg::on_instance_activated([&impl](std::string const& startup_id) {
        impl.startup_id = startup_id;
        if (impl.hooks.activated)
            impl.hooks.activated();
        impl.startup_id.clear();
    });

    if (impl.hooks.setup) {
        if (auto ready = impl.hooks.setup(); !ready)
            return failure(ready.error());
    }
    if (!impl.exit_requested) {
        impl.running = true;
        gtk_main();
        impl.running = false;
    }
    return impl.exit_code;
}

void Shell::exit(int code)
{
    m_impl->quit(code);
}

bool Shell::exists(std::string_view label)
{
    return m_impl->find(label) != nullptr;
}

Result<void> Shell::show(std::string_view label)
{
    auto window = find_window(*m_impl, label);
    if (!window)
        return failure(window.error());
    (*window)->show();
    return {};
}

Result<void> Shell::hide(std::string_view label)
{
    auto window = find_window(*m_impl, label);
    if (!window)
        return failure(window.error());
    (*window)->hide();
    return {};
}

Result<void> Shell::unminimize(std::string_view label)
{
    auto window = find_window(*m_impl, label);
    if (!window)
        return failure(window.error());
    gtk_window_deiconify((*window)->window());
    return {};
}

Result<void> Shell::focus(std::string_view label)
{
    auto window = find_window(*m_impl, label);
    if (!window)
        return failure(window.error());
    if (!(*window)->show_once_started(true))
        present_window(*m_impl, **window);
    return {};
}

void present_window(Shell::Impl& shell, AppWindow& window)
{
    // Presenting also raises it and asks the window manager for the focus,
    // with the time of the event that led here: a window manager that
    // prevents focus stealing refuses a request without one. A start handed
    // over brings its launcher's id, which holds the time of the launch.
    GtkWindow* gtk_window = window.window();
    if (!shell.startup_id.empty()) {
        gtk_window_set_startup_id(gtk_window, shell.startup_id.c_str());
        shell.startup_id.clear();
    }
    gtk_window_present_with_time(gtk_window, user_event_time(gtk_window));
    gtk_widget_grab_focus(GTK_WIDGET(window.view()));
}

Result<bool> Shell::is_visible(std::string_view label)
{
    auto window = find_window(*m_impl, label);
    if (!window)
        return failure(window.error());
    return gtk_widget_get_visible(GTK_WIDGET((*window)->window())) || (*window)->showing_once_started();
}

Services Shell::services()
{
    return { m_impl->dialogs, m_impl->opener, *m_impl->sign_in, *m_impl->shortcut };
}

Notifier& Shell::notifier()
{
    return m_impl->notifier;
}

Result<void> Shell::show_tray(TrayActions actions)
{
    auto tray = create_tray(std::move(actions));
    if (!tray)
        return failure(tray.error());
    m_impl->tray = std::move(*tray);
    return {};
}

bool Shell::tray_shown()
{
    return m_impl->tray && m_impl->tray->shown();
}

void Shell::refresh_tray()
{
    if (m_impl->tray)
        m_impl->tray->refresh();
}

void Shell::broadcast(std::string const& event, Json const& payload)
{
    auto* pending = new PendingEvent { m_impl.get(), event, to_json_text(payload) };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            auto const* p = static_cast<PendingEvent*>(data);
            p->shell->deliver_to_all(p->event, p->payload);
            return G_SOURCE_REMOVE;
        },
        pending, +[](gpointer data) { delete static_cast<PendingEvent*>(data); });
}

void Shell::run_on_main(std::move_only_function<void()> work)
{
    // The same priority as the events, so that answers and events reach the
    // pages in the order they were handed over.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            (*static_cast<std::move_only_function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::move_only_function<void()>(std::move(work)),
        +[](gpointer data) { delete static_cast<std::move_only_function<void()>*>(data); });
}

} // namespace quorvel::shell::gtk
