#include "shell/xdg/single_instance.h"

#include <gio/gio.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::shell::xdg {

namespace {

constexpr char const* APPLICATION_INTERFACE = "org.freedesktop.Application";
// A running program answers at once; one that does not within this time is
// stuck, and a second copy must still not start beside it.
constexpr int ACTIVATE_TIMEOUT_MS = 10000;

constexpr char const* INTROSPECTION = R"xml(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate">
      <arg name="platform_data" type="a{sv}" direction="in"/>
    </method>
  </interface>
</node>)xml";

struct Activations {
    std::function<void(std::string const&)> handler;
    std::vector<std::string> waiting;
};

Activations& activations()
{
    static auto* instance = new Activations;
    return *instance;
}

// "dev.talvenor.quorvel" is served at "/dev/talvenor/quorvel", as the
// interface's convention has it.
std::string object_path(std::string const& app_id)
{
    std::string path = "/" + app_id;
    for (char& c : path) {
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_';
    }
    return path;
}

void on_method_call(GDBusConnection*, char const*, char const*, char const*, char const* method, GVariant* parameters,
    GDBusMethodInvocation* invocation, gpointer)
{
    if (!g_str_equal(method, "Activate")) {
        g_dbus_method_invocation_return_error(
            invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No method %s", method);
        return;
    }
    std::string startup_id;
    GVariant* platform_data = g_variant_get_child_value(parameters, 0);
    char const* id = nullptr;
    if (g_variant_lookup(platform_data, "desktop-startup-id", "&s", &id) && g_utf8_validate(id, -1, nullptr))
        startup_id = id;
    g_variant_unref(platform_data);
    g_dbus_method_invocation_return_value(invocation, nullptr);

    auto& a = activations();
    if (a.handler)
        a.handler(startup_id);
    else
        a.waiting.push_back(std::move(startup_id));
}

Result<void> ask_to_come_forward(GDBusConnection* bus, std::string const& app_id)
{
    GVariantBuilder platform_data;
    g_variant_builder_init(&platform_data, G_VARIANT_TYPE_VARDICT);
    // The launcher's id for this start: with it the running program's window
    // may take the focus the launcher was asked for.
    if (char const* startup_id = std::getenv("DESKTOP_STARTUP_ID");
        startup_id && *startup_id && g_utf8_validate(startup_id, -1, nullptr))
        g_variant_builder_add(&platform_data, "{sv}", "desktop-startup-id", g_variant_new_string(startup_id));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(bus, app_id.c_str(), object_path(app_id).c_str(),
        APPLICATION_INTERFACE, "Activate", g_variant_new("(a{sv})", &platform_data), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, ACTIVATE_TIMEOUT_MS, nullptr, &error);
    if (!reply)
        return failure(std::string("it runs already, but does not answer: ") + error->message);
    return {};
}

} // namespace

Result<InstanceClaim> claim_instance(std::string const& app_id)
{
    // Without a session bus nothing can tell two starts apart; the program
    // runs all the same.
    // Kept for the life of the process: the name goes with the connection.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return InstanceClaim::First;

    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
    static GDBusInterfaceVTable const vtable { on_method_call, nullptr, nullptr, {} };
    // Served before the name is ours, so that a start right after ours finds
    // the interface there; the calls wait in the main loop's queue until it
    // runs.
    g_autoptr(GError) error = nullptr;
    guint const object = g_dbus_connection_register_object(
        bus, object_path(app_id).c_str(), node->interfaces[0], &vtable, nullptr, nullptr, &error);
    if (!object)
        return failure(std::string("cannot serve the program's interface on the session bus: ") + error->message);

    // The bus grants a name to one caller only, so two starts at the same
    // moment cannot both win.
    constexpr guint32 DO_NOT_QUEUE = 4;
    constexpr guint32 PRIMARY_OWNER = 1;
    constexpr guint32 ALREADY_OWNER = 4;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", app_id.c_str(), DO_NOT_QUEUE),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        g_dbus_connection_unregister_object(bus, object);
        return failure(std::string("cannot claim the program's name on the session bus: ") + error->message);
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    if (answer == PRIMARY_OWNER || answer == ALREADY_OWNER)
        return InstanceClaim::First;

    g_dbus_connection_unregister_object(bus, object);
    if (auto asked = ask_to_come_forward(bus, app_id); !asked)
        return failure(asked.error());
    return InstanceClaim::HandedOver;
}

void on_instance_activated(std::function<void(std::string const& startup_id)> handler)
{
    auto& a = activations();
    a.handler = std::move(handler);
    if (!a.handler)
        return;
    for (auto const& startup_id : std::exchange(a.waiting, {}))
        a.handler(startup_id);
}

} // namespace quorvel::shell::xdg
