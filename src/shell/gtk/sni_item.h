#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

namespace quorvel::shell::gtk {

// Our StatusNotifierItem: the object /StatusNotifierItem under the name
// org.kde.StatusNotifierItem-<pid>-1 on the session bus, which a tray host
// finds through the StatusNotifierWatcher and draws. Its menu is exported
// separately (dbusmenu) at `menu_path`.
class SniItem {
public:
    struct Handlers {
        std::function<void()> activate; // primary click
        std::function<void(int x, int y)> context_menu; // host asks us to show the menu
    };

    static Result<std::unique_ptr<SniItem>> publish(
        GDBusConnection* bus, std::string menu_path, std::string tooltip, Handlers handlers);
    ~SniItem();
    SniItem(SniItem const&) = delete;
    SniItem& operator=(SniItem const&) = delete;

    // Announces the item to the watcher now on the bus; `done` learns
    // whether it accepted.
    void register_with_watcher(std::function<void(bool accepted)> done);

    std::string const& bus_name() const { return m_bus_name; }

    // The tooltip's text below its title; hosts hear of the change.
    void set_tooltip_description(std::string description);

private:
    SniItem(GDBusConnection* bus, std::string menu_path, std::string tooltip, Handlers handlers);

    static void on_method_call(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* on_get_property(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* property, GError** error, gpointer self);

    GDBusConnection* m_bus;
    std::string m_bus_name;
    std::string m_menu_path;
    std::string m_tooltip;
    std::string m_description;
    Handlers m_handlers;
    std::string m_icon_name;
    GVariant* m_pixmaps; // a(iiay), drawn once
    guint m_object_id = 0;
    bool m_owns_name = false;
    // Shared with registration calls still under way, which may answer
    // after the item is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel::shell::gtk
