#include "shell/gtk/tray.h"

#include <gtk/gtk.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/product.h"
#include "shell/gtk/sni_item.h"
#include "shell/gtk/tray_icon.h"

namespace quorvel::shell::gtk {

namespace {

constexpr char const* TOOLTIP = "Quorvel — Drop it now. Deal with it later.";
constexpr char const* MENU_PATH = "/MenuBar";
constexpr char const* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
constexpr char const* WATCHER_PATH = "/StatusNotifierWatcher";
constexpr int STATUS_ICON_SIZE = 48;

enum class Entry { QuickCapture, Open, Quit };

struct EntryDefinition {
    Entry entry;
    char const* label;
    bool separator_after = false;
};

// The menu's fixed entries, in order, below the day's items; all enabled and
// without key hints.
constexpr std::array ENTRIES {
    EntryDefinition { Entry::QuickCapture, "Quick Capture\u2026", true },
    EntryDefinition { Entry::Open, "Open Quorvel" },
    EntryDefinition { Entry::Quit, "Exit" },
};

// At most this many of today's items (the program hands over the first
// few), and this much of each title.
constexpr std::size_t TODAY_ENTRIES = 5;
constexpr glong TITLE_CHARACTERS = 60;
constexpr guint TODAY_REFRESH_SECONDS = 60;
// How long the tray gathers changes before it reads today's items again.
constexpr guint CHANGES_SETTLE_MS = 150;

std::string due_today_text(std::size_t count)
{
    if (count == 0)
        return "Nothing due today";
    return std::to_string(count) + (count == 1 ? " item due today" : " items due today");
}

// One line, and not too long for a menu.
std::string menu_title(std::string const& title)
{
    g_autofree char* valid = g_utf8_make_valid(title.data(), static_cast<gssize>(title.size()));
    std::string line = valid;
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    if (g_utf8_strlen(line.c_str(), -1) > TITLE_CHARACTERS) {
        g_autofree char* cut = g_utf8_substring(line.c_str(), 0, TITLE_CHARACTERS - 1);
        line = std::string(cut) + "\u2026";
    }
    return line;
}

// Hosts read an underscore in a dbusmenu label as a mnemonic mark.
std::string dbusmenu_label(std::string const& text)
{
    std::string label;
    for (char c : text) {
        label += c;
        if (c == '_')
            label += '_';
    }
    return label;
}

bool watcher_present(GDBusConnection* bus)
{
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", WATCHER_NAME), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean present = FALSE;
    g_variant_get(reply, "(b)", &present);
    g_variant_unref(reply);
    return present;
}

// One tray icon, shown the way the desktop supports: as a StatusNotifierItem
// while a watcher runs on the session bus (the watcher may come and go, as
// when the panel restarts), otherwise as an XEmbed status icon.
class DesktopTray final : public Tray {
public:
    explicit DesktopTray(TrayActions actions)
        : m_actions(std::move(actions))
    {
    }

    ~DesktopTray() override
    {
        if (m_watch_id)
            g_bus_unwatch_name(m_watch_id);
        if (m_refresh_source)
            g_source_remove(m_refresh_source);
        if (m_settle_source)
            g_source_remove(m_settle_source);
        unsubscribe_host_signals();
        if (m_host_query)
            g_cancellable_cancel(m_host_query);
        g_clear_object(&m_host_query);
        m_item.reset();
        if (m_menu_server)
            g_object_unref(m_menu_server);
        if (m_menu_root)
            g_object_unref(m_menu_root);
        if (m_status_icon)
            g_object_unref(m_status_icon);
        if (m_popup) {
            gtk_widget_destroy(m_popup);
            g_object_unref(m_popup);
        }
        if (m_icon)
            g_object_unref(m_icon);
        if (m_bus)
            g_object_unref(m_bus);
    }

    Result<void> build()
    {
        if (auto made = build_menus(); !made)
            return made;
        m_icon = app_icon_pixbuf(STATUS_ICON_SIZE);
        if (!m_icon)
            return failure("Failed to create the tray icon.");

        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (m_bus) {
            auto item = SniItem::publish(m_bus, MENU_PATH, TOOLTIP,
                { [this] { run(Entry::Open); }, [this](int x, int y) { popup_menu_at(x, y); } });
            if (item)
                m_item = std::move(*item);
        }

        // With a watcher, its name watch below registers the item at once;
        // deciding here keeps a status icon from flashing up meanwhile.
        if (!m_item || !watcher_present(m_bus))
            show_status_icon();

        if (m_item) {
            m_watch_id = g_bus_watch_name_on_connection(m_bus, WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE,
                on_watcher_appeared, on_watcher_vanished, this, nullptr);
        }

        read_today();
        m_refresh_source = g_timeout_add_seconds(
            TODAY_REFRESH_SECONDS,
            +[](gpointer self) -> gboolean {
                static_cast<DesktopTray*>(self)->read_today();
                return G_SOURCE_CONTINUE;
            },
            this);
        return {};
    }

    // Called after every change: a run of changes (a bulk Mark done of
    // thousands of rows) is read at most once in CHANGES_SETTLE_MS, not once
    // per row, each read waiting in the commands' queue before the next row.
    void refresh() override
    {
        if (m_settle_source)
            return;
        m_settle_source = g_timeout_add(
            CHANGES_SETTLE_MS,
            +[](gpointer data) -> gboolean {
                auto* self = static_cast<DesktopTray*>(data);
                self->m_settle_source = 0;
                self->read_today();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void read_today()
    {
        if (!m_actions.today)
            return;
        // Answered later, on the main thread; by then the tray may be gone.
        m_actions.today([this, alive = std::weak_ptr<int>(m_alive)](TrayToday today) {
            if (alive.lock())
                show_today(today);
        });
    }

    void show_today(TrayToday const& today)
    {
        set_tooltip_description(due_today_text(today.count));

        for (DbusmenuMenuitem* item : m_today_items)
            dbusmenu_menuitem_child_delete(m_menu_root, item);
        m_today_items.clear();
        for (GtkWidget* widget : m_today_widgets)
            gtk_widget_destroy(widget);
        m_today_widgets.clear();

        gint position = 0;
        auto add = [&](DbusmenuMenuitem* item, GtkWidget* widget) {
            dbusmenu_menuitem_child_add_position(m_menu_root, item, static_cast<guint>(position));
            g_object_unref(item);
            m_today_items.push_back(item);
            gtk_widget_show(widget);
            gtk_menu_shell_insert(GTK_MENU_SHELL(m_popup), widget, position);
            m_today_widgets.push_back(widget);
            ++position;
        };
        for (std::size_t i = 0; i < today.entries.size() && i < TODAY_ENTRIES; ++i) {
            auto const& entry = today.entries[i];
            std::string const title = menu_title(entry.title);
            DbusmenuMenuitem* item = dbusmenu_menuitem_new();
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(title).c_str());
            GtkWidget* widget = gtk_menu_item_new_with_label(title.c_str());
            for (GObject* object : { G_OBJECT(item), G_OBJECT(widget) }) {
                g_object_set_data(object, "quorvel-tray", this);
                g_object_set_data_full(object, "quorvel-item-id", g_strdup(entry.id.c_str()), g_free);
            }
            g_signal_connect(
                item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_today_item_activated), nullptr);
            g_signal_connect(widget, "activate", G_CALLBACK(on_today_widget_activated), nullptr);
            add(item, widget);
        }
        if (position > 0)
            add(separator_item(), gtk_separator_menu_item_new());
    }

    bool shown() const override { return m_shown; }

private:
    static DbusmenuMenuitem* separator_item()
    {
        DbusmenuMenuitem* item = dbusmenu_menuitem_new();
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
        return item;
    }

    void set_tooltip_description(std::string const& description)
    {
        if (m_item)
            m_item->set_tooltip_description(description);
        m_description = description;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (m_status_icon)
            gtk_status_icon_set_tooltip_text(m_status_icon, (std::string(TOOLTIP) + "\n" + description).c_str());
        G_GNUC_END_IGNORE_DEPRECATIONS
    }

    void open_item(GObject* object)
    {
        auto const* id = static_cast<char const*>(g_object_get_data(object, "quorvel-item-id"));
        if (id && m_actions.open_item)
            m_actions.open_item(std::string(id));
    }

    static void on_today_item_activated(DbusmenuMenuitem* item, guint, gpointer)
    {
        auto* tray = static_cast<DesktopTray*>(g_object_get_data(G_OBJECT(item), "quorvel-tray"));
        // Copied: opening may refresh the menu, which removes this entry.
        g_object_ref(item);
        tray->open_item(G_OBJECT(item));
        g_object_unref(item);
    }

    static void on_today_widget_activated(GtkMenuItem* widget, gpointer)
    {
        auto* tray = static_cast<DesktopTray*>(g_object_get_data(G_OBJECT(widget), "quorvel-tray"));
        g_object_ref(widget);
        tray->open_item(G_OBJECT(widget));
        g_object_unref(widget);
    }

    // Whether anything draws the icon: a host behind the watcher our item is
    // registered with, or a system tray that embedded the XEmbed icon.
    void update_shown()
    {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        bool const embedded
            = m_status_icon && gtk_status_icon_get_visible(m_status_icon) && gtk_status_icon_is_embedded(m_status_icon);
        G_GNUC_END_IGNORE_DEPRECATIONS
        bool const shown = (m_registered && m_host_registered) || embedded;
        if (shown == m_shown)
            return;
        m_shown = shown;
        if (m_actions.shown_changed)
            m_actions.shown_changed(shown);
    }

    // The watcher tells whether a host runs (IsStatusNotifierHostRegistered)
    // and signals when one comes or goes.
    void follow_hosts(std::string const& watcher)
    {
        unsubscribe_host_signals();
        for (char const* signal : { "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered" }) {
            m_host_signals.push_back(g_dbus_connection_signal_subscribe(m_bus, watcher.c_str(), WATCHER_NAME, signal,
                WATCHER_PATH, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_signal, this, nullptr));
        }
        ask_for_host();
    }

    void unsubscribe_host_signals()
    {
        for (guint id : m_host_signals)
            g_dbus_connection_signal_unsubscribe(m_bus, id);
        m_host_signals.clear();
    }

    void ask_for_host()
    {
        if (m_host_query)
            g_cancellable_cancel(m_host_query);
        g_clear_object(&m_host_query);
        m_host_query = g_cancellable_new();
        g_dbus_connection_call(m_bus, WATCHER_NAME, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", WATCHER_NAME, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, m_host_query, on_host_answer, this);
    }

    static void on_host_answer(GObject* source, GAsyncResult* result, gpointer self)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (!reply) {
            bool const cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_error_free(error);
            if (cancelled)
                return; // the tray may be gone
            static_cast<DesktopTray*>(self)->set_host_registered(false);
            return;
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        bool const registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        static_cast<DesktopTray*>(self)->set_host_registered(registered);
    }

    static void on_host_signal(
        GDBusConnection*, char const*, char const*, char const*, char const* signal, GVariant*, gpointer self)
    {
        auto* tray = static_cast<DesktopTray*>(self);
        if (g_str_equal(signal, "StatusNotifierHostRegistered"))
            tray->set_host_registered(true);
        else
            tray->ask_for_host(); // another host may still be there
    }

    void set_host_registered(bool registered)
    {
        m_host_registered = registered;
        update_shown();
    }

    static void on_embedded_changed(GObject*, GParamSpec*, gpointer self)
    {
        static_cast<DesktopTray*>(self)->update_shown();
    }

    Result<void> build_menus()
    {
        m_menu_server = dbusmenu_server_new(MENU_PATH);
        m_menu_root = dbusmenu_menuitem_new();
        m_popup = gtk_menu_new();
        if (!m_menu_server || !m_menu_root || !m_popup)
            return failure("Failed to create the tray menu.");
        g_object_ref_sink(m_popup);

        for (auto const& definition : ENTRIES) {
            DbusmenuMenuitem* item = dbusmenu_menuitem_new();
            GtkWidget* widget = gtk_menu_item_new_with_label(definition.label);
            if (!item || !widget)
                return failure(std::string("Failed to create the menu entry \"") + definition.label + "\".");
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, definition.label);
            dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, TRUE);
            dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
            auto* entry = const_cast<EntryDefinition*>(&definition);
            g_object_set_data(G_OBJECT(item), "quorvel-tray", this);
            g_object_set_data(G_OBJECT(widget), "quorvel-tray", this);
            g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_menuitem_activated), entry);
            g_signal_connect(widget, "activate", G_CALLBACK(on_menu_widget_activated), entry);
            dbusmenu_menuitem_child_append(m_menu_root, item);
            g_object_unref(item);
            gtk_widget_show(widget);
            gtk_menu_shell_append(GTK_MENU_SHELL(m_popup), widget);
            if (definition.separator_after) {
                DbusmenuMenuitem* separator = separator_item();
                dbusmenu_menuitem_child_append(m_menu_root, separator);
                g_object_unref(separator);
                GtkWidget* line = gtk_separator_menu_item_new();
                gtk_widget_show(line);
                gtk_menu_shell_append(GTK_MENU_SHELL(m_popup), line);
            }
        }
        dbusmenu_server_set_root(m_menu_server, m_menu_root);
        return {};
    }

    void run(Entry entry)
    {
        if (entry == Entry::QuickCapture) {
            if (auto quick_capture = m_actions.quick_capture)
                quick_capture();
            return;
        }
        if (entry == Entry::Quit) {
            // The menu answers the panel's click after this handler returns;
            // ending the process only once that answer has left keeps the
            // panel from seeing its click go unanswered.
            g_idle_add(
                +[](gpointer self) -> gboolean {
                    auto* tray = static_cast<DesktopTray*>(self);
                    if (tray->m_bus)
                        g_dbus_connection_flush_sync(tray->m_bus, nullptr, nullptr);
                    if (auto quit = tray->m_actions.quit)
                        quit();
                    return G_SOURCE_REMOVE;
                },
                this);
            return;
        }
        // Copied: the action may, in principle, replace this tray.
        if (auto open = m_actions.open)
            open();
    }

    static void on_menuitem_activated(DbusmenuMenuitem* item, guint, gpointer data)
    {
        auto* tray = static_cast<DesktopTray*>(g_object_get_data(G_OBJECT(item), "quorvel-tray"));
        tray->run(static_cast<EntryDefinition const*>(data)->entry);
    }

    static void on_menu_widget_activated(GtkMenuItem* widget, gpointer data)
    {
        auto* tray = static_cast<DesktopTray*>(g_object_get_data(G_OBJECT(widget), "quorvel-tray"));
        tray->run(static_cast<EntryDefinition const*>(data)->entry);
    }

    // Each new watcher (a restarted panel brings one) learns of the item.
    static void on_watcher_appeared(GDBusConnection*, char const*, char const* owner, gpointer self)
    {
        auto* tray = static_cast<DesktopTray*>(self);
        if (tray->m_watcher == owner)
            return;
        tray->m_watcher = owner;
        tray->m_item->register_with_watcher([tray, watcher = std::string(owner)](bool accepted) {
            tray->m_registered = accepted;
            if (accepted) {
                tray->hide_status_icon();
                tray->follow_hosts(watcher);
            } else {
                tray->show_status_icon();
            }
            tray->update_shown();
        });
    }

    static void on_watcher_vanished(GDBusConnection*, char const*, gpointer self)
    {
        auto* tray = static_cast<DesktopTray*>(self);
        tray->m_watcher.clear();
        tray->m_registered = false;
        tray->m_host_registered = false;
        tray->unsubscribe_host_signals();
        tray->show_status_icon();
        tray->update_shown();
    }

    // GtkStatusIcon is deprecated in favour of the bus protocol above, but it
    // is the only icon desktops without a watcher can show.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS

    void show_status_icon()
    {
        if (!m_status_icon) {
            m_status_icon = gtk_status_icon_new_from_pixbuf(m_icon);
            gtk_status_icon_set_title(m_status_icon, product::NAME);
            gtk_status_icon_set_tooltip_text(
                m_status_icon, m_description.empty() ? TOOLTIP : (std::string(TOOLTIP) + "\n" + m_description).c_str());
            g_signal_connect(m_status_icon, "button-release-event", G_CALLBACK(on_status_icon_released), this);
            g_signal_connect(m_status_icon, "popup-menu", G_CALLBACK(on_status_icon_menu), this);
            g_signal_connect(m_status_icon, "notify::embedded", G_CALLBACK(on_embedded_changed), this);
        }
        gtk_status_icon_set_visible(m_status_icon, TRUE);
        update_shown();
    }

    void hide_status_icon()
    {
        if (m_status_icon)
            gtk_status_icon_set_visible(m_status_icon, FALSE);
        update_shown();
    }

    // A click acts when the left button is released; the press, other
    // buttons and the menu key do not.
    static gboolean on_status_icon_released(GtkStatusIcon*, GdkEventButton* event, gpointer self)
    {
        if (event->type == GDK_BUTTON_RELEASE && event->button == GDK_BUTTON_PRIMARY)
            static_cast<DesktopTray*>(self)->run(Entry::Open);
        return FALSE;
    }

    // Emitted for the other button (and the menu key), never for the left one.
    static void on_status_icon_menu(GtkStatusIcon* icon, guint button, guint activate_time, gpointer self)
    {
        auto* tray = static_cast<DesktopTray*>(self);
        gtk_menu_popup(
            GTK_MENU(tray->m_popup), nullptr, nullptr, gtk_status_icon_position_menu, icon, button, activate_time);
    }

    // A host that draws no menu itself asks the item to show it at (x, y).
    void popup_menu_at(int x, int y)
    {
        m_popup_at = { x, y };
        gtk_menu_popup(GTK_MENU(m_popup), nullptr, nullptr, position_at_request, this, 0, gtk_get_current_event_time());
    }

    G_GNUC_END_IGNORE_DEPRECATIONS

    static void position_at_request(GtkMenu*, gint* x, gint* y, gboolean* push_in, gpointer self)
    {
        auto* tray = static_cast<DesktopTray*>(self);
        *x = tray->m_popup_at[0];
        *y = tray->m_popup_at[1];
        *push_in = TRUE;
    }

    TrayActions m_actions;
    GDBusConnection* m_bus = nullptr;
    DbusmenuServer* m_menu_server = nullptr;
    DbusmenuMenuitem* m_menu_root = nullptr;
    GtkWidget* m_popup = nullptr;
    GdkPixbuf* m_icon = nullptr;
    std::unique_ptr<SniItem> m_item;
    GtkStatusIcon* m_status_icon = nullptr;
    guint m_watch_id = 0;
    std::string m_watcher; // unique name of the watcher the item is registered with
    std::array<int, 2> m_popup_at { 0, 0 };
    bool m_registered = false; // with the current watcher
    bool m_host_registered = false; // the watcher says a host runs
    bool m_shown = false;
    std::vector<guint> m_host_signals;
    GCancellable* m_host_query = nullptr;
    // Held for the tray's life, for answers that arrive after it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Today's entries at the top of the menu, with their separator.
    std::vector<DbusmenuMenuitem*> m_today_items;
    std::vector<GtkWidget*> m_today_widgets;
    std::string m_description; // the tooltip's second line
    guint m_refresh_source = 0;
    guint m_settle_source = 0;
};

} // namespace

Result<std::unique_ptr<Tray>> create_tray(TrayActions actions)
{
    auto tray = std::make_unique<DesktopTray>(std::move(actions));
    if (auto built = tray->build(); !built)
        return failure(built.error());
    return std::unique_ptr<Tray>(std::move(tray));
}

} // namespace quorvel::shell::gtk
