#pragma once

#include <functional>
#include <memory>
#include <string>

// One global shortcut through the desktop portal
// (org.freedesktop.portal.GlobalShortcuts): for desktops where the program
// cannot take the keys itself (Wayland without an X server). The desktop
// may ask the user first, and decides the keys in the end.
namespace quorvel::shell::xdg {

class PortalShortcut {
public:
    enum class State {
        Released, // not asked for
        Asking, // the portal has not answered yet
        Bound,
        Unavailable, // no portal, or it refused: see reason()
    };

    struct Definition {
        std::string id; // "quick-capture"
        std::string description; // shown by the desktop
        std::string preferred_trigger; // "CTRL+SHIFT+l", in the form the portal takes triggers
    };

    // `on_press` runs on the main loop once per press; `on_state` after each
    // change of state().
    PortalShortcut(Definition, std::function<void()> on_press, std::function<void()> on_state);
    ~PortalShortcut();
    PortalShortcut(PortalShortcut const&) = delete;
    PortalShortcut& operator=(PortalShortcut const&) = delete;

    // Opens a session with the portal and binds the shortcut; asynchronous.
    void bind();
    // Closes the session, which gives the keys back.
    void release();

    State state() const;
    // Why the shortcut is unavailable, in words for the user.
    std::string const& reason() const;
    // Unavailable because a portal answered and bound nothing (rather than
    // because there is none).
    bool refused() const;

private:
    struct Session;
    std::shared_ptr<Session> m_session;
};

} // namespace quorvel::shell::xdg
