#include "shell/gtk/shortcut.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <keybinder.h>

#include <memory>
#include <utility>

#include "shell/xdg/global_shortcuts.h"

namespace quorvel::shell::gtk {

namespace {

// Uncooked: the accelerator names the key as it is on the keyboard, so
// Shift does not turn "l" into "L" and the binding matches.
constexpr char const* KEYS = "<Control><Shift>l";

void init_keybinder_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    keybinder_init();
    // After init, which resets the choice.
    keybinder_set_use_cooked_accelerators(FALSE);
}

bool is_l_key(unsigned int keycode)
{
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    bool found = false;
    if (gdk_keymap_get_entries_for_keyval(
            gdk_keymap_get_for_display(gdk_display_get_default()), GDK_KEY_l, &keys, &count)) {
        for (gint i = 0; i < count; ++i)
            found = found || keys[i].keycode == keycode;
        g_free(keys);
    }
    return found;
}

// Window managers let a window take the focus only for a request no older
// than the user's last input to the program, which GDK learns from the events
// it handles: the grabbed key reaches us before GDK has seen it. Recording its
// time lets the handler's window come forward with the focus.
void note_user_input(guint32 time)
{
    GList* windows = gdk_screen_get_toplevel_windows(gdk_screen_get_default());
    for (GList* it = windows; it; it = it->next) {
        if (GDK_IS_X11_WINDOW(it->data))
            gdk_x11_window_set_user_time(GDK_WINDOW(it->data), time);
    }
    g_list_free(windows);
}

} // namespace

// While the keys are held, X repeats the key press about fifteen times a
// second; GDK turns on X's detectable auto-repeat, so a repeat arrives as a
// press without a release in between. The first press acts and marks the L
// key held; only its release, which the grab delivers to us, makes the next
// press count again.
struct GlobalShortcut::State {
    std::function<void()> on_press;
    bool supported = false;
    bool bound = false;
    bool held = false;
    bool refused = false; // the X server gave the keys to another client
    // Where the program cannot take the keys itself (no X server, or
    // another client has them), the desktop's portal may give them.
    std::unique_ptr<xdg::PortalShortcut> portal;

    static void on_keys(char const*, void* data)
    {
        auto* state = static_cast<State*>(data);
        if (state->held)
            return;
        state->held = true;
        note_user_input(keybinder_get_current_event_time());
        state->on_press();
    }

    static GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        auto const* event = static_cast<XEvent const*>(native);
        if (state->held && event->type == KeyRelease && is_l_key(event->xkey.keycode))
            state->held = false;
        return GDK_FILTER_CONTINUE;
    }
};

GlobalShortcut::GlobalShortcut(std::function<void()> on_press)
    : m_state(new State {})
{
    m_state->on_press = std::move(on_press);
    m_state->portal = std::make_unique<xdg::PortalShortcut>(
        xdg::PortalShortcut::Definition { "quick-capture", "Show or hide the quick-capture window", "CTRL+SHIFT+l" },
        [state = m_state] { state->on_press(); }, nullptr);
    // Keys can be taken directly only on X11 (including XWayland).
    if (gdk_display_get_default() && GDK_IS_X11_DISPLAY(gdk_display_get_default()) && keybinder_supported()) {
        m_state->supported = true;
        init_keybinder_once();
        gdk_window_add_filter(nullptr, State::on_x_event, m_state);
    }
}

GlobalShortcut::~GlobalShortcut()
{
    set_enabled(false);
    m_state->portal.reset();
    if (m_state->supported)
        gdk_window_remove_filter(nullptr, State::on_x_event, m_state);
    delete m_state;
}

void GlobalShortcut::set_enabled(bool enabled)
{
    if (!enabled) {
        if (m_state->bound)
            keybinder_unbind(KEYS, State::on_keys);
        m_state->bound = false;
        m_state->held = false;
        m_state->refused = false;
        m_state->portal->release();
        return;
    }
    if (m_state->bound)
        return;
    if (m_state->supported) {
        // Refused when another client holds the keys; then the portal is
        // asked, and without one the program runs without the shortcut.
        m_state->bound = keybinder_bind(KEYS, State::on_keys, m_state);
        m_state->refused = !m_state->bound;
        if (m_state->bound)
            return;
    }
    m_state->portal->bind();
}

ShortcutAvailability GlobalShortcut::availability() const
{
    using Portal = xdg::PortalShortcut::State;
    if (m_state->bound || m_state->portal->state() != Portal::Unavailable)
        return {};
    if (m_state->refused) {
        std::string reason = "Another program already uses these keys.";
        if (m_state->portal->refused())
            reason += " " + m_state->portal->reason();
        return { false, reason };
    }
    return { false, m_state->portal->reason() };
}

bool GlobalShortcut::is_bound() const
{
    return m_state->bound;
}

} // namespace quorvel::shell::gtk
