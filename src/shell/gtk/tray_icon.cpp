/*
 * Finds the application's picture at a requested pixel size and packs it for the tray. Three
 * sources are tried in order, the windows' default icons, the icon theme and a cairo drawing, and
 * a nullptr from one passes the request to the next. The pixmap list repeats that search for each
 * size and turns every picture found into bytes. The name lookups ask only the theme, so a name
 * and the pixmaps can come from different sources. GTK's default icons and theme are read without
 * locking, so calls belong on the GTK thread.
 */
#include "shell/gtk/tray_icon.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace quorvel::shell::gtk {

namespace {

// The sizes tray hosts commonly draw at; each picks the nearest.
constexpr std::array PIXMAP_SIZES { 16, 22, 24, 32, 48, 64 };

GdkPixbuf* scaled(GdkPixbuf* source, int size)
{
    // Both returns give the caller a reference to release, even when the source is passed through.
    // A source that is not square is stretched to fit.
    if (gdk_pixbuf_get_width(source) == size && gdk_pixbuf_get_height(source) == size)
        return GDK_PIXBUF(g_object_ref(source));
    return gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR);
}

// The best of the windows' default icons for `size`: the smallest that is at
// least that large, else the largest.
GdkPixbuf* from_default_window_icons(int size)
{
    GList* icons = gtk_window_get_default_icon_list();
    GdkPixbuf* best = nullptr;
    for (GList* it = icons; it; it = it->next) {
        auto* icon = GDK_PIXBUF(it->data);
        int width = gdk_pixbuf_get_width(icon);
        if (!best) {
            best = icon;
            continue;
        }
        int best_width = gdk_pixbuf_get_width(best);
        bool fits = width >= size;
        bool best_fits = best_width >= size;
        // For size 24 and widths 16, 48, 32, the first is taken, 48 replaces it because it fits,
        // and 32 wins as the smaller fit. For size 64 none fits and 48 stays as the largest.
        if ((fits && (!best_fits || width < best_width)) || (!fits && !best_fits && width > best_width))
            best = icon;
    }
    GdkPixbuf* result = best ? scaled(best, size) : nullptr;
    // Only the list nodes are ours; the icons belong to GTK, which is why the result holds its own
    // reference.
    g_list_free(icons);
    return result;
}

// The windows' default icon name, else ours, when the theme has it.
char const* themed_name()
{
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (!theme)
        return nullptr;
    for (char const* name : { gtk_window_get_default_icon_name(), APP_ICON_NAME }) {
        if (name && *name && gtk_icon_theme_has_icon(theme, name))
            return name;
    }
    return nullptr;
}

GdkPixbuf* from_icon_theme(int size)
{
    char const* name = themed_name();
    if (!name)
        return nullptr;
    // Without the forced size the theme may answer with a nearby one. A failed load gives nullptr,
    // which sends the caller on to the drawing.
    return gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name, size, GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
}

// Until an icon is installed: a rounded tile in the accent colour with a
// white Q.
GdkPixbuf* drawn(int size)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    double const s = size;
    double const r = s * 0.22;
    cairo_new_sub_path(cr);
    // The four arcs run clockwise from the top right corner; cairo joins each to the next with a
    // straight edge.
    cairo_arc(cr, s - r, r, r, -G_PI / 2, 0);
    cairo_arc(cr, s - r, s - r, r, 0, G_PI / 2);
    cairo_arc(cr, r, s - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, r, r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0xE8 / 255.0, 0x5D / 255.0, 0x24 / 255.0);
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 1, 1, 1);
    // At size 16 the stroke is 1.76 pixels wide; the floor of 1.5 takes over below 14 pixels.
    cairo_set_line_width(cr, std::max(1.5, s * 0.11));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, s * 0.5, s * 0.47, s * 0.25, 0, 2 * G_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, s * 0.56, s * 0.57);
    cairo_line_to(cr, s * 0.75, s * 0.78);
    cairo_stroke(cr);
    cairo_destroy(cr);

    // This copies the pixels and undoes cairo's premultiplied alpha, so the surface can go
    // afterwards.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return pixbuf;
}

GVariant* argb_pixmap(GdkPixbuf* icon)
{
    // An opaque icon gains an alpha channel here, since the loop below steps four bytes per pixel.
    GdkPixbuf* rgba
        = gdk_pixbuf_get_has_alpha(icon) ? GDK_PIXBUF(g_object_ref(icon)) : gdk_pixbuf_add_alpha(icon, FALSE, 0, 0, 0);
    int const width = gdk_pixbuf_get_width(rgba);
    int const height = gdk_pixbuf_get_height(rgba);
    int const stride = gdk_pixbuf_get_rowstride(rgba);
    guchar const* pixels = gdk_pixbuf_read_pixels(rgba);
    std::vector<guchar> argb;
    argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Rows may end in padding, so each start comes from the stride and not from width times
        // four.
        guchar const* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            guchar const* px = row + x * 4;
            // RGBA bytes 11 22 33 80 become 80 11 22 33, whatever the host's byte order.
            argb.insert(argb.end(), { px[3], px[0], px[1], px[2] });
        }
    }
    g_object_unref(rgba);
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    return g_variant_new("(ii@ay)", width, height, bytes);
}

} // namespace

GdkPixbuf* app_icon_pixbuf(int size)
{
    if (GdkPixbuf* icon = from_default_window_icons(size))
        return icon;
    if (GdkPixbuf* icon = from_icon_theme(size))
        return icon;
    return drawn(size);
}

GVariant* app_icon_pixmaps()
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    bool any = false;
    for (int size : PIXMAP_SIZES) {
        GdkPixbuf* icon = app_icon_pixbuf(size);
        if (!icon)
            continue;
        // The builder takes over the floating variant, while the icon stays ours to release.
        g_variant_builder_add_value(&builder, argb_pixmap(icon));
        g_object_unref(icon);
        any = true;
    }
    if (!any) {
        g_variant_builder_clear(&builder);
        return nullptr;
    }
    return g_variant_builder_end(&builder);
}

char const* app_icon_theme_name()
{
    char const* name = themed_name();
    return name ? name : "";
}

std::string tray_icon_theme_name()
{
    // Panels draw symbolic icons in their own foreground colour, so the
    // icon suits a light panel and a dark one alike.
    std::string symbolic = std::string(APP_ICON_NAME) + "-symbolic";
    if (GtkIconTheme* theme = gtk_icon_theme_get_default(); theme && gtk_icon_theme_has_icon(theme, symbolic.c_str()))
        return symbolic;
    return app_icon_theme_name();
}

} // namespace quorvel::shell::gtk
