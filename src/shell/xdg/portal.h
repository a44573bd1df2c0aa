#pragma once

// Where the desktop's portals answer on the session bus.

namespace quorvel::shell::xdg {

constexpr char const* PORTAL_SERVICE = "org.freedesktop.portal.Desktop";
constexpr char const* PORTAL_PATH = "/org/freedesktop/portal/desktop";

} // namespace quorvel::shell::xdg
