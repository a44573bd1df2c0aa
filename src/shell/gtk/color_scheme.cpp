#include "shell/gtk/color_scheme.h"
#include "shell/xdg/portal.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace quorvel::shell::gtk {

namespace {

using xdg::PORTAL_PATH;
using xdg::PORTAL_SERVICE;

constexpr char const* SETTINGS_INTERFACE = "org.freedesktop.portal.Settings";
constexpr char const* APPEARANCE = "org.freedesktop.appearance";
constexpr char const* COLOR_SCHEME = "color-scheme";
constexpr int CALL_TIMEOUT_MS = 3000;

// The portal's color-scheme values.
enum class Preference { None = 0, Dark = 1, Light = 2 };

struct Follower {
    GDBusConnection* bus = nullptr;
    // What the portal said last; nothing while it has not answered or has no
    // such setting, and then GTK's theme name decides.
    std::optional<Preference> portal;
};

Follower& follower()
{
    static Follower instance;
    return instance;
}

// "Name:dark" is how GTK_THEME asks for a theme's dark variant;
// "Name-dark" is a dark theme of its own.
bool names_dark(std::string_view name)
{
    return name.ends_with(":dark") || name.ends_with("-dark");
}

bool theme_name_is_dark(GtkSettings* settings)
{
    // GTK_THEME overrides the theme that GtkSettings names, so it wins.
    if (char const* forced = std::getenv("GTK_THEME"); forced && *forced) {
        return names_dark(forced);
    }
    char* theme = nullptr;
    g_object_get(settings, "gtk-theme-name", &theme, nullptr);
    bool dark = false;
    if (theme)
        dark = names_dark(theme);
    g_free(theme);
    return dark;
}

void apply()
{
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings)
        return;
    auto const& portal = follower().portal;
    bool dark = portal && *portal != Preference::None ? *portal == Preference::Dark : theme_name_is_dark(settings);
    gboolean current = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
    if (static_cast<bool>(current) != dark)
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

// The value comes wrapped in one variant from ReadOne and SettingChanged and
// in two from the older Read.
std::optional<Preference> preference_from(GVariant* value)
{
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    std::optional<Preference> result;
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
        switch (g_variant_get_uint32(inner)) {
        case 1:
            result = Preference::Dark;
            break;
        case 2:
            result = Preference::Light;
            break;
        default:
            result = Preference::None;
            break;
        }
    }
    g_variant_unref(inner);
    return result;
}

void read_setting(char const* method);

void on_read(GObject* source, GAsyncResult* result, gpointer data)
{
    bool const was_read_one = GPOINTER_TO_INT(data) != 0;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        // Portals older than ReadOne know only Read.
        bool const unknown_method = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        g_error_free(error);
        if (was_read_one && unknown_method)
            read_setting("Read");
        return;
    }
    GVariant* value = g_variant_get_child_value(reply, 0);
    // A change signalled while the call was under way is newer: keep it.
    if (!follower().portal)
        follower().portal = preference_from(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    apply();
}

void read_setting(char const* method)
{
    bool const read_one = g_str_equal(method, "ReadOne");
    g_dbus_connection_call(follower().bus, PORTAL_SERVICE, PORTAL_PATH, SETTINGS_INTERFACE, method,
        g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS,
        nullptr, on_read, GINT_TO_POINTER(read_one ? 1 : 0));
}

void on_setting_changed(
    GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters, gpointer)
{
    char const* name_space = nullptr;
    char const* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (g_str_equal(name_space, APPEARANCE) && g_str_equal(key, COLOR_SCHEME)) {
        follower().portal = preference_from(value);
        apply();
    }
    g_variant_unref(value);
}

void on_theme_name_changed(GObject*, GParamSpec*, gpointer)
{
    apply();
}

} // namespace

void follow_desktop_color_scheme()
{
    static bool started = false;
    if (started)
        return;
    started = true;

    // Until the portal answers, and for good without one, the theme's name
    // decides.
    apply();
    if (GtkSettings* settings = gtk_settings_get_default())
        g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_name_changed), nullptr);

    auto& f = follower();
    f.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!f.bus)
        return;
    g_dbus_connection_signal_subscribe(f.bus, PORTAL_SERVICE, SETTINGS_INTERFACE, "SettingChanged", PORTAL_PATH,
        APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
    read_setting("ReadOne");
}

} // namespace quorvel::shell::gtk
