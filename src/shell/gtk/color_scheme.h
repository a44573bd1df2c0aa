#pragma once

namespace quorvel::shell::gtk {

// Mirrors the desktop's light or dark preference into GTK's
// gtk-application-prefer-dark-theme, which WebKit's prefers-color-scheme
// follows, and keeps it current: the Settings portal's color-scheme and its
// SettingChanged signal, falling back to the GTK theme's name.
void follow_desktop_color_scheme();

} // namespace quorvel::shell::gtk
