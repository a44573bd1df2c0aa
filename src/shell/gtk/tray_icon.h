#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <string>

#include "base/product.h"

namespace quorvel::shell::gtk {

// The theme name under which the application's icon is installed.
inline constexpr char const* APP_ICON_NAME = product::ID;

// The application's icon, square, `size` pixels wide: the default window icon
// when the windows have one, else the installed themed icon, else one drawn
// here. A new reference; nullptr only when none of them can be made.
GdkPixbuf* app_icon_pixbuf(int size);

// The icon in the tray protocol's form, a(iiay): for each size the width, the
// height and the pixels as ARGB32 in network byte order. A floating
// reference; nullptr when no icon can be made.
GVariant* app_icon_pixmaps();

// The themed name hosts may look the icon up by: empty when the theme does
// not have it, so that they use the pixmaps.
char const* app_icon_theme_name();

// The themed name for the tray: the symbolic variant when the theme has it,
// else as app_icon_theme_name().
std::string tray_icon_theme_name();

} // namespace quorvel::shell::gtk
